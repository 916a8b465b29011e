/*
 * Drives a table of tweens, writing eased values into their target transforms frame by frame until
 * they land. The Tween facade and the handle setters go through the engine's TweenSystem: start()
 * fills a slot, and step(), called from afterUpdate(), advances it, releases it at the end and
 * runs its callback. A slot's generation is odd while free and even while in use, and a handle
 * matches one generation, so an old handle finds nothing once its tween has ended.
 */
#include "engine/anim/tween.h"

#include <algorithm>
#include <cassert>

#include "engine/core/time.h"

namespace eng {
namespace {

// Frame deltas are floats: five frames of 1/50 s sum to a hair under 0.1 s. A tween (or a
// delay) that close to its duration lands, so a 0.1 s tween takes five such frames, not six.
constexpr float kLandingSeconds = 1e-5f;

}  // namespace

// Expects t from 0 to 1; every curve gives 0 at 0 and 1 at 1.
float applyEase(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            // The second half is the first one turned about its middle: 0.25 gives 0.0625, 0.75
            // gives 0.9375, and the two formulas meet at 0.5.
            float u = 2 * t - 2;
            return 0.5f * u * u * u + 1;
        }
    }
    return t;
}

// ---- Handles and the facade -------------------------------------------------------------------

TweenHandle& TweenHandle::setEase(Ease ease) {
    // The ease applies to the whole elapsed fraction, so a change halfway can make the value jump.
    if (auto* e = TweenSystem::current().entry(*this)) e->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::setDelay(float seconds) {
    // Given to a tween already moving, a delay suspends it, and it then goes on from the same
    // elapsed time.
    if (auto* e = TweenSystem::current().entry(*this)) e->delay = std::max(seconds, 0.0f);
    return *this;
}

TweenHandle& TweenHandle::setIgnoreTimeScale(bool ignore) {
    if (auto* e = TweenSystem::current().entry(*this)) e->ignoreTimeScale = ignore;
    return *this;
}

TweenHandle& TweenHandle::setOnComplete(std::function<void()> onComplete) {
    if (auto* e = TweenSystem::current().entry(*this)) e->onComplete = std::move(onComplete);
    return *this;
}

bool TweenHandle::isActive() const {
    // current() needs an engine, so exists() is asked first and a handle can be queried after the
    // engine is gone.
    return generation_ != 0 && Engine::exists() && TweenSystem::current().entry(*this) != nullptr;
}

TweenHandle Tween::scale(Transform& target, const Vec3& to, float seconds) {
    return TweenSystem::current().start(target, TweenSystem::Property::LocalScale, to, seconds);
}

TweenHandle Tween::move(Transform& target, const Vec3& to, float seconds) {
    return TweenSystem::current().start(target, TweenSystem::Property::Position, to, seconds);
}

TweenHandle Tween::moveLocal(Transform& target, const Vec3& to, float seconds) {
    return TweenSystem::current().start(target, TweenSystem::Property::LocalPosition, to, seconds);
}

void Tween::stop(TweenHandle handle) {
    TweenSystem::current().stop(handle);
}

int Tween::stopAll(const Transform& target) {
    return TweenSystem::current().stopAll(target);
}

bool Tween::isTweening(const Transform& target) {
    return TweenSystem::current().isTweening(target);
}

// ---- TweenSystem --------------------------------------------------------------------------------

TweenSystem& TweenSystem::current() {
    return Engine::current().system<TweenSystem>();
}

TweenSystem::Entry* TweenSystem::entry(TweenHandle handle) {
    if (handle.generation_ == 0 || handle.slot_ >= entries_.size()) return nullptr;
    Entry& e = entries_[handle.slot_];
    return e.generation == handle.generation_ ? &e : nullptr;
}

const TweenSystem::Entry* TweenSystem::entry(TweenHandle handle) const {
    return const_cast<TweenSystem*>(this)->entry(handle);
}

// A target may have several tweens. Two on one property both write, and the one in the higher slot
// writes last, since step() goes by index.
TweenHandle TweenSystem::start(Transform& target, Property property, const Vec3& to, float seconds) {
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[slot];
    assert(e.generation % 2 == 1 && "a free slot");
    // From odd to even: a slot at 1 becomes 2 here and 3 when released, so a handle holding 2 no
    // longer matches after that.
    ++e.generation;
    e.target = &target;
    e.property = property;
    e.to = to;
    e.duration = std::max(seconds, 0.0f);
    e.delay = 0;
    e.elapsed = 0;
    e.ease = Ease::Linear;
    e.ignoreTimeScale = false;
    e.begun = false;
    // 0 stands for no step, as stepCount_ is raised before each pass; a tween started outside a
    // step is handled by the very next one.
    e.bornInStep = stepping_ ? stepCount_ : 0;
    e.onComplete = nullptr;
    ++active_;
    return TweenHandle(slot, e.generation);
}

void TweenSystem::release(std::uint32_t slot) {
    Entry& e = entries_[slot];
    ++e.generation;
    e.target.reset();
    e.onComplete = nullptr;
    free_.push_back(slot);
    --active_;
}

void TweenSystem::stop(TweenHandle handle) {
    // The target stays where it is, and onComplete is dropped without being called.
    if (entry(handle)) release(handle.slot_);
}

int TweenSystem::stopAll(const Transform& target) {
    int stopped = 0;
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.generation % 2 == 0 && e.target.get() == &target) {
            release(i);
            ++stopped;
        }
    }
    return stopped;
}

bool TweenSystem::isTweening(const Transform& target) const {
    for (const Entry& e : entries_) {
        if (e.generation % 2 == 0 && e.target.get() == &target) return true;
    }
    return false;
}

Vec3 TweenSystem::read(const Transform& t, Property p) {
    switch (p) {
        case Property::LocalScale:
            return t.localScale();
        case Property::Position:
            return t.position();
        case Property::LocalPosition:
            return t.localPosition();
    }
    return Vec3(0);
}

void TweenSystem::write(Transform& t, Property p, const Vec3& v) {
    switch (p) {
        case Property::LocalScale:
            t.setLocalScale(v);
            break;
        case Property::Position:
            t.setPosition(v);
            break;
        case Property::LocalPosition:
            t.setLocalPosition(v);
            break;
    }
}

void TweenSystem::step(float scaledDelta, float realDelta) {
    stepping_ = true;
    ++stepCount_;
    // By index: a callback may start tweens, which may grow the table or take a slot
    // already passed; either way they first move on the next step.
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.generation % 2 == 1) continue;
        if (e.bornInStep == stepCount_) continue;
        Transform* target = e.target.get();
        // A target that is gone ends the tween without its callback.
        if (!target) {
            release(i);
            continue;
        }
        float delta = e.ignoreTimeScale ? realDelta : scaledDelta;
        if (e.delay > 0) {
            e.delay -= delta;
            if (e.delay > kLandingSeconds) continue;
            // A delay of 0.05 with frames of 0.02 is at -0.01 after the third, so 0.01 goes into
            // the motion. max() covers a delay that ended within the landing margin, a little
            // above 0.
            delta = std::max(-e.delay, 0.0f);  // what is left of this frame after the delay
            e.delay = 0;
        }
        if (!e.begun) {
            // Read at the first move, not in start(), so changes made to the target during the
            // delay count.
            e.from = read(*target, e.property);
            e.begun = true;
        }
        e.elapsed += delta;
        // A duration of 0 fails this test at once, so the division below never sees 0.
        if (e.elapsed < e.duration - kLandingSeconds) {
            float t = applyEase(e.ease, e.elapsed / e.duration);
            write(*target, e.property, e.from + (e.to - e.from) * t);
            continue;
        }
        // Writes the exact end value, free of rounding from the blend.
        write(*target, e.property, e.to);
        // Moved out, and the slot released, before the call: the callback may start a tween that
        // takes this slot or grows the table, so e must not be used afterwards. The finished
        // handle already reads as inactive by then.
        std::function<void()> done = std::move(e.onComplete);
        release(i);
        if (done) done();
    }
    stepping_ = false;
}

void TweenSystem::afterUpdate(float scaledDelta) {
    step(scaledDelta, Time::unscaledDeltaTime());
}

}  // namespace eng
