// A source file's kind is known from its first bytes and its name before
// it is read whole; only a picture is read whole, and only up to what a
// picture may be.
#include "converter/picture/picture_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "tests/support/picture_bytes.h"
#include "tests/support/test_support.h"

namespace panelcast {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::WriteFile;

// A file of length bytes that holds head and then a hole: gigabytes that
// cost the disk nothing, and read as zeros.
void WriteSparse(const std::string& path, std::string_view head, std::uintmax_t length) {
    WriteFile(path, head);
    fs::resize_file(path, length);
}

TEST(ReadPictureFile, FileOfGigabytesThatIsNoPictureIsNotRead) {
    TempDir dir;
    WriteSparse(dir / "big", "hello", std::uintmax_t{3} << 30);
    PictureFile picture;
    EXPECT_EQ(ReadPictureFile(dir / "big", picture), PictureFileRead::NotAPicture);
    EXPECT_EQ(picture.bytes, nullptr);
    EXPECT_EQ(picture.file, nullptr);
}

TEST(ReadPictureFile, PictureLargerThanAPictureMayBeIsRefusedUnread) {
    TempDir dir;
    const std::uint64_t length = kMaxPictureFileBytes + 1;
    WriteSparse(dir / "wall.bmp", "BM", length);
    PictureFile picture;
    ASSERT_EQ(ReadPictureFile(dir / "wall.bmp", picture), PictureFileRead::Refused);
    EXPECT_EQ(picture.reason, "the file is " + std::to_string(length) + " bytes long, more than the " +
                                  std::to_string(kMaxPictureFileBytes) + " bytes a picture file may have");
    EXPECT_EQ(picture.bytes, nullptr);
}

// Read whole, the part past the first bytes included, by signature or by
// name; the file stays open for an animation to read its frames again.
TEST(ReadPictureFile, PictureIsReadWhole) {
    TempDir dir;
    std::vector<std::uint32_t> pixels(400 * 100);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>(i * 2654435761u);
    const auto bmp = testing_support::BuildBmp(400, 100, pixels);
    ASSERT_GT(bmp.size(), kSignatureBytes);
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"1\"/>";
    WriteFile(dir / "large", std::string(bmp.begin(), bmp.end()));
    WriteFile(dir / "art.svg", svg);
    for (const auto& [name, bytes, format] : {std::tuple{"large", std::string(bmp.begin(), bmp.end()), "BMP"},
                                              std::tuple{"art.svg", svg, "SVG"}}) {
        SCOPED_TRACE(name);
        PictureFile picture;
        ASSERT_EQ(ReadPictureFile(dir / name, picture), PictureFileRead::Picture);
        ASSERT_EQ(picture.size, bytes.size());
        EXPECT_EQ(std::memcmp(picture.bytes.get(), bytes.data(), bytes.size()), 0);
        EXPECT_STREQ(picture.format->name, format);
        ASSERT_NE(picture.file, nullptr);
        EXPECT_EQ(picture.file->Size(), bytes.size());
    }
}

TEST(ReadPictureFile, WhatCannotBeOpenedOrIsEmptyIsLeftToTheTextReader) {
    TempDir dir;
    WriteFile(dir / "empty.bmp", "");
    for (const char* name : {"empty.bmp", "missing.bmp", "."}) {
        PictureFile picture;
        EXPECT_EQ(ReadPictureFile(dir / name, picture), PictureFileRead::NotAPicture) << name;
    }
}

}  // namespace
}  // namespace panelcast
