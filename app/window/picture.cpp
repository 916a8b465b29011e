/*
 * Answers questions about a frame stored as four bytes a pixel, row after row without padding. The
 * rectangle queries clip their rectangle first, so their loops can index the bytes directly. Row 0
 * is taken as the top, so rows that arrive bottom first need flipRows before a query by position
 * or writePng.
 */
#include "app/window/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "stb_image_write.h"

namespace window {
namespace {

constexpr float kByte = 255.0f;
constexpr int kBuckets = 32;

// Clamps both edges, not the size, so only the part inside is kept: x = -10 with width 30 becomes
// x = 0 with width 20. A rectangle wholly outside ends with no width or no height.
PixelRect clip(PixelRect r, int width, int height) {
    int x0 = std::clamp(r.x, 0, width), y0 = std::clamp(r.y, 0, height);
    int x1 = std::clamp(r.x + r.width, 0, width), y1 = std::clamp(r.y + r.height, 0, height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Rounds 0 to 255 onto buckets 0 to 31: 128 gives (3968 + 127) / 255 = 16, and 255 gives 31.
int bucket(std::uint8_t channel) {
    return (channel * (kBuckets - 1) + 127) / 255;
}

}  // namespace

// Alpha takes no part in the comparison.
bool near(const eng::Color& a, const eng::Color& b, float tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

eng::Color Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const std::uint8_t* p = &rgba_[(std::size_t(y) * width_ + x) * 4];
    return {p[0] / kByte, p[1] / kByte, p[2] / kByte, p[3] / kByte};
}

eng::Color Picture::dominantColour(PixelRect rect) const {
    rect = clip(rect, width_, height_);
    std::unordered_map<int, int> counts;
    int best = -1, bestCount = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const std::uint8_t* p = &rgba_[(std::size_t(y) * width_ + x) * 4];
            // The buckets are digits in base 32: red 31, green 0, blue 16 make 31 * 1024 + 16 =
            // 31760, which the return line splits again.
            int key = (bucket(p[0]) * kBuckets + bucket(p[1])) * kBuckets + bucket(p[2]);
            // On a tie the colour that reached the count first stays.
            if (int n = ++counts[key]; n > bestCount) {
                bestCount = n;
                best = key;
            }
        }
    }
    // No pixel was counted, so the clipped rectangle was empty.
    if (best < 0) return {0, 0, 0, 0};
    const float step = 1.0f / (kBuckets - 1);
    return {(best / (kBuckets * kBuckets)) * step, (best / kBuckets % kBuckets) * step, (best % kBuckets) * step, 1};
}

float Picture::shareNear(PixelRect rect, const eng::Color& colour, float tolerance) const {
    rect = clip(rect, width_, height_);
    // Avoids dividing zero by zero below.
    if (rect.width <= 0 || rect.height <= 0) return 0;
    int hits = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            if (near(at(x, y), colour, tolerance)) ++hits;
        }
    }
    return float(hits) / float(rect.width * rect.height);
}

int Picture::pixelsUnlikeTheFirst() const {
    if (rgba_.empty()) return 0;
    const eng::Color first = at(0, 0);
    int unlike = 0;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (!near(at(x, y), first, 1.0f / kBuckets)) ++unlike;
        }
    }
    return unlike;
}

bool Picture::writePng(const std::filesystem::path& file, std::string& error) const {
    if (rgba_.empty()) {
        error = "nothing has been drawn yet";
        return false;
    }
    if (!stbi_write_png(file.c_str(), width_, height_, 4, rgba_.data(), width_ * 4)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

void Picture::flipRows() {
    const std::size_t row = std::size_t(width_) * 4;
    std::vector<std::uint8_t> swap(row);
    // Stops at half the height, or the rows would be swapped back. With 5 rows, 0 and 4 then 1 and
    // 3 trade places and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* a = &rgba_[y * row];
        std::uint8_t* b = &rgba_[(height_ - 1 - y) * row];
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
}

}  // namespace window
