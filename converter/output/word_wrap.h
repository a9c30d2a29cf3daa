#pragma once
// Lines that end between words (--wrap=words). The pages stay 5 lines of 11
// cells and are cut by the pager's own count: wrapping only puts a line feed
// (or, in a line's last cell, a space) where a word would have been cut, and
// leaves out the spaces that would open a line.
#include <string>
#include <string_view>

namespace panelcast {

// The text with its lines broken between words, for pages of the pager's
// geometry. A line breaks at a space, or after a hyphen inside a word, when
// the next word would be cut by the line's end and fits on a line of its
// own; spaces at the start of a line that began because the one before was
// full are dropped. A word longer than a line, and a text without spaces or
// hyphens (CJK), run on from cell to cell as they do unwrapped. The text's
// own line feeds stay as they are.
std::u16string WrappedAtWords(std::u16string_view units);

}  // namespace panelcast
