#pragma once
// Files that are known by their first bytes to be neither a picture nor a
// text: videos, sound, documents, archives, programs. Naming them tells the
// user what the file is instead of paging its bytes or saying only that it
// did not load.
#include <cstddef>
#include <string>
#include <string_view>

namespace panelcast {

// How many bytes of a file's start NonPictureKindOf looks at.
inline constexpr std::size_t kSignatureBytes = 512;  // a tar header

// What the file whose first bytes are head is, in words ("a video (MP4)",
// "a ZIP archive", "an Office document (DOCX)"), when its signature is one
// of the known ones that no picture loader takes; empty otherwise. HEIF and
// AVIF share MP4's box layout but are pictures: they are not named. The
// file's name tells an Office document's kind where its first bytes do not.
std::string NonPictureKindOf(std::string_view head, std::string_view fileName = {});

// The refusal of such a file: "is a video (MP4), not a picture or a text".
std::string NonPictureMessage(std::string_view kind);

// For a file whose first bytes no picture reader knows: when its name says
// a picture format that is known by its signature (".png", ".jpg", ...),
// "is named .png, but its first bytes are not a PNG's (damaged?)" (a PNG
// whose line ends a transfer converted, say); empty for any other name.
std::string MisnamedPictureMessage(std::string_view fileName);

}  // namespace panelcast
