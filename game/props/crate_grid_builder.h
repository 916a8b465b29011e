// CrateGridBuilder: on its first frame, stacks copies of a crate in a box-shaped grid of
// XYZCount crates (a count of 2.5 makes 3), spaced `width` along x, `height` along y and
// `length` along z from XYZOffset, unrotated and without a parent.
#pragma once

#include <string>

#include "engine/core/reflection.h"

namespace game {

class CrateGridBuilder : public eng::Component {
public:
    std::string crateTemplate;  // content/templates/<name>.json
    eng::Vec3 XYZCount{0, 0, 0};
    float length = 0;  // metres along z
    float width = 0;   // along x
    float height = 0;  // along y
    eng::Vec3 XYZOffset{0, 0, 0};  // world position of the first crate

    static void reflect(eng::Reflection<CrateGridBuilder>& r);

protected:
    void start() override;
};

}  // namespace game
