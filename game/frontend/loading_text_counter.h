// loadingTextCounter: writes a loading bar's value as a percentage text, and when its
// loading screen closes in wave mode, hands the menu over to the weapon shop.
#pragma once

#include <string>

#include "engine/core/reflection.h"
#include "engine/ui/widgets.h"

namespace game {

class loadingTextCounter : public eng::Component {
public:
    eng::Ref<eng::Slider> LoadingSlider;
    eng::Ref<eng::Text> loadingText;

    // `value` in the shortest general form, then "%": 42.5 -> "42.5%", 100 -> "100%".
    static std::string percentText(float value);

    static void reflect(eng::Reflection<loadingTextCounter>& r);

protected:
    void update() override;
    void onDisable() override;

private:
    float shownValue_ = 0;
    bool shown_ = false;
};

}  // namespace game
