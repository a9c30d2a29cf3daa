// A stand-in for the picture control, used by the dialog tests only while the
// real one is not part of the build. It knows just enough pictures to drive
// the dialog: a file starting "BM" is a still picture (size from its header),
// one starting "GIF8" an animation of 100 ms frames on a thread of
// its own. Output names and index lines come from the package helpers, as the
// real control's do.
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "converter/output/package.h"
#include "converter/picture/picture_ctrl.h"

namespace panelcast {
namespace {

// What one PictureCtrl knows, kept outside the class in the states map. The player thread started
// by Draw works on this object by reference, so the object must outlive that thread. reporter is
// stored but not used here.
struct StandInState {
    std::string currentDir;
    Reporter* reporter = nullptr;
    PictureWindow* window = nullptr;
    std::string baseName;
    bool loaded = false;
    bool animation = false;
    unsigned frames = 0;
    std::thread player;
    std::mutex lock;  // guards stop
    std::condition_variable wake;
    bool stop = false;
    // Atomic because IsPlaying reads it without taking lock while the player thread may be
    // clearing it.
    std::atomic<bool> playing{false};
};

std::mutex statesLock;  // guards states
std::map<const PictureCtrl*, std::unique_ptr<StandInState>> states;

// The lock covers the lookup alone, not the use of the result. The reference stays valid when
// other controls come and go, since the map owns the states through pointers; it ends when this
// control is destroyed. An unregistered control makes at() throw.
StandInState& StateOf(const PictureCtrl* control) {
    std::lock_guard guard(statesLock);
    return *states.at(control);
}

// Reads a little-endian number by starting at its last byte: 2C 01 with size 2 gives 0x012C, or
// 300. Four bytes are taken as signed, two as unsigned. The caller must have checked that at +
// size lies within bytes.
int ReadInt(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return size == 4 ? static_cast<std::int32_t>(value) : static_cast<int>(value);
}

// Writes a two-byte file under the DOB name and then adds its index line. Errors land in a local
// string and are dropped, so a test sees a failed write only by its missing output.
void WriteItem(StandInState& state, const std::string& captureName, const std::string& line) {
    const std::string dob = DobPathOf(captureName);
    const char bytes[2] = {1, 1};
    std::string error;
    WriteWholeFile(dob, bytes, sizeof bytes, &error);
    AppendIndexEntry(IndexPathOf(OutputDirOf(state.currentDir)), line, &error);
}

}  // namespace

PictureCtrl::PictureCtrl(std::string currentDir, Reporter& reporter) {
    auto state = std::make_unique<StandInState>();
    state->currentDir = std::move(currentDir);
    state->reporter = &reporter;
    std::lock_guard guard(statesLock);
    states[this] = std::move(state);
}

PictureCtrl::~PictureCtrl() {
    // Has to come before the guard: Unload joins the player, which still uses the state, and it
    // calls StateOf, which takes statesLock itself.
    Unload();
    std::lock_guard guard(statesLock);
    states.erase(this);
}

void PictureCtrl::SetWindow(PictureWindow* window) { StateOf(this).window = window; }

int PictureCtrl::Load(const std::string& path) {
    // Joins a running player first, because that thread reads baseName and frames, which are
    // overwritten below. It also clears loaded, so a file that is refused leaves the control
    // empty.
    Unload();
    StandInState& state = StateOf(this);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // 26 bytes are enough for the width at 18 to 21 and the height at 22 to 25.
    if (bytes.size() >= 26 && bytes.compare(0, 2, "BM") == 0) {
        pictureWidth = ReadInt(bytes, 18, 4);
        // A BMP stored top row first has a negative height, so the sign is dropped.
        pictureHeight = std::abs(ReadInt(bytes, 22, 4));
        state.animation = false;
    } else if (bytes.size() >= 10 && bytes.compare(0, 4, "GIF8") == 0) {
        pictureWidth = ReadInt(bytes, 6, 2);
        pictureHeight = ReadInt(bytes, 8, 2);
        state.animation = true;
        state.frames = 0;
        // Counts frames by the two bytes that open a GIF graphic control extension, without
        // parsing the blocks between them. A file without that pair has 0 frames, and its player
        // ends at once.
        for (std::size_t at = bytes.find("\x21\xF9"); at != std::string::npos; at = bytes.find("\x21\xF9", at + 1))
            ++state.frames;
    } else {
        return 0;
    }
    state.baseName = std::filesystem::path(path).stem().string();
    state.loaded = true;
    if (state.window) state.window->ResizeTo(pictureWidth, pictureHeight);
    return 1;
}

// Returns 1 when a still has been written in full by the time of return. An animation returns 0,
// as does a control with nothing loaded, because its frames are written later by the player.
int PictureCtrl::Draw() {
    StandInState& state = StateOf(this);
    if (!state.loaded) return 0;
    const std::string outputDir = OutputDirOf(state.currentDir);
    if (!state.animation) {
        const std::string name = StillCaptureName(outputDir, state.baseName);
        WriteItem(state, name, StillIndexLine(FileNameOf(DobPathOf(name)), kStillTimeDefault));
        if (state.window) state.window->Invalidate();
        return 1;
    }
    // Both flags are set before the thread exists, so the player can't see a stop left over from
    // Stop, and IsPlaying is true as soon as Draw returns. An earlier player must have been joined
    // by then, as assigning over a joinable std::thread ends the program.
    state.stop = false;
    state.playing = true;
    state.player = std::thread([&state, outputDir] {
        for (unsigned frame = 0; frame < state.frames; ++frame) {
            const std::string name = FrameCaptureName(outputDir, state.baseName, frame);
            const std::string file = FileNameOf(DobPathOf(name));
            // With 3 frames, frames 0 and 1 are indexed with 500 and frame 2 with
            // kLastFrameTimeDefault. The index time is separate from the 100 ms the player waits.
            WriteItem(state, name, frame + 1 < state.frames ? FrameIndexLine(file, 500) : LastFrameIndexLine(file, kLastFrameTimeDefault));
            if (state.window) state.window->Invalidate();
            std::unique_lock guard(state.lock);
            // Returns true as soon as stop is set, which ends the loop before the next frame is
            // written. Otherwise it times out after 100 ms, also after the last frame.
            if (state.wake.wait_for(guard, std::chrono::milliseconds(100), [&state] { return state.stop; })) break;
        }
        state.playing = false;
    });
    return 0;
}

void PictureCtrl::Stop() {
    StandInState& state = StateOf(this);
    {
        // The flag changes under the lock so that the player can't miss the wake-up between
        // testing it and going to sleep. The lock is released before the join, since the player
        // needs it to leave its wait.
        std::lock_guard guard(state.lock);
        state.stop = true;
    }
    state.wake.notify_all();
    if (state.player.joinable()) state.player.join();
}

void PictureCtrl::Unload() {
    Stop();
    StateOf(this).loaded = false;
}

// Unlike Stop, this leaves stop unset, so the animation runs to its last frame before the join
// returns.
void PictureCtrl::WaitForPlayback() {
    StandInState& state = StateOf(this);
    if (state.player.joinable()) state.player.join();
}

bool PictureCtrl::IsPlaying() const { return StateOf(this).playing; }

// Fills the picture's size with one mid gray, 0x808080, rather than the file's pixels. With
// nothing loaded the output arguments stay as they were.
bool PictureCtrl::CopyMemoryPicture(std::vector<std::uint32_t>& pixels, int& width, int& height) const {
    if (!StateOf(this).loaded) return false;
    width = pictureWidth;
    height = pictureHeight;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0x808080);
    return true;
}

}  // namespace panelcast
