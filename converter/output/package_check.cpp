#include "converter/output/package_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "converter/output/codepage.h"
#include "converter/output/dob_file.h"
#include "converter/output/input_file.h"
#include "converter/output/package.h"
#include "converter/output/package_writer.h"
#include "converter/output/text_pager.h"
#include "converter/platform/charset.h"
#include "converter/platform/file.h"
#include "converter/platform/folder.h"

namespace panelcast {
namespace {

// No page of 55 units needs more than 165 bytes; anything far beyond that is
// reported by its size without being read whole.
constexpr std::uintmax_t kPageReadLimit = 64 * 1024;
// An index of a million entries is some 30 MB; more is no index.
constexpr std::uintmax_t kIndexReadLimit = 256 * 1024 * 1024;
// No file name in a folder is longer (NAME_MAX).
constexpr std::size_t kLongestName = 255;

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool IsDecimal(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Returns the offset of the first byte that is not strict UTF-8, or npos;
// counts UTF-16 units.
std::size_t FindBadUtf8(std::string_view bytes, std::size_t& units) {
    units = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Char c = DecodeUtf8At(bytes, i);
        if (!c.valid) return i;
        units += c.codePoint >= 0x10000 ? 2 : 1;
        i += c.length;
    }
    return std::string_view::npos;
}

// Reads at most limit bytes of path. A FIFO or a device in the package is
// refused by ReadInput, so the check never blocks on it or reads it without end.
std::optional<std::string> ReadWhole(const std::string& path, std::uintmax_t limit, std::string* error) {
    std::string bytes;
    if (ReadInput(path, 0, static_cast<std::size_t>(limit), bytes, error) != InputFault::None)
        return std::nullopt;
    return bytes;
}

// The longest display time the device can take: a 32-bit count of milliseconds.
constexpr std::string_view kLongestTime = "4294967295";

bool TooLargeForMilliseconds(std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    return digits.size() > kLongestTime.size() ||
           (digits.size() == kLongestTime.size() && digits > kLongestTime);
}

// A field quoted in a finding; a line of a megabyte is not repeated whole.
std::string Quote(std::string_view text) {
    constexpr std::size_t kShown = 40;
    // Appended piece by piece: GCC 12 warns falsely about "literal" +
    // std::string&& (-Wrestrict).
    std::string quoted = "\"";
    quoted.append(text.substr(0, kShown));
    if (text.size() <= kShown) return quoted.append("\"");
    return quoted.append("...\" (").append(std::to_string(text.size())).append(" characters)");
}

class Checker {
public:
    Checker(const std::string& folder, const IndexEntryVisitor& visit)
        : folder(folder), prefix(EndsInSeparator(folder) ? folder : folder + kPathSeparator), visit(visit) {}

    PackageCheck Run() {
        platform::SystemError error;
        // What could not be opened says why: missing is not the same fault
        // as a file in the folder's place.
        const auto info = platform::InfoOfPath(folder, platform::Links::Follow, error);
        if (!info) {
            Add(ProblemKind::Failure, 0, "", "cannot open the folder: " + platform::Describe(error));
            return std::move(result);
        }
        if (info->kind != platform::FileKind::Folder) {
            Add(ProblemKind::Failure, 0, "", "is not a folder");
            return std::move(result);
        }
        const auto index = RegularFile(kIndexFileName);
        if (!index) {
            Add(ProblemKind::Failure, 0, kIndexFileName, "the package has no index");
        } else if (index->size > kIndexReadLimit) {
            Add(ProblemKind::Failure, 0, kIndexFileName,
                "the index is too large to read (" + std::to_string(index->size) + " bytes)");
        } else if (std::string why; auto text = ReadWhole(PathOf(kIndexFileName), index->size, &why)) {
            // The names stand in the local code page (Windows' ANSI code
            // page), as the writer writes them; read as the files' names.
            indexText = platform::NameFromLocalCodePage(*text);
            ReadIndex(indexText);
        } else {
            Add(ProblemKind::Failure, 0, kIndexFileName, "cannot read the index: " + why);
        }
        FindUnnamedFiles();
        return std::move(result);
    }

private:
    // Names of the folder's files are joined to its path as given, so that
    // a finding names the file as the user would.
    std::string PathOf(std::string_view name) const { return prefix + std::string(name); }

    // What name names in the folder (following links), when that can be told.
    std::optional<platform::FileInfo> InfoOf(std::string_view name) const {
        platform::SystemError error;
        return platform::InfoOfPath(PathOf(name), platform::Links::Follow, error);
    }

    // The same, only for a regular file.
    std::optional<platform::FileInfo> RegularFile(std::string_view name) const {
        auto info = InfoOf(name);
        if (info && info->kind != platform::FileKind::Regular) info.reset();
        return info;
    }

    void Add(ProblemKind severity, std::size_t line, std::string file, std::string message) {
        result.Add({severity, line, std::move(file), std::move(message)});
    }

    void ReadIndex(std::string_view text) {
        if (text.empty()) {
            Add(ProblemKind::Warning, 0, kIndexFileName, "the index lists no items");
            return;
        }
        std::size_t lineNumber = 0;
        std::size_t start = 0;
        while (start < text.size()) {
            ++lineNumber;
            const auto end = text.find('\n', start);
            if (end == std::string_view::npos) {
                Add(ProblemKind::Failure, lineNumber, "",
                    "the last line has no line feed: the entry is cut off");
                ReadLine(text.substr(start), lineNumber);
                break;
            }
            ReadLine(text.substr(start, end - start), lineNumber);
            start = end + 1;
        }
        if (groupLines > 0)
            Add(ProblemKind::Failure, groupLast.line, "",
                "the picture group from line " + std::to_string(groupFirst.line) +
                    " is not closed by an empty line at the end of the index");
        // One warning a file, however many items list it, at its second
        // line; the files of one item listed again by one other item (a
        // text's 94 pages converted twice) are one warning.
        for (std::size_t i = 0; i < listedAgain.size();) {
            const Named& named = names.at(listedAgain[i]);
            std::size_t end = i + 1;
            while (end < listedAgain.size()) {
                const Named& next = names.at(listedAgain[end]);
                if (next.firstItem != named.firstItem || next.secondItem != named.secondItem ||
                    next.items != named.items)
                    break;
                ++end;
            }
            const std::size_t others = end - i - 1;
            Add(ProblemKind::Warning, named.secondLine, std::string(listedAgain[i]),
                "is listed " + std::to_string(named.items) + " times, first on line " +
                    std::to_string(named.firstLine) +
                    (others == 0 ? std::string()
                                 : ", and so are the " + std::to_string(others) + " other files of its item") +
                    ": every line shows one file, the one written last (rename one of the sources)");
            i = end;
        }
    }

    void ReadLine(std::string_view line, std::size_t lineNumber) {
        if (line.empty()) {
            if (groupLines > 0) {
                groupLines = 0;
            } else if (lineNumber == 1) {
                Add(ProblemKind::Failure, lineNumber, "", "the index starts with an empty line");
            } else if (previousWasEmpty) {
                Add(ProblemKind::Failure, lineNumber, "",
                    "a second empty line: one empty line closes a picture group");
            } else {
                Add(ProblemKind::Failure, lineNumber, "",
                    "an empty line after a text page: only a picture's line, or an "
                    "animation's last frame, is followed by an empty line");
            }
            previousWasEmpty = true;
            return;
        }
        previousWasEmpty = false;
        if (line.find('\r') != std::string_view::npos) {
            Add(ProblemKind::Failure, lineNumber, "",
                "a carriage return in the line: index lines end in a bare line feed");
            // Kept: the names of the index are looked up by views of it.
            std::string& cleaned = cleanedLines.emplace_back(line);
            std::erase(cleaned, '\r');
            ReadEntry(cleaned, lineNumber);
            return;
        }
        ReadEntry(line, lineNumber);
    }

    // Where the name ends: at a comma right after ".dob" or ".txt". A name
    // may hold commas itself and so may a settings value, so of several such
    // commas the first that leaves a name of a file in the folder wins.
    std::optional<std::size_t> SplitEntry(std::string_view line) {
        // Only a name that fits a folder entry is looked up, so a long line
        // of many such commas costs one pass, not a pass per comma.
        std::optional<std::size_t> first;
        for (auto comma = line.find(','); comma != std::string_view::npos;
             comma = line.find(',', comma + 1)) {
            const std::string_view name = line.substr(0, comma);
            if (!EndsWith(name, ".dob") && !EndsWith(name, ".txt")) continue;
            if (!first) first = comma;
            if (name.size() > kLongestName) break;
            if (name.find('/') == std::string_view::npos && RegularFile(name)) return comma;
        }
        return first;
    }

    // line: a view of the index text, or of a line kept in cleanedLines.
    void ReadEntry(std::string_view line, std::size_t lineNumber) {
        ++result.entries;
        const auto comma = SplitEntry(line);
        if (!comma) {
            Add(ProblemKind::Failure, lineNumber, "",
                line.find(',') == std::string_view::npos
                    ? "no comma: an entry is NAME,MILLISECONDS"
                    : "names neither a DOB image (.dob) nor a text page (.txt)");
            return;
        }
        const std::string_view key = line.substr(0, *comma);
        const std::string name(key);
        const std::string_view time = line.substr(*comma + 1);
        if (visit) visit(IndexEntry{lineNumber, name, std::string(time)}, result);
        if (!IsDecimal(time))
            Add(ProblemKind::Warning, lineNumber, name,
                "the display time " + Quote(time) + " is not a number of milliseconds");
        else if (TooLargeForMilliseconds(time))
            Add(ProblemKind::Warning, lineNumber, name,
                "the display time " + Quote(time) + " is larger than " + std::string(kLongestTime) +
                    " milliseconds, more than the device counts");

        const bool isPicture = EndsWith(name, ".dob");
        FollowItem(key, isPicture, lineNumber);
        if (isPicture) {
            FollowGroup(name, lineNumber);
        } else if (groupLines > 0) {
            Add(ProblemKind::Failure, lineNumber, name,
                "the picture group from line " + std::to_string(groupFirst.line) +
                    " is not closed by an empty line before this text page");
            groupLines = 0;
        }
        CheckItem(name, isPicture, lineNumber);
    }

    // Which item a line belongs to: a picture group (a still, or an
    // animation's frames up to its empty line) is one, and so is a text's run
    // of pages, numbered on from the page before. Two items naming one file
    // show it twice, as whichever conversion wrote it last left it: two
    // sources of one name, or one converted twice.
    void FollowItem(std::string_view name, bool isPicture, std::size_t lineNumber) {
        const auto page = isPicture ? std::nullopt : ParseNumberedName(name, ".txt");
        const bool sameItem = isPicture ? groupLines > 0
                                        : page && lastPage && page->stem == lastPage->stem &&
                                              page->number == lastPage->number + 1 &&
                                              lastPageLine + 1 == lineNumber;
        if (!sameItem) ++item;
        lastPage = page;
        lastPageLine = lineNumber;
        const auto [earlier, first] = names.try_emplace(name, Named{item, lineNumber, nullptr, lineNumber, item});
        if (first) return;
        if (earlier->second.item != item) {
            if (++earlier->second.items == 2) {
                earlier->second.secondLine = lineNumber;
                earlier->second.secondItem = item;
                listedAgain.push_back(earlier->first);
            }
        }
        earlier->second.item = item;
        earlier->second.line = lineNumber;
    }

    // An animation's frames come in order, one group, all of one base name.
    void FollowGroup(const std::string& name, std::size_t lineNumber) {
        const auto frame = ParseNumberedName(name, ".dob");
        if (groupLines > 0) {
            const GroupLine& previous = groupLast;
            const GroupLine& first = groupFirst;
            if (!frame || !first.frame || frame->stem != first.frame->stem) {
                Add(ProblemKind::Failure, lineNumber, name,
                    "is not a frame of the animation from line " + std::to_string(first.line) +
                        ": the picture group before it is not closed by an empty line");
            } else if (previous.frame && frame->number != previous.frame->number + 1) {
                Add(ProblemKind::Warning, lineNumber, name,
                    "follows frame " + std::to_string(previous.frame->number) +
                        " of its animation; frames between them are missing");
            }
        }
        GroupLine line{lineNumber, frame, DobSizeOf(name)};
        if (groupLines == 0) {
            groupSizeWarned = false;
            groupFirst = line;
        }
        groupLast = std::move(line);
        ++groupLines;
        CheckFrameSize(name, lineNumber);
    }

    // A DOB image has no offset: the panel shows every frame of an animation
    // at one place, so frames of different sizes play wrong. Packages written
    // before every frame was captured as the whole screen have them.
    void CheckFrameSize(const std::string& name, std::size_t lineNumber) {
        const GroupLine& first = groupFirst;
        const GroupLine& last = groupLast;
        if (groupLines < 2 || groupSizeWarned || !first.size || !last.size || *first.size == *last.size)
            return;
        groupSizeWarned = true;
        Add(ProblemKind::Warning, lineNumber, name,
            "is " + SizeText(*last.size) + ", the first frame of its animation (line " +
                std::to_string(first.line) + ") " + SizeText(*first.size) +
                ": frames of one animation are shown at one place and should have one size");
    }

    static std::string SizeText(const std::pair<int, int>& size) {
        return std::to_string(size.first) + " x " + std::to_string(size.second);
    }

    // The size in the header of a DOB image of the folder, when it has one.
    std::optional<std::pair<int, int>> DobSizeOf(const std::string& name) const {
        if (name.find('/') != std::string::npos || !RegularFile(name)) return std::nullopt;
        const auto head = ReadWhole(PathOf(name), 2, nullptr);
        if (!head || head->size() < 2) return std::nullopt;
        return std::pair<int, int>{static_cast<std::uint8_t>((*head)[0]),
                                   static_cast<std::uint8_t>((*head)[1])};
    }

    void CheckItem(const std::string& name, bool isPicture, std::size_t lineNumber) {
        if (name.find('/') != std::string::npos) {
            Add(ProblemKind::Failure, lineNumber, name,
                "names a path; an entry names a file in the package folder");
            return;
        }
        // Each file is judged once; a repeated line repeats the verdict.
        Named& named = names.at(std::string_view(name));
        if (!named.verdict) named.verdict = &*verdictTexts.insert(Judge(name, isPicture)).first;
        if (!named.verdict->empty()) Add(ProblemKind::Failure, lineNumber, name, *named.verdict);
    }

    // Empty when the file is sound.
    std::string Judge(const std::string& name, bool isPicture) {
        const std::string path = PathOf(name);
        const auto info = InfoOf(name);
        if (!info) return "is not in the package folder";
        if (info->kind != platform::FileKind::Regular) return "is not a regular file";
        if (LinksOutside(name, *info))
            return "is a symbolic link to a file outside the package folder; the package must hold the file "
                   "itself (a packaging script may pack the link without it)";
        const std::uint64_t size = info->size;
        if (isPicture) {
            std::string why;
            const auto head = ReadWhole(path, 2, &why);
            if (!head) return "cannot be read: " + why;
            const auto width = head->size() > 0 ? static_cast<std::uint8_t>((*head)[0]) : 0;
            const auto height = head->size() > 1 ? static_cast<std::uint8_t>((*head)[1]) : 0;
            return DescribeDobFault(CheckDobHeader(size, width, height), size, width, height);
        }
        if (size > kPageReadLimit)
            return "is " + std::to_string(size) + " bytes, far more than a page of " +
                   std::to_string(kPageCells) + " units";
        std::string why;
        const auto bytes = ReadWhole(path, size, &why);
        if (!bytes) return "cannot be read: " + why;
        std::size_t units = 0;
        const std::size_t bad = FindBadUtf8(*bytes, units);
        if (bad != std::string_view::npos) return "is not valid UTF-8 (at byte " + std::to_string(bad) + ")";
        if (units > static_cast<std::size_t>(kPageCells))
            return "holds " + std::to_string(units) + " UTF-16 units; a page holds at most " +
                   std::to_string(kPageCells);
        return {};
    }

    // Whether name is a symbolic link whose file (target) is none of the
    // folder's own files.
    bool LinksOutside(std::string_view name, const platform::FileInfo& target) {
        platform::SystemError error;
        const auto own = platform::InfoOfPath(PathOf(name), platform::Links::Refuse, error);
        if (!own || own->kind != platform::FileKind::Link) return false;
        if (!ownFiles) {
            // Only a package with a link pays for a look at every name.
            ownFiles.emplace();
            const auto opened = platform::Folder::Open(folder, platform::Links::Follow, error);
            if (opened)
                opened->List(
                    [&](const std::string& entry) {
                        platform::SystemError failure;
                        const auto info = opened->InfoOf(entry, platform::Links::Refuse, failure);
                        if (info && info->kind == platform::FileKind::Regular)
                            ownFiles->emplace(info->device, info->inode);
                        return true;
                    },
                    error);
        }
        return !ownFiles->contains({target.device, target.inode});
    }

    void FindUnnamedFiles() {
        platform::SystemError error;
        const auto opened = platform::Folder::Open(folder, platform::Links::Follow, error);
        if (!opened) return;
        std::vector<std::string> unnamed;
        opened->List(
            [&](const std::string& name) {
                // Every name an entry gives is in names; one of a folder entry
                // holds no "/", so it was judged too.
                if (name == kIndexFileName || names.count(std::string_view(name))) return true;
                // Clearing the output folder keeps its subfolders; they are no items.
                const auto info = InfoOf(name);
                if (!info || info->kind != platform::FileKind::Folder) unnamed.push_back(name);
                return true;
            },
            error);
        std::sort(unnamed.begin(), unnamed.end());
        for (auto& name : unnamed) {
            // What a run keeps while it writes: it is unfinished, or was
            // stopped half-way; the next convert puts that right.
            const char* why = name == kJournalName
                                  ? "a run is writing into the package, or was stopped half-way; the next convert "
                                    "puts back what it had not finished"
                              : IsScratchName(name)
                                  ? "a scratch file of a run that is writing, or was stopped half-way; the next "
                                    "convert removes it"
                                  : "no index line names this file";
            Add(ProblemKind::Failure, 0, std::move(name), why);
        }
    }

    struct GroupLine {
        std::size_t line = 0;
        std::optional<NumberedParts> frame;
        std::optional<std::pair<int, int>> size;  // of its DOB image
    };

    std::string folder;
    std::string prefix;  // the folder's path, ending in a separator
    const IndexEntryVisitor& visit;
    PackageCheck result;
    // The picture group not yet closed: its first and last line and how
    // many it has (0: none is open).
    GroupLine groupFirst, groupLast;
    std::size_t groupLines = 0;
    bool groupSizeWarned = false;  // the group's frames were found to differ in size
    bool previousWasEmpty = false;
    // Each name an entry gives: the item and line that named it last, and
    // the verdict on its file once judged (empty: sound). Verdicts repeat,
    // so each text is held once.
    struct Named {
        std::size_t item;
        std::size_t line;
        const std::string* verdict = nullptr;
        std::size_t firstLine = 0;   // the line that named it first
        std::size_t firstItem = 0;   // the item of that line
        std::size_t secondItem = 0;  // the item of secondLine
        std::size_t items = 1;       // how many items name it
        std::size_t secondLine = 0;  // the first line of the second of them
    };
    std::string indexText;  // held while the check runs: names are views of it
    // Keyed by views of the index text.
    std::unordered_map<std::string_view, Named> names;
    std::vector<std::string_view> listedAgain;  // names two items list, in the order of their second line
    std::deque<std::string> cleanedLines;  // lines of the index with their carriage returns taken out
    std::unordered_set<std::string> verdictTexts;
    // The identities of the folder's regular files, once a link is met.
    std::optional<std::set<std::pair<std::uint64_t, std::uint64_t>>> ownFiles;
    std::size_t item = 0;                    // the item of the line read last, counted from 1
    std::optional<NumberedParts> lastPage;   // the page the line read last names, if it names one
    std::size_t lastPageLine = 0;
};

}  // namespace

std::size_t PackageCheck::Count(ProblemKind severity) const {
    return severity == ProblemKind::Failure ? errors : severity == ProblemKind::Warning ? warnings : 0;
}

std::size_t PackageCheck::LeftOut(ProblemKind severity) const {
    const auto kept = std::count_if(findings.begin(), findings.end(),
                                    [severity](const CheckFinding& f) { return f.severity == severity; });
    return Count(severity) - static_cast<std::size_t>(kept);
}

void PackageCheck::Add(CheckFinding finding) {
    if (finding.severity == ProblemKind::Failure) ++errors;
    if (finding.severity == ProblemKind::Warning) ++warnings;
    if (findings.size() < kKeptFindings) findings.push_back(std::move(finding));
}

PackageCheck CheckPackage(const std::string& folder, const IndexEntryVisitor& visit) {
    return Checker(folder, visit).Run();
}

std::string DescribeFinding(const std::string& folder, const CheckFinding& finding) {
    std::string prefix = folder;
    if (!prefix.empty() && !EndsInSeparator(prefix)) prefix += kPathSeparator;
    std::string text;
    if (finding.line > 0) {
        text = prefix + kIndexFileName + ":" + std::to_string(finding.line) + ": ";
    } else if (!finding.file.empty()) {
        text = prefix + finding.file + ": ";
    } else {
        text = folder + ": ";
    }
    text += finding.severity == ProblemKind::Failure ? "error: " : "warning: ";
    if (finding.line > 0 && !finding.file.empty()) text += finding.file + ": ";
    return text + finding.message;
}

std::string DescribeLeftOut(const std::string& folder, const PackageCheck& check) {
    const std::size_t errors = check.LeftOut(ProblemKind::Failure);
    const std::size_t warnings = check.LeftOut(ProblemKind::Warning);
    if (errors + warnings == 0) return {};
    return folder + ": and " + std::to_string(errors + warnings) + " more (" + std::to_string(errors) +
           (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings) +
           (warnings == 1 ? " warning)" : " warnings)");
}

}  // namespace panelcast
