/*
 * Turns a window into a target for dropped files: wxWidgets calls the target's handler on a drop,
 * which converts the names and passes them all to the stored callback in one call.
 */
#include "converter/app/file_drop.h"

#include <wx/dnd.h>
#include <wx/window.h>

#include <utility>

namespace panelcast {

namespace {

class DropTarget final : public wxFileDropTarget {
public:
    explicit DropTarget(std::function<void(const std::vector<std::string>&)> dropped)
        : dropped(std::move(dropped)) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        std::vector<std::string> paths;
        for (const wxString& name : names) paths.push_back(name.utf8_string());
        dropped(paths);
        // The drop is reported as accepted whatever the callback did with the paths, since it
        // returns nothing.
        return true;
    }

private:
    std::function<void(const std::vector<std::string>&)> dropped;
};

}  // namespace

void AcceptDroppedFiles(wxWindow& window,
                        std::function<void(const std::vector<std::string>& paths)> dropped) {
    // The window owns its drop target.
    window.SetDropTarget(new DropTarget(std::move(dropped)));
}

}  // namespace panelcast
