/*
 * Builds the table of picture options, in which each entry pairs a spelling with a function that
 * checks the value and stores it in the caller's PictureOptions. An empty string from such a
 * function means the value was taken, and other text is the error to show. The functions hold a
 * reference to options and write at once, so a later option overrides an earlier one that set the
 * same field.
 */
#include "converter/cli/cli_picture_options.h"

#include <string>

namespace panelcast {

namespace {

// side is written only when the text is a number from 1 to kMaxDobSide, a range that also keeps
// the cast to int exact.
bool ParseSide(const std::string& text, int& side) {
    long long value = 0;
    if (!ParseWholeNumber(text, 1, kMaxDobSide, value)) return false;
    side = static_cast<int>(value);
    return true;
}

// "WxH", each side from 1 to the largest a DOB image holds.
bool ParseFitBox(const std::string& text, int& width, int& height) {
    // The text is split at its first x: "200x100" gives width 200 and height 100. The width is
    // stored before the height is looked at, so both count only when the result is true.
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseSide(text.substr(0, x), width) && ParseSide(text.substr(x + 1), height);
}

}  // namespace

std::vector<OptionSyntax> PictureOptionSyntax(PictureOptions& options) {
    using Value = std::optional<std::string>;
    return {
        {"--fit", OptionSyntax::Alone | OptionSyntax::Equals,
         [&options](const Value& box) -> std::string {
             // A bare --fit asks for the largest box a DOB image allows, the same as giving
             // kMaxDobSide for both sides.
             if (!box) {
                 options.fit = true;
                 options.fitWidth = options.fitHeight = kMaxDobSide;
                 return {};
             }
             // On an error fit keeps its old value, though fitWidth may have changed already.
             if (!ParseFitBox(*box, options.fitWidth, options.fitHeight))
                 return "--fit takes WxH, each a whole number of pixels from 1 to " +
                        std::to_string(kMaxDobSide) + " (a DOB image holds at most " +
                        std::to_string(kMaxDobSide) + " x " + std::to_string(kMaxDobSide) + ")";
             options.fit = true;
             return {};
         }},
        {"--gray", OptionSyntax::Alone | OptionSyntax::Equals,
         [&options](const Value& mode) -> std::string {
             // The bare form is let through by the syntax and turned down here, so that the user
             // reads which values there are.
             if (!mode || !ParseGrayMode(*mode, options.tone.gray)) return "--gray takes mean or luma";
             // The user chose the formula: no hint to choose it.
             options.hintMergedColors = false;
             return {};
         }},
        {"--dither", OptionSyntax::Alone | OptionSyntax::Equals,
         [&options](const Value& mode) -> std::string {
             if (!mode || !ParseDitherMode(*mode, options.tone.dither))
                 return "--dither takes none, ordered or diffusion";
             return {};
         }},
        {"--photo", OptionSyntax::Alone,
         [&options](const Value&) -> std::string {
             SetPhotoOptions(options);
             return {};
         }},
        {"--frame-times", OptionSyntax::Alone | OptionSyntax::Equals,
         [&options](const Value& times) -> std::string {
             if (!times || !ParseFrameTimes(*times, options.frameTimes))
                 return "--frame-times takes last or own";
             return {};
         }},
        {"--frame-step", OptionSyntax::Equals,
         [&options](const Value& step) -> std::string {
             // A day at most: more only overflows, a clip gives one frame long before.
             long long value = 0;
             // The largest value, 86400000, fits in 32 bits, so the cast below is exact. A bare
             // --frame-step is not among the accepted forms.
             if (!step || !ParseWholeNumber(*step, kShortestFrameTime, 86400000, value))
                 return "--frame-step takes a whole number of milliseconds, " + std::to_string(kShortestFrameTime) +
                        " or more (the panel shows no frame shorter)";
             options.frameStep = static_cast<std::uint32_t>(value);
             return {};
         }},
        {"--invert", OptionSyntax::Alone,
         [&options](const Value&) -> std::string {
             options.tone.invert = true;
             return {};
         }},
    };
}

}  // namespace panelcast
