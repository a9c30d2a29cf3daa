/*
 * Checks the render command by running the command-line program in a temporary folder and looking
 * at its exit status, error text and output picture. One test packs known gray levels into a DOB
 * image, renders it at two scales and compares each output pixel with the level it came from. The
 * other takes a table of bad inputs and bad options, and expects a given status and message and no
 * out.png.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <vector>

#include "converter/cli/tests/gray_png.h"
#include "tests/support/cli_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunCli;
using testing_support::TempDir;
using testing_support::WriteFile;

// 5 x 4 pixels holding every level: the odd width makes rows share bytes.
const std::vector<int> kLevels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15, 0, 7, 8};

// Two size bytes come first, then two levels a byte, the earlier one in the low half. Rows are not
// padded: level 4 ends row 0 and level 5 starts row 1, and both share the byte 0x54. The zero fill
// matters, as the loop only ORs bits in.
std::string DobOfLevels() {
    std::string bytes = {5, 4};
    bytes.resize(2 + 10, '\0');
    for (std::size_t k = 0; k < kLevels.size(); ++k)
        bytes[2 + k / 2] = static_cast<char>(bytes[2 + k / 2] | (kLevels[k] << ((k & 1) ? 4 : 0)));
    return bytes;
}

TEST(CliRenderTest, DrawsEveryLevelAsItsGrayPixelForPixel) {
    TempDir dir;
    WriteFile(dir / "in.dob", DobOfLevels());
    for (int scale : {1, 3}) {
        // Scale 1 is asked for by leaving the option out, which pins the default.
        const std::string args =
            "render in.dob -o out.png" + (scale == 1 ? std::string() : " --scale " + std::to_string(scale));
        const auto run = RunCli(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto png = testing_support::ReadGrayPng(dir / "out.png");
        EXPECT_FALSE(png.hasAlpha);
        // The second pass writes over the first one's out.png, so a stale picture would fail here.
        ASSERT_EQ(png.width, 5 * scale);
        ASSERT_EQ(png.height, 4 * scale);
        // Level 0 is white (255) and 15 black (0). At scale 3, pixel (7, 4) falls in source column
        // 2 of row 1, index 7, so 255 - 17 * 7 = 136 is expected.
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x)
                ASSERT_EQ(png.At(x, y), 255 - 17 * kLevels[(y / scale) * 5 + x / scale])
                    << "scale " << scale << " pixel " << x << "," << y;
    }
}

struct RefusalCase {
    const char* what;
    std::string dob;  // contents of in.dob; empty: no file
    std::string args;
    int status;
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

class CliRenderRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CliRenderRefusalTest, RefusesWithAClearMessageAndWritesNothing) {
    const RefusalCase& c = GetParam();
    TempDir dir;
    if (!c.dob.empty()) WriteFile(dir / "in.dob", c.dob);
    const auto run = RunCli(dir, "render " + c.args);
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    EXPECT_FALSE(fs::exists(dir / "out.png")) << c.what;
}

// Contents with zero bytes need an explicit length: a plain literal would end at the first zero,
// and "width 0" would become empty and write no file. Status 1 goes with files that cannot be read
// or written, 2 with a faulty command line.
INSTANTIATE_TEST_SUITE_P(
    Refusals, CliRenderRefusalTest,
    ::testing::Values(
        RefusalCase{"width 0", std::string("\x00\x04\x00\x00", 4), "in.dob -o out.png", 1,
                    "in.dob: not a DOB image the device can show: its header gives a size of 0 x 4"},
        RefusalCase{"height 0", std::string("\x04\x00", 2), "in.dob -o out.png", 1, "4 x 0"},
        RefusalCase{"too long", std::string("\x02\x02\x00\x00\x00", 5), "in.dob -o out.png", 1,
                    "in.dob: not a DOB image: it is 5 bytes, and a DOB image whose first two bytes "
                    "give 2 x 2 has 4"},
        RefusalCase{"too short", std::string("\x03\x03\x00", 3), "in.dob -o out.png", 1,
                    "in.dob: not a DOB image: it is 3 bytes"},
        RefusalCase{"one byte", "\x07", "in.dob -o out.png", 1, "in.dob: not a DOB image: is 1 bytes"},
        RefusalCase{"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "in.dob -o out.png", 1,
                    "in.dob: not a DOB image: it is 16 bytes"},
        RefusalCase{"missing file", "", "in.dob -o out.png", 1, "in.dob: cannot open the file"},
        RefusalCase{"no output", std::string("\x01\x01\x00", 3), "in.dob", 2, "-o FILE.png"},
        RefusalCase{"scale 0", std::string("\x01\x01\x00", 3), "in.dob -o out.png --scale 0", 2,
                    "--scale needs a whole number from 1 to 32"},
        RefusalCase{"scale too big", std::string("\x01\x01\x00", 3), "in.dob -o out.png --scale 33", 2,
                    "from 1 to 32"},
        RefusalCase{"scale no number", std::string("\x01\x01\x00", 3), "in.dob -o out.png --scale 2x", 2,
                    "from 1 to 32"},
        RefusalCase{"output folder missing", std::string("\x01\x01\x00", 3), "in.dob -o no/such/out.png", 1,
                    "no/such/out.png: cannot create the file"}),
    [](const auto& info) {
        // "one byte" -> "OneByte"
        std::string name;
        bool upper = true;
        for (const char* c = info.param.what; *c; ++c) {
            // std::isalnum is undefined for negative values, which a plain char may hold.
            const auto ch = static_cast<unsigned char>(*c);
            // GoogleTest takes only letters, digits and underscores in these names, and they must
            // be unique.
            if (!std::isalnum(ch)) {
                upper = true;
                continue;
            }
            name += upper ? static_cast<char>(std::toupper(ch)) : *c;
            upper = false;
        }
        return name;
    });

}  // namespace
