/*
 * Keeps one shared input state and moves events into it once a frame. A source's poll writes
 * presses, axes and touches to the InputState, which records what is held apart from what changed
 * this frame; the static Input functions read that same object. InputSystem drives the cycle:
 * beginFrame drops the last frame's edges, then poll writes the new ones, and that order must
 * hold. ScriptedInputSource queues events between frames and spreads repeated changes to one input
 * over several frames. Cursor settings live in a separate static that the system resets along with
 * the state.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cassert>
#include <cctype>

namespace eng {
namespace {

// The four-iterator form of std::equal also compares lengths, so "space" does not match
// "spacebar". The casts matter because std::tolower is undefined for negative char values.
bool sameKey(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

struct CursorState {
    CursorLockMode lockState = CursorLockMode::None;
    bool visible = true;
};

// Built on first use and shared by the Cursor functions, so a setting lasts until it is changed or
// reset.
CursorState& cursor() {
    static CursorState state;
    return state;
}

}  // namespace

// ---- InputState -----------------------------------------------------------------------

bool InputState::contains(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return sameKey(n, name); });
}

void InputState::remove(std::vector<std::string>& names, std::string_view name) {
    std::erase_if(names, [&](const std::string& n) { return sameKey(n, name); });
}

// Maps a button to its mask bit, so 3 gives 8. Numbers outside 0 to 7 give 0, which makes presses
// and releases change nothing and queries read false, without a range check in each caller.
unsigned InputState::bit(int button) {
    return button >= 0 && button < kPointerButtons ? 1u << button : 0u;
}

// Returns null for an unknown finger. The pointer goes into touches_, so it must not be kept
// across a call that adds or erases touches.
Touch* InputState::findTouch(int fingerId) {
    for (Touch& t : touches_) {
        if (t.fingerId == fingerId) return &t;
    }
    return nullptr;
}

void InputState::beginFrame() {
    downKeys_.clear();
    upKeys_.clear();
    downPointers_ = 0;
    upPointers_ = 0;
    // An erased axis reads 0, because axis() falls back to 0 for names it does not find.
    std::erase_if(axes_, [](const AxisValue& a) { return a.oneFrame; });
    // Has to run before the loop below, which sets the phase of the touches that remain to
    // Stationary and would otherwise bring finished ones back to life.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        // Zeroed here because moveTouch adds to it, so the sum covers one frame only.
        t.deltaPosition = {0, 0};
    }
    changedTouches_.clear();
}

void InputState::pressKey(std::string_view name) {
    // A press of a key already held, such as a key repeat, makes no second down edge.
    if (contains(heldKeys_, name)) return;
    heldKeys_.emplace_back(name);
    downKeys_.emplace_back(name);
}

void InputState::releaseKey(std::string_view name) {
    // A release without a press before it is ignored, so an up edge appears only for a key that
    // was held.
    if (!contains(heldKeys_, name)) return;
    remove(heldKeys_, name);
    upKeys_.emplace_back(name);
}

void InputState::pressPointer(int button) {
    unsigned b = bit(button);
    // For an out-of-range button b is 0, so this test fails and the two assignments below change
    // nothing.
    if (heldPointers_ & b) return;
    heldPointers_ |= b;
    downPointers_ |= b;
}

void InputState::releasePointer(int button) {
    unsigned b = bit(button);
    if (!(heldPointers_ & b)) return;
    heldPointers_ &= ~b;
    upPointers_ |= b;
}

void InputState::setPointerPosition(Vec2 pixels) {
    pointerPosition_ = pixels;
}

// Overwrites an entry of the same name or adds one, so each name occurs once in axes_. Clearing
// oneFrame lets a held value replace an earlier pulse of that name and outlast the frame.
void InputState::setAxis(std::string_view name, float value) {
    for (AxisValue& a : axes_) {
        if (a.name == name) {
            a.value = value;
            a.oneFrame = false;
            return;
        }
    }
    axes_.push_back({std::string(name), value, false});
}

// Goes through setAxis first so that the entry surely exists, then marks it for removal at the
// next beginFrame. Two pulses in one frame do not add up: the later value wins. A pulse also
// replaces a held value of that name, so the axis reads 0 afterwards.
void InputState::pulseAxis(std::string_view name, float value) {
    setAxis(name, value);
    for (AxisValue& a : axes_) {
        if (a.name == name) a.oneFrame = true;
    }
}

void InputState::beginTouch(int fingerId, Vec2 position) {
    // Recorded before the lookup, so the finger counts as changed even when it is already down and
    // the touch itself is left as it was.
    changedTouches_.push_back(fingerId);
    if (findTouch(fingerId)) return;
    touches_.push_back(Touch{fingerId, position, {0, 0}, TouchPhase::Began, 1});
}

void InputState::moveTouch(int fingerId, Vec2 position) {
    changedTouches_.push_back(fingerId);
    Touch* t = findTouch(fingerId);
    if (!t) return;
    // Several moves in one frame add up: from (100, 200) to (110, 195) and on to (115, 195) gives
    // (15, -5).
    t->deltaPosition += position - t->position;
    t->position = position;
    // Only a resting touch turns Moved. One that began this frame keeps Began, and a finished one
    // keeps its final phase.
    if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
}

// The touch stays in the list with its final phase, so game code can see it end; the next
// beginFrame removes it.
void InputState::endTouch(int fingerId, bool canceled) {
    changedTouches_.push_back(fingerId);
    if (Touch* t = findTouch(fingerId)) t->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
}

// Looks at edges only, so a press that was ignored because the key was already held does not count
// as a change.
bool InputState::keyChangedThisFrame(std::string_view name) const {
    return contains(downKeys_, name) || contains(upKeys_, name);
}

bool InputState::pointerChangedThisFrame(int button) const {
    return ((downPointers_ | upPointers_) & bit(button)) != 0;
}

bool InputState::touchChangedThisFrame(int fingerId) const {
    return std::find(changedTouches_.begin(), changedTouches_.end(), fingerId) != changedTouches_.end();
}

bool InputState::key(std::string_view name) const {
    return contains(heldKeys_, name);
}
bool InputState::keyDown(std::string_view name) const {
    return contains(downKeys_, name);
}
bool InputState::keyUp(std::string_view name) const {
    return contains(upKeys_, name);
}
bool InputState::pointer(int button) const {
    return (heldPointers_ & bit(button)) != 0;
}
bool InputState::pointerDown(int button) const {
    return (downPointers_ & bit(button)) != 0;
}
bool InputState::pointerUp(int button) const {
    return (upPointers_ & bit(button)) != 0;
}

float InputState::axis(std::string_view name) const {
    for (const AxisValue& a : axes_) {
        if (a.name == name) return a.value;
    }
    return 0;
}

// Assigning a fresh object resets fields to their default initializers, so a field added later is
// covered if it has one.
void InputState::clear() {
    *this = InputState();
}

// ---- Input and Cursor ---------------------------------------------------------------------

InputState& Input::state() {
    // One object for the whole process, built at the first call. It outlives an InputSystem, which
    // is why that class clears it at both ends of its life.
    static InputState state;
    return state;
}

bool Input::getKey(std::string_view name) {
    return state().key(name);
}
bool Input::getKeyDown(std::string_view name) {
    return state().keyDown(name);
}
bool Input::getKeyUp(std::string_view name) {
    return state().keyUp(name);
}
bool Input::anyKey() {
    return state().anyKey();
}
bool Input::anyKeyDown() {
    return state().anyKeyDown();
}
bool Input::getMouseButton(int button) {
    return state().pointer(button);
}
bool Input::getMouseButtonDown(int button) {
    return state().pointerDown(button);
}
bool Input::getMouseButtonUp(int button) {
    return state().pointerUp(button);
}
Vec2 Input::mousePosition() {
    return state().pointerPosition();
}
float Input::getAxis(std::string_view name) {
    return state().axis(name);
}
int Input::touchCount() {
    return static_cast<int>(state().touches().size());
}
// Refers to the live list, which the next beginFrame changes; copy a touch to keep it longer.
const std::vector<Touch>& Input::touches() {
    return state().touches();
}

const Touch& Input::getTouch(int index) {
    // The caller must keep the index in range; the check is compiled out when NDEBUG is defined.
    assert(index >= 0 && index < touchCount() && "touch index out of range");
    return state().touches()[static_cast<std::size_t>(index)];
}

CursorLockMode Cursor::lockState() {
    return cursor().lockState;
}
void Cursor::setLockState(CursorLockMode mode) {
    cursor().lockState = mode;
}
bool Cursor::visible() {
    return cursor().visible;
}
void Cursor::setVisible(bool visible) {
    cursor().visible = visible;
}
void Cursor::reset() {
    cursor() = CursorState();
}

// ---- ScriptedInputSource ------------------------------------------------------------------

void ScriptedInputSource::keyDown(std::string_view name) {
    // The name is copied because the event waits in the queue until poll, when the caller's
    // characters may be gone.
    pending_.push_back({Kind::KeyDown, std::string(name)});
}
void ScriptedInputSource::keyUp(std::string_view name) {
    pending_.push_back({Kind::KeyUp, std::string(name)});
}

// Both events are queued at once; poll lets the down through and holds the up for the next frame,
// so a read of either edge finds it.
void ScriptedInputSource::pressKey(std::string_view name) {
    keyDown(name);
    keyUp(name);
}

void ScriptedInputSource::pointerDown(int button) {
    pending_.push_back({Kind::PointerDown, {}, button});
}
void ScriptedInputSource::pointerUp(int button) {
    pending_.push_back({Kind::PointerUp, {}, button});
}

void ScriptedInputSource::click(int button) {
    pointerDown(button);
    pointerUp(button);
}

void ScriptedInputSource::setPointerPosition(Vec2 pixels) {
    // The id of 0 only fills the slot before the position; apply does not read it for this kind.
    pending_.push_back({Kind::Position, {}, 0, pixels});
}

void ScriptedInputSource::setAxis(std::string_view name, float value) {
    pending_.push_back({Kind::Axis, std::string(name), 0, {0, 0}, value});
}

void ScriptedInputSource::pulseAxis(std::string_view name, float value) {
    pending_.push_back({Kind::Pulse, std::string(name), 0, {0, 0}, value});
}

void ScriptedInputSource::touchBegin(int fingerId, Vec2 position) {
    pending_.push_back({Kind::TouchBegin, {}, fingerId, position});
}
void ScriptedInputSource::touchMove(int fingerId, Vec2 position) {
    pending_.push_back({Kind::TouchMove, {}, fingerId, position});
}
// No position is given, so the touch ends where it last was.
void ScriptedInputSource::touchEnd(int fingerId) {
    pending_.push_back({Kind::TouchEnd, {}, fingerId});
}
void ScriptedInputSource::touchCancel(int fingerId) {
    pending_.push_back({Kind::TouchCancel, {}, fingerId});
}

// Groups the kinds that act on one sort of input, so that a down and an up of the same key are
// recognised as belonging together.
ScriptedInputSource::Target ScriptedInputSource::targetOf(Kind kind) {
    switch (kind) {
        case Kind::KeyDown:
        case Kind::KeyUp:
            return Target::Key;
        case Kind::PointerDown:
        case Kind::PointerUp:
            return Target::Pointer;
        case Kind::TouchBegin:
        case Kind::TouchMove:
        case Kind::TouchEnd:
        case Kind::TouchCancel:
            return Target::Touch;
        case Kind::Position:
        case Kind::Axis:
        case Kind::Pulse:
            return Target::Other;
    }
    return Target::Other;
}

// Comparing targets first keeps button 1 and finger 1 apart although both have id 1. Position and
// axis events match nothing, not even each other, so they are never held back.
bool ScriptedInputSource::sameInput(const Event& a, const Event& b) {
    Target t = targetOf(a.kind);
    if (t != targetOf(b.kind) || t == Target::Other) return false;
    return t == Target::Key ? sameKey(a.name, b.name) : a.id == b.id;
}

// Tells whether the input already changed since beginFrame. Keys and buttons count only real
// edges, so a down for a key already held does not delay the up after it; for touches, any event
// for the finger counts.
bool ScriptedInputSource::conflicts(const Event& e, const InputState& state) const {
    switch (e.kind) {
        case Kind::KeyDown:
        case Kind::KeyUp:
            return state.keyChangedThisFrame(e.name);
        case Kind::PointerDown:
        case Kind::PointerUp:
            return state.pointerChangedThisFrame(e.id);
        case Kind::TouchBegin:
        case Kind::TouchMove:
        case Kind::TouchEnd:
        case Kind::TouchCancel:
            return state.touchChangedThisFrame(e.id);
        case Kind::Position:
        case Kind::Axis:
        case Kind::Pulse:
            return false;
    }
    return false;
}

void ScriptedInputSource::apply(const Event& e, InputState& state) {
    switch (e.kind) {
        case Kind::KeyDown:
            state.pressKey(e.name);
            break;
        case Kind::KeyUp:
            state.releaseKey(e.name);
            break;
        case Kind::PointerDown:
            state.pressPointer(e.id);
            break;
        case Kind::PointerUp:
            state.releasePointer(e.id);
            break;
        case Kind::Position:
            state.setPointerPosition(e.position);
            break;
        case Kind::Axis:
            state.setAxis(e.name, e.value);
            break;
        case Kind::Pulse:
            state.pulseAxis(e.name, e.value);
            break;
        case Kind::TouchBegin:
            state.beginTouch(e.id, e.position);
            break;
        case Kind::TouchMove:
            state.moveTouch(e.id, e.position);
            break;
        case Kind::TouchEnd:
            state.endTouch(e.id);
            break;
        case Kind::TouchCancel:
            state.endTouch(e.id, true);
            break;
    }
}

void ScriptedInputSource::poll(InputState& state) {
    // An event that would undo a change made this frame waits for the next one, and so
    // does every later event for the same key, button or finger: each keeps its order,
    // while unrelated events go ahead.
    if (pending_.empty()) return;
    // After the swap at the end of the last poll this still holds that frame's old queue. Left in,
    // those events would block new ones for the same inputs.
    waiting_.clear();
    // With A down, A up and B down queued, the first poll applies A down, holds A up and applies B
    // down. The next frame's beginFrame has dropped A's edge, so A up then goes through.
    for (Event& e : pending_) {
        bool blocked =
            std::any_of(waiting_.begin(), waiting_.end(), [&](const Event& w) { return sameInput(w, e); });
        if (blocked || conflicts(e, state)) {
            // The queue is not resized during the loop, so moving out of an element is fine; the
            // emptied slots are cleared at the next poll.
            waiting_.push_back(std::move(e));
        } else {
            apply(e, state);
        }
    }
    pending_.swap(waiting_);
}

// ---- InputSystem --------------------------------------------------------------------------

InputSystem::InputSystem(Engine& engine, InputSource& source) : engine_(engine), source_(&source) {
    // Clearing comes before registration, so the first frame starts with nothing held from an
    // earlier system. Events still queued in the source are not touched.
    Input::state().clear();
    Cursor::reset();
    engine_.addSystem(*this);
}

// Cleared on the way out too: Input is static, and reads after this system must not see
// keys still held from its run.
InputSystem::~InputSystem() {
    // Unregistered first, so the engine no longer holds this system when the shared state is
    // cleared and the object goes.
    engine_.removeSystem(*this);
    Input::state().clear();
    Cursor::reset();
}

void InputSystem::readInput() {
    InputState& state = Input::state();
    // Must come before poll: afterwards it would wipe the edges just written, and the source would
    // see last frame's changes as conflicts and hold events back for no reason.
    state.beginFrame();
    source_->poll(state);
}

}  // namespace eng
