// OverdrawControl: stacks `objectCount` copies of one object, each `offset` further from
// `origin`, to put a controllable overdraw load on the display; Increase and Decrease switch
// the top copy on and off one at a time, and the text shows how many are on.
#pragma once

#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/ui/widgets.h"

namespace game {

class OverdrawControl : public eng::Component {
public:
    static constexpr const char* kTextPrefix = "Overdraw: x";

    int objectCount = 10;
    eng::Vec3 origin{0, 0, 0};
    eng::Vec3 offset{0, 0, 0};
    std::string objectTemplate;  // content/templates/<name>.json
    eng::Ref<eng::Text> overdrawText;
    int activeCount = 0;  // copies switched on: those at indices below it
    std::vector<eng::Ref<eng::SceneObject>> instances;

    // Bound to buttons. Increase at objectCount and Decrease at 0 do nothing.
    void Increase();
    void Decrease();

    static void reflect(eng::Reflection<OverdrawControl>& r);

protected:
    void start() override;

private:
    void showCount();
};

}  // namespace game
