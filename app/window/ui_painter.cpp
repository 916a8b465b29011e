/*
 * Turns laid-out UI nodes into Dear ImGui shapes and submits them as one ImGui frame per draw
 * call. The constructor picks a font and wraps its text measuring in a callback; layOut feeds that
 * callback to the layout, and draw later reads the nodes held there, so layOut has to come first.
 * Node bodies and labels go to the background draw list, an open dropdown's options and the cover
 * to the foreground list, which ImGui renders on top. Sprite names become a simple shape and a
 * base colour, multiplied by the image's tint.
 */
#include "app/window/ui_painter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string_view>
#include <filesystem>
#include <functional>
#include <iterator>

#include "backends/imgui_impl_opengl3.h"
#include "engine/ui/widgets.h"
#include "imgui.h"
#include "kits/minimap/minimap.h"

namespace window {
namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kFontBasePixels = 48;  // drawn smaller or larger from this one size
constexpr eng::Color kButtonFace{0.92f, 0.92f, 0.92f, 1};
constexpr eng::Color kTrack{0.55f, 0.55f, 0.58f, 1};
constexpr eng::Color kAccent{0.22f, 0.52f, 0.92f, 1};
constexpr eng::Color kEdge{0.45f, 0.45f, 0.48f, 1};
constexpr eng::Color kGaugeTrack{0.08f, 0.09f, 0.11f, 0.6f};
constexpr eng::Color kGaugeFill{0.3f, 0.78f, 0.42f, 1};
constexpr eng::Color kGaugeEdge{1, 1, 1, 0.5f};
// Multipliers on red, green and blue. Pressed and disabled share 0.78; what tells them apart is
// the halved opacity drawNode gives a disabled widget.
constexpr float kHoverShade = 0.96f, kPressShade = 0.78f, kDisabledShade = 0.78f;

// `shade` darkens red, green and blue while `alpha` touches opacity alone, so a pressed button
// gets darker without becoming see-through: 0.92 * 0.78 gives about 0.72 per channel.
ImU32 colourOf(eng::Color c, float alpha, float shade = 1) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r * shade, c.g * shade, c.b * shade, c.a * alpha));
}

ImVec2 im(eng::Vec2 v) {
    return {v.x, v.y};
}

eng::Color tinted(eng::Color base, eng::Color tint) {
    return {base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a};
}

// The weights add up to 1, so a grey scores its own level and white scores 1. Cards compare the
// result with 0.5 and text with 0.6.
float luminance(eng::Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// Stand-in pictures: each sprite the content names is drawn as a plain shape in its base
// colour times the image's colour, as a sprite's pixels are tinted, so badges, the cross-hair
// and the fire button read as what they are.
enum class Art { Plain, Card, Lock, Video, Crosshair, Fire, Run, Tick, Minimap, Weapon, Star, Frame, Backdrop };

struct SpriteArt {
    Art art = Art::Plain;
    eng::Color base{1, 1, 1, 1};
};

// The first match wins, so the order of the tests matters: a name holding both "highlight" and
// "panel" becomes a Frame, not a Card, and a "weapon_" name that also holds "lock_badge" becomes a
// Lock. Unmatched and empty names give a plain white shape, which leaves the image's own colour
// unchanged.
SpriteArt artOf(std::string_view sprite) {
    auto has = [&](std::string_view part) { return sprite.find(part) != std::string_view::npos; };
    if (sprite.empty()) return {};
    if (has("lock_badge")) return {Art::Lock, {0.16f, 0.18f, 0.22f, 0.88f}};
    if (has("video_badge")) return {Art::Video, {0.86f, 0.2f, 0.2f, 1}};
    if (has("crosshair")) return {Art::Crosshair, {1, 1, 1, 0.95f}};
    if (has("ui_fire")) return {Art::Fire, {0.88f, 0.18f, 0.12f, 0.6f}};
    if (has("ui_run")) return {Art::Run, {0.2f, 0.55f, 0.9f, 0.6f}};
    if (has("ui_tick")) return {Art::Tick, {0.25f, 0.8f, 0.35f, 1}};
    if (has("minimap")) return {Art::Minimap, {1, 1, 1, 1}};
    if (sprite.starts_with("weapon_")) return {Art::Weapon, {0.2f, 0.21f, 0.24f, 1}};
    if (has("star")) return {Art::Star, {1, 0.8f, 0.2f, 1}};
    if (has("highlight")) return {Art::Frame, {1, 0.78f, 0.2f, 1}};
    if (has("current_mission")) return {Art::Frame, {0.22f, 0.52f, 0.92f, 1}};
    if (has("panel")) return {Art::Card, {1, 1, 1, 1}};
    if (has("price_tag")) return {Art::Plain, {0.98f, 0.84f, 0.4f, 1}};
    if (has("loading") || has("splash")) return {Art::Backdrop, {0.78f, 0.82f, 0.9f, 1}};
    if (sprite.starts_with("slide_") || has("promo")) {
        // Pictures of places and offers: each its own muted colour, so a strip of them turns.
        static constexpr eng::Color kPalette[] = {{0.36f, 0.5f, 0.72f, 1}, {0.62f, 0.38f, 0.36f, 1},
                                                  {0.38f, 0.6f, 0.46f, 1},  {0.6f, 0.52f, 0.34f, 1},
                                                  {0.5f, 0.42f, 0.66f, 1}};
        // The hash gives the same result for the same name throughout one run, so a picture keeps
        // its colour from frame to frame. The standard does not promise the same value in another
        // run, so don't rely on a particular colour for a name.
        return {Art::Backdrop, kPalette[std::hash<std::string_view>{}(sprite) % std::size(kPalette)]};
    }
    return {};
}

}  // namespace

UiPainter::UiPainter() {
    ImGuiIO& io = ImGui::GetIO();
    // ImGui by default asserts when it cannot open a font file, so the path is tested before
    // loading.
    if (std::filesystem::exists(kFontFile)) {
        ImFontConfig config;
        config.OversampleH = 2;
        font_ = io.Fonts->AddFontFromFileTTF(kFontFile, kFontBasePixels, &config, io.Fonts->GetGlyphRangesDefault());
    }
    // Covers both a missing file and one that failed to load, so font_ is set before anything
    // measures or draws with it.
    if (!font_) font_ = io.Fonts->AddFontDefault();
    // The lambda keeps `this`, which holds because the class can be neither copied nor moved. It
    // measures with the same font and the same ImGui call that drawNode uses, so sizes found
    // during layout agree with what is drawn. A wrap of 0 means no wrapping.
    measure_ = [this](std::string_view text, float size, float wrap) {
        ImVec2 s = font_->CalcTextSizeA(size, FLT_MAX, wrap, text.data(), text.data() + text.size());
        return eng::Vec2(s.x, s.y);
    };
}

// font_ belongs to ImGui's font atlas, so it is not freed here.
UiPainter::~UiPainter() = default;

// With an image, the sprite's base colour is multiplied by the tint channel by channel: a star
// sprite's {1, 0.8, 0.2} under a tint of 0.5 grey gives {0.5, 0.4, 0.1}. Without one, the default
// button face is returned.
eng::Color UiPainter::faceColour(const UiNode& node) {
    if (node.image) return tinted(artOf(node.image->sprite).base, node.image->color);
    return kButtonFace;
}

// draw does not lay out again by itself, so a new window size moves the nodes only after another
// call here.
void UiPainter::layOut(eng::Vec2 pixels) {
    layout_.build(pixels, measure_);
}

void UiPainter::draw(eng::Vec2 pixels, float deltaSeconds, const UiPointer& pointer,
                     std::initializer_list<std::string_view> cover) {
    // Display size and frame time are set by hand here, and must be in place before
    // ImGui::NewFrame reads them.
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = im(pixels);
    // ImGui rejects a frame time of zero after its first frame, so a zero or negative step is
    // raised to 0.0001 s.
    io.DeltaTime = std::max(deltaSeconds, 1e-4f);
    // The backend goes first because it creates the GL objects it needs, if they don't exist yet,
    // before the frame starts.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    // Nodes are painted in the layout's order, so a later node covers an earlier one where they
    // overlap.
    for (const UiNode& node : layout_.nodes()) drawNode(node, pointer);
    if (const UiNode* list = pointer.openList(layout_)) drawOptions(*list, pointer);
    // Shares the foreground list with the options, so it has to be added after them to hide them.
    if (cover.size() > 0) drawCover(pixels, cover);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Dark over the whole window, the lines centred down its middle, the first the largest.
void UiPainter::drawCover(eng::Vec2 pixels, std::initializer_list<std::string_view> lines) {
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    list.AddRectFilled({0, 0}, im(pixels), colourOf({0.06f, 0.06f, 0.08f, 1}, 1));
    // Sizes follow the window height: at 1000 pixels the first line is 70 high, the others 31.5,
    // and the text starts at y = 420.
    const float big = pixels.y * 0.07f;
    float y = pixels.y * 0.42f;
    for (std::string_view line : lines) {
        const float size = line.data() == lines.begin()->data() ? big : big * 0.45f;
        const ImVec2 extent = font_->CalcTextSizeA(size, FLT_MAX, 0, line.data(), line.data() + line.size());
        list.AddText(font_, size, {(pixels.x - extent.x) * 0.5f, y}, colourOf({0.92f, 0.92f, 0.92f, 1}, 1),
                     line.data(), line.data() + line.size());
        // Steps by this line's own measured height plus 0.6 of its font size, so the gap below the
        // large first line is wider than the later ones.
        y += extent.y + size * 0.6f;
    }
}

namespace {

// The stand-in picture of `art` in `r`, in `colour` (base times tint, shaded and faded).
void drawPicture(ImDrawList& list, Art art, const Rect& r, eng::Color colour, float alpha, float fill, float rounding) {
    // `fill` matters to Plain alone, and `rounding` to Plain and Frame; the other shapes use their
    // own fixed or size-based corners. Most measures derive from `side`, the shorter edge, so a
    // picture keeps its proportions in a stretched rect.
    const ImVec2 lo = im(r.min), hi = im(r.max());
    const ImVec2 c = im(r.centre());
    const float side = std::min(r.size.x, r.size.y);
    const ImU32 face = colourOf(colour, alpha);
    // Details multiply in the colour's own alpha, so a symbol fades together with a translucent
    // face instead of standing out on it.
    const ImU32 light = colourOf({1, 1, 1, 1}, alpha * colour.a);
    const ImU32 dark = colourOf({0, 0, 0, 0.7f}, alpha * colour.a);
    switch (art) {
        case Art::Plain:
            // Cut from the right: a fill of 0.25 on a 200 pixel wide image paints the left 50.
            list.AddRectFilled(lo, {lo.x + r.size.x * fill, hi.y}, face, rounding);
            break;
        case Art::Card: {
            // A light dialog over a menu: a soft shadow and an edge lift it off what is beneath
            // (a dark shade over a level needs neither).
            const bool lifted = luminance(colour) > 0.5f;
            const float drop = std::max(side * 0.02f, 3.0f);
            // The shadow goes in before the face, which covers it except for a strip `drop` pixels
            // wide at the right and bottom.
            if (lifted)
                list.AddRectFilled({lo.x + drop, lo.y + drop}, {hi.x + drop, hi.y + drop},
                                   colourOf({0, 0, 0, 0.25f}, alpha * colour.a), 6);
            list.AddRectFilled(lo, hi, face, lifted ? 6 : 0);
            if (lifted) list.AddRect(lo, hi, colourOf(kEdge, alpha * colour.a), 6);
            break;
        }
        case Art::Backdrop: {
            // The top corners keep the face colour and the bottom ones get this darker one, giving
            // a vertical gradient. Blue is cut least, so the lower edge turns slightly cooler.
            const eng::Color low{colour.r * 0.72f, colour.g * 0.74f, colour.b * 0.8f, colour.a};
            list.AddRectFilledMultiColor(lo, hi, face, face, colourOf(low, alpha), colourOf(low, alpha));
            break;
        }
        case Art::Lock: {
            list.AddRectFilled(lo, hi, face, std::min(side * 0.2f, 10.0f));
            const float w = side * 0.44f, h = side * 0.32f, top = c.y - h * 0.2f;
            list.AddRectFilled({c.x - w * 0.5f, top}, {c.x + w * 0.5f, top + h}, light, side * 0.04f);
            // Y grows downwards, so the angles from pi to 2 pi trace the upper half of a circle.
            // Centred on the body's top edge, that half is the shackle.
            list.PathArcTo({c.x, top}, w * 0.3f, 3.14159f, 2 * 3.14159f, 12);
            list.PathStroke(light, 0, std::max(side * 0.07f, 1.5f));
            break;
        }
        case Art::Video: {
            list.AddRectFilled(lo, hi, face, std::min(side * 0.2f, 10.0f));
            const float t = side * 0.22f;
            list.AddTriangleFilled({c.x - t * 0.7f, c.y - t}, {c.x - t * 0.7f, c.y + t}, {c.x + t, c.y}, light);
            break;
        }
        case Art::Crosshair: {
            // Four strokes round a gap and a dot, each with a dark edge so it reads on any wall.
            const float reach = side * 0.5f, gap = side * 0.18f, width = std::max(side * 0.1f, 2.0f);
            // The dark pass comes first and is 2 pixels wider, which leaves a rim of 1 pixel on
            // each side of the strokes. With a side of 40 the strokes run from 7.2 to 20 pixels
            // off centre, 4 wide over a dark 6.
            for (int pass = 0; pass < 2; ++pass) {
                const ImU32 ink = pass == 0 ? dark : face;
                const float w = pass == 0 ? width + 2 : width;
                list.AddLine({c.x - reach, c.y}, {c.x - gap, c.y}, ink, w);
                list.AddLine({c.x + gap, c.y}, {c.x + reach, c.y}, ink, w);
                list.AddLine({c.x, c.y - reach}, {c.x, c.y - gap}, ink, w);
                list.AddLine({c.x, c.y + gap}, {c.x, c.y + reach}, ink, w);
                list.AddCircleFilled(c, pass == 0 ? width : width * 0.6f, ink);
            }
            break;
        }
        case Art::Fire:
        case Art::Run: {
            list.AddCircleFilled(c, side * 0.48f, face, 40);
            list.AddCircle(c, side * 0.48f, light, 40, std::max(side * 0.03f, 1.5f));
            if (art == Art::Fire) {
                list.AddCircle(c, side * 0.2f, light, 24, std::max(side * 0.03f, 1.5f));
                list.AddCircleFilled(c, side * 0.05f, light);
            } else {
                const float t = side * 0.18f;
                list.AddTriangleFilled({c.x - t, c.y - t}, {c.x + t, c.y}, {c.x - t, c.y + t}, light);
            }
            break;
        }
        case Art::Tick: {
            const float t = side * 0.36f, w = std::max(side * 0.14f, 2.0f);
            list.AddLine({c.x - t, c.y}, {c.x - t * 0.25f, c.y + t * 0.7f}, face, w);
            list.AddLine({c.x - t * 0.25f, c.y + t * 0.7f}, {c.x + t, c.y - t * 0.7f}, face, w);
            break;
        }
        case Art::Minimap: {
            // Used when drawNode finds no MinimapView with a centre to paint; otherwise minimap_
            // draws the node instead.
            list.AddRectFilled(lo, hi, face, 6);
            list.AddRect(lo, hi, colourOf({0.85f, 0.9f, 1, 0.7f}, alpha), 6, 0, 2);
            const float t = side * 0.05f;  // the player, pointing up
            list.AddTriangleFilled({c.x, c.y - t * 1.4f}, {c.x + t, c.y + t}, {c.x - t, c.y + t},
                                   colourOf({1, 0.85f, 0.2f, 1}, alpha));
            break;
        }
        case Art::Weapon: {
            // A side view: barrel and body across, a grip and a magazine below.
            const float w = r.size.x, h = r.size.y;
            list.AddRectFilled({lo.x + w * 0.08f, lo.y + h * 0.3f}, {lo.x + w * 0.92f, lo.y + h * 0.5f}, face, 2);
            list.AddRectFilled({lo.x + w * 0.12f, lo.y + h * 0.45f}, {lo.x + w * 0.3f, lo.y + h * 0.88f}, face, 2);
            list.AddRectFilled({lo.x + w * 0.45f, lo.y + h * 0.45f}, {lo.x + w * 0.56f, lo.y + h * 0.8f}, face, 2);
            break;
        }
        case Art::Star: {
            ImVec2 points[10];
            for (int i = 0; i < 10; ++i) {
                // Starting at minus a quarter turn puts point 0 straight up, and each step is 36
                // degrees. Even points are the outer tips, odd ones the inner corners.
                const float angle = -3.14159f / 2 + float(i) * 3.14159f / 5;
                const float radius = side * (i % 2 == 0 ? 0.48f : 0.2f);
                points[i] = {c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)};
            }
            // Each kite joins the centre, the inner corner before a tip, the tip and the corner
            // after it. (i + 9) % 10 is i - 1 wrapped round, so tip 0 uses point 9; the last tip
            // is 8, which keeps i + 1 inside the array.
            for (int i = 0; i < 10; i += 2)  // a fan of kites: the star is not convex
                list.AddQuadFilled(c, points[(i + 9) % 10], points[i], points[i + 1], face);
            list.AddPolyline(points, 10, colourOf({1, 0.8f, 0.2f, 1}, alpha), ImDrawFlags_Closed, std::max(side * 0.05f, 1.0f));
            break;
        }
        case Art::Frame: {
            // ImGui centres an outline on its path, so the path moves in by half the width to keep
            // the stroke inside the rect. A side of 200 gives a width of 5 and an inset of 2.5.
            const float width = std::max(side * 0.025f, 3.0f), in = width * 0.5f;
            list.AddRect({lo.x + in, lo.y + in}, {hi.x - in, hi.y - in}, face, rounding, 0, width);
            break;
        }
    }
}

}  // namespace

// Draws in three layers: a body from the first matching branch (gauge, slider or scrollbar,
// toggle, image, bare widget), then a dropdown's arrow, then the label. The branch order matters
// because a slider or toggle that also has an image is drawn as the control and its image is
// ignored.
void UiPainter::drawNode(const UiNode& node, const UiPointer& pointer) {
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    const Rect& r = node.rect;
    const ImVec2 lo = im(r.min), hi = im(r.max());
    const float a = node.alpha;
    float shade = 1;
    // A node without a widget counts as usable, so plain pictures and texts are not dimmed.
    const bool usable = !node.widget || node.widget->isInteractable();
    const auto* slider = node.object->getComponent<eng::Slider>();
    const auto* toggle = node.object->getComponent<eng::Toggle>();
    const auto* dropdown = node.object->getComponent<eng::Dropdown>();
    const auto* scrollbar = node.object->getComponent<eng::Scrollbar>();
    // A slider the player cannot move is a gauge (health, loading), not a disabled control.
    const bool gauge = slider && !slider->interactable;
    // Disabled beats held, and held beats hovered, so a held widget keeps its press shade even
    // when the pointer has slid off it.
    if (!usable && !gauge)
        shade = kDisabledShade;
    else if (pointer.held() == node.object)
        shade = kPressShade;
    else if (pointer.hovered() == node.object && node.widget)
        shade = kHoverShade;
    const float fade = usable || gauge ? 1.0f : 0.5f;
    const float rounding = std::min(r.size.y * 0.15f, 8.0f);
    if (gauge) {
        const float t = slider->normalizedValue(), round = r.size.y * 0.5f;
        list.AddRectFilled(lo, hi, colourOf(kGaugeTrack, a), round);
        // The bar is never narrower than it is tall, so its round ends stay whole: in a 200 by 20
        // gauge a value of 0.05 would be 10 wide and is drawn 20. At zero nothing is filled, so an
        // empty gauge looks empty.
        if (t > 0) list.AddRectFilled(lo, {lo.x + std::max(r.size.x * t, r.size.y), hi.y}, colourOf(kGaugeFill, a), round);
        list.AddRect(lo, hi, colourOf(kGaugeEdge, a), round, 0, 1.5f);
    } else if (slider || scrollbar) {
        const float t = slider ? slider->normalizedValue() : scrollbar->value();
        // This is the inverse of trackPosition, and the two must use the same inset or the handle
        // drifts from the pointer. For a 200 by 20 rect at x = 0, a value of 0.25 puts the handle
        // at 10 + 180 * 0.25 = 55, and pressing at 55 gives 0.25 back.
        const float mid = r.min.y + r.size.y * 0.5f, inset = r.size.y * 0.5f;
        const float x = r.min.x + inset + (r.size.x - 2 * inset) * t;
        list.AddRectFilled({lo.x + inset, mid - inset * 0.3f}, {hi.x - inset, mid + inset * 0.3f}, colourOf(kTrack, a * fade),
                           inset * 0.3f);
        // The accent part ends at the handle's centre; the handle is drawn afterwards and hides
        // that end.
        list.AddRectFilled({lo.x + inset, mid - inset * 0.3f}, {x, mid + inset * 0.3f}, colourOf(kAccent, a * fade),
                           inset * 0.3f);
        list.AddCircleFilled({x, mid}, inset * 0.9f, colourOf(kButtonFace, a * fade, shade));
        list.AddCircle({x, mid}, inset * 0.9f, colourOf(kEdge, a * fade));
    } else if (toggle) {
        // The box takes 0.7 of the height: 28 pixels in a row of 40, with 6 above and below.
        const float side = std::min(r.size.y, 28.0f * r.size.y / 40.0f);
        const ImVec2 box{lo.x + 4, lo.y + (r.size.y - side) * 0.5f};
        list.AddRectFilled(box, {box.x + side, box.y + side}, colourOf(kButtonFace, a * fade, shade), 3);
        list.AddRect(box, {box.x + side, box.y + side}, colourOf(kEdge, a * fade), 3);
        if (toggle->isOn)
            list.AddRectFilled({box.x + side * 0.22f, box.y + side * 0.22f}, {box.x + side * 0.78f, box.y + side * 0.78f},
                               colourOf(kAccent, a * fade), 2);
    } else if (node.image && node.image->color.a > 0) {
        // An image with zero alpha never gets here, and the next branch wants no image at all, so
        // such a widget shows no face, though its arrow and label are still drawn.
        const eng::Color face = faceColour(node);
        // drawPicture takes no shade, so it is applied here. Alpha stays as it was, since `a *
        // fade` is passed separately.
        const eng::Color shaded{face.r * shade, face.g * shade, face.b * shade, face.a};
        const Art art = artOf(node.image->sprite).art;
        const auto* map = art == Art::Minimap ? node.object->getComponent<minimap::MinimapView>() : nullptr;
        if (map && map->centre)
            minimap_.paint(list, r, *map, a);
        else
            drawPicture(list, art, r, shaded, a * fade, node.widget ? 1 : node.image->fillAmount, node.widget ? rounding : 0);
    } else if (node.widget && !node.image) {
        list.AddRectFilled(lo, hi, colourOf(kButtonFace, a * fade, shade), rounding);
        list.AddRect(lo, hi, colourOf(kEdge, a * fade), rounding);
    }
    if (dropdown) {
        // The arrow sits in the middle of a square at the right end: for a height of 40, its
        // centre is 20 pixels in from the edge.
        const float s = r.size.y * 0.18f, cx = hi.x - r.size.y * 0.5f, cy = lo.y + r.size.y * 0.5f;
        list.AddTriangleFilled({cx - s, cy - s * 0.5f}, {cx + s, cy - s * 0.5f}, {cx, cy + s * 0.6f},
                               colourOf(kEdge, a * fade));
    }

    const std::string* text = node.text ? &node.text->text : nullptr;
    std::string caption;
    // A dropdown shows its selected option in place of the node's own text. `caption` is declared
    // outside this block because `text` points at it until the last AddText.
    if (dropdown) {
        caption = dropdown->selectedText();
        text = &caption;
    }
    if (!text || text->empty() || node.fontPixels <= 0) return;
    // A dropdown may have no text node to take a colour from, so it falls back to dark grey.
    const eng::Color colour = node.text ? node.text->color : eng::Color{0.2f, 0.2f, 0.2f, 1};
    float left = r.min.x, width = r.size.x;
    if (toggle) {
        left += std::min(r.size.y, 28.0f) + 12;
        width -= std::min(r.size.y, 28.0f) + 12;
    }
    // Measured without wrapping first; whether this width fits decides between the single-line and
    // the wrapped placement.
    const ImVec2 size = font_->CalcTextSizeA(node.fontPixels, FLT_MAX, 0, text->data(), text->data() + text->size());
    const ImU32 ink = colourOf(colour, a * fade);
    // Light ink gets a dark shadow, so a HUD's white figures read on a bright wall too.
    const bool shadowed = luminance(colour) > 0.6f;
    // Includes the text's own alpha, so the shadow of a faded label fades with it.
    const ImU32 shadow = colourOf({0, 0, 0, 0.75f}, a * fade * colour.a);
    // One pixel up to a font size of 16, then in proportion: 2 pixels at 32.
    const float drop = std::max(1.0f, node.fontPixels / 16);
    const char* begin = text->data();
    const char* end = begin + text->size();
    ImVec2 at{left, r.min.y};
    float wrap = 0;
    if (size.x <= width) {
        // One line: centred, or after the box for a toggle.
        at = {toggle ? left : left + (width - size.x) * 0.5f, r.min.y + (r.size.y - size.y) * 0.5f};
    } else {
        // Wrapped: the block of lines is centred, as a single line is.
        const ImVec2 wrapped = font_->CalcTextSizeA(node.fontPixels, FLT_MAX, width, begin, end);
        at.x += std::max(0.0f, (width - wrapped.x) * 0.5f);
        // Clamped at zero so that a block taller than its rect starts at the top edge and runs
        // over below, keeping its first lines in place.
        at.y += std::max(0.0f, (r.size.y - wrapped.y) * 0.5f);
        // Has to be the width just measured with, or the lines would break elsewhere than the
        // centring assumes.
        wrap = width;
    }
    if (shadowed) list.AddText(font_, node.fontPixels, {at.x + drop, at.y + drop}, shadow, begin, end, wrap);
    list.AddText(font_, node.fontPixels, at, ink, begin, end, wrap);
}

}  // namespace window

namespace window {

// An open dropdown's options, over everything else: the chosen one in the accent colour.
void UiPainter::drawOptions(const UiNode& node, const UiPointer& pointer) {
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    // Dereferenced without a test because draw passes only a node from openList, which has already
    // found the Dropdown on it.
    const auto& dropdown = *node.object->getComponent<eng::Dropdown>();
    // Without a usable font size on the node, the text takes 0.45 of the row height, 18 pixels for
    // a row of 40.
    const float fontPixels = node.fontPixels > 0 ? node.fontPixels : node.rect.size.y * 0.45f;
    for (int i = 0; i < int(dropdown.options.size()); ++i) {
        // UiPointer tests hits against this same rect, so a row is always drawn where it can be
        // picked.
        const Rect r = UiPointer::optionRect(node, i, layout_);
        const float shade = pointer.hoveredOption() == i ? kHoverShade : 1;
        list.AddRectFilled(im(r.min), im(r.max()), colourOf(kButtonFace, node.alpha, shade));
        list.AddRect(im(r.min), im(r.max()), colourOf(kEdge, node.alpha));
        const std::string& text = dropdown.options[std::size_t(i)];
        const ImVec2 size = font_->CalcTextSizeA(fontPixels, FLT_MAX, 0, text.data(), text.data() + text.size());
        const eng::Color ink = i == dropdown.value() ? kAccent : eng::Color{0.2f, 0.2f, 0.2f, 1};
        list.AddText(font_, fontPixels, {r.min.x + 12, r.min.y + (r.size.y - size.y) * 0.5f}, colourOf(ink, node.alpha),
                     text.data(), text.data() + text.size());
    }
}

}  // namespace window
