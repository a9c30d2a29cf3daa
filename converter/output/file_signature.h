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
// "a ZIP archive"), when its signature is one of the known ones that no
// picture loader takes; empty otherwise. HEIF and AVIF share MP4's box
// layout but are pictures: they are not named.
std::string NonPictureKindOf(std::string_view head);

// The refusal of such a file: "is a video (MP4), not a picture or a text".
std::string NonPictureMessage(std::string_view kind);

}  // namespace panelcast
