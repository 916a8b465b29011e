// A whole number shown in a text widget and written only when it changes: the menus show
// the cash balance every frame, and formatting it each time would allocate each frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/ui/widgets.h"

namespace game {

class ShownNumber {
public:
    void show(eng::Text& text, std::int64_t value) {
        if (shown_ == value) return;
        text.text = std::to_string(value);
        shown_ = value;
    }

private:
    std::optional<std::int64_t> shown_;
};

}  // namespace game
