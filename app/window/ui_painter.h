// UiPainter: draws the laid-out UI models with Dear ImGui's draw lists and its OpenGL 3
// renderer: images as their colour, widgets in a plain light style with their labels,
// hover and press shades, texts in their colour and size. It reads the models only; the
// pointer's effects go through UiPointer. Needs an ImGui context and a current GL context.
#pragma once

#include <initializer_list>
#include <string_view>

#include "app/window/minimap_painter.h"
#include "app/window/ui_layout.h"
#include "app/window/ui_pointer.h"

struct ImFont;

namespace window {

class UiPainter {
public:
    // Loads the UI font (DejaVu Sans when installed, ImGui's own otherwise).
    UiPainter();
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Lays the canvases out for a window of `pixels`.
    void layOut(eng::Vec2 pixels);
    // Draws the last layout into the bound framebuffer; `cover`, when given, is a full-screen
    // ad's stand-in over everything, its lines as it says them.
    void draw(eng::Vec2 pixels, float deltaSeconds, const UiPointer& pointer,
              std::initializer_list<std::string_view> cover = {});
    const UiLayout& layout() const { return layout_; }

    // The colour a widget's face is drawn in when nothing shades it.
    static eng::Color faceColour(const UiNode& node);

private:
    void drawNode(const UiNode& node, const UiPointer& pointer);
    void drawOptions(const UiNode& dropdown, const UiPointer& pointer);
    void drawCover(eng::Vec2 pixels, std::initializer_list<std::string_view> lines);
    ImFont* font_ = nullptr;
    UiLayout layout_;
    MinimapPainter minimap_;
    UiLayout::MeasureText measure_;
};

}  // namespace window
