#include "app/window/ui_painter.h"

#include <algorithm>
#include <cfloat>
#include <filesystem>

#include "backends/imgui_impl_opengl3.h"
#include "engine/ui/widgets.h"
#include "imgui.h"

namespace window {
namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kFontBasePixels = 48;  // drawn smaller or larger from this one size
constexpr eng::Color kButtonFace{0.92f, 0.92f, 0.92f, 1};
constexpr eng::Color kTrack{0.55f, 0.55f, 0.58f, 1};
constexpr eng::Color kAccent{0.22f, 0.52f, 0.92f, 1};
constexpr eng::Color kEdge{0.45f, 0.45f, 0.48f, 1};
constexpr float kHoverShade = 0.96f, kPressShade = 0.78f, kDisabledShade = 0.78f;

ImU32 colourOf(eng::Color c, float alpha, float shade = 1) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r * shade, c.g * shade, c.b * shade, c.a * alpha));
}

ImVec2 im(eng::Vec2 v) {
    return {v.x, v.y};
}

}  // namespace

UiPainter::UiPainter() {
    ImGuiIO& io = ImGui::GetIO();
    if (std::filesystem::exists(kFontFile)) {
        ImFontConfig config;
        config.OversampleH = 2;
        font_ = io.Fonts->AddFontFromFileTTF(kFontFile, kFontBasePixels, &config, io.Fonts->GetGlyphRangesDefault());
    }
    if (!font_) font_ = io.Fonts->AddFontDefault();
    measure_ = [this](std::string_view text, float size, float wrap) {
        ImVec2 s = font_->CalcTextSizeA(size, FLT_MAX, wrap, text.data(), text.data() + text.size());
        return eng::Vec2(s.x, s.y);
    };
}

UiPainter::~UiPainter() = default;

eng::Color UiPainter::faceColour(const UiNode& node) {
    if (node.image) return node.image->color;
    return kButtonFace;
}

void UiPainter::layOut(eng::Vec2 pixels) {
    layout_.build(pixels, measure_);
}

void UiPainter::draw(eng::Vec2 pixels, float deltaSeconds, const UiPointer& pointer) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = im(pixels);
    io.DeltaTime = std::max(deltaSeconds, 1e-4f);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    for (const UiNode& node : layout_.nodes()) drawNode(node, pointer);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void UiPainter::drawNode(const UiNode& node, const UiPointer& pointer) {
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    const Rect& r = node.rect;
    const ImVec2 lo = im(r.min), hi = im(r.max());
    const float a = node.alpha;
    float shade = 1;
    const bool usable = !node.widget || node.widget->isInteractable();
    if (!usable)
        shade = kDisabledShade;
    else if (pointer.held() == node.object)
        shade = kPressShade;
    else if (pointer.hovered() == node.object && node.widget)
        shade = kHoverShade;
    const float fade = usable ? 1.0f : 0.5f;

    const auto* slider = node.object->getComponent<eng::Slider>();
    const auto* toggle = node.object->getComponent<eng::Toggle>();
    const auto* dropdown = node.object->getComponent<eng::Dropdown>();
    const auto* scrollbar = node.object->getComponent<eng::Scrollbar>();
    const float rounding = std::min(r.size.y * 0.15f, 8.0f);
    if (slider || scrollbar) {
        const float t = slider ? slider->normalizedValue() : scrollbar->value();
        const float mid = r.min.y + r.size.y * 0.5f, inset = r.size.y * 0.5f;
        const float x = r.min.x + inset + (r.size.x - 2 * inset) * t;
        list.AddRectFilled({lo.x + inset, mid - inset * 0.3f}, {hi.x - inset, mid + inset * 0.3f}, colourOf(kTrack, a * fade),
                           inset * 0.3f);
        list.AddRectFilled({lo.x + inset, mid - inset * 0.3f}, {x, mid + inset * 0.3f}, colourOf(kAccent, a * fade),
                           inset * 0.3f);
        list.AddCircleFilled({x, mid}, inset * 0.9f, colourOf(kButtonFace, a * fade, shade));
        list.AddCircle({x, mid}, inset * 0.9f, colourOf(kEdge, a * fade));
    } else if (toggle) {
        const float side = std::min(r.size.y, 28.0f * r.size.y / 40.0f);
        const ImVec2 box{lo.x + 4, lo.y + (r.size.y - side) * 0.5f};
        list.AddRectFilled(box, {box.x + side, box.y + side}, colourOf(kButtonFace, a * fade, shade), 3);
        list.AddRect(box, {box.x + side, box.y + side}, colourOf(kEdge, a * fade), 3);
        if (toggle->isOn)
            list.AddRectFilled({box.x + side * 0.22f, box.y + side * 0.22f}, {box.x + side * 0.78f, box.y + side * 0.78f},
                               colourOf(kAccent, a * fade), 2);
    } else if (node.widget || (node.image && node.image->color.a > 0)) {
        const eng::Color face = faceColour(node);
        float width = r.size.x;
        if (node.image && !node.widget) width *= node.image->fillAmount;
        list.AddRectFilled(lo, {lo.x + width, hi.y}, colourOf(face, a * fade, shade), node.widget ? rounding : 0);
        if (node.widget && !node.image) list.AddRect(lo, hi, colourOf(kEdge, a * fade), rounding);
    }
    if (dropdown) {
        const float s = r.size.y * 0.18f, cx = hi.x - r.size.y * 0.5f, cy = lo.y + r.size.y * 0.5f;
        list.AddTriangleFilled({cx - s, cy - s * 0.5f}, {cx + s, cy - s * 0.5f}, {cx, cy + s * 0.6f},
                               colourOf(kEdge, a * fade));
    }

    const std::string* text = node.text ? &node.text->text : nullptr;
    std::string caption;
    if (dropdown) {
        caption = dropdown->selectedText();
        text = &caption;
    }
    if (!text || text->empty() || node.fontPixels <= 0) return;
    const eng::Color colour = node.text ? node.text->color : eng::Color{0.2f, 0.2f, 0.2f, 1};
    float left = r.min.x, width = r.size.x;
    if (toggle) {
        left += std::min(r.size.y, 28.0f) + 12;
        width -= std::min(r.size.y, 28.0f) + 12;
    }
    const ImVec2 size = font_->CalcTextSizeA(node.fontPixels, FLT_MAX, 0, text->data(), text->data() + text->size());
    const ImU32 ink = colourOf(colour, a * fade);
    if (size.x <= width) {
        // One line: centred, or after the box for a toggle.
        float x = toggle ? left : left + (width - size.x) * 0.5f;
        list.AddText(font_, node.fontPixels, {x, r.min.y + (r.size.y - size.y) * 0.5f}, ink, text->data(),
                     text->data() + text->size());
    } else {
        const ImVec2 wrapped = font_->CalcTextSizeA(node.fontPixels, FLT_MAX, width, text->data(), text->data() + text->size());
        list.AddText(font_, node.fontPixels, {left, r.min.y + std::max(0.0f, (r.size.y - wrapped.y) * 0.5f)}, ink,
                     text->data(), text->data() + text->size(), width);
    }
}

}  // namespace window
