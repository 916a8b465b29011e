// RateUsPopup: the five-star rating popup of the menu. Four or five stars send the player to
// the app's store page; fewer are thanked with the OK button. Either answer is stored under
// "HasRated" and flushed at once, and from then on the popup never shows again.
#pragma once

#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/routine/routine.h"
#include "engine/ui/widgets.h"

namespace game {

class RateUsPopup : public eng::Component {
public:
    static constexpr eng::Color kLitStar{1, 235 / 255.0f, 4 / 255.0f, 1};
    static constexpr eng::Color kUnlitStar{0, 0, 0, 1};
    // From this many stars on, the rating goes to the store page.
    static constexpr int kStoreRatingStars = 4;
    static constexpr float kThankYouSeconds = 2;  // scaled
    static constexpr const char* kPlaceholderStorePage = "https://example.com/store-page";

    eng::Ref<eng::SceneObject> rateUsPanel;
    // Star 1 first; each lights through the Image on its own object.
    std::vector<eng::Ref<eng::Button>> starButtons;
    eng::Ref<eng::Button> okButton;
    eng::Ref<eng::SceneObject> thankYouPanel;
    // The scene supplies the app's real page.
    std::string storePageURL = kPlaceholderStorePage;
    int selectedStars = 0;

    // Shows the popup unless the player has answered it.
    void ShowRateUsPopup();
    // Star button `starCount` (from 1) was tapped.
    void OnStarClicked(int starCount);
    void OnOkButtonClicked();

    static void reflect(eng::Reflection<RateUsPopup>& r);

protected:
    void start() override;
    // The popup sits on the menu's main panel: a panel switch during the thanks stops its
    // routine, so the thanks ends there rather than staying up on every later return.
    void onDisable() override;

private:
    static bool hasRated();
    static void storeRated();
    void lightStars(int count);
    eng::Routine thankThenClose();
    void closeAfterThanks();

    bool thanking_ = false;
};

}  // namespace game
