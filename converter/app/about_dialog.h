#pragma once
// The About box: the program icon, a version line, a copyright line and a
// line that says what the program does. OK and Escape close it.
#include <wx/dialog.h>

namespace panelcast {

class AboutDialog final : public wxDialog {
public:
    explicit AboutDialog(wxWindow* parent);
};

}  // namespace panelcast
