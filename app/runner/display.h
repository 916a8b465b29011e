// Display: where a launch is shown. Headless there is none; on a desktop app/window opens
// one and hands it over through a DisplayOpener. The launch and the runner reach the window
// only through this, so the headless game never touches a window or graphics library.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/runner/options.h"
#include "engine/core/scene_object.h"
#include "engine/math/math.h"

namespace app {

class Game;

class Display {
public:
    virtual ~Display() = default;
    // The player closed the window (or the desktop asked it to close).
    virtual bool closeRequested() const = 0;
    // Holds the interactive loop to the display's pace after a frame; scripted frames do not wait.
    virtual void waitForNextFrame() = 0;
    // A click at `pixel` (from the window's top left), as the desktop delivers one: the press
    // at the next input step, the release at the one after.
    virtual void tap(eng::Vec2 pixel) = 0;
    // The centre of where `object` was drawn in the last frame, in window pixels; nullopt
    // when it was not drawn.
    virtual std::optional<eng::Vec2> drawnCentre(const eng::SceneObject& object) const = 0;
};

struct DisplaySettings {
    WindowSize size;
    bool fullscreen = false;
};

// Opens a display for a started game, or returns null with `error` set.
using DisplayOpener =
    std::function<std::unique_ptr<Display>(Game& game, const DisplaySettings& settings, std::string& error)>;

// Whether the environment names a desktop to open a window on.
bool desktopAvailable();

}  // namespace app
