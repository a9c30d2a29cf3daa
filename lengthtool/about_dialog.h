#pragma once
#include <wx/dialog.h>

namespace tallybox {

// The About box: icon, version line, copyright line and an OK button that
// ends it (Esc and the close box do the same).
class AboutDialog : public wxDialog {
public:
    enum class Id : int { Ok = 1 };

    explicit AboutDialog(wxWindow* parent);
};

}  // namespace tallybox
