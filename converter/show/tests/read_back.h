#pragma once
// What a PNG or GIF the show wrote holds, read back with the other side of
// the system's own codecs (GdkPixbuf and giflib on Linux, WIC on Windows),
// so that the tests of what is written run on both.
#include <string>
#include <vector>

namespace testing_support {

struct ReadPicture {
    int width = 0, height = 0;
    std::vector<int> grays;  // one per pixel, top row first; -1 where R, G and B differ
    bool hasAlpha = false;   // the file has an alpha channel
};

struct ReadGif {
    int width = 0, height = 0;
    std::vector<ReadPicture> frames;
    std::vector<int> delays;  // hundredths, one per frame; empty when the GIF has no control extensions
    bool loops = false;       // a NETSCAPE2.0 block that loops for ever
};

// False (with *error) when the file does not read as one.
bool ReadPng(const std::string& path, ReadPicture& picture, std::string* error);
bool ReadGifFile(const std::string& path, ReadGif& gif, std::string* error);

}  // namespace testing_support
