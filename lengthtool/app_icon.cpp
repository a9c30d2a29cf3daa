/*
 * Scales one XPM master image into a bundle of five square icons.
 */
#include "lengthtool/app_icon.h"

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>

#include "lengthtool/tallybox.xpm"

namespace tallybox {

wxIconBundle AppIcons()
{
    const wxImage master = wxBitmap(tallybox_xpm).ConvertToImage();
    wxIconBundle icons;
    for (int size : {16, 24, 32, 48, 64}) {
        wxImage image = master;
        // Rescale gives this copy pixels of its own, so master stays intact for the next size.
        if (size != master.GetWidth())
            image.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        icons.AddIcon(icon);
    }
    return icons;
}

}  // namespace tallybox
