// Tweens: move a transform's local scale, world position or local position to a value over
// a duration, with an ease and an on-complete callback. Started in code:
//     Tween::scale(panel.transform(), Vec3(0), 0.1f).setEase(Ease::InOutQuad).setOnComplete(f);
// Not a general animation system: no rotations, colours, sequences or yoyo.
//
// Timing: TweenSystem advances every tween once per frame, right after the frame's updates,
// by the scaled frame delta (or the real one with setIgnoreTimeScale), so at a time scale
// of 0 tweens stand still; a tween started during an update moves that same frame. The start value is taken
// when the tween first moves (after its delay). At its duration a tween sets exactly its
// end value, ends, then calls its callback. Tweens on one transform run side by side; the
// one advanced last wins. A tween whose transform is destroyed ends without its callback.
// Stepping allocates nothing; starting a tween may (its callback).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/transform.h"

namespace eng {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic };

// Eased progress: 0 at 0, 1 at 1, for t in [0, 1].
float applyEase(Ease ease, float t);

// Names one started tween; stale once it ends or is stopped (the setters then do nothing).
class TweenHandle {
public:
    TweenHandle() = default;

    TweenHandle& setEase(Ease ease);
    TweenHandle& setDelay(float seconds);
    TweenHandle& setIgnoreTimeScale(bool ignore);
    TweenHandle& setOnComplete(std::function<void()> onComplete);

    bool isActive() const;
    explicit operator bool() const { return isActive(); }
    bool operator==(const TweenHandle&) const = default;

private:
    friend class TweenSystem;
    TweenHandle(std::uint32_t slot, std::uint32_t generation) : slot_(slot), generation_(generation) {}
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;  // 0 names nothing
};

class Tween {
public:
    // Local scale to `to` over `seconds` (>= 0; 0 lands on the next step).
    static TweenHandle scale(Transform& target, const Vec3& to, float seconds);
    // World position.
    static TweenHandle move(Transform& target, const Vec3& to, float seconds);
    static TweenHandle moveLocal(Transform& target, const Vec3& to, float seconds);

    // Ends a tween where it stands, without its callback. A stale handle is ignored.
    static void stop(TweenHandle handle);
    // Ends every tween of `target` without callbacks; returns how many.
    static int stopAll(const Transform& target);
    static bool isTweening(const Transform& target);
};

// The engine's tween table (made on first use). Game code uses Tween and TweenHandle.
class TweenSystem : public EngineSystem {
public:
    enum class Property { LocalScale, Position, LocalPosition };

    static TweenSystem& current();

    TweenHandle start(Transform& target, Property property, const Vec3& to, float seconds);
    void stop(TweenHandle handle);
    int stopAll(const Transform& target);
    bool isTweening(const Transform& target) const;
    int activeCount() const { return active_; }

    // Advances every tween: scaled and real seconds of this frame.
    void step(float scaledDelta, float realDelta);
    void afterUpdate(float scaledDelta) override;

private:
    friend class TweenHandle;
    struct Entry {
        std::uint32_t generation = 1;  // odd while free, even while in use
        Ref<Transform> target;
        Property property = Property::LocalScale;
        Vec3 from{0};
        Vec3 to{0};
        float duration = 0;
        float delay = 0;
        float elapsed = 0;
        Ease ease = Ease::Linear;
        bool ignoreTimeScale = false;
        bool begun = false;            // `from` has been taken
        std::uint64_t bornInStep = 0;  // the step that started it, 0 when started outside one
        std::function<void()> onComplete;
    };
    Entry* entry(TweenHandle handle);
    const Entry* entry(TweenHandle handle) const;
    void release(std::uint32_t slot);
    static Vec3 read(const Transform& t, Property p);
    static void write(Transform& t, Property p, const Vec3& v);

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> free_;
    int active_ = 0;
    bool stepping_ = false;
    std::uint64_t stepCount_ = 0;
};

}  // namespace eng
