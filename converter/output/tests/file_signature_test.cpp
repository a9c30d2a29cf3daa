/*
 * Feeds the first bytes of various files to the detector that names kinds which are neither
 * picture nor text. An empty answer means the file is left to the picture and text readers, so the
 * cases pair real signatures with pictures in the same container and with texts that merely begin
 * with the same letters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/output/file_signature.h"

namespace panelcast {
namespace {

using namespace std::string_literals;

struct SignatureCase {
    std::string head;
    std::string kind;  // empty: not named
};

// A box of the ISO media file: size, "ftyp", the major brand.
std::string Ftyp(const std::string& brand) { return "\0\0\0\x18"s + "ftyp" + brand + "\0\0\0\0mp41"; }

TEST(NonPictureKindTest, NamesKnownSignaturesAndNothingThatMayBeAPictureOrAText) {
    // The s suffix keeps zero bytes inside a literal. RIFF alone decides nothing: WAVE after it is
    // a sound, WEBP a picture.
    for (const auto& c : std::vector<SignatureCase>{
             {Ftyp("isom"), "a video (MP4)"},
             {Ftyp("qt  "), "a video (MOV)"},
             {Ftyp("M4A "), "a sound file (M4A)"},
             {Ftyp("heic"), ""},  // HEIF and AVIF are pictures
             {Ftyp("mif1"), ""},
             {Ftyp("avif"), ""},
             {"\0\0\0\x0CjP  \r\n\x87\n\0\0\0\x14"
              "ftypjp2 "s,
              "a JPEG 2000 file (no loader here reads it)"},
             {"%PDF-1.7\n%\xE2\xE3\xCF\xD3", "a PDF document"},
             {"PK\x03\x04\x14\0\0\0"s, "a ZIP archive"},
             {"\x7F"
              "ELF\x02\x01\x01\0"s,
              "a program (ELF)"},
             {"RIFF\x24\0\0\0WAVEfmt "s, "a sound file (WAV)"},
             {"RIFF\x24\0\0\0WEBPVP8 "s, ""},  // a WebP picture
             {"ID3\x03\0\0\0\0\x10\0"s, "a sound file (MP3)"},
             {"ID3 tags name the artist", ""},
             {"MZ" + std::string(62, '\0'), "a program (EXE)"},
             {"MZ is where the text begins", ""},
             {"\x89PNG\r\n\x1A\n", ""},
             {"", ""},
             {"PK", ""},  // cut short
         })
        EXPECT_EQ(NonPictureKindOf(c.head), c.kind) << c.head;
}

TEST(NonPictureKindTest, TarIsKnownByItsHeaderBlock) {
    // The tar mark sits at offset 257, behind the entry's name, so the head passed in has to reach
    // at least 262 bytes.
    std::string tar(kSignatureBytes, '\0');
    tar.replace(0, 9, "notes.txt");
    tar.replace(257, 5, "ustar");
    EXPECT_EQ(NonPictureKindOf(tar), "a tar archive");
    EXPECT_EQ(NonPictureMessage(NonPictureKindOf(tar)), "is a tar archive, not a picture or a text");
}

}  // namespace
}  // namespace panelcast
