// The fair floor of the benchmark: the whole job of "panelcast-cli convert"
// at its cheapest, so that the converter is measured against what its work
// must cost rather than against decoding alone.
//
//   fair_floor PATH...   writes ./adv as "panelcast-cli convert PATH..." does
//
// Every input is read once (open, fstat, read, close). A GIF is decoded once
// by one GdkPixbuf loader, fed 8 KB at a time (one large write into the GIF
// loader costs time in the square of the size), and played through its
// animation iterator, each composed frame turned into gray nibbles in one
// pass. Every output file is made with openat on the output folder's
// descriptor, one write and one close; the index is held open for the run
// and gets one write per item. Folders are taken as the converter takes
// them: their "*.bmp" entries, then their "*.txt" entries, in name order.
// Texts are paged with the converter's own pager functions. Settings are
// looked up once. It knows nothing of damaged files: it stops at the first.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "converter/output/codepage.h"
#include "converter/output/package.h"
#include "converter/output/settings.h"
#include "converter/output/text_pager.h"

namespace {

using panelcast::TextEncoding;
using panelcast::TextPager;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fair_floor: %s\n", what.c_str());
    std::exit(1);
}

int outFd = -1;
int indexFd = -1;
std::string stillTime, lastFrameTime;

bool ReadWhole(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    ::close(fd);
    return true;
}

void Put(const std::string& name, const void* data, std::size_t size) {
    const int fd = ::openat(outFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) Fail("cannot write " + name);
    ::close(fd);
}

void PutIndex(const std::string& lines) {
    if (::write(indexFd, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size()))
        Fail("cannot append to the index");
}

// The DOB image of a pixbuf drawn over the converter's background 0xF0F0F0:
// one pass from the pixels to the nibbles.
void EncodePixbuf(const GdkPixbuf* pixbuf, std::vector<std::uint8_t>& out) {
    const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    out.assign(2 + (count + 1) / 2, 0);
    out[0] = static_cast<std::uint8_t>(width);
    out[1] = static_cast<std::uint8_t>(height);
    std::size_t k = 0;
    for (int y = 0; y < height; ++y) {
        const guint8* p = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x, p += channels, ++k) {
            unsigned r = p[0], g = p[1], b = p[2];
            if (alpha && p[3] != 0xFF) {
                const unsigned a = p[3];
                r = (r * a + 0xF0 * (255 - a) + 127) / 255;
                g = (g * a + 0xF0 * (255 - a) + 127) / 255;
                b = (b * a + 0xF0 * (255 - a) + 127) / 255;
            }
            const auto level = static_cast<std::uint8_t>(15 - ((r >> 4) + (g >> 4) + (b >> 4)) / 3);
            out[2 + k / 2] |= (k & 1) ? static_cast<std::uint8_t>(level << 4) : level;
        }
    }
}

std::string BaseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    const long s = slash == std::string::npos ? -1 : static_cast<long>(slash);
    const long d = dot == std::string::npos ? -1 : static_cast<long>(dot);
    return d - s - 1 <= 0 ? std::string()
                          : path.substr(static_cast<std::size_t>(s + 1), static_cast<std::size_t>(d - s - 1));
}

const char* LoaderOf(const std::string& bytes) {
    if (bytes.compare(0, 4, "GIF8") == 0) return "gif";
    if (bytes.compare(0, 2, "BM") == 0) return "bmp";
    if (bytes.compare(0, 4, "\x89PNG") == 0) return "png";
    return nullptr;
}

// Feeds the loader in pieces of 8 KB.
GdkPixbufLoader* Decode(const char* type, const std::string& bytes) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, nullptr);
    constexpr std::size_t kPiece = 8192;
    bool ok = true;
    for (std::size_t at = 0; ok && at < bytes.size(); at += kPiece)
        ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()) + at,
                                     std::min(kPiece, bytes.size() - at), nullptr);
    if (!gdk_pixbuf_loader_close(loader, nullptr) || !ok) return nullptr;
    return loader;
}

void ConvertPicture(const std::string& path, const char* type, const std::string& bytes) {
    GdkPixbufLoader* loader = Decode(type, bytes);
    if (!loader) Fail(path + " does not decode");
    const std::string base = BaseNameOf(path);
    std::vector<std::uint8_t> dob;
    GdkPixbufAnimation* animation = gdk_pixbuf_loader_get_animation(loader);
    if (std::strcmp(type, "gif") != 0 || gdk_pixbuf_animation_is_static_image(animation)) {
        EncodePixbuf(gdk_pixbuf_loader_get_pixbuf(loader), dob);
        Put(base + ".dob", dob.data(), dob.size());
        PutIndex(panelcast::StillIndexLine(base + ".dob", stillTime));
        g_object_unref(loader);
        return;
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GTimeVal time = {0, 0};
    GdkPixbufAnimationIter* iter = gdk_pixbuf_animation_get_iter(animation, &time);
    std::vector<std::string> names;
    std::string name;
    int delay = 0;
    for (unsigned frame = 1;; ++frame) {
        EncodePixbuf(gdk_pixbuf_animation_iter_get_pixbuf(iter), dob);
        name = base + "-" + panelcast::TwoDigitNumber(frame) + ".dob";
        Put(name, dob.data(), dob.size());
        delay = gdk_pixbuf_animation_iter_get_delay_time(iter);
        g_time_val_add(&time, delay * 1000L);
        gdk_pixbuf_animation_iter_advance(iter, &time);
        // An animation that does not loop stays on its last frame, without delay.
        if (gdk_pixbuf_animation_iter_get_delay_time(iter) < 0) break;
        names.push_back(name);  // its line waits for the show time, known at the end
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    // Every frame but the last shows for the last frame's delay, at least 500 ms.
    std::string show(",");
    show.append(std::to_string(std::max(delay, 500))).push_back('\n');
    std::string out;
    for (const auto& earlier : names) out.append(earlier).append(show);
    out += panelcast::LastFrameIndexLine(name, lastFrameTime);
    PutIndex(out);
    g_object_unref(iter);
    g_object_unref(loader);
}

void ConvertText(const std::string& path, std::string& bytes) {
    const TextEncoding kind = TextPager::EncodingOfHead(bytes);
    std::u16string units;
    if (kind == TextEncoding::Utf16Le) {
        units.resize((bytes.size() - 2) / 2);
        for (std::size_t k = 0; k < units.size(); ++k)
            units[k] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * k]) |
                                             (static_cast<unsigned char>(bytes[3 + 2 * k]) << 8));
    } else {
        bytes.erase(0, kind == TextEncoding::Utf8 ? 3 : 0);
        TextPager::NormalizeText(bytes, units, kind);
    }
    const std::string pageName = panelcast::PageNameOf(path);
    std::string lines;
    unsigned page = 0;
    for (const auto& span : TextPager::PageSpans(units, panelcast::kTextPageLimit)) {
        const std::string utf8 =
            panelcast::Utf16ToUtf8(std::u16string_view(units).substr(span.first, span.count));
        Put(pageName + "-" + panelcast::TwoDigitNumber(++page) + ".txt", utf8.data(), utf8.size());
        lines += panelcast::TextPageIndexLine(pageName, page);
    }
    if (!lines.empty()) PutIndex(lines);
}

void ConvertFile(const std::string& path, bool textOnly, bool pictureOnly) {
    std::string bytes;
    if (!ReadWhole(path, bytes)) Fail("cannot read " + path);
    const char* type = textOnly ? nullptr : LoaderOf(bytes);
    if (type) {
        ConvertPicture(path, type, bytes);
    } else if (!pictureOnly) {
        ConvertText(path, bytes);
    }
}

std::vector<std::string> Entries(const std::string& folder, const char* ending) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    while (const dirent* entry = dir ? ::readdir(dir) : nullptr) {
        const std::string_view name = entry->d_name;
        if (name.size() >= 4 && strcasecmp(name.data() + name.size() - 4, ending) == 0)
            names.emplace_back(name);
    }
    if (dir) ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    // The allocator kept from giving pages back between items, as
    // panelcast-cli does.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    ::mkdir("adv", 0777);
    outFd = ::open("adv", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (outFd < 0) Fail("cannot open adv");
    indexFd = ::openat(outFd, panelcast::kIndexFileName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (indexFd < 0) Fail("cannot open the index");
    const std::string settings = panelcast::SettingsPathOf(".");
    stillTime = panelcast::ReadProfileString(settings, panelcast::kSettingsSection, panelcast::kStillTimeKey,
                                             panelcast::kStillTimeDefault);
    lastFrameTime =
        panelcast::ReadProfileString(settings, panelcast::kSettingsSection, panelcast::kLastFrameTimeKey,
                                     panelcast::kLastFrameTimeDefault);
    for (int a = 1; a < argc; ++a) {
        const std::string path = argv[a];
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            for (const auto& name : Entries(path, ".bmp")) ConvertFile(path + "/" + name, false, true);
            for (const auto& name : Entries(path, ".txt")) ConvertFile(path + "/" + name, true, false);
        } else {
            ConvertFile(path, false, false);
        }
    }
    ::close(indexFd);
    ::close(outFd);
    return 0;
}
