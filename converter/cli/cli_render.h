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

// The options render and preview share: "-o FILE" (or "--output FILE"),
// "--scale N" and "--cell N". What ParseDrawingOption made of args[i].
enum class DrawingOption { NotOne, Taken, Bad };

// Looks at args[i]: when it is one of the shared options, takes its value
// (and steps i over it). A missing or bad value is said on err, naming
// command, and answered Bad: a usage error.
DrawingOption ParseDrawingOption(const char* command, const std::vector<std::string>& args, std::size_t& i,
                                 std::string& output, int& scale, int& cell, std::ostream& err);

}  // namespace panelcast
