// render and preview where the show is not built (Windows: it draws with
// Pango, Cairo and giflib, which have no Windows build here). The commands
// stay known, so that a script learns why they do nothing.
#include <ostream>

#include "converter/cli/cli_preview.h"
#include "converter/cli/cli_render.h"

namespace panelcast {

namespace {

int NotBuilt(const char* command, std::ostream& err) {
    err << "panelcast-cli: " << command
        << " is not built for Windows (it draws with Pango and Cairo)\n";
    return 2;
}

}  // namespace

int RunRenderCommand(const std::vector<std::string>&, std::ostream&, std::ostream& err) {
    return NotBuilt("render", err);
}

int RunPreviewCommand(const std::vector<std::string>&, std::ostream&, std::ostream& err) {
    return NotBuilt("preview", err);
}

}  // namespace panelcast
