#include "app/window/ui_layout.h"

#include <algorithm>
#include <memory>

#include "engine/core/scene_object.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/widgets.h"

namespace window {
namespace {

using eng::SceneObject;
using eng::Vec2;

constexpr float kPadding = 12;      // around a widget's or image's contents, canvas units
constexpr float kGap = 12;          // between neighbours in a row and between rows
constexpr float kTextWrap = 1040;   // widest a flowing text runs before it wraps
constexpr Vec2 kTextMargin{16, 8};
constexpr Vec2 kLabelMargin{40, 20};
constexpr Vec2 kSwatch{48, 48};

enum class Role { Skip, Text, Widget, Image, Group };

template <class T>
T* enabledComponent(const SceneObject& object) {
    for (const auto& c : object.components()) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled()) return t;
    }
    return nullptr;
}

bool hasActiveChild(const SceneObject& object) {
    for (const eng::Transform* child : object.transform().children()) {
        if (child->gameObject().activeInHierarchy()) return true;
    }
    return false;
}

Role roleOf(const SceneObject& object) {
    if (!object.activeInHierarchy()) return Role::Skip;
    if (enabledComponent<eng::Selectable>(object)) return Role::Widget;
    if (enabledComponent<eng::Text>(object)) return Role::Text;
    if (enabledComponent<eng::Image>(object)) return Role::Image;
    if (enabledComponent<eng::PointerEvents>(object)) return Role::Widget;
    return hasActiveChild(object) ? Role::Group : Role::Skip;
}

// The smallest a widget of each kind is drawn, canvas units.
Vec2 widgetMinimum(const SceneObject& object) {
    if (object.getComponent<eng::Slider>()) return {240, 32};
    if (object.getComponent<eng::Toggle>()) return {200, 40};
    if (object.getComponent<eng::Dropdown>()) return {220, 44};
    if (object.getComponent<eng::Scrollbar>()) return {200, 20};
    return {160, 48};
}

const eng::Text* labelOfObject(const SceneObject& object) {
    const eng::Selectable* widget = enabledComponent<eng::Selectable>(object);
    if (widget) return eng::labelOf(*widget);
    return nullptr;
}

Rect anchored(const eng::RectLayout& r, const Rect& parent) {
    eng::CanvasRect placed = eng::placeIn(r, {parent.min, parent.max()});
    return {placed.min, glm::max(placed.size(), Vec2(0))};
}

// Without a rectangle of its own, a panel directly under a canvas fills it, and so does a
// picture with nothing inside (a card's highlight or lock, a loading picture) fill the
// rectangle it sits in, rather than flowing as a swatch among its siblings.
bool fillsArea(const SceneObject& object, Role role, bool canvasLevel) {
    if (object.getComponent<eng::RectLayout>()) return false;
    if (canvasLevel && (role == Role::Group || role == Role::Image)) return true;
    return role == Role::Image && !hasActiveChild(object);
}

}  // namespace

// The rows a set of flowing children makes: each row a run of `items`. One list for each
// depth of nesting, kept between layouts, so a layout allocates only while it grows.
struct UiLayout::RowList {
    struct Item {
        const SceneObject* object;
        Vec2 size;
    };
    struct Row {
        std::size_t first = 0, last = 0;  // into items
        Vec2 size{0, 0};
    };
    std::vector<Item> items;
    std::vector<Row> rows;
};

// A list of the pool, held while its rows are read.
class UiLayout::Flow {
public:
    explicit Flow(UiLayout& layout) : layout_(layout), list_(layout.acquireRows()) {}
    ~Flow() { --layout_.rowDepth_; }
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;
    RowList& list() { return list_; }

private:
    UiLayout& layout_;
    RowList& list_;
};

UiLayout::UiLayout() = default;
UiLayout::~UiLayout() = default;

UiLayout::RowList& UiLayout::acquireRows() {
    if (rowDepth_ == rowPool_.size()) rowPool_.push_back(std::make_unique<RowList>());
    RowList& list = *rowPool_[rowDepth_++];
    list.items.clear();
    list.rows.clear();
    return list;
}

CanvasFit CanvasFit::into(Vec2 windowPixels) {
    eng::CanvasFit fit = eng::CanvasFit::into(windowPixels);
    return {fit.scale, fit.offset, fit.size};
}

struct UiLayout::Box {
    // Children that flow within `maxWidth`: not `skip` (a widget's label), not anchored, and
    // not those that fill the area they sit in.
    static void rows(UiLayout& layout, RowList& out, const SceneObject& parent, const SceneObject* skip,
                     float maxWidth, bool canvasLevel = false) {
        bool rowIsText = false;
        for (const eng::Transform* t : parent.transform().children()) {
            const SceneObject& child = t->gameObject();
            if (&child == skip || child.getComponent<eng::RectLayout>()) continue;
            Role role = roleOf(child);
            if (role == Role::Skip || fillsArea(child, role, canvasLevel)) continue;
            Vec2 size = layout.measure(child, maxWidth);
            if (size.x <= 0 || size.y <= 0) continue;
            const bool isText = role == Role::Text;
            if (out.rows.empty() || isText || rowIsText || out.rows.back().size.x + kGap + size.x > maxWidth)
                out.rows.push_back({out.items.size(), out.items.size(), {0, 0}});
            RowList::Row& row = out.rows.back();
            row.size.x += (row.first == row.last ? 0 : kGap) + size.x;
            row.size.y = std::max(row.size.y, size.y);
            out.items.push_back({&child, size});
            row.last = out.items.size();
            rowIsText = isText;
        }
    }

    static Vec2 extent(const RowList& list) {
        Vec2 size{0, 0};
        for (const RowList::Row& row : list.rows) {
            size.x = std::max(size.x, row.size.x);
            size.y += row.size.y;
        }
        if (!list.rows.empty()) size.y += kGap * float(list.rows.size() - 1);
        return size;
    }

    // The extent of `parent`'s flowing children.
    static Vec2 flowExtent(UiLayout& layout, const SceneObject& parent, const SceneObject* skip, float maxWidth) {
        Flow flow(layout);
        rows(layout, flow.list(), parent, skip, maxWidth);
        return extent(flow.list());
    }
};

Vec2 UiLayout::measure(const SceneObject& object, float maxWidth) {
    if (const auto* r = object.getComponent<eng::RectLayout>()) return glm::max(r->sizeDelta, Vec2(0));
    switch (roleOf(object)) {
        case Role::Skip:
            return {0, 0};
        case Role::Text: {
            const eng::Text& text = *enabledComponent<eng::Text>(object);
            float wrap = std::min(maxWidth, kTextWrap) - kTextMargin.x;
            return measure_(text.text, float(text.fontSize), std::max(wrap, 1.0f)) + kTextMargin;
        }
        case Role::Widget: {
            Vec2 size = widgetMinimum(object);
            const eng::Text* label = labelOfObject(object);
            if (label) size = glm::max(size, measure_(label->text, float(label->fontSize), 0) + kLabelMargin);
            const SceneObject* skip = label ? &label->gameObject() : nullptr;
            Vec2 inner = Box::flowExtent(*this, object, skip, maxWidth - 2 * kPadding);
            if (inner.y > 0) size = {std::max(size.x, inner.x + 2 * kPadding), size.y + inner.y + kPadding};
            return size;
        }
        case Role::Image: {
            Vec2 inner = Box::flowExtent(*this, object, nullptr, maxWidth - 2 * kPadding);
            return inner.y > 0 ? glm::max(inner + 2 * kPadding, kSwatch) : kSwatch;
        }
        case Role::Group:
            return Box::flowExtent(*this, object, nullptr, maxWidth);
    }
    return {0, 0};
}

void UiLayout::addNode(const SceneObject& object, const Rect& canvasRect, float alpha) {
    UiNode node;
    node.object = &object.transform().gameObject();
    node.rect = fit_.toWindow(canvasRect);
    node.alpha = alpha;
    node.image = enabledComponent<eng::Image>(object);
    node.widget = enabledComponent<eng::Selectable>(object);
    node.pointerEvents = enabledComponent<eng::PointerEvents>(object);
    node.text = node.widget ? labelOfObject(object) : enabledComponent<eng::Text>(object);
    if (node.text) node.fontPixels = float(node.text->fontSize) * fit_.scale;
    nodes_.push_back(node);
}

void UiLayout::place(const SceneObject& object, const Rect& rect, const Rect& anchorArea, float alpha) {
    if (const auto* group = enabledComponent<eng::CanvasGroup>(object)) alpha *= group->alpha;
    addNode(object, rect, alpha);
    // Anchored children sit in the rectangle the engine places them in, so what is drawn is
    // what a finger finds: the object's own when it has a RectLayout, else the one it sits in.
    const Rect& anchors = object.getComponent<eng::RectLayout>() ? rect : anchorArea;
    Rect inner = rect;
    if (roleOf(object) != Role::Group) {
        inner = {rect.min + kPadding, glm::max(rect.size - 2 * kPadding, Vec2(0))};
        if (labelOfObject(object)) {
            // The label keeps the widget's own height at the top; flowing contents go below it.
            float top = widgetMinimum(object).y;
            if (rect.size.y > top + kPadding) inner = {{inner.min.x, rect.min.y + top}, {inner.size.x, rect.size.y - top - kPadding}};
        }
    }
    placeChildren(object, inner, anchors, alpha, false);
}

void UiLayout::placeChildren(const SceneObject& object, const Rect& inner, const Rect& anchors, float alpha,
                             bool canvasLevel) {
    const eng::Text* label = labelOfObject(object);
    const SceneObject* skip = label ? &label->gameObject() : nullptr;
    // Anchored children and canvas-filling panels first take their places; the rest flow.
    // A group that only holds anchored objects takes no room in the flow but still places them.
    for (const eng::Transform* t : object.transform().children()) {
        const SceneObject& child = t->gameObject();
        Role role = roleOf(child);
        if (role == Role::Skip || &child == skip) continue;
        if (const auto* r = child.getComponent<eng::RectLayout>())
            place(child, anchored(*r, anchors), anchors, alpha);
        else if (fillsArea(child, role, canvasLevel))
            place(child, canvasLevel ? inner : anchors, anchors, alpha);
        else if (role == Role::Group && measure(child, inner.size.x) == Vec2(0, 0))
            place(child, anchors, anchors, alpha);
    }
    Flow flow(*this);
    const RowList& list = flow.list();
    Box::rows(*this, flow.list(), object, skip, inner.size.x, canvasLevel);
    Vec2 extent = Box::extent(list);
    float y = inner.min.y + std::max(0.0f, (inner.size.y - extent.y) * 0.5f);
    for (const RowList::Row& row : list.rows) {
        float x = inner.min.x + (inner.size.x - row.size.x) * 0.5f;
        for (std::size_t i = row.first; i < row.last; ++i) {
            const auto& [child, size] = list.items[i];
            place(*child, {{x, y + (row.size.y - size.y) * 0.5f}, size}, anchors, alpha);
            x += size.x + kGap;
        }
        y += row.size.y + kGap;
    }
}

void UiLayout::build(Vec2 windowPixels, const MeasureText& measure) {
    measure_ = measure;
    fit_ = CanvasFit::into(windowPixels);
    nodes_.clear();
    canvases_.clear();
    for (const eng::Canvas* canvas : eng::Canvas::allEnabled()) {
        const eng::Transform* parent = canvas->transform().parent();
        if (parent && parent->gameObject().getComponentInParent<eng::Canvas>()) continue;  // drawn with its parent
        // By sorting order, keeping the enabling order among equals (a stable sort would
        // borrow a buffer every frame).
        auto at = std::upper_bound(canvases_.begin(), canvases_.end(), canvas,
                                   [](const eng::Canvas* a, const eng::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
        canvases_.insert(at, canvas);
    }
    const Rect whole{{0, 0}, fit_.size};
    for (const eng::Canvas* canvas : canvases_) {
        const SceneObject& root = canvas->gameObject();
        float alpha = 1;
        if (const auto* group = enabledComponent<eng::CanvasGroup>(root)) alpha = group->alpha;
        addNode(root, whole, alpha);
        placeChildren(root, whole, whole, alpha, true);
    }
}

const UiNode* UiLayout::find(const SceneObject& object) const {
    for (const UiNode& node : nodes_) {
        if (node.object == &object) return &node;
    }
    return nullptr;
}

const UiNode* UiLayout::hit(Vec2 pixel) const {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        if (!it->rect.contains(pixel)) continue;
        if (it->widget || it->pointerEvents) return &*it;
        // An image the pointer cannot pass (a shade, a splash) keeps it from what is beneath.
        if (it->image && it->image->raycastTarget && it->alpha * it->image->color.a > 0) return nullptr;
    }
    return nullptr;
}

}  // namespace window
