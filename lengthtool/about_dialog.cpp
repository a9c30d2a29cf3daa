#include "lengthtool/about_dialog.h"

#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "lengthtool/app_icon.h"
#include "lengthtool/dialog_font.h"
#include "lengthtool/version.h"

namespace tallybox {

AboutDialog::AboutDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("关于 Tallybox"), wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    SetFont(DialogFont());
    const auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    const auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };

    // The OK button comes first so that it holds the focus when the box opens.
    auto* ok = new wxButton(this, static_cast<int>(Id::Ok), wxString::FromUTF8("确定"), at(178, 7),
                            size(50, 16));
    ok->SetDefault();
    new wxStaticBitmap(this, wxID_ANY, AppIcons().GetIcon(32), at(11, 17), size(20, 20));
    new wxStaticText(this, wxID_ANY, wxString("Tallybox Version ") + kTallyboxVersion, at(40, 10),
                     size(119, 8), wxST_NO_AUTORESIZE);
    new wxStaticText(this, wxID_ANY, "Copyright (C) 2026", at(40, 25), size(119, 8),
                     wxST_NO_AUTORESIZE);

    // The framework's own button handling ends the box with OK.
    SetAffirmativeId(static_cast<int>(Id::Ok));
    SetIcons(AppIcons());
    SetClientSize(size(235, 55));
    CentreOnParent();
}

}  // namespace tallybox
