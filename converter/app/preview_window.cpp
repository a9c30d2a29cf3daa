#include "converter/app/preview_window.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/thread.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "converter/app/preview_fit.h"
#include "converter/app/resources/hand_cursor.xpm"

namespace panelcast {

wxImage HandCursorImage() {
    wxImage image(hand_cursor_xpm);
    if (image.IsOk()) {
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 12);
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 1);
    }
    return image;
}

wxCursor MakeHandCursor() {
    const wxImage image = HandCursorImage();
    if (image.IsOk()) {
        wxCursor cursor(image);
        if (cursor.IsOk()) return cursor;
    }
    return wxCursor(wxCURSOR_HAND);
}

PreviewWindow::PreviewWindow(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxWindow(parent, id, position, size, wxBORDER_NONE) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetCursor(MakeHandCursor());
    SetName(kPreviewAccessibleName);
#ifdef __WXGTK__
    // A plain drawing area says nothing to a screen reader by itself.
    if (AtkObject* accessible = gtk_widget_get_accessible(GetHandle())) {
        atk_object_set_name(accessible, kPreviewAccessibleName);
        atk_object_set_role(accessible, ATK_ROLE_IMAGE);
    }
#endif
    Bind(wxEVT_PAINT, &PreviewWindow::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &PreviewWindow::OnLeftDown, this);
    frameTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (!frames.empty()) ShowFrame((shownFrame + 1) % frames.size());
    });
}

void PreviewWindow::ShowPicture(const PictureCtrl* shown) {
    frameTimer.Stop();
    frames.clear();
    frameTimes.clear();
    shownFrame = 0;
    picture = shown;
    Refresh(false);
}

void PreviewWindow::ShowFrames(std::vector<wxImage> shown, std::vector<std::uint32_t> milliseconds) {
    frameTimer.Stop();
    frames = std::move(shown);
    frameTimes = std::move(milliseconds);
    // One time for each frame, so that ShowFrame may index both lists with one number. 4 frames
    // with 2 times get two zeros, and surplus times are cut off.
    frameTimes.resize(frames.size(), 0);
    if (frames.empty()) {
        Refresh(false);
        return;
    }
    ShowFrame(0);
}

void PreviewWindow::SetShowsOriginal(bool original) {
    showsOriginal = original;
    const wxImage shown = ShownImage();
    if (shown.IsOk()) ResizeTo(shown.GetWidth(), shown.GetHeight());
    Refresh(false);
}

wxImage PreviewWindow::ShownImage() const {
    if (!frames.empty() && !showsOriginal) return frames[shownFrame];
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    const bool copied = picture && (showsOriginal ? picture->CopyOriginalPicture(pixels, width, height)
                                                  : picture->CopyMemoryPicture(pixels, width, height));
    if (!copied || width <= 0 || height <= 0 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return {};
    wxImage image(width, height, false);
    unsigned char* rgb = image.GetData();
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++i) {
        const std::uint32_t pixel = pixels[i];
        rgb[3 * i] = static_cast<unsigned char>(pixel >> 16);
        rgb[3 * i + 1] = static_cast<unsigned char>(pixel >> 8);
        rgb[3 * i + 2] = static_cast<unsigned char>(pixel);
    }
    return image;
}

void PreviewWindow::ShowFrame(std::size_t number) {
    shownFrame = number;
    const wxImage& frame = frames[number];
    if (!showsOriginal) ResizeTo(frame.GetWidth(), frame.GetHeight());
    // A time of 0 would spin: the panel shows such a frame for an instant.
    if (frames.size() > 1) frameTimer.StartOnce(std::max<int>(10, static_cast<int>(frameTimes[number])));
}

void PreviewWindow::SetOnClick(std::function<void()> handler) { onClick = std::move(handler); }

void PreviewWindow::SetRoom(const wxSize& size) {
    if (size == room) return;
    room = size;
    // What is shown takes the new room; the empty preview keeps its size.
    const wxImage shown = ShownImage();
    if (shown.IsOk()) ResizeTo(shown.GetWidth(), shown.GetHeight());
}

void PreviewWindow::ResizeTo(int width, int height) {
    if (!wxThread::IsMain()) {
        std::weak_ptr<int> alive = aliveToken;
        wxTheApp->CallAfter([this, alive, width, height] {
            if (alive.lock()) ResizeTo(width, height);
        });
        return;
    }
    if (room.x > 0 && room.y > 0) {
        const ShownSize shown = panelcast::FillWithWholeScale(width, height, room.x, room.y);
        width = shown.width;
        height = shown.height;
    }
    SetSize(width, height);
    Refresh(false);
}

void PreviewWindow::Invalidate() {
    // Test and set in one step: of several threads calling at once, one posts the request.
    if (refreshQueued.exchange(true)) return;
    // Posted to the application, which outlives the window; the token tells
    // the GUI thread whether the window is still there when it gets round to it.
    std::weak_ptr<int> alive = aliveToken;
    wxTheApp->CallAfter([this, alive] {
        if (!alive.lock()) return;
        // Cleared before the repaint, so that a change made while OnPaint copies the picture can
        // queue another.
        refreshQueued = false;
        Refresh(false);
    });
}

void PreviewWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // Black where no picture covers the window, as before the first one.
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    wxImage image = ShownImage();
    if (!image.IsOk()) return;
    // Scaled up, each pixel of the panel stays a sharp square; scaled down
    // (a picture larger than the room), it is smoothed. The memory picture,
    // and so every capture, keeps its own size.
    const wxSize shown = GetClientSize();
    if (shown.x > 0 && shown.y > 0 && shown != image.GetSize())
        image.Rescale(shown.x, shown.y,
                      shown.x >= image.GetWidth() ? wxIMAGE_QUALITY_NEAREST : wxIMAGE_QUALITY_BILINEAR);
    dc.DrawBitmap(wxBitmap(image), 0, 0);
}

void PreviewWindow::OnLeftDown(wxMouseEvent& event) {
    if (onClick) onClick();
    event.Skip();
}

wxImage PanelImage(const GrayPicture& picture) {
    wxImage image(picture.width, picture.height, false);
    unsigned char* rgb = image.GetData();
    for (std::size_t i = 0; i < picture.levels.size(); ++i)
        rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = GrayOfLevel(picture.levels[i]);
    return image;
}

}  // namespace panelcast
