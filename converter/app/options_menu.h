#pragma once
// The options menu of the main dialog (its Options button, and a right
// click anywhere on it): the picture options, then the text options, each
// checked as it is now; and what choosing an item changes.
#include <memory>

#include "converter/output/report.h"
#include "converter/output/text_options.h"
#include "converter/picture/picture_options.h"

class wxMenu;

namespace panelcast {

// The items of the menu.
enum OptionsMenuId : int {
    // The picture options.
    kIdFitPictures = 1101,
    kIdGrayFromLuminance = 1102,
    kIdDitherNone = 1103,
    kIdDitherOrdered = 1104,
    kIdDitherDiffusion = 1105,
    kIdInvert = 1106,
    kIdPhoto = 1107,
    kIdFrameTimesFromGif = 1108,
    // The text options.
    kIdWrapWords = 1151,
};

inline bool IsPictureOptionId(int id) { return id >= kIdFitPictures && id <= kIdFrameTimesFromGif; }
inline bool IsTextOptionId(int id) { return id == kIdWrapWords; }

std::unique_ptr<wxMenu> NewOptionsMenu(const PictureOptions& picture, const TextOptions& text);

// The options once item id is chosen: a check item turns its option over,
// a radio item sets its own, Photo sets what most photos want.
PictureOptions ChoosePictureOption(int id, PictureOptions options);
TextOptions ChooseTextOption(int id, TextOptions options);
// The same, and the options kept for the next run (the settings file); when
// they cannot be kept, reporter is told that they hold until the program ends.
PictureOptions KeepPictureChoice(int id, const PictureOptions& options, Reporter& reporter);
TextOptions KeepTextChoice(int id, const TextOptions& options, Reporter& reporter);

}  // namespace panelcast
