#pragma once
// The preview on the main dialog: a window that shows what the panel shows
// (frames drawn from the package, or the picture control's memory picture
// before there are any), scaled by a whole number to fill the room it has,
// or the original in its colours; it takes the shown size and doubles as a
// link: the hand cursor over it, and a left click opens a web page.
#include <wx/cursor.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "converter/picture/picture_ctrl.h"
#include "converter/show/gray_picture.h"

namespace panelcast {

class PreviewWindow final : public wxWindow, public PictureWindow {
public:
    PreviewWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);

    // The control whose memory picture is painted; null paints the empty
    // (black) preview. Must be cleared before the control goes.
    void ShowPicture(const PictureCtrl* picture);
    // Shows frames in place of the control's picture, each for its time in
    // milliseconds, looping when there are two or more, until the next call
    // or ShowPicture. None goes back to the control's picture.
    void ShowFrames(std::vector<wxImage> frames, std::vector<std::uint32_t> milliseconds);
    std::size_t FrameCount() const { return frames.size(); }
    // The frame shown now, counted from 0.
    std::size_t ShownFrame() const { return shownFrame; }

    // Original: the control's picture in its own colours, as it was read,
    // in place of the frames as the panel shows them; Panel (the default):
    // the frames. Either fills the room at a whole-number scale.
    void SetShowsOriginal(bool original);
    bool ShowsOriginal() const { return showsOriginal; }
    // What is painted now, at its own size: the shown frame, the original,
    // or the control's picture; not ok when there is none.
    wxImage ShownImage() const;

    // Called on a left click anywhere on the preview.
    void SetOnClick(std::function<void()> onClick);

    // The most room the preview may take: a larger picture is shown scaled
    // down to fit, keeping its shape. No limit until this is called.
    void SetRoom(const wxSize& room);

    // PictureWindow
    void ResizeTo(int width, int height) override;
    void Invalidate() override;

    // The preview is no stop on the tab order: it takes no keys.
    bool AcceptsFocus() const override { return false; }

    // The link area in the parent's client coordinates: the preview's
    // current rectangle.
    wxRect LinkArea() const { return GetRect(); }

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    void ShowFrame(std::size_t number);

    const PictureCtrl* picture = nullptr;
    std::vector<wxImage> frames;
    std::vector<std::uint32_t> frameTimes;
    std::size_t shownFrame = 0;
    bool showsOriginal = false;
    wxTimer frameTimer;
    std::function<void()> onClick;
    wxSize room{-1, -1};
    // Lets work queued for the GUI thread find out whether the window is
    // still there; it lives exactly as long as the window.
    const std::shared_ptr<int> aliveToken = std::make_shared<int>(0);
    // Set while a repaint request is on its way, so that a fast animation
    // does not flood the event queue.
    std::atomic<bool> refreshQueued{false};
};

// The name assistive technologies read for the preview, which they take for
// an image.
inline constexpr const char* kPreviewAccessibleName = "Preview of the panel";

// A picture in the panel's grays as a wxImage.
wxImage PanelImage(const GrayPicture& picture);

// The picture of our pointing hand, 32 x 32, with its hot spot at the index
// finger's tip (12, 1) set as the image's cursor options.
wxImage HandCursorImage();
// The cursor over the preview: our hand, or the stock hand if it cannot be
// made.
wxCursor MakeHandCursor();

}  // namespace panelcast
