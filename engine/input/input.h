// Input: the frame's keys, pointer buttons, named axes, touches and pointer position as
// game code reads them (Input), the cursor's lock and visibility (Cursor), and where the
// state comes from (InputSource: scripted for tests and the runner, a window for play).
// Down and up edges last exactly one frame: InputSystem moves the source's events into
// the state at the frame's input step. Main thread only.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};       // pixels from the bottom left
    Vec2 deltaPosition{0, 0};  // since the last frame
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

// The state of one frame, written by an InputSource through the functions below and read
// through Input. Key names are compared without regard to case ("Space" is "space");
// axis names exactly ("Mouse X").
class InputState {
public:
    // Called by InputSystem at the start of each frame's input step: edges of the previous
    // frame lapse, one-frame axes return to 0, ended touches leave and the others turn
    // Stationary until moved.
    void beginFrame();

    // What sources call.
    void pressKey(std::string_view name);
    void releaseKey(std::string_view name);
    void pressPointer(int button);
    void releasePointer(int button);
    void setPointerPosition(Vec2 pixels);
    void setAxis(std::string_view name, float value);
    // Holds `value` for this frame only (mouse motion, a wheel click).
    void pulseAxis(std::string_view name, float value);
    void beginTouch(int fingerId, Vec2 position);
    void moveTouch(int fingerId, Vec2 position);
    void endTouch(int fingerId, bool canceled = false);
    // Whether a key, pointer button or touch already changed during this frame's step; a
    // scripted source defers a second change to the next frame so each edge is seen.
    bool keyChangedThisFrame(std::string_view name) const;
    bool pointerChangedThisFrame(int button) const;
    bool touchChangedThisFrame(int fingerId) const;

    // What Input reads.
    bool key(std::string_view name) const;
    bool keyDown(std::string_view name) const;
    bool keyUp(std::string_view name) const;
    bool anyKey() const { return !heldKeys_.empty() || heldPointers_ != 0; }
    bool anyKeyDown() const { return !downKeys_.empty() || downPointers_ != 0; }
    bool pointer(int button) const;
    bool pointerDown(int button) const;
    bool pointerUp(int button) const;
    Vec2 pointerPosition() const { return pointerPosition_; }
    float axis(std::string_view name) const;
    const std::vector<Touch>& touches() const { return touches_; }

    // Everything released and zeroed.
    void clear();

    static constexpr int kPointerButtons = 8;

private:
    struct AxisValue {
        std::string name;
        float value = 0;
        bool oneFrame = false;
    };
    static bool contains(const std::vector<std::string>& names, std::string_view name);
    static void remove(std::vector<std::string>& names, std::string_view name);
    static unsigned bit(int button);
    Touch* findTouch(int fingerId);

    std::vector<std::string> heldKeys_;
    std::vector<std::string> downKeys_;
    std::vector<std::string> upKeys_;
    unsigned heldPointers_ = 0;
    unsigned downPointers_ = 0;
    unsigned upPointers_ = 0;
    Vec2 pointerPosition_{0, 0};
    std::vector<AxisValue> axes_;
    std::vector<Touch> touches_;
    std::vector<int> changedTouches_;
};

// The game's reads. Every function is valid at any time; with no InputSystem all read
// as released and 0.
class Input {
public:
    // Held this frame / went down this frame / went up this frame. Names such as "space",
    // "escape", "w", "left shift"; virtual buttons ("Fire1", "Jump") are keys by that name.
    static bool getKey(std::string_view name);
    static bool getKeyDown(std::string_view name);
    static bool getKeyUp(std::string_view name);
    static bool getButton(std::string_view name) { return getKey(name); }
    static bool getButtonDown(std::string_view name) { return getKeyDown(name); }
    static bool getButtonUp(std::string_view name) { return getKeyUp(name); }
    static bool anyKey();
    static bool anyKeyDown();

    // Pointer buttons: 0 primary, 1 secondary, 2 middle.
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    // Pixels from the bottom left.
    static Vec2 mousePosition();

    // Any name: "Mouse X", "Mouse Y", "Mouse Scroll Wheel", "Horizontal", "Joystick Move Y";
    // 0 for a name nothing set. getAxisRaw reads the same value (no smoothing headless).
    static float getAxis(std::string_view name);
    static float getAxisRaw(std::string_view name) { return getAxis(name); }

    static int touchCount();
    // `index` below touchCount(); valid for this frame.
    static const Touch& getTouch(int index);
    static const std::vector<Touch>& touches();

    // The state Input reads; sources write it through InputSystem.
    static InputState& state();
};

enum class CursorLockMode { None, Locked, Confined };

// The pointer's lock and visibility as the game sets them; a window build applies them.
class Cursor {
public:
    static CursorLockMode lockState();
    static void setLockState(CursorLockMode mode);
    static bool visible();
    static void setVisible(bool visible);
    // Back to unlocked and visible (a new run).
    static void reset();
};

// Where input comes from. poll() is called once per frame, after the state's beginFrame,
// and writes this frame's changes.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void poll(InputState& state) = 0;
};

// Input scripted by tests and the runner. Events queue up and are applied in order at
// the next frame's input step; a second change to the same key, button or touch waits a
// frame (with the events after it for that same input), so pressKey shows down in one
// frame and up in the next. Events for other inputs are not held back.
class ScriptedInputSource : public InputSource {
public:
    void keyDown(std::string_view name);
    void keyUp(std::string_view name);
    // Down now, up a frame later.
    void pressKey(std::string_view name);
    void pointerDown(int button);
    void pointerUp(int button);
    void click(int button = 0);
    void setPointerPosition(Vec2 pixels);
    // Held until set again.
    void setAxis(std::string_view name, float value);
    // For the next frame only.
    void pulseAxis(std::string_view name, float value);
    void touchBegin(int fingerId, Vec2 position);
    void touchMove(int fingerId, Vec2 position);
    void touchEnd(int fingerId);
    void touchCancel(int fingerId);

    bool hasPending() const { return !pending_.empty(); }
    void poll(InputState& state) override;

private:
    enum class Kind {
        KeyDown,
        KeyUp,
        PointerDown,
        PointerUp,
        Position,
        Axis,
        Pulse,
        TouchBegin,
        TouchMove,
        TouchEnd,
        TouchCancel
    };
    struct Event {
        Kind kind;
        std::string name;
        int id = 0;
        Vec2 position{0, 0};
        float value = 0;
    };
    enum class Target { Key, Pointer, Touch, Other };
    static Target targetOf(Kind kind);
    static bool sameInput(const Event& a, const Event& b);
    bool conflicts(const Event& e, const InputState& state) const;
    static void apply(const Event& e, InputState& state);

    std::deque<Event> pending_;
    std::deque<Event> waiting_;  // poll's scratch, kept so polling does not allocate
};

// Feeds Input from a source at each frame's input step. Construct one per Engine: it
// registers itself, and clears the input state and cursor when made and when gone. The
// engine and the source must outlive it.
class InputSystem : public EngineSystem {
public:
    InputSystem(Engine& engine, InputSource& source);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    void setSource(InputSource& source) { source_ = &source; }
    void readInput() override;

private:
    Engine& engine_;
    InputSource* source_;
};

}  // namespace eng
