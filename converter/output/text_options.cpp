/*
 * Translates between wrap names and TextWrap values; names match exactly, case included, and a
 * refused name leaves wrap unchanged.
 */
#include "converter/output/text_options.h"

namespace panelcast {

bool ParseTextWrap(std::string_view name, TextWrap& wrap) {
    if (name == "cells") {
        wrap = TextWrap::Cells;
        return true;
    }
    if (name == "words") {
        wrap = TextWrap::Words;
        return true;
    }
    return false;
}

const char* TextWrapName(TextWrap wrap) { return wrap == TextWrap::Words ? "words" : "cells"; }

}  // namespace panelcast
