/*
 * Turns moments in the menus, missions, training and ads into named analytics events and hands
 * each name to the bootstrap. An operation builds its name either from a fixed string or from the
 * current mode and level numbers, then passes it to one of two senders: screen events are gated on
 * a successful start, ad events are not. The level number is taken from the player's selected
 * mission when the component is enabled, while the mode number is plain field data that nothing
 * here changes. A selection made while the listener is enabled therefore shows in the names after
 * the next enabling.
 */
#include "game/analytics/analytics_listener.h"

#include "game/analytics/analytics_bootstrap.h"
#include "game/profile/selection.h"

namespace game {

ENGINE_COMPONENT(AnalyticsListener);

namespace {

// The menus' and missions' events: dropped, not queued, until the service has started.
void sendWhenStarted(const std::string& name) {
    AnalyticsBootstrap& bootstrap = AnalyticsBootstrap::Instance();
    // The flag is read on every call, so events begin to flow with the first call after it turns
    // true and earlier ones are not replayed. The test must stay ahead of LogEvent, which would
    // otherwise keep the name in its queue and send it late.
    if (!bootstrap.InitSuccessful) return;
    bootstrap.LogEvent(name);
}

// The ad events: queued before start-up and sent once the service is ready.
void sendAlways(const std::string& name) {
    // No readiness test here: LogEvent itself keeps a name that comes too early and sends it
    // later. Adding the gate of sendWhenStarted would lose the ads shown during start-up.
    AnalyticsBootstrap::Instance().LogEvent(name);
}

}  // namespace

void AnalyticsListener::awake() {
    // The last listener to awake wins. An earlier one keeps its own indices and still works when
    // called directly, but calls through Instance no longer reach it.
    Instance = this;
}

// Runs at each enabling, so switching the listener off and on is what refreshes the number. If
// mission 3 was read and the profile moves on to 8, the events keep saying 3 until then.
void AnalyticsListener::onEnable() {
    // Without a profile store (a scene started on its own), or with no mode of the stored
    // number, the last level index stands.
    if (const std::optional<std::int32_t> mission = selectedMissionNumber()) currentLevelIndex = *mission;
}

// The index goes in as it stands, with no range check: 2 gives "Mode_2" and -1 gives "Mode_-1".
std::string AnalyticsListener::modeName() const {
    return "Mode_" + std::to_string(currentModeIndex);
}

// The two numbers have separate sources, the mode from the component's field and the level from
// the profile's selected mission. Mode index 2 with mission 4 gives "Mode_2_Level_No_4". The stem
// is built anew on each call, so it shows the fields as they are at that moment, and callers add a
// suffix that brings its own underscore.
std::string AnalyticsListener::missionName() const {
    return modeName() + "_Level_No_" + std::to_string(currentLevelIndex);
}

// ---- Front end ----------------------------------------------------------------------------

void AnalyticsListener::UserConsent_Panel_Opened() {
    sendWhenStarted("UserConsent_Panel_Opened");
}
void AnalyticsListener::UserConsent_Panel_Closed() {
    sendWhenStarted("UserConsent_Panel_Closed");
}
void AnalyticsListener::UserConsentYes_BtnClick() {
    // The event name is not the method's name: the method is what scenes bind to, the string is
    // what the dashboards read. Either can be changed only together with its own readers.
    sendWhenStarted("UserConsent_Panel_Yes_BtnClick");
}
void AnalyticsListener::UserConsentNo_BtnClick() {
    sendWhenStarted("UserConsent_Panel_No_BtnClick");
}
void AnalyticsListener::MoreApps_BtnClick() {
    sendWhenStarted("MainMenu_MoreApps_BtnClick");
}
void AnalyticsListener::RateUs_BtnClick() {
    sendWhenStarted("MainMenu_RateUs_BtnClick");
}
void AnalyticsListener::PrivacyBtnClick() {
    sendWhenStarted("MainMenu_PrivacyPlcy_BtnClick");
}
void AnalyticsListener::MenuScreenOpen() {
    sendWhenStarted("MainMenu_Screen_Opened");
}
void AnalyticsListener::MenuScreenClose() {
    sendWhenStarted("MainMenu_Screen_Closed");
}
void AnalyticsListener::Exit_Panel_Opened() {
    sendWhenStarted("MainMenu_Exit_Panel_Opened");
}
void AnalyticsListener::Exit_Panel_Closed() {
    sendWhenStarted("MainMenu_Exit_Panel_Closed");
}
// Both buttons of the exit panel report the same name: the level the player left from.
void AnalyticsListener::Exit_Panel_Yes_BtnClick() {
    // The mode is left out, so the same level number in two modes gives one and the same event:
    // level 3 is "GameExit_3Level" in both.
    sendWhenStarted("GameExit_" + std::to_string(currentLevelIndex) + "Level");
}
void AnalyticsListener::Exit_Panel_No_BtnClick() {
    sendWhenStarted("GameExit_" + std::to_string(currentLevelIndex) + "Level");
}
void AnalyticsListener::GunSelectionOpen() {
    sendWhenStarted("GunSelection_Screen_Opened");
}
void AnalyticsListener::GunSelectionClose() {
    sendWhenStarted("GunSelection_Screen_Closed");
}
void AnalyticsListener::ModeSelectionOpen() {
    sendWhenStarted("ModeSelection_Screen_Opened");
}
void AnalyticsListener::ModeSelectionClose() {
    sendWhenStarted("ModeSelection_Screen_Closed");
}
void AnalyticsListener::LevelSelectionOpen() {
    // Only the mode stem is used, so the level index has no influence on this name: mode index 2
    // gives "Mode_2_LevelSelection_Screen_Opened".
    sendWhenStarted(modeName() + "_LevelSelection_Screen_Opened");
}
void AnalyticsListener::LevelSelectionClose() {
    sendWhenStarted(modeName() + "_LevelSelection_Screen_Closed");
}

// ---- Missions ----------------------------------------------------------------------------

// "_Gmeplay_Started" and the lower-case "_Gameplay_closed" are the names dashboards know.
void AnalyticsListener::GamePlay_Scene_Opened() {
    sendWhenStarted(missionName() + "_Gmeplay_Started");
}
void AnalyticsListener::GamePlay_Scene_Closed() {
    sendWhenStarted(missionName() + "_Gameplay_closed");
}
void AnalyticsListener::Pause_Panel_Opened() {
    sendWhenStarted(missionName() + "_Paused");
}
void AnalyticsListener::Pause_Panel_Closed() {
    // The closing name extends the opening one, so a search for names beginning with
    // "Mode_2_Level_No_4_Paused" finds both.
    sendWhenStarted(missionName() + "_Paused_Closed");
}
void AnalyticsListener::LevelComplete_Panel_Opened() {
    sendWhenStarted(missionName() + "_Completed");
}
void AnalyticsListener::LevelComplete_Panel_Closed() {
    // Unlike the pause pair, this is not the opening name plus a suffix: "_Completed" opens and
    // "_Complete_Panel_Close" closes, so the two have to be paired by hand. The failure pair below
    // differs in the same way.
    sendWhenStarted(missionName() + "_Complete_Panel_Close");
}
void AnalyticsListener::LevelFailed_Panel_Opened() {
    sendWhenStarted(missionName() + "_Failed");
}
void AnalyticsListener::LevelFailed_Panel_Closed() {
    sendWhenStarted(missionName() + "_Fail_Panel_Close");
}

// ---- Training ----------------------------------------------------------------------------

void AnalyticsListener::Training_Scene_Opened() {
    // Training names carry neither mode nor level, so they come out the same whatever the two
    // indices hold.
    sendWhenStarted("Training_Mode_Started");
}
void AnalyticsListener::Training_Scene_Closed() {
    sendWhenStarted("Training_Mode_closed");
}
void AnalyticsListener::TrainingMode_Pause_Panel_Opened() {
    sendWhenStarted("Training_Mode_Pause_Panel_Opened");
}
void AnalyticsListener::TrainingMode_Pause_Panel_Closed() {
    sendWhenStarted("Training_Mode_Pause_Panel_Closed");
}
void AnalyticsListener::TrainingMode_Complete_Panel_Opened() {
    sendWhenStarted("Training_Mode_Complete_Panel_Opened");
}
void AnalyticsListener::TrainingMode_Complete_Panel_Closed() {
    sendWhenStarted("Training_Mode_Complete_Panel_Closed");
}

// ---- Ads ----------------------------------------------------------------------------------

void AnalyticsListener::ImpressionRecord(const std::string& val) {
    // The value is spliced in unchanged and becomes part of the event name, so each different
    // value makes a separate event: "banner" gives "user_watched_banner_ad". An empty value would
    // leave two underscores in a row.
    sendAlways("user_watched_" + val + "_ad");
}
void AnalyticsListener::AdImpression() {
    sendAlways("ad_impression");
}
void AnalyticsListener::AdClicked() {
    sendAlways("ad_click");
}

// The strings are the names by which a method is found at run time, for instance by
// eng::callMethod. A C++ method can be renamed freely as long as its string here stays; a new
// operation can't be called by name until it is added to this list.
void AnalyticsListener::reflect(eng::Reflection<AnalyticsListener>& r) {
    r.field("currentModeIndex", &AnalyticsListener::currentModeIndex)
        .field("currentLevelIndex", &AnalyticsListener::currentLevelIndex)
        .method("UserConsent_Panel_Opened", &AnalyticsListener::UserConsent_Panel_Opened)
        .method("UserConsent_Panel_Closed", &AnalyticsListener::UserConsent_Panel_Closed)
        .method("UserConsentYes_BtnClick", &AnalyticsListener::UserConsentYes_BtnClick)
        .method("UserConsentNo_BtnClick", &AnalyticsListener::UserConsentNo_BtnClick)
        .method("MoreApps_BtnClick", &AnalyticsListener::MoreApps_BtnClick)
        .method("RateUs_BtnClick", &AnalyticsListener::RateUs_BtnClick)
        .method("PrivacyBtnClick", &AnalyticsListener::PrivacyBtnClick)
        .method("MenuScreenOpen", &AnalyticsListener::MenuScreenOpen)
        .method("MenuScreenClose", &AnalyticsListener::MenuScreenClose)
        .method("Exit_Panel_Opened", &AnalyticsListener::Exit_Panel_Opened)
        .method("Exit_Panel_Closed", &AnalyticsListener::Exit_Panel_Closed)
        .method("Exit_Panel_Yes_BtnClick", &AnalyticsListener::Exit_Panel_Yes_BtnClick)
        .method("Exit_Panel_No_BtnClick", &AnalyticsListener::Exit_Panel_No_BtnClick)
        .method("GunSelectionOpen", &AnalyticsListener::GunSelectionOpen)
        .method("GunSelectionClose", &AnalyticsListener::GunSelectionClose)
        .method("ModeSelectionOpen", &AnalyticsListener::ModeSelectionOpen)
        .method("ModeSelectionClose", &AnalyticsListener::ModeSelectionClose)
        .method("LevelSelectionOpen", &AnalyticsListener::LevelSelectionOpen)
        .method("LevelSelectionClose", &AnalyticsListener::LevelSelectionClose)
        .method("GamePlay_Scene_Opened", &AnalyticsListener::GamePlay_Scene_Opened)
        .method("GamePlay_Scene_Closed", &AnalyticsListener::GamePlay_Scene_Closed)
        .method("Pause_Panel_Opened", &AnalyticsListener::Pause_Panel_Opened)
        .method("Pause_Panel_Closed", &AnalyticsListener::Pause_Panel_Closed)
        .method("LevelComplete_Panel_Opened", &AnalyticsListener::LevelComplete_Panel_Opened)
        .method("LevelComplete_Panel_Closed", &AnalyticsListener::LevelComplete_Panel_Closed)
        .method("LevelFailed_Panel_Opened", &AnalyticsListener::LevelFailed_Panel_Opened)
        .method("LevelFailed_Panel_Closed", &AnalyticsListener::LevelFailed_Panel_Closed)
        .method("Training_Scene_Opened", &AnalyticsListener::Training_Scene_Opened)
        .method("Training_Scene_Closed", &AnalyticsListener::Training_Scene_Closed)
        .method("TrainingMode_Pause_Panel_Opened", &AnalyticsListener::TrainingMode_Pause_Panel_Opened)
        .method("TrainingMode_Pause_Panel_Closed", &AnalyticsListener::TrainingMode_Pause_Panel_Closed)
        .method("TrainingMode_Complete_Panel_Opened", &AnalyticsListener::TrainingMode_Complete_Panel_Opened)
        .method("TrainingMode_Complete_Panel_Closed", &AnalyticsListener::TrainingMode_Complete_Panel_Closed)
        .method("ImpressionRecord", &AnalyticsListener::ImpressionRecord)
        .method("AdImpression", &AnalyticsListener::AdImpression)
        .method("AdClicked", &AnalyticsListener::AdClicked);
}

}  // namespace game
