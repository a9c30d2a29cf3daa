#pragma once
// The application: it shows the main dialog modally and ends when the dialog
// closes; there is no message loop of its own.
#include <wx/app.h>

#include <string>
#include <vector>

namespace panelcast {

class ConverterApp final : public wxApp {
public:
    explicit ConverterApp(std::vector<std::string> arguments);
    bool OnInit() override;

private:
    std::vector<std::string> arguments;
};

}  // namespace panelcast
