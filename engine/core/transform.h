// Transform: where a SceneObject is, and its place in the hierarchy. Every object has
// exactly one, created with it. Positions in metres, angles in degrees (engine/math).
// World placement is kept from one read to the next and worked out again only after this
// transform or one above it has changed; a listener (physics) can hear of such changes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

enum class Space { World, Self };

class Transform final : public Component {
public:
    // Local placement, relative to the parent.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return math::eulerAngles(localRotation_); }
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(math::euler(degrees)); }

    // World placement.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return math::eulerAngles(rotation()); }
    void setEulerAngles(const Vec3& degrees) { setRotation(math::euler(degrees)); }
    void setPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * math::kForward; }
    Vec3 right() const { return rotation() * math::kRight; }
    Vec3 up() const { return rotation() * math::kUp; }
    void setForward(const Vec3& direction) { setRotation(math::lookRotation(direction)); }

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

    // Moves along world axes, or along this object's own axes with Space::Self.
    void translate(const Vec3& delta, Space space = Space::Self);
    // Euler degrees about own axes (Space::Self) or world axes.
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void lookAt(const Vec3& worldPoint, const Vec3& worldUp = math::kUp);
    void lookAt(const Transform& target, const Vec3& worldUp = math::kUp) { lookAt(target.position(), worldUp); }

    // Hierarchy. With keepWorldPlacement the object stays where it is in the world;
    // without, its local placement is kept under the new parent.
    Transform* parent() const { return parent_; }
    void setParent(Transform* parent, bool keepWorldPlacement = true);
    Transform& root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform& child(int index) const { return *children_[index]; }
    const std::vector<Transform*>& children() const { return children_; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    bool isChildOf(const Transform& ancestor) const;
    // A child path such as "Panel/Button"; null when absent.
    Transform* find(std::string_view path) const;
    void detachChildren();

    // ---- Hearing of moves. While a transform has watches, the listener hears once that its world
    // placement may have changed (it or an ancestor was set or re-parented), and hears no more
    // of it until it calls moveHeard(). One listener at a time; main thread only.
    class MoveListener {
    public:
        virtual ~MoveListener() = default;
        virtual void transformMoved(Transform& transform) = 0;
    };
    static void setMoveListener(MoveListener* listener);
    void addMoveWatch();
    void removeMoveWatch();
    void moveHeard();

private:
    friend class SceneObject;
    friend class Lifecycle;
    struct World {
        Mat4 matrix{1};
        Quat rotation = math::kIdentity;
        Vec3 scale{1, 1, 1};
    };
    const World& world() const {
        if (dirty_) refresh();
        return world_;
    }
    void refresh() const;
    // The world placement of this transform and everything below it is out of date.
    void moved();

    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_ = math::kIdentity;
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // A clean transform has clean ancestors, so a dirty one has only dirty descendants.
    mutable World world_;
    mutable bool dirty_ = true;
    bool moveReported_ = false;
    std::uint16_t moveWatches_ = 0;
};

}  // namespace eng
