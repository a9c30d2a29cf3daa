#pragma once
// The line a convert run on a terminal ends with: what its inputs became.
#include <cstddef>
#include <string>
#include <string_view>

namespace panelcast {

// "12 inputs → adv: 3 pictures, 2 animations (18 frames), 7 texts (21
// pages); 1 left out", from the number of inputs the run was given and the
// index entries it appended: a picture's entry is one DOB image, an
// animation's its frames, each ended by an empty line; a text's pages come
// one a line, its first "NAME-01.txt". What gave no entry is left out.
std::string RunSummary(std::size_t inputs, std::string_view appendedIndex);

}  // namespace panelcast
