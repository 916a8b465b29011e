// onMainThread: wraps a handler for a callback of the ad network, which may come from the
// network's worker thread (before main-thread delivery is on) or already on the main thread
// (through the engine's dispatcher once it is). Either way the handler runs on the main
// thread, and only while its owner component lives. For game/ads only.
#pragma once

#include <thread>
#include <type_traits>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/main_thread.h"
#include "engine/core/object.h"

namespace game::detail {

// Call on the main thread. The result may be called from any thread: there it only copies
// its arguments and posts them to the dispatcher; `handler(owner, args...)` runs on the
// main thread, where the Ref is tested. The engine outlives the network that calls back.
template <class Owner, class Handler>
auto onMainThread(Owner& owner, Handler handler) {
    eng::MainThreadDispatcher& dispatcher = eng::Engine::current().dispatcher();
    const std::thread::id mainThread = std::this_thread::get_id();
    eng::Ref<Owner> self = &owner;
    return [&dispatcher, mainThread, self, handler](auto&&... args) {
        auto run = [self, handler, ... copies = std::decay_t<decltype(args)>(args)]() mutable {
            if (Owner* live = self.get()) handler(*live, copies...);
        };
        if (std::this_thread::get_id() == mainThread) {
            run();
        } else {
            dispatcher.post(std::move(run));
        }
    };
}

}  // namespace game::detail
