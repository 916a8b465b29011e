// Calls owned by a component: handed to someone who calls back later (a reward, an SDK's
// continuation, a notifier), they run only while their owner component lives, and, when
// the caller may be on another thread, on the main thread.
#pragma once

#include <thread>
#include <type_traits>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/main_thread.h"
#include "engine/core/object.h"

namespace eng {

// A call of `handler(owner, args...)` that does nothing once `owner` is gone. Call the result
// on the main thread, where the owner's life is decided.
template <class Owner, class Handler>
auto whileAlive(Owner& owner, Handler handler) {
    return [self = Ref<Owner>(&owner), handler](auto&&... args) mutable {
        if (Owner* live = self.get()) handler(*live, std::forward<decltype(args)>(args)...);
    };
}

// Make on the main thread; the result may be called from any thread. On the main thread it
// runs at once; elsewhere it only copies its arguments and posts them to the engine's
// dispatcher. Either way `handler(owner, args...)` runs on the main thread, only while
// `owner` lives. The engine must outlive whoever calls back.
template <class Owner, class Handler>
auto onMainThread(Owner& owner, Handler handler) {
    MainThreadDispatcher& dispatcher = Engine::current().dispatcher();
    const std::thread::id mainThread = std::this_thread::get_id();
    return [&dispatcher, mainThread, call = whileAlive(owner, std::move(handler))](auto&&... args) {
        auto run = [call, ... copies = std::decay_t<decltype(args)>(args)]() mutable { call(copies...); };
        if (std::this_thread::get_id() == mainThread) {
            run();
        } else {
            dispatcher.post(std::move(run));
        }
    };
}

}  // namespace eng
