/*
 * Keeps local placement as the source of truth and derives world placement from it on demand.
 * Setters write local values, turning world input into the parent's space first, then call
 * moved(), which marks the subtree dirty and may tell the listener. Reads go through world(),
 * which calls refresh() when dirty and so brings the ancestors up to date first. Any new code that
 * writes a local field or parent_ must call moved(), or later reads return the old placement.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cassert>

#include "engine/core/scene_object.h"

namespace eng {
namespace {

Transform::MoveListener* gMoveListener = nullptr;

}  // namespace

void Transform::setMoveListener(MoveListener* listener) { gMoveListener = listener; }

void Transform::addMoveWatch() {
    // Clean from here, so that the next change is heard.
    world();
    ++moveWatches_;
}

void Transform::removeMoveWatch() {
    assert(moveWatches_ > 0);
    --moveWatches_;
}

// Refreshing matters as much as clearing the flag: moved() returns early on a dirty transform, so
// one left dirty would never report its next move.
void Transform::moveHeard() {
    moveReported_ = false;
    world();
}

void Transform::moved() {
    // Everything below a dirty transform is dirty already, so stopping here loses nothing and
    // makes repeated setters cheap.
    if (dirty_) return;
    dirty_ = true;
    if (moveWatches_ > 0 && !moveReported_ && gMoveListener) {
        moveReported_ = true;
        gMoveListener->transformMoved(*this);
    }
    for (Transform* child : children_) child->moved();
}

void Transform::refresh() const {
    Mat4 local = glm::mat4_cast(localRotation_);
    // Scaling the three rotation columns and then setting the fourth gives translation * rotation
    // * scale, so a point is scaled first and moved last.
    for (int i = 0; i < 3; ++i) local[i] *= localScale_[i];
    local[3] = Vec4(localPosition_, 1);
    if (parent_) {
        const World& up = parent_->world();
        world_.matrix = up.matrix * local;
        world_.rotation = up.rotation * localRotation_;
        // Multiplied axis by axis, without regard to rotation between the levels, so it can differ
        // from the matrix when a rotated child sits under an unevenly scaled parent.
        world_.scale = up.scale * localScale_;
    } else {
        world_.matrix = local;
        world_.rotation = localRotation_;
        world_.scale = localScale_;
    }
    dirty_ = false;
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    moved();
}

void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    moved();
}

void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    moved();
}

Vec3 Transform::position() const { return Vec3(world().matrix[3]); }

Quat Transform::rotation() const { return world().rotation; }

Vec3 Transform::lossyScale() const { return world().scale; }

void Transform::setPosition(const Vec3& p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    moved();
}

void Transform::setRotation(const Quat& q) {
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    moved();
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

Mat4 Transform::localToWorldMatrix() const { return world().matrix; }

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::transformPoint(const Vec3& local) const { return Vec3(world().matrix * Vec4(local, 1)); }

// Undoes the ancestors from the root down, then this transform's position, rotation and scale. For
// an unrotated root at x = 10 with scale 2, world x = 16 gives (16 - 10) / 2 = 3. An axis with
// zero scale gives 0 instead of dividing by it.
Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    Vec3 unrotated = glm::inverse(localRotation_) * (p - localPosition_);
    auto safeDiv = [](float v, float s) { return s == 0 ? 0 : v / s; };
    return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
            safeDiv(unrotated.z, localScale_.z)};
}

void Transform::translate(const Vec3& delta, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
    Quat q = math::euler(eulerDegrees);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; on the left, as below, about
        // the world's.
        setLocalRotation(localRotation_ * q);
    } else {
        setRotation(q * rotation());
    }
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
    Quat q = math::angleAxis(degrees, axis);
    if (space == Space::Self) {
        setLocalRotation(localRotation_ * q);
    } else {
        setRotation(q * rotation());
    }
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat q = math::angleAxis(degrees, axis);
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    Vec3 direction = worldPoint - position();
    // A point this close gives no usable direction, so the rotation stays as it is.
    if (glm::length(direction) < 1e-6f) return;
    setRotation(math::lookRotation(direction, worldUp));
}

void Transform::setParent(Transform* parent, bool keepWorldPlacement) {
    if (parent == parent_) return;
    assert(parent != this && !(parent && parent->isChildOf(*this)) && "parenting would make a cycle");
    // World placement is read before the links change, since afterwards it would be worked out
    // under the new parent.
    Vec3 worldPosition = position();
    Quat worldRotation = rotation();
    Vec3 worldScale = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    moved();
    if (keepWorldPlacement) {
        setPosition(worldPosition);
        setRotation(worldRotation);
        Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3(1);
        // World scale 6 under a parent of scale 2 gives local 3. A parent axis of 0 cannot be
        // divided out, so the world value is kept as the local one.
        auto safeDiv = [](float v, float s) { return s == 0 ? v : v / s; };
        localScale_ = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)};
        moved();
    }
    // Runs last, once links and placement are settled, because it may move the object to another
    // scene and refreshes its activation.
    gameObject().onParentChanged();
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

int Transform::siblingIndex() const {
    if (!parent_) return gameObject().rootIndex();
    auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    // Clamped after the removal: among four siblings three remain, so index 9 becomes 3, the last
    // place.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

// Takes one name per step and skips empty parts, so "Panel//Button" works like "Panel/Button" and
// an empty path returns this transform. Only the first child with a matching name is followed; a
// later namesake is not tried.
Transform* Transform::find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : current->children_) {
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

// Each setParent() call erases the child from children_, so the loop takes the last one until none
// remain instead of iterating over a changing list. Children keep their world placement.
void Transform::detachChildren() {
    while (!children_.empty()) children_.back()->setParent(nullptr);
}

}  // namespace eng
