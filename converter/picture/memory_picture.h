#pragma once
// The off-screen surface a picture is drawn into before it is shown and
// captured: 32-bit pixels 0x00RRGGBB, top row first. Every operation takes
// the surface's lock, so copying it out for a repaint never sees a frame
// half drawn.
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "converter/output/merged_colors.h"
#include "converter/picture/picture_decoder.h"

namespace panelcast {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// A captured rectangle of the surface, or the saved area under a frame.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first
};

// The system colours the converter paints with. They are fixed rather than
// taken from the desktop theme, so the same input always gives the same DOB
// bytes. Values are 0x00BBGGRR colour references.
inline constexpr std::uint32_t kButtonFaceColor = 0x00F0F0F0;
inline constexpr std::uint32_t kMenuColor = 0x00F0F0F0;
inline constexpr std::uint32_t kWhiteColor = 0x00FFFFFF;

// 0x00BBGGRR -> 0x00RRGGBB.
inline std::uint32_t PixelOfColor(std::uint32_t color) {
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

class MemoryPicture {
public:
    // Throws std::bad_alloc when the surface does not fit in memory.
    MemoryPicture(int width, int height);
    // Filled with color (0x00BBGGRR), in the same pass that makes it.
    MemoryPicture(int width, int height, std::uint32_t color);

    int Width() const { return width; }
    int Height() const { return height; }

    // Parts of rect outside the surface are left out.
    void Fill(const Rect& rect, std::uint32_t color);
    // The pixels of rect; those outside the surface read as 0.
    Bitmap Copy(const Rect& rect) const;
    // Puts bitmap back with its top left corner at (left, top), clipped.
    void Paste(const Bitmap& bitmap, int left, int top);
    // Draws picture 1:1 with its top left corner at (left, top): a
    // transparent pixel leaves what is there, a partly transparent one
    // blends with it. False when there is nothing to draw.
    bool Render(const DecodedPicture& picture, int left, int top);

    // Draws rows 1:1 with their top left corner at (left, top), as Render
    // draws a picture. With backdrop, the rows are drawn over that colour
    // (0x00BBGGRR) instead of over what the surface holds. With dob, the
    // rows must cover the whole surface, and the DOB image of the surface as
    // drawn is made in the same pass. False when there is nothing to draw.
    bool RenderRows(const PixelRows& rows, int left, int top, const std::uint32_t* backdrop,
                    std::vector<std::uint8_t>* dob);
    // The DOB image of the whole surface. The surface is at least 1 x 1.
    void EncodeDob(std::vector<std::uint8_t>& dob) const;

    // The whole surface, for painting.
    void CopyAll(std::vector<std::uint32_t>& out) const;
    // Two large areas of the surface that the plain gray formula merges
    // (FindMergedColors), looked at in place.
    std::optional<MergedColors> FindMergedColors() const;

private:
    int width;
    int height;
    mutable std::mutex surfaceLock;  // guards pixels
    std::vector<std::uint32_t> pixels;
};

}  // namespace panelcast
