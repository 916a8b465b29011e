/*
 * Keeps widget state consistent: an incoming value is brought into range, compared with what the
 * widget currently reads as, stored, and then announced through the widget's event hook. Player
 * input enters through click, slideTo and choose, which first check that the widget can be reached
 * and then go through the same setters as game code. Reflection binds scene data straight to the
 * private value fields, past those setters, so the matching getters normalize again when read.
 * Toggles also share a member list held by their group, which is brought up to date before a
 * toggle changes.
 */
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"

namespace eng {
namespace {

// Indexed by the enum's numeric value in both directions, so the order must match RenderMode. A
// new mode also needs the bounds in read() raised.
constexpr const char* kRenderModeNames[] = {"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"};

// NaN is handled first because std::clamp would pass it through, and NaN never equals itself, so
// the setters' "unchanged" tests would fail every time and notify again.
float clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

// ---- Canvas and layout ----------------------------------------------------------------

void FieldCodec<RenderMode>::read(RenderMode& out, const Json& v, const FieldContext&) {
    if (v.is_number_integer()) {
        int n = v.get<int>();
        // Relies on wrongType not returning: otherwise a number such as 3 or -1 would be cast to a
        // mode that has no name in the table.
        if (n < 0 || n > 2) detail::wrongType(kName, v);
        out = static_cast<RenderMode>(n);
        return;
    }
    if (v.is_string()) {
        for (int i = 0; i < 3; ++i) {
            // The match is exact, including case; a string that matches no name falls through to
            // the error below.
            if (v.get<std::string>() == kRenderModeNames[i]) {
                out = static_cast<RenderMode>(i);
                return;
            }
        }
    }
    detail::wrongType(kName, v);
}

// Writes the name even if the mode was read as a number, so 2 comes back out as "WorldSpace".
Json FieldCodec<RenderMode>::write(RenderMode mode) {
    return kRenderModeNames[static_cast<int>(mode)];
}

void Canvas::reflect(Reflection<Canvas>& r) {
    r.field("renderMode", &Canvas::renderMode).field("sortingOrder", &Canvas::sortingOrder);
}
ENGINE_COMPONENT(Canvas);

void CanvasGroup::reflect(Reflection<CanvasGroup>& r) {
    r.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}
ENGINE_COMPONENT(CanvasGroup);

void RectLayout::reflect(Reflection<RectLayout>& r) {
    r.field("anchoredPosition", &RectLayout::anchoredPosition)
        .field("sizeDelta", &RectLayout::sizeDelta)
        .field("anchorMin", &RectLayout::anchorMin)
        .field("anchorMax", &RectLayout::anchorMax)
        .field("pivot", &RectLayout::pivot);
}
ENGINE_COMPONENT(RectLayout);

// ---- Graphics ---------------------------------------------------------------------------

void Text::reflect(Reflection<Text>& r) {
    r.field("text", &Text::text).field("fontSize", &Text::fontSize).field("color", &Text::color);
}
ENGINE_COMPONENT(Text);

void showText(Text* text, std::string_view value) {
    if (text && text->text != value) text->text.assign(value);
}

void showNumber(Text* text, long long value) {
    if (!text) return;
    char digits[24];
    // The longest value, the minimum of a 64-bit long long, takes 20 characters with its sign plus
    // a terminator, so 24 bytes hold it and length is never a truncated count.
    const int length = std::snprintf(digits, sizeof digits, "%lld", value);
    showText(text, std::string_view(digits, static_cast<std::size_t>(length)));
}

void Image::setFillAmount(float amount) {
    fillAmount = clamp01(amount);
}

void Image::reflect(Reflection<Image>& r) {
    r.field("color", &Image::color)
        .field("fillAmount", &Image::fillAmount)
        .field("sprite", &Image::sprite)
        .field("raycastTarget", &Image::raycastTarget)
        .method("setFillAmount", &Image::setFillAmount);
}
ENGINE_COMPONENT(Image);

// ---- Selectable and Button --------------------------------------------------------------

bool reachableByPlayer(const Component& component) {
    if (!component.isActiveAndEnabled()) return false;
    // Starts at the component's own object, so a group or canvas beside the widget counts as well
    // as those on its ancestors. One blocker anywhere on the path is enough; an inner group cannot
    // unlock what an outer one locks.
    for (Transform* t = &component.transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            if (auto* group = dynamic_cast<const CanvasGroup*>(c.get())) {
                // Disabling has opposite effects on the two types: a disabled group loses its say
                // and locks nothing, while a disabled canvas blocks everything below it.
                if (group->enabled() && !group->interactable) return false;
            } else if (auto* canvas = dynamic_cast<const Canvas*>(c.get())) {
                if (!canvas->enabled()) return false;
            }
        }
    }
    return true;
}

bool Selectable::isInteractable() const {
    return interactable && reachableByPlayer(*this);
}

void Selectable::reflect(Reflection<Selectable>& r) {
    r.field("interactable", &Selectable::interactable);
}

bool Button::click() {
    if (!isInteractable()) return false;
    onClick.invoke();
    return true;
}

void Button::reflect(Reflection<Button>& r) {
    // The base call brings in the fields Selectable reflects, so interactable is not listed again
    // here.
    r.base<Selectable>().field("onClick", &Button::onClick).method("click", &Button::click);
}
ENGINE_COMPONENT(Button);

// ---- Slider -------------------------------------------------------------------------------

float Slider::normalize(float v) const {
    // The bounds are sorted because a range may run backwards, and std::clamp requires low not
    // above high. With minValue 10 and maxValue 0, an input of 12 becomes 10.
    float lo = std::min(minValue, maxValue);
    float hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::value() const {
    return normalize(value_);
}

void Slider::setValue(float v) {
    float next = normalize(v);
    // Compares results, not inputs: with whole numbers on a 0 to 10 range holding 3, setting 3.4
    // rounds to 3 and notifies nobody.
    if (next == value()) return;
    // Stored before the hook runs, so a listener that reads value() sees the new value, and one
    // that sets the same value again stops at the test above.
    value_ = next;
    onValueChanged.invoke(next);
}

void Slider::setValueWithoutNotify(float v) {
    value_ = normalize(v);
}

float Slider::normalizedValue() const {
    // An empty range would otherwise divide zero by zero.
    if (minValue == maxValue) return 0;
    // Uses the unsorted bounds, so a backwards range still runs from 0 at minValue to 1 at
    // maxValue: from 10 down to 0, a value of 7.5 gives -2.5 / -10 = 0.25. setNormalizedValue
    // inverts this.
    return (value() - minValue) / (maxValue - minValue);
}

void Slider::setNormalizedValue(float normalized) {
    setValue(minValue + (maxValue - minValue) * clamp01(normalized));
}

bool Slider::slideTo(float v) {
    if (!isInteractable()) return false;
    setValue(v);
    return true;
}

void Slider::reflect(Reflection<Slider>& r) {
    r.base<Selectable>()
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("value", &Slider::value_)
        .field("onValueChanged", &Slider::onValueChanged)
        .method("setValue", &Slider::setValue)
        .method("setValueWithoutNotify", &Slider::setValueWithoutNotify);
}
ENGINE_COMPONENT(Slider);

// ---- Toggle and ToggleGroup -------------------------------------------------------------

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& t : members_) {
        // The reference is tested first because a member may have been destroyed while still
        // listed. A toggle that is on but disabled is not counted, so it does not satisfy the
        // group's need for one active toggle.
        if (t && t->isOn && t->isActiveAndEnabled()) out.push_back(t.get());
    }
    return out;
}

void ToggleGroup::setAllTogglesOff() {
    bool allowed = allowSwitchOff;
    // Without this, set() would refuse to switch off the last active toggle. The caller's setting
    // is put back once the loop ends.
    allowSwitchOff = true;
    // Copied: a listener may move toggles between groups.
    std::vector<Ref<Toggle>> members = members_;
    for (const Ref<Toggle>& t : members) {
        if (t) t->setIsOn(false);
    }
    allowSwitchOff = allowed;
}

void ToggleGroup::turnedOn(Toggle& toggle) {
    // Works on a copy because set() notifies listeners and can itself join or leave a group,
    // either of which may change members_ during the loop.
    std::vector<Ref<Toggle>> members = members_;
    for (const Ref<Toggle>& t : members) {
        // Always notifies, even when the toggle being switched on was set without notification.
        if (t && t.get() != &toggle && t->isOn) t->set(false, true);
    }
}

void ToggleGroup::reflect(Reflection<ToggleGroup>& r) {
    r.field("allowSwitchOff", &ToggleGroup::allowSwitchOff)
        .method("setAllTogglesOff", &ToggleGroup::setAllTogglesOff);
}
ENGINE_COMPONENT(ToggleGroup);

void Toggle::join() {
    // group is a public field and can be reassigned at any time, so joined_ remembers which
    // group's list really holds this toggle. When the two differ, the old list is left before the
    // new one is entered.
    if (joined_ == group) return;
    leave();
    // An inactive toggle stays out of the list with joined_ null; onEnable calls join again later.
    if (!group || !isActiveAndEnabled()) return;
    group->members_.push_back(this);
    joined_ = group;
}

void Toggle::leave() {
    if (ToggleGroup* g = joined_.get()) {
        // Also sweeps out members that no longer exist. If the group itself is gone there is no
        // list to edit, and only joined_ is reset.
        std::erase_if(g->members_, [this](const Ref<Toggle>& t) { return !t || t.get() == this; });
    }
    joined_.reset();
}

void Toggle::set(bool on, bool notify) {
    // Picks up a changed group before the rules below consult it, even when the on state turns out
    // to be the same.
    join();
    if (isOn == on) return;
    ToggleGroup* g = joined_.get();
    bool groupLive = g && g->isActiveAndEnabled();
    // The last toggle on in a group that forbids switching off stays on.
    if (!on && groupLive && !g->allowSwitchOff && g->activeToggles().size() == 1) return;
    // Must come before turnedOn: with this toggle already counted, the previous one is no longer
    // the only active toggle, so its own set(false) is not refused. The others' off notifications
    // therefore run before this toggle's on notification.
    isOn = on;
    if (on && groupLive) g->turnedOn(*this);
    if (notify) onValueChanged.invoke(on);
}

void Toggle::setIsOn(bool on) {
    set(on, true);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    set(on, false);
}

bool Toggle::click() {
    if (!isInteractable()) return false;
    setIsOn(!isOn);
    // True means the tap was accepted, not that the state flipped; the group may have kept the
    // toggle on.
    return true;
}

void Toggle::reflect(Reflection<Toggle>& r) {
    r.base<Selectable>()
        .field("isOn", &Toggle::isOn)
        .field("group", &Toggle::group)
        .field("onValueChanged", &Toggle::onValueChanged)
        .method("setIsOn", &Toggle::setIsOn)
        .method("setIsOnWithoutNotify", &Toggle::setIsOnWithoutNotify)
        .method("click", &Toggle::click);
}
ENGINE_COMPONENT(Toggle);

// ---- Scrollbar and ScrollRect -----------------------------------------------------------

float Scrollbar::normalize(float v) const {
    v = clamp01(v);
    // N steps give N - 1 intervals, so 1 is treated as continuous and never divides by zero. With
    // 5 steps, 0.6 * 4 = 2.4 rounds to 2 and yields 0.5.
    if (numberOfSteps > 1) {
        float steps = static_cast<float>(numberOfSteps - 1);
        v = std::round(v * steps) / steps;
    }
    return v;
}

float Scrollbar::value() const {
    return normalize(value_);
}

void Scrollbar::setValue(float v) {
    float next = normalize(v);
    if (next == value()) return;
    value_ = next;
    onValueChanged.invoke(next);
}

void Scrollbar::setValueWithoutNotify(float v) {
    value_ = normalize(v);
}

void Scrollbar::reflect(Reflection<Scrollbar>& r) {
    r.base<Selectable>()
        .field("value", &Scrollbar::value_)
        .field("size", &Scrollbar::size)
        .field("numberOfSteps", &Scrollbar::numberOfSteps)
        .field("onValueChanged", &Scrollbar::onValueChanged)
        .method("setValue", &Scrollbar::setValue);
}
ENGINE_COMPONENT(Scrollbar);

float ScrollRect::horizontalNormalizedPosition() const {
    return clamp01(horizontal_);
}

float ScrollRect::verticalNormalizedPosition() const {
    return clamp01(vertical_);
}

void ScrollRect::setHorizontalNormalizedPosition(float x) {
    // Passes the other axis through at its current clamped position, so all changes share one
    // comparison and one notification.
    setNormalizedPosition({x, verticalNormalizedPosition()});
}

void ScrollRect::setVerticalNormalizedPosition(float y) {
    setNormalizedPosition({horizontalNormalizedPosition(), y});
}

void ScrollRect::setNormalizedPosition(Vec2 position) {
    Vec2 next{clamp01(position.x), clamp01(position.y)};
    // Both axes are tested together, so a move on both raises a single event carrying the final
    // position.
    if (next == normalizedPosition()) return;
    horizontal_ = next.x;
    vertical_ = next.y;
    onValueChanged.invoke(next);
}

void ScrollRect::reflect(Reflection<ScrollRect>& r) {
    r.field("content", &ScrollRect::content)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("horizontalNormalizedPosition", &ScrollRect::horizontal_)
        .field("verticalNormalizedPosition", &ScrollRect::vertical_)
        .field("onValueChanged", &ScrollRect::onValueChanged)
        .method("setHorizontalNormalizedPosition", &ScrollRect::setHorizontalNormalizedPosition)
        .method("setVerticalNormalizedPosition", &ScrollRect::setVerticalNormalizedPosition);
}
ENGINE_COMPONENT(ScrollRect);

// ---- Dropdown -----------------------------------------------------------------------------

int Dropdown::clamp(int index) const {
    // With no options the upper bound would be -1, below the lower one, which std::clamp does not
    // permit.
    if (options.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

int Dropdown::value() const {
    // The stored index may lie past the end and is clamped only on reading: a loaded 3 with two
    // options reads as 1, and reads as 3 once two more are added.
    return clamp(value_);
}

void Dropdown::setValue(int index) {
    int next = clamp(index);
    if (next == value()) {
        // The caption is refreshed even when the index is unchanged, since the option's text may
        // have been edited in place.
        refreshShownValue();
        return;
    }
    value_ = next;
    // The caption is updated before listeners run, so they see text that matches the new index.
    refreshShownValue();
    onValueChanged.invoke(next);
}

void Dropdown::setValueWithoutNotify(int index) {
    value_ = clamp(index);
    refreshShownValue();
}

std::string Dropdown::selectedText() const {
    // The empty check is needed because value() returns 0 for an empty list, which is not a valid
    // index there.
    return options.empty() ? std::string() : options[value()];
}

void Dropdown::addOptions(const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    refreshShownValue();
}

void Dropdown::clearOptions() {
    options.clear();
    // Reset so that options added later start from the first one instead of the old index.
    // Listeners are not notified.
    value_ = 0;
    refreshShownValue();
}

void Dropdown::refreshShownValue() {
    if (Text* caption = captionText.get()) caption->text = selectedText();
}

bool Dropdown::choose(int index) {
    // A player's out-of-range choice is refused, whereas setValue would clamp it to the nearest
    // option.
    if (!isInteractable() || index < 0 || index >= static_cast<int>(options.size())) return false;
    setValue(index);
    return true;
}

void Dropdown::reflect(Reflection<Dropdown>& r) {
    r.base<Selectable>()
        .field("options", &Dropdown::options)
        .field("value", &Dropdown::value_)
        .field("captionText", &Dropdown::captionText)
        .field("onValueChanged", &Dropdown::onValueChanged)
        .method("setValue", &Dropdown::setValue)
        .method("setValueWithoutNotify", &Dropdown::setValueWithoutNotify);
}
ENGINE_COMPONENT(Dropdown);

// ---- Lookups ----------------------------------------------------------------------------

Text* labelOf(const Component& widget) {
    return widget.gameObject().getComponentInChildren<Text>();
}

Button* findButtonByLabel(std::string_view label) {
    for (Scene* scene : Engine::current().scenes().loadedScenes()) {
        for (SceneObject* root : scene->rootObjects()) {
            for (Button* button : root->getComponentsInChildren<Button>()) {
                Text* text = labelOf(*button);
                // The comparison is exact, and a button without a Text is passed over. When
                // several buttons share a label, the first one met is returned.
                if (text && text->text == label) return button;
            }
        }
    }
    return nullptr;
}

}  // namespace eng
