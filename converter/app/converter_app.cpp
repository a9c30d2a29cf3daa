#include "converter/app/converter_app.h"

#include <wx/init.h>

#include <utility>

#include "converter/app/converter_dialog.h"
#include "converter/platform/process.h"

namespace panelcast {

namespace {
// Set once the dialog has been shown and closed: the run was a normal one.
// Kept outside the application, which wxEntry deletes before it returns.
bool dialogClosed = false;
}  // namespace

ConverterApp::ConverterApp(std::vector<std::string> arguments) : arguments(std::move(arguments)) {}

bool ConverterApp::OnInit() {
    // The base OnInit is left out on purpose: it would parse the command
    // line and refuse the source folder.
    {
        ConverterDialog dialog(arguments);
        SetTopWindow(&dialog);
        // The batch runs in its own progress window, before the dialog shows.
        dialog.RunStartUp();
        dialog.ShowModal();
    }
    dialogClosed = true;
    // The program ends here: there is nothing to run once the dialog is gone.
    return false;
}

}  // namespace panelcast

int main(int argc, char** argv) {
    // The arguments as paths are kept: bytes on POSIX, UTF-8 on Windows.
    std::vector<std::string> arguments{argc > 0 ? argv[0] : "panelcast"};
    for (std::string& argument : panelcast::platform::CommandLineArguments(argc, argv))
        arguments.push_back(std::move(argument));
    wxApp::SetInstance(new panelcast::ConverterApp(std::move(arguments)));
    wxEntry(argc, argv);
    // wxWidgets takes an OnInit that answers false for a failed start; here
    // it is the normal end once the dialog has closed.
    return panelcast::dialogClosed ? 0 : 1;
}
