#pragma once
// Files and folders dropped onto a window, handed on as UTF-8 paths in the
// order they came.
#include <functional>
#include <string>
#include <vector>

class wxWindow;

namespace panelcast {

// window takes drops from now on; dropped gets each drop's paths.
void AcceptDroppedFiles(wxWindow& window, std::function<void(const std::vector<std::string>& paths)> dropped);

}  // namespace panelcast
