#pragma once
// One item of a convert run, converted the way panelcast-cli does it.
#include <string>

#include "converter/convert/parallel_convert.h"
#include "converter/output/report.h"
#include "converter/picture/picture_options.h"

namespace panelcast {

// Converts one item of a convert run: a file is a picture when it loads as
// one, else a text; a folder's "*.bmp" entry that is no picture is reported
// and skipped. Each call has a control and a pager of its own, so calls on
// different threads share nothing; an animation plays through before it
// returns. Files and index lines go through writer.
void ConvertOneItem(const ConvertItem& item, const std::string& currentDir, PackageWriter& writer,
                    Reporter& reporter);
// The same, every picture converted with options.
void ConvertOneItemWith(const ConvertItem& item, const std::string& currentDir, PackageWriter& writer,
                        Reporter& reporter, const PictureOptions& options);

}  // namespace panelcast
