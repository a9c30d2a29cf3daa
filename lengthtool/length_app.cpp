#include "lengthtool/length_app.h"

#include <wx/config.h>

#include "lengthtool/length_dialog.h"

namespace tallybox {

bool LengthApp::OnInit()
{
    // The program keeps no settings; without this a configuration file could
    // be created the first time some part of the framework asks for one.
    // The base OnInit is not called: the program takes no command line.
    wxConfigBase::DontCreateOnDemand();

    LengthDialog dialog(nullptr);
    SetTopWindow(&dialog);
    dialog.ShowModal();
    SetTopWindow(nullptr);
    return false;
}

}  // namespace tallybox
