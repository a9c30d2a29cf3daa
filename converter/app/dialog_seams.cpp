/*
 * Completes a set of dialog callbacks by giving the file chooser, message box and browser opener a
 * default where the caller left them empty; showAbout and popUpMenu stay as they came.
 */
#include "converter/app/dialog_seams.h"

#include <wx/log.h>
#include <wx/utils.h>

#include "converter/app/file_dialog.h"
#include "converter/app/message_box.h"

namespace panelcast {

void FillInRealSeams(ConverterDialogSeams& seams) {
    if (!seams.chooseFile) seams.chooseFile = ChooseFileWithDialog;
    if (!seams.showBox) {
        // A showMessage counts only while showBox is empty; it is copied here and receives the
        // text without details or kind.
        if (seams.showMessage)
            seams.showBox = [show = seams.showMessage](wxWindow* parent, const MessageBoxText& box) {
                show(parent, wxString::FromUTF8(box.text));
            };
        else
            seams.showBox = ShowMessageBox;
    }
    if (!seams.openWebPage)
        seams.openWebPage = [](const std::string& address) {
            // A page that cannot be opened is not reported.
            wxLogNull quiet;
            wxLaunchDefaultBrowser(wxString::FromUTF8(address));
        };
}

}  // namespace panelcast
