// Picture: a frame as a person saw it, RGBA8 rows from the top, and the few questions the
// window's checks ask of it (a pixel, the colour that covers most of a rectangle, how much
// of it is near a colour, whether the frame shows anything at all). Colours are compared per
// channel with a tolerance, so a different software renderer's rounding does not matter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace window {

// Window pixels from the top left; x, y inclusive, right and bottom exclusive.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class Picture {
public:
    Picture() = default;
    Picture(int width, int height) : width_(width), height_(height), rgba_(std::size_t(width) * height * 4) {}

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint8_t* data() { return rgba_.data(); }
    const std::uint8_t* data() const { return rgba_.data(); }

    // Channels 0 to 1; a point outside reads as transparent black.
    eng::Color at(int x, int y) const;
    // The colour of the most pixels in `rect` (clipped to the picture), each channel taken to
    // the nearest 1/32 so that antialiased edges do not split it.
    eng::Color dominantColour(PixelRect rect) const;
    // Share (0 to 1) of the pixels in `rect` within `tolerance` of `colour` on each of r, g, b.
    float shareNear(PixelRect rect, const eng::Color& colour, float tolerance) const;
    // How many pixels differ from the top-left one by more than 1/32 on some channel.
    int pixelsUnlikeTheFirst() const;

    // Writes a PNG; false with `error` naming the file.
    bool writePng(const std::filesystem::path& file, std::string& error) const;

    // Rows read from the GPU come bottom first.
    void flipRows();

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgba_;
};

// Every channel of r, g, b within `tolerance`.
bool near(const eng::Color& a, const eng::Color& b, float tolerance);

}  // namespace window
