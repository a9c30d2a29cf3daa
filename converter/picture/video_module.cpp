// What the program itself knows of video clips: their first bytes, and where
// the module that reads them is (Linux; Windows' reader is in the program,
// video_clip_mf.cpp).
#include <string>

#include "converter/output/file_signature.h"
#include "converter/picture/video_clip.h"
#include "converter/platform/module.h"

namespace panelcast {

bool IsVideoHead(std::string_view head) {
    if (NonPictureKindOf(head).starts_with("a video")) return true;
    // An MPEG transport stream: packets of 188 bytes, each starting 0x47.
    return head.size() >= 3 * 188 && head[0] == 0x47 && head[188] == 0x47 && head[376] == 0x47;
}

#ifdef PANELCAST_VIDEO_MODULE
namespace {

// The module's file: a program in the build tree takes the tree's own, an
// installed one the module installed with it (PANELCAST_VIDEO_MODULE, the
// path from the programs' folder).
std::string VideoModulePath() {
    const std::string folder = platform::ProgramFolder();
    const std::string tree = PANELCAST_BUILD_TREE "/";
    if (!folder.empty() && (folder + "/").starts_with(tree)) return PANELCAST_VIDEO_MODULE_BUILT;
    return (folder.empty() ? std::string(".") : folder) + "/" PANELCAST_VIDEO_MODULE;
}

struct Opened {
    const VideoClipReader* reader = nullptr;
    std::string reason;
};

Opened OpenModule() {
    Opened opened;
    using Entry = const VideoClipReader* (*)();
    void* entry = platform::ModuleEntry(VideoModulePath(), kVideoClipReaderEntry, opened.reason);
    if (entry == nullptr) return opened;
    opened.reader = reinterpret_cast<Entry>(entry)();
    if (opened.reader == nullptr || opened.reader->open == nullptr) {
        opened.reader = nullptr;
        opened.reason = VideoModulePath() + " gives no clip reader";
    }
    return opened;
}

}  // namespace

const VideoClipReader* OpenVideoClipReader(std::string& reason) {
    static const Opened opened = OpenModule();
    if (opened.reader == nullptr) reason = opened.reason;
    return opened.reader;
}
#endif

}  // namespace panelcast
