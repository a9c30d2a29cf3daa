#pragma once
#include <wx/app.h>

namespace tallybox {

// Runs the length dialog modally and ends: OnInit returns false, so no
// message loop of the application's own ever runs.
class LengthApp : public wxApp {
public:
    bool OnInit() override;
};

}  // namespace tallybox
