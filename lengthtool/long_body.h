#pragma once
// Bodies too long for the text box. The text box lays out every line it
// holds before it answers again: a few megabytes take seconds, and one line
// of megabytes longer still, drawn garbled. Such a body is kept apart from the
// text box, which shows only its start, and measured whole.
#include <cstddef>
#include <string>
#include <string_view>

namespace tallybox {

// The most the text box takes as it is: characters in all, and characters in
// one line.
inline constexpr std::size_t kWholeBodyChars = 65536;
inline constexpr std::size_t kWholeLineChars = 16384;

// The most of a long body that the text box shows: characters in all, and
// characters of one line.
inline constexpr std::size_t kShownChars = 16384;
inline constexpr std::size_t kShownLineChars = 1024;

// Whether `body` fits the limits above. A line ends at a line feed or a
// carriage return, as the text box breaks lines at either.
bool FitsTextBox(std::wstring_view body);

// The start of `body` as the text box shows a long body: its lines as they
// are, each cut after kShownLineChars characters, up to about kShownChars in
// all.
// "…" stands where a line is cut, and on a line of its own at the end when
// the body goes on beyond what is shown.
std::wstring ShownPart(std::wstring_view body);

}  // namespace tallybox
