#pragma once
// What the pager does to a text's units between decoding and paging, in
// either wrap mode: control characters that would show as cells of their
// own are left out, and letters are composed with their combining marks.
#include <cstddef>
#include <string>
#include <string_view>

namespace panelcast {

// Leaves out of units the C0 control characters other than tab, line feed
// and carriage return, and with each ESC the rest of its ESC [ ... sequence
// (the colour codes of fortune files: ESC [ 3 2 m). Returns how many
// control characters went, a whole sequence counting as one. 0 units that
// end the text, as padding, go without being counted: a byte text ending in
// 0 bytes is paged up to them without a word as well.
std::size_t LeaveOutControls(std::u16string& units);

// The text composed to Unicode's NFC, so that a letter and its combining
// marks that have one precomposed character take one cell. Units that are no
// character (a half of a surrogate pair alone) and U+0000 stay as they are.
// The text is composed in pieces of at most a few hundred units, so the time
// grows with the length of the text alone. A piece ends before a character
// that nothing before it can compose with; a run with none of them for
// longer than a piece (thousands of combining marks on one letter) is cut
// all the same, and stays canonically equivalent to the text.
std::u16string ComposedText(std::u16string_view units);

// Whether unit is a character that composing leaves as it is and that
// nothing before it composes with, so that a piece may end before it.
bool ComposingMayStartAt(char16_t unit);

}  // namespace panelcast
