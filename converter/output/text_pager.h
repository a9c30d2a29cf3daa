#pragma once
// Turns a text file into pages of 5 lines by 11 cells, each written as a
// UTF-8 file in the output folder with its line in the slideshow index.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "converter/output/package_writer.h"
#include "converter/output/report.h"
#include "converter/output/text_options.h"

namespace panelcast {

class InputFile;

// Utf16Be is read by swapping each unit's bytes and then taken as Utf16Le.
enum class TextEncoding { Missing = -1, Ansi = 0, Utf8 = 1, Utf16Le = 2, Utf16Be = 3 };

// A page holds at most this many UTF-16 code units: 5 lines of 11 cells.
inline constexpr int kPageCells = 55;
inline constexpr int kLineCells = 11;
inline constexpr const char* kCantFindFile = "Cant find file!";
// A text is refused whole, before any of its pages is written, when it would
// make more pages than this or holds more bytes than kTextByteLimit. The byte
// limit is above what 10000 pages can hold in any encoding the pager reads
// (four bytes a unit at most), so it only bounds what a huge file costs.
inline constexpr unsigned kTextPageLimit = 10000;
inline constexpr std::size_t kTextByteLimit = 4u << 20;

class TextPager {
public:
    // currentDir is the folder that holds the output folder "adv"; pages
    // and index lines go through writer, which must outlive the pager.
    // Without one the pager writes into currentDir/adv on its own.
    TextPager(std::string currentDir, Reporter& reporter, PackageWriter* writer = nullptr);

    // For the texts paged from now on; the plain paging until set.
    void SetOptions(const TextOptions& options) { this->options = options; }
    const TextOptions& Options() const { return options; }

    // Pages the file at path. Problems go to the reporter. opened, when
    // given, is path open already, and is read instead of opening it again.
    // pageName, when given, is the name its pages take (the plan's), else
    // PageNameOf(path).
    void PageTextFile(const std::string& path, InputFile* opened = nullptr,
                      const std::string* pageName = nullptr);

    static TextEncoding DetectTextEncoding(const std::string& path);
    // The encoding that the first bytes of a file give.
    static TextEncoding EncodingOfHead(std::string_view head);
    // Rewrites bytes to the normalised text (tabs to four spaces, CR LF to
    // LF, cut at the first 0 byte), decodes it into units and returns their
    // number. kind is Utf8 or Ansi. invalidBytes, when given, gets the number
    // of bytes that did not decode (each run of them became U+FFFD).
    static std::size_t NormalizeText(std::string& bytes, std::u16string& units, TextEncoding kind,
                                     std::size_t* invalidBytes = nullptr);
    // Writes one page file and its index line, as part of the item that
    // PageTextFile began; false, with the file and the reason in *error,
    // when either fails. The caller then drops the item.
    bool WriteTextPage(std::string_view pageUtf8, unsigned page, std::string* error = nullptr);

    struct PageSpan {
        std::size_t first;
        std::size_t count;
    };
    // Where the pages of units begin and end; stops after limit + 1 pages,
    // enough to tell that a text has too many.
    static std::vector<PageSpan> PageSpans(std::u16string_view units, std::size_t limit);

private:
    // The warnings are said before the pages are written.
    void PageUnits(const std::string& path, std::u16string_view units,
                   const std::vector<std::string>& warnings);

    std::string currentDir;
    Reporter& reporter;
    TextOptions options;
    std::unique_ptr<OutputFolderWriter> ownWriter;  // when none is handed in
    PackageWriter& writer;
    std::string itemPageName;  // the name the pages of the text PageTextFile pages take
};

}  // namespace panelcast
