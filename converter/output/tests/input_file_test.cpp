// Opening inputs: only a regular file is opened at all, so that no device's
// or FIFO's open takes effect.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "converter/output/input_file.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::WriteFile;

// A writer waits in its open until a reader opens the FIFO: were the input
// opened before its kind is known, the open would let the writer go.
TEST(InputFileTest, AFifoIsNeverOpened) {
    TempDir dir;
    const std::string fifo = dir / "pipe.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    std::atomic<bool> writerOpened{false};
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        writerOpened = true;
        if (fd >= 0) ::close(fd);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the writer is in its open
    InputFile file;
    std::string error;
    EXPECT_EQ(file.Open(fifo, &error), InputFault::NotRegularFile);
    EXPECT_EQ(error, "is a FIFO, not a regular file; it is not read");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(writerOpened) << "the FIFO was opened";
    // Lets the writer go.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (reader >= 0) ::close(reader);
}

TEST(InputFileTest, OpensARegularFileAlsoThroughALinkAndNothingElse) {
    TempDir dir;
    WriteFile(dir / "a.txt", "abc");
    fs::create_symlink("a.txt", dir / "link.txt");
    fs::create_directory(dir / "folder.txt");
    InputFile file;
    std::string error, bytes;
    ASSERT_EQ(file.Open(dir / "link.txt", &error), InputFault::None) << error;
    EXPECT_EQ(file.Size(), 3u);
    ASSERT_EQ(file.Read(0, 10, bytes, &error), InputFault::None);
    EXPECT_EQ(bytes, "abc");
    EXPECT_EQ(file.Open(dir / "folder.txt", &error), InputFault::CannotOpen);
    EXPECT_FALSE(file.Missing());
    EXPECT_EQ(file.Open(dir / "none.txt", &error), InputFault::CannotOpen);
    EXPECT_TRUE(file.Missing());
    EXPECT_EQ(file.Open("/dev/null", &error), InputFault::NotRegularFile);
    EXPECT_EQ(error, "is a character device, not a regular file; it is not read");
    // A caller that wants no words passes none.
    EXPECT_EQ(file.Open(dir / "none.txt", nullptr), InputFault::CannotOpen);
    EXPECT_EQ(file.Read(0, 10, bytes, nullptr), InputFault::CannotRead);
}

// Memory follows the file, not the limit; a file that grew after its open
// is read on to the limit, and one byte past it says it goes on.
TEST(InputFileTest, ReadsWhatTheFileHoldsUpToTheLimit) {
    TempDir dir;
    WriteFile(dir / "index", "a.dob,5\n");
    InputFile file;
    std::string error, bytes;
    ASSERT_EQ(file.Open(dir / "index", &error), InputFault::None) << error;
    ASSERT_EQ(file.Read(0, std::size_t{64} << 20, bytes, &error), InputFault::None) << error;
    EXPECT_EQ(bytes, "a.dob,5\n");
    EXPECT_LT(bytes.capacity(), std::size_t{1} << 20);

    WriteFile(dir / "index", std::string(100000, 'x'));  // the same file, longer now
    bool more = false;
    ASSERT_EQ(file.Read(0, 70000, bytes, &error, &more), InputFault::None) << error;
    EXPECT_EQ(bytes.size(), 70000u);
    EXPECT_TRUE(more);
    ASSERT_EQ(file.Read(2, 200000, bytes, &error, &more), InputFault::None) << error;
    EXPECT_EQ(bytes.size(), 99998u);
    EXPECT_FALSE(more);
}

}  // namespace
}  // namespace panelcast
