/*
 * Lights the tapped stars and turns the rating into one of two endings: the store page at once, or
 * an OK button followed by a timed thank-you. The stored answer gates both start() and
 * ShowRateUsPopup(), and both endings write it before anything else is shown or opened. The
 * thank-you runs as a routine, with thanking_ marking that it is under way so that onDisable() can
 * finish it if the routine is cut off.
 */
#include "game/frontend/rate_us_popup.h"

#include "engine/core/owned_call.h"
#include "engine/services/services.h"
#include "game/profile/prefs.h"

namespace game {

bool RateUsPopup::hasRated() {
    return Prefs::get(Prefs::HasRated) == 1;
}

// Flushed at once: an answer must not come back as a question if the app is killed.
void RateUsPopup::storeRated() {
    Prefs::set(Prefs::HasRated, 1);
    Prefs::flush();
}

void RateUsPopup::start() {
    if (hasRated()) {
        // Returns before any listener is added, so the buttons of an answered popup stay unwired.
        eng::setActive(rateUsPanel, false);
        return;
    }
    if (okButton) okButton->gameObject().setActive(false);
    lightStars(0);
    // The buttons may outlive the popup: their actions reach it only while it lives.
    for (int i = 0; i < static_cast<int>(starButtons.size()); ++i) {
        if (!starButtons[i]) continue;
        // The star number is captured by value: the button at index 0 reports 1, the one at index
        // 4 reports 5.
        starButtons[i]->onClick.addListener(
            eng::whileAlive(*this, [star = i + 1](RateUsPopup& popup) { popup.OnStarClicked(star); }));
    }
    if (okButton) {
        okButton->onClick.addListener(
            eng::whileAlive(*this, [](RateUsPopup& popup) { popup.OnOkButtonClicked(); }));
    }
}

void RateUsPopup::ShowRateUsPopup() {
    if (hasRated()) {
        eng::setActive(rateUsPanel, false);
        return;
    }
    lightStars(0);
    if (okButton) okButton->gameObject().setActive(false);
    eng::setActive(rateUsPanel, true);
}

void RateUsPopup::OnStarClicked(int starCount) {
    selectedStars = starCount;
    lightStars(starCount);
    // With the limit at 4, a 3 only offers OK and can still be changed, while a 4 is final on the
    // tap.
    if (starCount < kStoreRatingStars) {
        if (okButton) okButton->gameObject().setActive(true);
        return;
    }
    storeRated();
    eng::Services::current().application().openUrl(storePageURL);
    eng::setActive(rateUsPanel, false);
}

void RateUsPopup::OnOkButtonClicked() {
    // Hidden first, so that a second press cannot start a second thank-you.
    if (okButton) okButton->gameObject().setActive(false);
    storeRated();
    startRoutine(thankThenClose());
}

eng::Routine RateUsPopup::thankThenClose() {
    thanking_ = true;
    eng::setActive(thankYouPanel, true);
    co_await eng::seconds(kThankYouSeconds);
    closeAfterThanks();
}

void RateUsPopup::closeAfterThanks() {
    thanking_ = false;
    eng::setActive(thankYouPanel, false);
    eng::setActive(rateUsPanel, false);
}

// Only a deactivated object stops the routine; a popup merely disabled thanks to the end.
void RateUsPopup::onDisable() {
    // An object about to be destroyed is left alone, as its panels need no closing.
    if (thanking_ && !gameObject().activeInHierarchy() && !gameObject().destroyPending()) closeAfterThanks();
}

// A count of 3 lights indices 0 to 2 and unlights the rest, so a lower rating also clears the
// stars above it; 0 clears the whole row.
void RateUsPopup::lightStars(int count) {
    for (int i = 0; i < static_cast<int>(starButtons.size()); ++i) {
        if (!starButtons[i]) continue;
        if (auto* star = starButtons[i]->getComponent<eng::Image>())
            star->color = i < count ? kLitStar : kUnlitStar;
    }
}

void RateUsPopup::reflect(eng::Reflection<RateUsPopup>& r) {
    r.field("rateUsPanel", &RateUsPopup::rateUsPanel)
        .field("starButtons", &RateUsPopup::starButtons)
        .field("okButton", &RateUsPopup::okButton)
        .field("thankYouPanel", &RateUsPopup::thankYouPanel)
        .field("storePageURL", &RateUsPopup::storePageURL)
        .field("selectedStars", &RateUsPopup::selectedStars)
        .method("ShowRateUsPopup", &RateUsPopup::ShowRateUsPopup)
        .method("OnStarClicked", &RateUsPopup::OnStarClicked)
        .method("OnOkButtonClicked", &RateUsPopup::OnOkButtonClicked);
}

ENGINE_COMPONENT(RateUsPopup);

}  // namespace game
