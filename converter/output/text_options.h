#pragma once
// What a convert run may ask of its texts beyond the plain paging. The
// defaults are the plain conversion, byte for byte.
#include <string_view>

namespace panelcast {

// Where a text's lines end. Cells: at the 11th cell, wherever that falls in
// a word. Words: a word that the end of a line would cut starts the next
// line instead, when it fits on one.
enum class TextWrap { Cells, Words };

// "cells" or "words"; false for any other name.
bool ParseTextWrap(std::string_view name, TextWrap& wrap);
const char* TextWrapName(TextWrap wrap);

struct TextOptions {
    TextWrap wrap = TextWrap::Cells;

    bool IsPlain() const { return wrap == TextWrap::Cells; }
    bool operator==(const TextOptions&) const = default;
};

}  // namespace panelcast
