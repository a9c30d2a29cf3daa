/*
 * Builds the options menu from the current settings and works out the new settings when an item is
 * chosen. The Choose functions only compute a changed copy; the Keep functions call them, save the
 * result and report a failed save. The menu is a snapshot, so it has to be built again to show a
 * later change.
 */
#include "converter/app/options_menu.h"

#include <wx/menu.h>

#include "converter/app/picture_settings.h"

namespace panelcast {

std::unique_ptr<wxMenu> NewOptionsMenu(const PictureOptions& options, const TextOptions& text) {
    auto menu = std::make_unique<wxMenu>();
    menu->AppendCheckItem(kIdFitPictures, "Fit pictures to the panel")->Check(options.fit);
    menu->AppendCheckItem(kIdGrayFromLuminance, "Gray from luminance")
        ->Check(options.tone.gray == GrayMode::Luma);
    // The separators before and after the three dither items also bound their radio group:
    // adjacent radio items exclude one another, so a radio item added next to them would join the
    // group.
    menu->AppendSeparator();
    menu->AppendRadioItem(kIdDitherNone, "Dither: none")->Check(options.tone.dither == DitherMode::None);
    menu->AppendRadioItem(kIdDitherOrdered, "Dither: ordered")
        ->Check(options.tone.dither == DitherMode::Ordered);
    menu->AppendRadioItem(kIdDitherDiffusion, "Dither: diffusion")
        ->Check(options.tone.dither == DitherMode::Diffusion);
    menu->AppendSeparator();
    menu->AppendCheckItem(kIdInvert, "Invert")->Check(options.tone.invert);
    // One click for what most photos want: fit, luminance and diffusion.
    menu->Append(kIdPhoto, "Photo: fit, gray from luminance, diffusion");
    menu->AppendSeparator();
    menu->AppendCheckItem(kIdFrameTimesFromGif, "Each frame for its own time")
        ->Check(options.frameTimes == FrameTimes::Own);
    // The text options.
    menu->AppendSeparator();
    menu->AppendCheckItem(kIdWrapWords, "Keep words whole on text pages")
        ->Check(text.wrap == TextWrap::Words);
    return menu;
}

// The options come by value, so the caller's own stay as they were until it takes the result. An
// id that is not a picture option returns them unchanged.
PictureOptions ChoosePictureOption(int id, PictureOptions options) {
    switch (id) {
        case kIdFitPictures: options.fit = !options.fit; break;
        case kIdGrayFromLuminance:
            // Whatever the gray mode was, if it is not Luma it becomes Luma, which matches the
            // menu's check mark; only Luma goes to Mean.
            options.tone.gray = options.tone.gray == GrayMode::Luma ? GrayMode::Mean : GrayMode::Luma;
            break;
        case kIdDitherNone: options.tone.dither = DitherMode::None; break;
        case kIdDitherOrdered: options.tone.dither = DitherMode::Ordered; break;
        case kIdDitherDiffusion: options.tone.dither = DitherMode::Diffusion; break;
        case kIdInvert: options.tone.invert = !options.tone.invert; break;
        case kIdPhoto: SetPhotoOptions(options); break;
        case kIdFrameTimesFromGif:
            options.frameTimes = options.frameTimes == FrameTimes::Own ? FrameTimes::Last : FrameTimes::Own;
            break;
        default: break;
    }
    return options;
}

TextOptions ChooseTextOption(int id, TextOptions options) {
    // Words turns to Cells and anything else to Words; other ids leave the options alone.
    if (id == kIdWrapWords)
        options.wrap = options.wrap == TextWrap::Words ? TextWrap::Cells : TextWrap::Words;
    return options;
}

PictureOptions KeepPictureChoice(int id, const PictureOptions& options, Reporter& reporter) {
    const PictureOptions chosen = ChoosePictureOption(id, options);
    if (!SavePictureSettings(chosen))
        reporter.Report(
            {PictureSettingsPath(), "the picture settings cannot be saved; they hold until the program ends"});
    // The choice is returned even when saving failed, so it still takes effect for this run.
    return chosen;
}

TextOptions KeepTextChoice(int id, const TextOptions& options, Reporter& reporter) {
    const TextOptions chosen = ChooseTextOption(id, options);
    if (!SaveTextSettings(chosen))
        reporter.Report({PictureSettingsPath(), "the text settings cannot be saved; they hold until the program ends"});
    return chosen;
}

}  // namespace panelcast
