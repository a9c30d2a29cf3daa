#pragma once
// A package folder made by hand, for the suites that read packages (check,
// preview, render, the show): an index of the test's own and the files it
// names, DOB images drawn to a size.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "tests/support/test_support.h"

namespace testing_support {

// The level (0 white to 15 black) of the pixel at column x, row y.
using DobLevels = std::function<int(int x, int y)>;

// The bytes of a DOB image: a width byte, a height byte, then two pixels a
// byte, the first in the low half, rows top-down. Every pixel is white
// without levels.
inline std::string DobImage(int width, int height, const DobLevels& levels = {}) {
    std::string bytes = {static_cast<char>(width), static_cast<char>(height)};
    bytes.resize(2 + (static_cast<std::size_t>(width) * height + 1) / 2, '\0');
    if (!levels) return bytes;
    for (int k = 0; k < width * height; ++k) {
        const int level = levels(k % width, k / width) & 0x0F;
        bytes[2 + k / 2] = static_cast<char>(bytes[2 + k / 2] | (level << ((k & 1) ? 4 : 0)));
    }
    return bytes;
}

class PackageBuilder {
public:
    // The package goes into folder, made with its parents when missing.
    explicit PackageBuilder(std::filesystem::path folder) : folder(std::move(folder)) {
        std::filesystem::create_directories(this->folder);
    }

    // The index file, holding exactly lines.
    PackageBuilder& Index(std::string_view lines) { return File("advertising.index", lines); }
    // A file of the package; a name ending in "/" makes a folder instead.
    PackageBuilder& File(const std::string& name, std::string_view bytes = {}) {
        if (name.ends_with('/'))
            std::filesystem::create_directories(folder / name);
        else
            WriteFile(folder / name, bytes);
        return *this;
    }
    // A DOB image of the given size (see DobImage).
    PackageBuilder& Dob(const std::string& name, int width, int height, const DobLevels& levels = {}) {
        return File(name, DobImage(width, height, levels));
    }

    const std::filesystem::path& Folder() const { return folder; }
    std::string Path() const { return folder.string(); }

private:
    std::filesystem::path folder;
};

}  // namespace testing_support
