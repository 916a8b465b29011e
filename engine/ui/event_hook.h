// Event hooks: what a widget calls when it is clicked or changed. A hook holds bindings
// that a scene file sets (target object, component type, reflected method, fixed argument)
// and code listeners added at run time. Bindings call through the reflection table, so
// the names scenes use are the same the runner calls. Not a general signal library.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace eng {

// The pseudo component type a binding may name to reach the object itself:
// {"component": "GameObject", "method": "SetActive", "arg": false}.
inline constexpr const char* kGameObjectBindingType = "GameObject";
inline constexpr const char* kSetActiveBindingMethod = "SetActive";

// One scene-set call. `argument` is null (none), a number, a string or a bool. With no
// argument, a method taking the hook's own value type receives the value ("dynamic").
struct HookBinding {
    Ref<SceneObject> target;
    std::string component;  // registered type name, or kGameObjectBindingType
    std::string method;
    Json argument;
};

// The kind of value a typed hook passes to dynamic bindings; None for types no reflected
// method can take (a Vec2, say).
template <class T>
constexpr ArgKind hookValueKind() {
    if constexpr (std::is_same_v<T, void>)
        return ArgKind::None;
    else if constexpr (std::is_same_v<T, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_integral_v<T>)
        return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<T>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<T, std::string>)
        return ArgKind::String;
    else
        return ArgKind::None;
}

// Calls one binding: the target's first component whose registered type is
// `binding.component`, method by name. `dynamic` is the hook's value (null for none).
// A missing target, component or method, or an argument that does not fit, is logged as
// an error naming the binding; returns whether the call was made.
bool callBinding(const HookBinding& binding, const Json& dynamic, ArgKind dynamicKind);

// Checks a binding against the reflection table, as a scene file is read. Throws
// FieldError for an unknown component type, an unknown method, or an argument (fixed or
// dynamic) the method cannot take.
void validateBinding(const HookBinding& binding, ArgKind dynamicKind);

namespace detail {
// Reads and writes the shared list of bindings; used by the codecs below.
std::vector<HookBinding> readBindings(const Json& v, const FieldContext& context, ArgKind dynamicKind);
Json writeBindings(const std::vector<HookBinding>& bindings);
}  // namespace detail

// A hook whose listeners take `Args...` (none, or the widget's value).
template <class... Args>
class BasicEventHook {
    static_assert(sizeof...(Args) <= 1);

public:
    using Listener = std::function<void(Args...)>;

    std::vector<HookBinding> bindings;

    // Returns an id for removeListener.
    int addListener(Listener listener) {
        listeners_.push_back({nextId_, std::move(listener)});
        return nextId_++;
    }
    void removeListener(int id) {
        for (Entry& e : listeners_) {
            if (e.id == id) e.id = 0;
        }
        compact();
    }
    void removeAllListeners() {
        for (Entry& e : listeners_) e.id = 0;
        compact();
    }
    int listenerCount() const {
        return static_cast<int>(
            std::count_if(listeners_.begin(), listeners_.end(), [](const Entry& e) { return e.id; }));
    }

    // Bindings first, in file order, then listeners in the order added. A listener may add
    // or remove listeners while it runs: one removed is not called again, one added is
    // called from the next invoke. Nothing is allocated unless a binding fails.
    void invoke(Args... value) const {
        constexpr ArgKind kind = dynamicKind();
        Json dynamic;
        if constexpr (sizeof...(Args) == 1 && kind != ArgKind::None) dynamic = Json(value...);
        for (const HookBinding& b : bindings) callBinding(b, dynamic, kind);
        ++invoking_;
        const std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count; ++i) {
            // A deque keeps this element in place while the listener adds others.
            if (listeners_[i].id) listeners_[i].listener(value...);
        }
        --invoking_;
        compact();
    }

    static constexpr ArgKind dynamicKind() {
        if constexpr (sizeof...(Args) == 0)
            return ArgKind::None;
        else
            return (hookValueKind<Args>(), ...);
    }

private:
    struct Entry {
        int id;  // 0 once removed
        Listener listener;
    };
    // Removed entries leave only when no invoke is walking the list.
    void compact() const {
        if (invoking_ == 0) std::erase_if(listeners_, [](const Entry& e) { return e.id == 0; });
    }
    mutable std::deque<Entry> listeners_;
    mutable int invoking_ = 0;
    int nextId_ = 1;
};

using EventHook = BasicEventHook<>;
template <class T>
using EventHookOf = BasicEventHook<T>;

// In a scene file a hook is a list of bindings:
//   "onClick": [{"target": "/Canvas/Menu", "component": "MainMenuManager", "method": "OnPlay", "arg": 3}]
// "arg" may be left out. Listeners are not written.
template <class... Args>
struct FieldCodec<BasicEventHook<Args...>> {
    static constexpr const char* kName = "event hook (list of bindings)";
    static void read(BasicEventHook<Args...>& out, const Json& v, const FieldContext& context) {
        out.bindings = detail::readBindings(v, context, BasicEventHook<Args...>::dynamicKind());
    }
    static Json write(const BasicEventHook<Args...>& hook) { return detail::writeBindings(hook.bindings); }
};

}  // namespace eng
