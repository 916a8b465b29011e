// UI widget models: canvas, layout rectangle, text, image and the interactive widgets
// (button, slider, toggle, scrollbar, scroll view, dropdown) with their event hooks.
// Headless they are plain state that game code, the runner and tests read and drive;
// a window build draws them. Nothing here lays out or renders; raycast.h says where placed
// widgets are and what a press reaches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/enabled_list.h"
#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/ui/event_hook.h"

namespace eng {

// ---- Canvas and layout ----------------------------------------------------------------

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// Scene files write the name ("ScreenSpaceOverlay") or its number.
template <>
struct FieldCodec<RenderMode> {
    static constexpr const char* kName = "render mode (ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace)";
    static void read(RenderMode& out, const Json& v, const FieldContext&);
    static Json write(RenderMode mode);
};

// The root of a UI tree. Its enabled flag (Component::setEnabled) hides everything under it.
class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    // Every enabled canvas on an active object (nested ones too), in enabling order.
    static const std::vector<Canvas*>& allEnabled() { return EnabledList<Canvas>::items(); }

    ~Canvas() override { EnabledList<Canvas>::leave(this); }
    static void reflect(Reflection<Canvas>& r);

protected:
    void onEnable() override { EnabledList<Canvas>::enter(this); }
    void onDisable() override { EnabledList<Canvas>::leave(this); }
};

// Fades and locks a subtree: widgets under a group with interactable false refuse input.
class CanvasGroup : public Component {
public:
    float alpha = 1;  // 0 to 1
    bool interactable = true;
    bool blocksRaycasts = true;
    static void reflect(Reflection<CanvasGroup>& r);
};

// Where a widget sits in its parent's rectangle, in canvas pixels; data only.
class RectLayout : public Component {
public:
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec2 anchorMin{0.5f, 0.5f};  // 0 to 1 of the parent
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    static void reflect(Reflection<RectLayout>& r);
};

// ---- Graphics ---------------------------------------------------------------------------

class Text : public Component {
public:
    std::string text;
    int fontSize = 14;
    Color color{0.196f, 0.196f, 0.196f, 1};
    static void reflect(Reflection<Text>& r);
};

// Write a text only when it changes, so a text refreshed every frame does not allocate once
// it holds its value; nothing when `text` is null (an optional widget left unset).
void showText(Text* text, std::string_view value);
void showNumber(Text* text, long long value);

class Image : public Component {
public:
    Color color{1, 1, 1, 1};
    // 0 to 1. setFillAmount clamps; a scene file's value is clamped when the image wakes.
    float fillAmount = 1;
    std::string sprite;  // asset name; empty for none
    bool raycastTarget = true;

    void setFillAmount(float amount);
    static void reflect(Reflection<Image>& r);

protected:
    void awake() override { setFillAmount(fillAmount); }
};

// ---- Interactive widgets ------------------------------------------------------------------

// Whether the player could reach `component` at all: it is active and enabled, and no
// disabled Canvas nor non-interactable CanvasGroup is above it (on its object or any
// ancestor). Widgets and pointer receivers share this rule.
bool reachableByPlayer(const Component& component);

// What every interactive widget shares: it takes player input only while interactable,
// active and enabled, with no disabled Canvas and no non-interactable CanvasGroup above
// it (reachableByPlayer). Programmatic setters (setValue, setIsOn) work regardless, as game
// code expects.
class Selectable : public Component {
public:
    bool interactable = true;
    bool isInteractable() const;
    static void reflect(Reflection<Selectable>& r);
};

class Button : public Selectable {
public:
    EventHook onClick;
    // A player's click: invokes onClick and returns true, or does nothing and returns false
    // when the button is not interactable (see Selectable).
    bool click();
    static void reflect(Reflection<Button>& r);
};

class Slider : public Selectable {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    EventHookOf<float> onValueChanged;

    // The stored value clamped to [minValue, maxValue] and rounded when wholeNumbers, so a
    // range changed after the value still reads consistently.
    float value() const;
    // Clamps (and rounds); notifies onValueChanged when the resulting value changed.
    void setValue(float value);
    void setValueWithoutNotify(float value);
    // 0 to 1 across the range.
    float normalizedValue() const;
    void setNormalizedValue(float normalized);
    // A player's drag to `value`: refused (false) when not interactable.
    bool slideTo(float value);
    static void reflect(Reflection<Slider>& r);

private:
    float normalize(float v) const;
    float value_ = 0;
};

class Toggle;

// At most one toggle of a group is on; with allowSwitchOff false, exactly one stays on
// once any is.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    // The group's toggles that are on, active and enabled.
    std::vector<Toggle*> activeToggles() const;
    void setAllTogglesOff();
    static void reflect(Reflection<ToggleGroup>& r);

private:
    friend class Toggle;
    void turnedOn(Toggle& toggle);
    std::vector<Ref<Toggle>> members_;
};

class Toggle : public Selectable {
public:
    // Writing isOn directly does not notify nor respect the group; use setIsOn.
    bool isOn = true;
    Ref<ToggleGroup> group;
    EventHookOf<bool> onValueChanged;

    // Notifies onValueChanged when the value changed; turning on switches the group's others
    // off (each notifying).
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    // A player's tap: flips the toggle, except that an on toggle in a group that does not
    // allow switching off stays on. False when not interactable.
    bool click();
    static void reflect(Reflection<Toggle>& r);

protected:
    // A toggle belongs to its group while enabled and active.
    void onEnable() override { join(); }
    void onDisable() override { leave(); }

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void join();
    void leave();
    Ref<ToggleGroup> joined_;
};

class Scrollbar : public Selectable {
public:
    float size = 0.2f;      // 0 to 1: the handle's share of the track
    int numberOfSteps = 0;  // 0 for continuous; otherwise value snaps to steps
    EventHookOf<float> onValueChanged;

    // 0 to 1, snapped when numberOfSteps > 1.
    float value() const;
    void setValue(float value);
    void setValueWithoutNotify(float value);
    static void reflect(Reflection<Scrollbar>& r);

private:
    float normalize(float v) const;
    float value_ = 0;
};

// A scroll view: how far its content is scrolled, 0 to 1 on each axis (0 is left and
// bottom). Does not move the content headless; a window build lays it out.
class ScrollRect : public Component {
public:
    Ref<SceneObject> content;
    bool horizontal = true;
    bool vertical = true;
    EventHookOf<Vec2> onValueChanged;

    float horizontalNormalizedPosition() const;
    float verticalNormalizedPosition() const;
    Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    // Each clamps to 0..1 and notifies onValueChanged when the position changed.
    void setHorizontalNormalizedPosition(float x);
    void setVerticalNormalizedPosition(float y);
    void setNormalizedPosition(Vec2 position);
    static void reflect(Reflection<ScrollRect>& r);

private:
    float horizontal_ = 0;
    float vertical_ = 1;  // starts at the top, as scroll views do
};

class Dropdown : public Selectable {
public:
    std::vector<std::string> options;
    // Shows the chosen option's text, when set.
    Ref<Text> captionText;
    EventHookOf<int> onValueChanged;

    // Index into options; 0 when there are none.
    int value() const;
    // Clamps to the options; notifies when the index changed. Updates captionText.
    void setValue(int index);
    void setValueWithoutNotify(int index);
    // The chosen option's text; empty when there are no options.
    std::string selectedText() const;
    void addOptions(const std::vector<std::string>& more);
    void clearOptions();
    // Shows the current option in captionText (after options change).
    void refreshShownValue();
    // A player's choice of option `index`: false when not interactable or out of range.
    bool choose(int index);
    static void reflect(Reflection<Dropdown>& r);

protected:
    void start() override { refreshShownValue(); }

private:
    int clamp(int index) const;
    int value_ = 0;
};

// ---- Lookups for the runner and tests ---------------------------------------------------

// A widget's label: the first Text on its object or its active descendants; null if none.
Text* labelOf(const Component& widget);
// The first Button (interactable or not) active in the hierarchy in the loaded scenes
// (loaded scene first, then survivors, depth first) whose label text equals `label`.
Button* findButtonByLabel(std::string_view label);

}  // namespace eng
