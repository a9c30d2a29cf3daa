#pragma once
// One picture file into the package, synchronously: no window, no pacing;
// an animation is converted through before it returns.
#include <string>

#include "converter/output/package_writer.h"
#include "converter/output/report.h"
#include "converter/picture/picture_options.h"

namespace panelcast {

// What became of a file handed to ConvertPicture.
enum class PictureOutcome { Converted, NotAPicture, Refused };
// NotAPicture: it does not start like a picture; nothing reported, nothing written (the caller pages it as
// text). Refused: a picture that could not be read or written whole; reported, nothing of it left.
PictureOutcome ConvertPicture(const std::string& path, const PictureOptions& options, PackageWriter& writer,
                              Reporter& reporter);

}  // namespace panelcast
