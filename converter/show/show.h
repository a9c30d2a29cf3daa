#pragma once
// A slideshow package read the way the panel plays it, and each of its
// entries drawn as the panel shows it (show_files.h writes them out).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "converter/show/gray_picture.h"
#include "converter/show/text_page_drawing.h"

namespace panelcast {

struct ShowEntry {
    std::string name;                // the file in the package folder
    std::string time;                // the display time as the index writes it
    std::uint32_t milliseconds = 0;  // its leading digits; 0 when it has none
    bool picture = false;            // a DOB image, else a text page
    // The first entry of an item of the show: a still, an animation, or the
    // pages of one text file.
    bool startsItem = false;
};

struct Show {
    std::string folder;
    std::vector<ShowEntry> entries;
};

// Reads the package in folder through the package checker. Returns false
// when the checker finds errors: then *errors has the first of them as check
// prints them and, when it found more, a line saying how many more
// ("adv: and 4193304 more errors"); *errorCount has how many it found.
bool ReadShow(const std::string& folder, Show& show, std::vector<std::string>* errors,
              std::size_t* errorCount = nullptr);

// GIF delays (hundredths of a second) for display times in milliseconds:
// each rounded so that the show up to every entry stays within 5 ms of the
// real sum, the rounding carried over from one entry to the next.
std::vector<std::uint32_t> GifDelays(const std::vector<std::uint32_t>& milliseconds);

struct DrawOptions {
    int scale = 1;            // a DOB pixel is scale x scale
    int cell = kDefaultCell;  // a text page cell is cell x cell
};

// The size entry is drawn in, from its header alone.
bool MeasureEntry(const Show& show, const ShowEntry& entry, const DrawOptions& options, int& width,
                  int& height, std::string* error);
// The largest width and the largest height of all entries.
bool MeasureShow(const Show& show, const DrawOptions& options, int& width, int& height, std::string* error);
// The entry drawn as the panel shows it.
bool DrawEntry(const Show& show, const ShowEntry& entry, const DrawOptions& options, GrayPicture& picture,
               std::string* error);

}  // namespace panelcast
