/*
 * Runs the game in an SDL window. The constructor brings up SDL, an OpenGL 3.3 context, ImGui, the
 * drawers and sound, and only then joins the engine as a system and as the input source. From
 * there poll turns scripted input and desktop events into widget calls or game input, and present
 * draws scene and UI into a framebuffer, copies it to the window and marks the read-back picture
 * stale. The target size kept by resizeTarget is shared by drawing, event positions and read-back.
 * Drawing and read-back need the OpenGL context made in the constructor.
 */
#include "app/window/window.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <thread>

#include "app/runner/game.h"
#include "app/window/sound.h"
#include "app/window/ui_painter.h"
#include "backends/imgui_impl_opengl3.h"
#include "engine/audio/audio.h"
#include "engine/services/log.h"
#include "kits/ads/ads.h"
#include "imgui.h"

namespace window {
namespace {

// Set at the very end of the constructor, so a window that failed part way is not found through
// current().
Window* gCurrent = nullptr;

constexpr double kInteractiveFramesPerSecond = 60;
constexpr const char* kTitle = "Shooter";

}  // namespace

// A constructor cannot return null, so the window is built first and asked afterwards. Without a
// context its message is copied out before the return destroys it.
app::DisplayOpener displayOpener() {
    return [](app::Game& game, const app::DisplaySettings& settings,
              std::string& error) -> std::unique_ptr<app::Display> {
        auto window = std::make_unique<Window>(game, settings);
        if (window->isOpen()) return window;
        error = window->error();
        return nullptr;
    };
}

Window* Window::current() {
    return gCurrent;
}

// A failed step leaves its message in error_ and returns early without throwing. The members not
// reached stay null, zero or false, which tells the destructor what there is to undo.
Window::Window(app::Game& game, const app::DisplaySettings& settings) : game_(game) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = SDL_GetError();
        return;
    }
    // SDL applies these attributes to windows and contexts created later, so they must be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.size.width,
                               settings.size.height, flags);
    if (!window_) {
        error_ = SDL_GetError();
        return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error_ = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return;
    }
    // Frames are paced by waitForNextFrame, so scripted frames run as fast as they draw.
    SDL_GL_SetSwapInterval(0);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // With null names ImGui writes neither its settings file nor its log file to disk.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().LogFilename = nullptr;
    painter_ = std::make_unique<UiPainter>();
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error_ = "the UI renderer did not start";
        return;
    }
    // Remembers that the renderer backend started, so the destructor shuts it down only in that
    // case.
    imgui_ = true;
    drawer_ = std::make_unique<SceneDrawer>();
    sound_ = std::make_unique<SoundDevice>();

    // On a high-density screen the drawable can be larger than the size asked for in the settings,
    // so the target and the game's screen take their size from the drawable.
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    resizeTarget(w, h);
    game_.services().screen().setResolution(w, h, settings.fullscreen);
    // Joined last: from here on the engine and the input system can call present and poll, which
    // use the painter, drawer and sound made above.
    game_.engine().addSystem(*this);
    game_.inputSystem().setSource(*this);
    gCurrent = this;
}

Window::~Window() {
    // gCurrent is set right after the window joins the engine, so a half-built window has nothing
    // to take back here. Input returns to the scripted source, so the input system keeps no
    // reference to a dead window.
    if (gCurrent == this) {
        gCurrent = nullptr;
        game_.inputSystem().setSource(game_.input());
        game_.engine().removeSystem(*this);
    }
    sound_.reset();
    // OpenGL objects and the ImGui backend must go while the context still exists. After them come
    // the painter, the ImGui context, the OpenGL context and the window, in the reverse of the
    // order they were made.
    if (context_) {
        drawer_.reset();
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (colour_) glDeleteRenderbuffers(1, &colour_);
        if (depth_) glDeleteRenderbuffers(1, &depth_);
        if (imgui_) ImGui_ImplOpenGL3_Shutdown();
    }
    painter_.reset();
    if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

// Gives the offscreen target new storage when the size changes; present calls this each frame, so
// an unchanged size returns at once. A 0 by 0 drawable still gets a 1 by 1 target, which keeps the
// sizes used elsewhere above zero.
void Window::resizeTarget(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == targetWidth_ && height == targetHeight_) return;
    targetWidth_ = width;
    targetHeight_ = height;
    // The names are made once and kept; later sizes only replace the storage behind them.
    if (!framebuffer_) {
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(1, &colour_);
        glGenRenderbuffers(1, &depth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

eng::Vec2 Window::pixels() const {
    return {float(targetWidth_), float(targetHeight_)};
}

void Window::present() {
    const auto start = std::chrono::steady_clock::now();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    resizeTarget(w, h);
    applyCursor();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    stats_ = drawer_->draw(pixels());
    // Unscaled time, so the step handed to the painter does not follow the game's time scale.
    // lastPresentRealTime_ starts at 0, so the first step is the whole time so far.
    const double now = game_.engine().time().unscaledTime;
    painter_->layOut(pixels());
    // A full-screen ad covers the game, as it does a phone's screen, until it ends or is closed.
    if (const std::optional<ads::Format> ad = game_.adNetwork().showingFullScreen()) {
        const std::string kind = std::string("A full-screen ") + ads::formatName(*ad) + " ad. Esc closes it early.";
        painter_->draw(pixels(), float(now - lastPresentRealTime_), pointer_, {"Advertisement", kind});
    } else {
        painter_->draw(pixels(), float(now - lastPresentRealTime_), pointer_);
    }
    lastPresentRealTime_ = now;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Both rectangles have the same size, so GL_NEAREST copies pixel for pixel. The framebuffer
    // keeps its copy after the swap, when the window's back buffer can no longer be relied on, and
    // lastFrame reads that copy.
    glBlitFramebuffer(0, 0, targetWidth_, targetHeight_, 0, 0, targetWidth_, targetHeight_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(window_);
    // Reading pixels back makes the CPU wait for the GPU, so this only sets a flag and the cost
    // falls on frames somebody asks to see.
    pictureStale_ = true;
    sound_->update(eng::AudioMixer::instance());
    presentSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Calls SDL only when the game's wish differs from what was last applied. Both applied values
// start empty, so the first call sets lock and visibility whatever they are.
void Window::applyCursor() {
    const eng::CursorLockMode lock = eng::Cursor::lockState();
    const bool visible = eng::Cursor::visible();
    if (appliedLock_ != lock) {
        SDL_SetRelativeMouseMode(lock == eng::CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
        // Any lock but None keeps the pointer inside the window; only Locked also switches to
        // relative motion.
        SDL_SetWindowGrab(window_, lock == eng::CursorLockMode::None ? SDL_FALSE : SDL_TRUE);
        appliedLock_ = lock;
    }
    if (appliedVisible_ != visible) {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
        appliedVisible_ = visible;
    }
}

// Sleeps until one sixtieth of a second, about 16.7 ms, after the last frame start. With a start
// at 100 ms and now at 110, it sleeps to 116.7 and counts from there.
void Window::waitForNextFrame() {
    const auto frame = std::chrono::duration<double>(1.0 / kInteractiveFramesPerSecond);
    const auto next = frameStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
    const auto now = std::chrono::steady_clock::now();
    if (next > now) std::this_thread::sleep_until(next);
    // A late frame restarts the count from now: started at 100 ms and reached at 130, the next is
    // due at 146.7. Counting from 116.7 instead would make a run of short frames to catch up.
    frameStart_ = std::max(next, now);
}

// Reads the framebuffer at most once per presented frame. The reference is to a picture that is
// reused, so its pixels change when this is called after the next present.
const Picture& Window::lastFrame() {
    if (!pictureStale_) return picture_;
    picture_ = Picture(targetWidth_, targetHeight_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, targetWidth_, targetHeight_, GL_RGBA, GL_UNSIGNED_BYTE, picture_.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // OpenGL gives the bottom row first; flipped, row 0 is the top, as in the layout and in window
    // positions.
    picture_.flipRows();
    pictureStale_ = false;
    return picture_;
}

bool Window::screenshot(const std::filesystem::path& file, std::string& error) {
    return lastFrame().writePng(file, error);
}

std::optional<Rect> Window::drawnRect(const eng::SceneObject& object) const {
    const UiNode* node = painter_->layout().find(object);
    if (!node) return std::nullopt;
    return node->rect;
}

std::optional<eng::Vec2> Window::drawnCentre(const eng::SceneObject& object) const {
    std::optional<Rect> rect = drawnRect(object);
    if (!rect) return std::nullopt;
    return rect->centre();
}

// A node that is neither image nor widget, such as plain text, has no face colour and gives
// nothing; the `drawn` condition then looks for the text's ink.
std::optional<eng::Color> Window::drawnColour(const eng::SceneObject& object) const {
    const UiNode* node = painter_->layout().find(object);
    if (!node || (!node->image && !node->widget)) return std::nullopt;
    return UiPainter::faceColour(*node);
}

// Into the desktop's own queue, so a scripted tap takes the same way as a person's click.
void Window::pushLeftButton(bool down, eng::Vec2 pixel) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = SDL_GetWindowID(window_);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = int(pixel.x);
    event.button.y = int(pixel.y);
    SDL_PushEvent(&event);
}

// Queues only the press. The next poll reads it and then queues the release, which the poll after
// that reads, so the button is down for a whole input step, as it would be under a finger.
void Window::tap(eng::Vec2 pixel) {
    pushLeftButton(true, pixel);
    tapPixel_ = pixel;
    releaseTapNext_ = true;
}

eng::Vec2 Window::eventPixel(int x, int y) const {
    // Events come in window points; drawing is in drawable pixels (they differ on high-density screens).
    int w = 1, h = 1;
    // Scales by the ratio of target to window: with a target 2560 wide in a window of 1280 points,
    // x 100 becomes 200. The lower bound of 1 avoids dividing by zero.
    SDL_GetWindowSize(window_, &w, &h);
    return {float(x) * float(targetWidth_) / float(std::max(w, 1)), float(y) * float(targetHeight_) / float(std::max(h, 1))};
}

// The objects may have changed since the frame was drawn (a scene loaded, a panel closed), so
// the pointer acts on a layout of what is there now, built once in a frame whose events reach
// the widgets and not at all in the others: the frame is laid out once more to be drawn.
const UiLayout& Window::pointerLayout() {
    if (!pointerLayoutFresh_) {
        painter_->layOut(pixels());
        pointerLayoutFresh_ = true;
    }
    return painter_->layout();
}

void Window::poll(eng::InputState& state) {
    game_.input().poll(state);
    // Cleared once per poll and not per event, so ten mouse moves in one step share a single
    // layout.
    pointerLayoutFresh_ = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, state);
    // Comes after the loop has emptied the queue; pushed before it, the release would be read in
    // the same step as its press.
    if (releaseTapNext_) {
        releaseTapNext_ = false;
        pushLeftButton(false, tapPixel_);  // seen at the next input step
    }
}

// Events and the UI layout count y down from the top, InputState counts it up from the bottom. So
// the pointer gets p as it is, while the state gets height - p.y: at height 720, y 100 becomes
// 620.
void Window::handle(const SDL_Event& event, eng::InputState& state) {
    eng::Engine& engine = game_.engine();
    const float height = float(targetHeight_);
    switch (event.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    engine.sendApplicationFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Keys and buttons let go while another window has the focus send no event
                    // here, so they are released now or they would stay down. Clearing
                    // gameButtons_ keeps a later button-up from releasing a second time.
                    mapper_.releaseAll(state);
                    gameButtons_ = 0;
                    engine.sendApplicationFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    engine.sendApplicationPause(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    // SDL also sends RESTORED when a maximised window goes back to its normal
                    // size, so only a window that was minimised ends a pause.
                    if (minimised_) engine.sendApplicationPause(false);
                    minimised_ = false;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    int w = 0, h = 0;
                    SDL_GL_GetDrawableSize(window_, &w, &h);
                    // Only the game's screen hears of the new size now; the target follows at the
                    // next present, and until then events are scaled to the old one.
                    game_.services().screen().setResolution(w, h, game_.services().screen().fullScreen());
                    break;
                }
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            // Escape on an ad is the phone's back button on it: closed early, heard by nothing else.
            if (event.key.keysym.sym == SDLK_ESCAPE && game_.adNetwork().closeShowing()) break;
            // The desktop repeats a held key; dropping the repeats makes it one press until it is
            // let go.
            if (!event.key.repeat) mapper_.keyDown(event.key.keysym.sym, state);
            break;
        case SDL_KEYUP:
            mapper_.keyUp(event.key.keysym.sym, state);
            break;
        case SDL_MOUSEMOTION: {
            eng::Vec2 p = eventPixel(event.motion.x, event.motion.y);
            state.setPointerPosition({p.x, height - p.y});
            mapper_.mouseMotion(float(event.motion.xrel), float(event.motion.yrel), state);
            // A locked cursor turns the view; it points at no widget unless it holds one.
            if (eng::Cursor::lockState() != eng::CursorLockMode::Locked || pointer_.held())
                pointer_.move(p, pointerLayout());
            break;
        }
        case SDL_MOUSEBUTTONDOWN: {
            if (game_.adNetwork().showingFullScreen()) break;  // the ad covers the menus and the view
            eng::Vec2 p = eventPixel(event.button.x, event.button.y);
            state.setPointerPosition({p.x, height - p.y});
            // A press on a widget is the widget's; the game hears only presses on the scene.
            if (event.button.button == SDL_BUTTON_LEFT && pointer_.down(p, pointerLayout())) break;
            // One bit per button number: the left button, 1, sets bit value 2 and the right, 3,
            // sets 8. The bit is set only when mouseDown returns true.
            if (mapper_.mouseDown(event.button.button, state)) gameButtons_ |= 1u << event.button.button;
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            eng::Vec2 p = eventPixel(event.button.x, event.button.y);
            state.setPointerPosition({p.x, height - p.y});
            if (event.button.button == SDL_BUTTON_LEFT) pointer_.up(p, pointerLayout());
            // The game hears a release only for a press it got, so a press on a widget leaves no
            // stray release. One that began on the scene is still ended when let go over a widget
            // or under an ad.
            if (gameButtons_ & (1u << event.button.button)) {
                mapper_.mouseUp(event.button.button, state);
                gameButtons_ &= ~(1u << event.button.button);
            }
            break;
        }
        case SDL_MOUSEWHEEL:
            mapper_.wheel(event.wheel.preciseY, state);
            break;
        case SDL_FINGERDOWN:
            // Finger positions are fractions of the window from the top left: y 0.25 at height 720
            // becomes 540 from the bottom.
            state.beginTouch(int(event.tfinger.fingerId), {event.tfinger.x * float(targetWidth_), height * (1 - event.tfinger.y)});
            break;
        case SDL_FINGERMOTION:
            state.moveTouch(int(event.tfinger.fingerId), {event.tfinger.x * float(targetWidth_), height * (1 - event.tfinger.y)});
            break;
        case SDL_FINGERUP:
            state.endTouch(int(event.tfinger.fingerId));
            break;
        default:
            break;
    }
}

}  // namespace window
