// Renderer models: what would be drawn and with which material. Renderer (enabled flag,
// shared material, per-object material instance), MeshFilter, MeshRenderer,
// SkinnedMeshRenderer, LineRenderer, and primitive objects. Headless nothing is drawn,
// culled or measured; a window build draws from this state.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/enabled_list.h"
#include "engine/core/reflection.h"
#include "engine/render/material.h"

namespace eng {

// Draws its object with a material. Disabling it (Component::setEnabled) takes the object
// out of normal drawing; a CommandBuffer may still draw it.
class Renderer : public Component {
public:
    // What the renderer draws with: the shared material, or its own instance once
    // material() made one. Null draws with the library's default material.
    Ref<Material> sharedMaterial() const { return sharedMaterial_; }
    void setSharedMaterial(Ref<Material> material) { sharedMaterial_ = material; }

    // This renderer's own material: on first access (or after a new shared material was
    // set) a copy of the shared one named "<name> (Instance)", which then also becomes the
    // shared material, so later reads reach the same copy. Changing it changes this object
    // only.
    Material& material();
    // Gives this renderer its own copy of `source` (same name) and returns it.
    Material& setMaterialCopy(const Material& source);
    // Whether the renderer draws with an instance of its own.
    bool hasMaterialInstance() const { return instance_ && sharedMaterial_ == instance_.get(); }

    bool castShadows = true;
    bool receiveShadows = true;
    int sortingOrder = 0;

    // Enabled and on an active object. Headless there is no culling: visible means drawn.
    bool isVisible() const { return isActiveAndEnabled(); }
    // Every visible renderer, in the order they became visible.
    static const std::vector<Renderer*>& allVisible() { return EnabledList<Renderer>::items(); }

    ~Renderer() override { EnabledList<Renderer>::leave(this); }
    static void reflect(Reflection<Renderer>& r);

protected:
    void onEnable() override { EnabledList<Renderer>::enter(this); }
    void onDisable() override { EnabledList<Renderer>::leave(this); }

private:
    Ref<Material> sharedMaterial_;
    std::unique_ptr<Material> instance_;
};

// Which mesh an object has: an asset name, or a primitive's ("Sphere", "Cube", ...).
class MeshFilter : public Component {
public:
    std::string mesh;
    static void reflect(Reflection<MeshFilter>& r);
};

class MeshRenderer : public Renderer {
public:
    static void reflect(Reflection<MeshRenderer>& r);
};

class SkinnedMeshRenderer : public Renderer {
public:
    std::string sharedMesh;
    Ref<Transform> rootBone;
    bool updateWhenOffscreen = false;
    static void reflect(Reflection<SkinnedMeshRenderer>& r);
};

// A polyline through `positionCount` points, in world space or the object's own.
// How a line's strip is turned: toward the viewer, or facing along its object's z axis, so
// a line laid on the ground (its object turned to face down) lies flat on it. The numbers
// are part of the scene format.
enum class LineAlignment { View = 0, TransformZ = 1 };

class LineRenderer : public Renderer {
public:
    LineAlignment alignment = LineAlignment::View;
    float startWidth = 1;  // metres
    float endWidth = 1;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};
    bool useWorldSpace = true;
    bool loop = false;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with points at the origin, shrinks from the end; negative counts as 0.
    // Allocates only when growing past any earlier count.
    void setPositionCount(int count);
    // An index outside [0, positionCount) is logged as an error naming the object, and
    // ignored (get returns the origin).
    void setPosition(int index, const Vec3& position);
    Vec3 getPosition(int index) const;
    // Sets the count to the span's size and copies the points.
    void setPositions(std::span<const Vec3> positions);
    // Copies up to out.size() points; returns how many.
    int getPositions(std::span<Vec3> out) const;
    const std::vector<Vec3>& positions() const { return positions_; }

    static void reflect(Reflection<LineRenderer>& r);

private:
    std::vector<Vec3> positions_;
};

// The numbers are part of the scene format.
enum class PrimitiveType { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };
const char* primitiveName(PrimitiveType type);

// A new active object in the active scene named after the shape ("Sphere"), at the origin,
// with a MeshFilter naming the shape, a MeshRenderer with the default material, and the
// matching collider: sphere (radius 0.5 m), capsule for the capsule and the cylinder
// (radius 0.5 m, height 2 m), box (1 m), mesh for the plane and the quad.
SceneObject& createPrimitive(PrimitiveType type);

}  // namespace eng
