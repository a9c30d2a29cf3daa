/*
 * Keeps the system GUI font's face but fixes its size and weight.
 */
#include "lengthtool/dialog_font.h"

#include <wx/settings.h>

namespace tallybox {

wxFont DialogFont()
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(9);
    font.SetWeight(wxFONTWEIGHT_NORMAL);
    return font;
}

}  // namespace tallybox
