#pragma once
#include <wx/iconbndl.h>

namespace tallybox {

// The application icon in the sizes the window system asks for.
wxIconBundle AppIcons();

}  // namespace tallybox
