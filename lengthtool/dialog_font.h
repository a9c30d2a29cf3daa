#pragma once
#include <wx/font.h>

namespace tallybox {

// The font of both dialogs: the system's dialog font at 9 points. Dialog
// units, and so every position and size, are measured in it.
wxFont DialogFont();

}  // namespace tallybox
