#pragma once
// panelcast-cli render, and the PNG it writes.
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace panelcast {

// render FILE.dob -o FILE.png [--scale N], render FILE.txt -o FILE.png
// [--cell N]: 0 when the PNG was written, 1 when the image, the page or the
// PNG failed, 2 for a usage error.
int RunRenderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Writes the DOB image at dobPath as a PNG, each pixel a scale x scale
// square of gray 255 - 17 * level. On failure says why in *error (naming
// the file) and leaves no PNG behind.
bool RenderDobToPng(const std::string& dobPath, const std::string& pngPath, int scale, std::string* error);

inline constexpr int kMaxRenderScale = 32;

// The command line render and preview share: "-o FILE" (or "--output
// FILE"), "--scale N", "--cell N", "--" and at most one path, which goes to
// path (left as it is when none is given). On a usage error (an unknown
// option, a missing or bad value, a second path, which tooMany names) it
// says so on err, naming command, then usage, and answers false.
bool ParseDrawingArgs(const char* command, const char* usage, const char* tooMany,
                      const std::vector<std::string>& args, std::string& path, std::string& output,
                      int& scale, int& cell, std::ostream& err);

}  // namespace panelcast
