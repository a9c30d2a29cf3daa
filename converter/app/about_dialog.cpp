/*
 * Builds the whole box in the constructor from fixed rectangles in dialog units, which are
 * converted to pixels by the dialog's font, so the layout scales with that font. The controls are
 * made with plain new and not deleted here, because each has the dialog as its parent and is
 * destroyed with it.
 */
#include "converter/app/about_dialog.h"

#include <string>

#include <wx/button.h>
#include <wx/icon.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "converter/app/resources/panelcast32.xpm"
#include "converter/version.h"

namespace panelcast {

namespace {
// Positions and sizes in dialog units.
struct Place {
    int x, y, width, height;
};
}  // namespace

AboutDialog::AboutDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "About Panelcast", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    auto at = [this](Place p) { return ConvertDialogToPixels(wxPoint(p.x, p.y)); };
    auto sized = [this](Place p) { return ConvertDialogToPixels(wxSize(p.width, p.height)); };

    // This is the client area, without title bar and borders. It leaves a margin of 7 units around
    // the group box, which ends at 7 + 221 = 228 of 235 across and 42 + 37 = 79 of 86 down.
    SetClientSize(ConvertDialogToPixels(wxSize(235, 86)));
    // The group box first, so that the line inside it is drawn over it.
    const Place group{7, 42, 221, 37};
    new wxStaticBox(this, wxID_ANY, "", at(group), sized(group));
    const Place iconPlace{7, 11, 20, 20};
    new wxStaticBitmap(this, wxID_ANY, wxBitmap(panelcast32_xpm), at(iconPlace), sized(iconPlace));
    const Place version{39, 10, 135, 8};
    new wxStaticText(this, wxID_ANY, std::string("Panelcast Version ") + kPanelcastVersion, at(version),
                     sized(version), wxST_NO_AUTORESIZE);
    const Place copyright{39, 20, 108, 8};
    new wxStaticText(this, wxID_ANY, "Copyright (C) 2026", at(copyright), sized(copyright),
                     wxST_NO_AUTORESIZE);
    const Place description{21, 54, 199, 8};
    new wxStaticText(this, wxID_ANY, "Turns pictures and texts into panel slideshows.", at(description),
                     sized(description), wxST_NO_AUTORESIZE);
    const Place ok{178, 7, 50, 14};
    auto* button = new wxButton(this, wxID_OK, "OK", at(ok), sized(ok));
    button->SetDefault();
    button->SetFocus();
    // With no Cancel button, Escape ends the box as OK does.
    SetEscapeId(wxID_OK);
    // Comes after SetClientSize, since the centred position depends on the final size.
    CentreOnParent();
}

}  // namespace panelcast
