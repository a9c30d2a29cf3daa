// The scratch names: the one test of what the package writer, check and a
// run that puts back a killed run's files take for one. (Writing under them
// is tested through the package writer and the user's output files.)
#include "converter/output/scratch_file.h"

#include <gtest/gtest.h>

namespace panelcast {
namespace {

TEST(ScratchFileTest, ScratchNamesAreTheirsAndNoOutputsName) {
    for (const char* name : {".panelcast,new,0123456789", ".panelcast,journal", ".panelcast-old-abcdefghij",
                             ".panelcast-new-0000000000"})
        EXPECT_TRUE(IsScratchName(name)) << name;
    // A page of a source named ".panelcast-x.txt", and near misses of the old form.
    for (const char* name : {".panelcast-x-01.txt", ".panelcast-new-abc", ".panelcast-old-ABCDEFGHIJ",
                             ".panelcast-new-0123456789.dob", "panelcast,new,x"})
        EXPECT_FALSE(IsScratchName(name)) << name;
}

}  // namespace
}  // namespace panelcast
