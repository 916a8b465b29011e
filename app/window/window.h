// Window: the game on a desktop. An SDL window with an OpenGL 3.3 core context in which each
// frame's presentation step draws the 3D scene (SceneDrawer) and the UI (UiPainter), and
// whose events become the game's input at the input step (InputMapper, UiPointer), after
// the runner's scripted input. Focus and minimising reach the game as focus and pause, as on
// a phone; the mixer's voices play through SoundDevice. It reads the engine's models and
// changes the game only through input and the widgets' player calls.
//
// Frames are drawn into an offscreen picture and then shown, so the frame a person saw can
// be read back at any time (screenshots and the window's scenario checks).
#pragma once

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/runner/display.h"
#include "app/window/input_map.h"
#include "app/window/picture.h"
#include "app/window/scene_drawer.h"
#include "app/window/ui_pointer.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace app {
class Game;
}

namespace window {

class UiPainter;
class SoundDevice;

// What runShooter is given to open windows.
app::DisplayOpener displayOpener();

class Window final : public app::Display, public eng::EngineSystem, public eng::InputSource {
public:
    // The open window, or null (headless).
    static Window* current();

    Window(app::Game& game, const app::DisplaySettings& settings);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Whether the window, its context and its drawing came up; else `error()` says why.
    bool isOpen() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }

    // Display
    bool closeRequested() const override { return closeRequested_; }
    void waitForNextFrame() override;

    // The frame last shown, read back on first use after each frame.
    const Picture& lastFrame();
    bool screenshot(const std::filesystem::path& file, std::string& error);
    eng::Vec2 pixels() const;
    // Where `object` was drawn in the last frame, in window pixels from the top left.
    std::optional<Rect> drawnRect(const eng::SceneObject& object) const;
    // The colour a widget or image was drawn in, unshaded.
    std::optional<eng::Color> drawnColour(const eng::SceneObject& object) const;
    void tap(eng::Vec2 pixel) override;
    std::optional<eng::Vec2> drawnCentre(const eng::SceneObject& object) const override;
    const DrawStats& lastDrawStats() const { return stats_; }
    // Seconds the last presentation took on this thread (drawing and showing).
    double lastPresentSeconds() const { return presentSeconds_; }

    // EngineSystem: draw and show the frame.
    void present() override;
    // InputSource: the script's input, then the desktop's events.
    void poll(eng::InputState& state) override;

private:
    void handle(const SDL_Event& event, eng::InputState& state);
    const UiLayout& pointerLayout();
    void pushLeftButton(bool down, eng::Vec2 pixel);
    void resizeTarget(int width, int height);
    void applyCursor();
    eng::Vec2 eventPixel(int x, int y) const;

    app::Game& game_;
    std::string error_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool imgui_ = false;
    std::unique_ptr<SceneDrawer> drawer_;
    std::unique_ptr<UiPainter> painter_;
    std::unique_ptr<SoundDevice> sound_;
    GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0;
    int targetWidth_ = 0, targetHeight_ = 0;
    InputMapper mapper_;
    UiPointer pointer_;
    bool pointerLayoutFresh_ = false;  // laid out in this input step
    unsigned gameButtons_ = 0;  // mouse buttons whose press the game got, not the UI
    bool closeRequested_ = false;
    bool minimised_ = false;
    bool releaseTapNext_ = false;
    eng::Vec2 tapPixel_{0, 0};
    Picture picture_;
    bool pictureStale_ = true;
    DrawStats stats_;
    double presentSeconds_ = 0;
    double lastPresentRealTime_ = 0;
    std::chrono::steady_clock::time_point frameStart_ = std::chrono::steady_clock::now();
    std::optional<eng::CursorLockMode> appliedLock_;
    std::optional<bool> appliedVisible_;
};

}  // namespace window
