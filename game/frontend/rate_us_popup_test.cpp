/*
 * Taps the popup's buttons as a player would and checks the star colours, the panels, the opened
 * addresses and the stored answer. makePopup() builds the object tree and fills the fields; each
 * test then runs a frame so that start() wires the buttons before the first tap. The answer is
 * checked both through Prefs and, by way of hasRatedOnDisk(), in a copy of the store's file, which
 * tells a flushed value from one merely set. Time moves only when a test runs frames.
 */
#include "game/frontend/rate_us_popup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "game/profile/prefs.h"

namespace game {
namespace {

// The same yellow as the popup's, written out as numbers: 235 / 255 is 0.92156863 and 4 / 255 is
// 0.015686275. A change to the popup's colour therefore shows up here.
constexpr eng::Color kLit{1, 0.92156863f, 0.015686275f, 1};
constexpr eng::Color kUnlit{0, 0, 0, 1};

class RateUsPopupTest : public testing::Test {
protected:
    // The popup's object stays active; its panel holds five stars and the OK button.
    RateUsPopup& makePopup() {
        // The thank-you panel hangs on the holder beside the rating panel, not inside it, so each
        // one's activeSelf() has to be cleared separately.
        eng::SceneObject& holder = eng::SceneObject::create("RateUsPopup");
        eng::SceneObject& panel = child(holder, "RateUsPanel");
        // The fields are filled after the component is added but before the first frame, when
        // start() walks starButtons.
        RateUsPopup& popup = holder.addComponent<RateUsPopup>();
        popup.rateUsPanel = &panel;
        for (int i = 1; i <= 5; ++i) {
            eng::SceneObject& star = child(panel, "Star" + std::to_string(i));
            star.addComponent<eng::Image>();
            popup.starButtons.push_back(&star.addComponent<eng::Button>());
        }
        popup.okButton = &child(panel, "OkButton").addComponent<eng::Button>();
        popup.thankYouPanel = &child(holder, "ThankYouPanel");
        popup.thankYouPanel->setActive(false);
        // Differs from the placeholder address, so a test can tell that the field's value is what
        // gets opened.
        popup.storePageURL = "https://example.com/our-page";
        return popup;
    }
    static eng::SceneObject& child(eng::SceneObject& parent, const std::string& name) {
        eng::SceneObject& object = eng::SceneObject::create(name);
        object.transform().setParent(&parent.transform());
        return object;
    }
    // Stars count from 1 and the list from 0; a click that the button does not take fails the
    // test.
    static void tapStar(RateUsPopup& popup, int star) { ASSERT_TRUE(popup.starButtons[star - 1]->click()); }
    // "1" lit, "0" unlit, star 1 first.
    static std::string stars(const RateUsPopup& popup) {
        std::string out;
        for (const auto& star : popup.starButtons) {
            const eng::Color& c = star->getComponent<eng::Image>()->color;
            // A colour that is neither of the two becomes '?', which matches no expected string.
            out += c == kLit ? '1' : c == kUnlit ? '0' : '?';
        }
        return out;
    }
    // "HasRated" as a store opened on the main database file alone reads it: there only
    // once the store has been flushed.
    int hasRatedOnDisk() {
        // The copy sits in a folder of its own, so opening it leaves the live store's file alone.
        // Overwriting lets one test ask more than once.
        std::filesystem::path copy = data / "main-file-only";
        std::filesystem::create_directories(copy);
        std::filesystem::copy_file(data / eng::PreferenceStore::kFileName,
                                   copy / eng::PreferenceStore::kFileName,
                                   std::filesystem::copy_options::overwrite_existing);
        eng::PreferenceStore store;
        EXPECT_TRUE(store.open(copy));
        // Falls back to 0 when the key is not in the file, the same result as an unanswered popup.
        return store.getInt(Prefs::HasRated.text, 0);
    }
    std::vector<std::string> opened() { return services.application().openedUrls(); }

    eng::ScratchFolder data;
    eng::Services services{data.path()};
    eng::Engine engine{{.framesPerSecond = 50}};
};

TEST_F(RateUsPopupTest, ThreeStarsLightThreeAndOfferOkAndALowerStarUnlightsTheRest) {
    RateUsPopup& popup = makePopup();
    engine.frame();
    EXPECT_EQ(stars(popup), "00000");
    EXPECT_FALSE(popup.okButton->gameObject().activeSelf());

    tapStar(popup, 3);
    EXPECT_EQ(stars(popup), "11100");
    EXPECT_TRUE(popup.okButton->gameObject().activeInHierarchy());
    // Going from 3 down to 2 must put star 3 out again, and neither tap may store an answer before
    // OK.
    tapStar(popup, 2);
    EXPECT_EQ(stars(popup), "11000");
    EXPECT_EQ(popup.selectedStars, 2);
    EXPECT_FALSE(Prefs::has(Prefs::HasRated));
    EXPECT_TRUE(opened().empty());
}

TEST_F(RateUsPopupTest, OkStoresTheAnswerAndThanksForTwoSecondsBeforeBothPanelsClose) {
    RateUsPopup& popup = makePopup();
    engine.frame();
    tapStar(popup, 3);
    ASSERT_TRUE(popup.okButton->click());
    EXPECT_FALSE(popup.okButton->gameObject().activeSelf());
    EXPECT_EQ(Prefs::get(Prefs::HasRated), 1);
    EXPECT_EQ(hasRatedOnDisk(), 1);
    EXPECT_TRUE(popup.thankYouPanel->activeSelf());

    // 1.9 s is just inside the two seconds of thanks; the further 0.2 s brings the total to 2.1 s,
    // just past them.
    engine.runFor(1.9);
    EXPECT_TRUE(popup.thankYouPanel->activeSelf());
    EXPECT_TRUE(popup.rateUsPanel->activeSelf());
    engine.runFor(0.2);
    EXPECT_FALSE(popup.thankYouPanel->activeSelf());
    EXPECT_FALSE(popup.rateUsPanel->activeSelf());
    EXPECT_TRUE(opened().empty());
}

// The menu's main panel holds the popup: leaving it during the thanks ends the thanks, so
// the player does not come back to a thank-you that never goes.
TEST_F(RateUsPopupTest, APanelSwitchDuringTheThanksClosesBothPanels) {
    RateUsPopup& popup = makePopup();
    eng::SceneObject& mainPanel = eng::SceneObject::create("MainMenuPanel");
    // Moves the popup under a parent, so that hiding the parent makes the popup inactive in the
    // hierarchy while its own flag stays set.
    popup.transform().setParent(&mainPanel.transform());
    engine.frame();
    tapStar(popup, 2);
    ASSERT_TRUE(popup.okButton->click());
    engine.runFor(0.5);
    mainPanel.setActive(false);
    // Longer than the 1.5 s the thanks had left. The panels must still be closed after the return,
    // although the hidden popup's routine was stopped.
    engine.runFor(3);
    mainPanel.setActive(true);
    engine.frame();
    EXPECT_FALSE(popup.thankYouPanel->activeSelf());
    EXPECT_FALSE(popup.rateUsPanel->activeSelf());
}

TEST_F(RateUsPopupTest, FourOrFiveStarsStoreFlushOpenTheStorePageAndClose) {
    for (int rating : {4, 5}) {
        SCOPED_TRACE(rating);
        Prefs::remove(Prefs::HasRated);
        // Flushes the removal too: otherwise the 1 left in the file by the first pass would
        // satisfy the second pass's disk check.
        services.prefs().flush();
        RateUsPopup& popup = makePopup();
        engine.frame();
        tapStar(popup, rating);
        // A rating of 4 expects "1111" followed by one "0"; a rating of 5 expects "11111".
        EXPECT_EQ(stars(popup), std::string(rating, '1') + std::string(5 - rating, '0'));
        EXPECT_EQ(hasRatedOnDisk(), 1);
        ASSERT_FALSE(opened().empty());
        EXPECT_EQ(opened().back(), "https://example.com/our-page");
        EXPECT_FALSE(popup.rateUsPanel->activeSelf());
        EXPECT_FALSE(popup.okButton->gameObject().activeSelf());
    }
    // One address per rating, so neither tap opened the page twice.
    EXPECT_EQ(opened().size(), 2u);
}

TEST_F(RateUsPopupTest, AnAnsweredPopupStaysHiddenAtStartAndWhenAskedToShow) {
    // Set before the first frame, because start() reads it there to decide whether to close the
    // panel.
    Prefs::set(Prefs::HasRated, 1);
    RateUsPopup& popup = makePopup();
    engine.frame();
    EXPECT_FALSE(popup.rateUsPanel->activeSelf());
    popup.ShowRateUsPopup();
    EXPECT_FALSE(popup.rateUsPanel->activeSelf());
}

TEST_F(RateUsPopupTest, ShowingAnUnansweredPopupStartsItOverUnlit) {
    RateUsPopup& popup = makePopup();
    engine.frame();
    tapStar(popup, 2);
    // Hides only the panel, leaving an unanswered popup with two stars lit and OK on offer, the
    // state that showing it again must reset.
    popup.rateUsPanel->setActive(false);
    popup.ShowRateUsPopup();
    EXPECT_TRUE(popup.rateUsPanel->activeSelf());
    EXPECT_EQ(stars(popup), "00000");
    EXPECT_FALSE(popup.okButton->gameObject().activeSelf());
}

}  // namespace
}  // namespace game
