// UiPointer: the player's pointer on the drawn UI. It finds the widget under the pointer in
// the layout (what the player sees) and plays it through the same calls the scenario
// runner's click, slider, toggle, press and release use, so a click in the window and a
// script's click do the same. A press that lands on no widget is the game's. A click on a
// dropdown opens its list of options over everything else; a click on an option chooses it,
// and a click anywhere else closes the list.
#pragma once

#include "app/window/ui_layout.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace window {

class UiPointer {
public:
    // True when a widget took the press.
    bool down(eng::Vec2 pixel, const UiLayout& layout);
    // Drags a held slider or scrollbar.
    void move(eng::Vec2 pixel, const UiLayout& layout);
    // True when the press being ended was a widget's.
    bool up(eng::Vec2 pixel, const UiLayout& layout);

    // The object under the pointer that would take a press, and the one held; null for none.
    const eng::SceneObject* hovered() const { return hovered_.get(); }
    const eng::SceneObject* held() const { return held_.get(); }

    // The dropdown whose list is open, when it is still drawn in `layout`; null otherwise.
    const UiNode* openList(const UiLayout& layout) const;
    // The option under the pointer in the open list; -1 for none.
    int hoveredOption() const { return hoveredOption_; }
    // Where option `index` of the open list of `dropdown` is drawn: a column under it, or
    // over it when the canvas has no room below.
    static Rect optionRect(const UiNode& dropdown, int index, const UiLayout& layout);

private:
    void drag(eng::Vec2 pixel, const UiNode& node);
    // The option of the open list under `pixel`; -1 for none.
    int optionAt(eng::Vec2 pixel, const UiNode& list, const UiLayout& layout) const;
    eng::Ref<eng::SceneObject> hovered_;
    eng::Ref<eng::SceneObject> held_;
    eng::Ref<eng::SceneObject> open_;  // the dropdown showing its list
    int pressedOption_ = -1;
    int hoveredOption_ = -1;
};

// 0 to 1 across a slider's track drawn in `rect`.
float trackPosition(eng::Vec2 pixel, const Rect& rect);

}  // namespace window
