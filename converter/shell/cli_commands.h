#pragma once
// The panelcast-cli commands beyond convert. Each takes the words after its
// own name and returns the exit status.
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace panelcast {

// check [DIR]: 0 for a sound package (warnings allowed), 1 otherwise, 2 for a
// usage error. The findings go to out.
int RunCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// render FILE.dob -o FILE.png [--scale N]: 0 when the PNG was written,
// 1 when the image or the PNG failed, 2 for a usage error.
int RunRenderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// preview [DIR] -o OUT [--scale N] [--cell N]: OUT.gif the whole show,
// OUT.png a contact sheet. 0 when written, 1 when the package has errors or
// drawing failed, 2 for a usage error.
int RunPreviewCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Writes the DOB image at dobPath as a PNG, each pixel a scale x scale
// square of gray 255 - 17 * level. On failure says why in *error (naming
// the file) and leaves no PNG behind.
bool RenderDobToPng(const std::string& dobPath, const std::string& pngPath, int scale,
                    std::string* error);

inline constexpr int kMaxRenderScale = 32;

class Reporter;
struct ConvertItem;

// Converts one item of a convert run: a file is a picture when it loads as
// one, else a text; a folder's "*.bmp" entry that is no picture is reported
// and skipped. Each call has a control and a pager of its own, so calls on
// different threads share nothing; an animation plays through before it
// returns.
void ConvertOneItem(const ConvertItem& item, const std::string& currentDir, Reporter& reporter);

// "-j N", "-jN", "--jobs N" or "--jobs=N" at args[i]. Returns false when
// args[i] is none of these. Otherwise sets jobs (and steps i over a separate
// value) and sets valid to whether the value is a whole number from 1 up.
bool ParseJobsOption(const std::vector<std::string>& args, std::size_t& i, unsigned& jobs,
                     bool& valid);

// convert with jobs workers (more than one) into currentDir/adv, which
// exists: the package comes out as a serial run writes it. With showProgress
// a line on err tells how far it got.
void ConvertWithJobs(const std::string& currentDir, const std::vector<std::string>& paths,
                     unsigned jobs, Reporter& reporter, std::ostream& err, bool showProgress);

}  // namespace panelcast
