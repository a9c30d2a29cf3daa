#pragma once
// What a source is, decided in one place: a file that starts like a
// picture is converted as one, anything else is paged as text; a picture
// that cannot be read is no text either.
#include <functional>
#include <string>

#include "converter/convert/plan.h"
#include "converter/output/package_writer.h"
#include "converter/output/report.h"
#include "converter/output/text_options.h"
#include "converter/picture/convert_picture.h"
#include "converter/picture/picture_options.h"

namespace panelcast {

// What became of one source.
enum class ItemOutcome {
    Picture,      // converted as a picture (an animation may still be playing)
    Text,         // paged as text
    Refused,      // a picture that could not be read, reported; nothing of it stays
    NotAPicture,  // a folder's "*.bmp" entry that does not start like a picture: left alone
};

// The one rule. picture tries the source as a picture (ConvertPicture, or
// the window's preview), pageText pages it. A file named by itself is a
// picture when picture converts it, else a text unless it was refused; a
// folder's "*.bmp" entry is only ever a picture, a "*.txt" entry a text.
ItemOutcome ConvertPictureElseText(ConvertKind kind, const std::function<PictureOutcome()>& picture,
                                   const std::function<void()>& pageText);

// Converts one item of a convert run through writer (into currentDir/adv,
// whose settings file gives the display times), every picture with options
// and every text with textOptions.
// A file that cannot be opened, or is no regular file (a FIFO, a device), is
// reported with the reason and not read, and a folder's
// "*.bmp" entry that is no picture is reported and skipped. Each
// call has a converter and a pager of its own, so calls on different threads
// share nothing; an animation is converted through before it returns.
void ConvertOneItem(const ConvertItem& item, const std::string& currentDir, PackageWriter& writer,
                    Reporter& reporter, const PictureOptions& options = {},
                    const TextOptions& textOptions = {});

}  // namespace panelcast
