#pragma once
// The engine's way to convert a picture: loaded, drawn and written whole
// before it returns, an animation straight through, with no thread, no
// window and no waiting between frames.
#include <memory>
#include <string>
#include <string_view>

#include "converter/output/package_writer.h"
#include "converter/output/report.h"
#include "converter/picture/picture_options.h"

namespace panelcast {

class InputFile;

// What became of a file handed to ConvertPicture.
enum class PictureOutcome { Converted, NotAPicture, Refused };
// NotAPicture: no picture by its signature or its name; nothing reported, nothing written (the caller pages it as
// text). Refused: a picture that could not be read or written whole; reported, nothing of it left.
// opened, when given and set, is path open already: it is read instead of
// opening path again, and taken over when it is a picture. baseName is the
// name its outputs take (the plan's); empty: PictureNameOf(path).
PictureOutcome ConvertPicture(const std::string& path, const PictureOptions& options, PackageWriter& writer,
                              Reporter& reporter, std::unique_ptr<InputFile>* opened = nullptr,
                              std::string_view baseName = {});

}  // namespace panelcast
