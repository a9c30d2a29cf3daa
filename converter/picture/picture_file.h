#pragma once
// Reading a source file as a picture. Its kind is known before it is read
// whole: the first bytes (with the name) tell a picture from anything else,
// and only a picture is then read, all of it and no more than a picture may
// be. Whatever else it is, a text for one, is left to its own reader and its
// own limits; a file of gigabytes that is no picture costs its first bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "converter/output/input_file.h"
#include "converter/picture/picture_format.h"

namespace panelcast {

// How much of a file is read to tell its kind: more than any signature and
// any PNM header with its comments needs.
inline constexpr std::size_t kSignatureBytes = 64 * 1024;

// The most bytes a picture file may have. No picture that is decoded needs
// more: 2^24 pixels of 16-bit RGBA stored raw are 128 MiB, the 78 million
// pixels a fitted picture may have are 468 MiB as 16-bit RGB; a JPEG photo
// of that size is a fraction of it. A larger file that starts like a
// picture is refused before it is read.
inline constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t{512} << 20;

enum class PictureFileRead {
    Picture,     // read whole into bytes; file stays open
    NotAPicture, // not opened, empty, or neither its signature nor its name makes it a picture
    Refused,     // a picture that cannot be read (too large, out of memory, a read error): see reason
    Video,       // a video clip, where clips are read: not read whole, file stays open
};

struct PictureFile {
    struct Free {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<std::uint8_t[], Free> bytes;
    std::uint32_t size = 0;
    const PictureFormat* format = nullptr;
    std::unique_ptr<InputFile> file;  // open, for an animation that reads its frames again
    std::string reason;               // why a picture is refused, in words for people
    bool read = false;                // its first bytes were read (it was opened and is not empty)
};

// Opens path (a regular file only, never waited for), reads its first
// bytes and, when they or its name make it a picture, all of it. Memory
// that cannot be had fails the picture (Refused); it never makes the file
// anything else. opened, when given and set, is path opened already (by
// the caller, who reads it as a text when it is no picture): it is read
// instead of opening path again, and taken over when it is a picture.
PictureFileRead ReadPictureFile(const std::string& path, PictureFile& picture,
                                std::unique_ptr<InputFile>* opened = nullptr);

}  // namespace panelcast
