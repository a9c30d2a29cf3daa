#include "converter/cli/cli_picture_options.h"

#include <charconv>

namespace panelcast {

namespace {

bool ParseSide(const std::string& text, int& side) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, side);
    return !text.empty() && ec == std::errc() && ptr == end && side >= 1 && side <= kMaxDobSide;
}

// "WxH", each side from 1 to the largest a DOB image holds.
bool ParseFitBox(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseSide(text.substr(0, x), width) && ParseSide(text.substr(x + 1), height);
}

}  // namespace

OptionMatch ParsePictureOption(const std::string& arg, PictureOptions& options, std::string& error) {
    if (arg == "--fit") {
        options.fit = true;
        options.fitWidth = options.fitHeight = kMaxDobSide;
        return OptionMatch::Taken;
    }
    if (arg.starts_with("--fit=")) {
        if (!ParseFitBox(arg.substr(6), options.fitWidth, options.fitHeight)) {
            error = "--fit takes WxH, each a whole number of pixels from 1 to " +
                    std::to_string(kMaxDobSide) + " (a DOB image holds at most " +
                    std::to_string(kMaxDobSide) + " x " + std::to_string(kMaxDobSide) + ")";
            return OptionMatch::Bad;
        }
        options.fit = true;
        return OptionMatch::Taken;
    }
    if (arg == "--gray" || arg.starts_with("--gray=")) {
        if (arg.size() <= 7 || !ParseGrayMode(arg.substr(7), options.tone.gray)) {
            error = "--gray takes mean or luma";
            return OptionMatch::Bad;
        }
        return OptionMatch::Taken;
    }
    if (arg == "--dither" || arg.starts_with("--dither=")) {
        if (arg.size() <= 9 || !ParseDitherMode(arg.substr(9), options.tone.dither)) {
            error = "--dither takes none, ordered or diffusion";
            return OptionMatch::Bad;
        }
        return OptionMatch::Taken;
    }
    if (arg == "--photo") {
        SetPhotoOptions(options);
        return OptionMatch::Taken;
    }
    if (arg == "--invert") {
        options.tone.invert = true;
        return OptionMatch::Taken;
    }
    return OptionMatch::NotOurs;
}

}  // namespace panelcast
