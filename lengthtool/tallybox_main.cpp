// Tallybox: shows the length in bytes of a pasted XML body.
#include <cstdio>

#include <wx/init.h>

#include "lengthtool/length_app.h"

using tallybox::LengthApp;
wxIMPLEMENT_APP_NO_MAIN(LengthApp);

int main(int argc, char** argv)
{
    if (!wxEntryStart(argc, argv)) {
#ifdef _WIN32
        std::fprintf(stderr, "tallybox: the window system cannot be started\n");
#else
        std::fprintf(stderr, "tallybox: the window system cannot be started (is DISPLAY set?)\n");
#endif
        return 1;
    }
    // OnInit runs the whole program and returns false by design, which
    // wxEntry would report as a failure; ending the dialog is a normal end.
    wxTheApp->CallOnInit();
    wxEntryCleanup();
    return 0;
}
