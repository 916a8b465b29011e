// AnalyticsListener: one operation per named event of the menus and missions, bound by the
// scenes to their buttons and to the showing and hiding of their panels. The event names
// are read downstream by dashboards: they are kept exactly, misspellings included.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/reflection.h"

namespace game {

class AnalyticsListener : public eng::Component {
public:
    // The listener created last.
    static inline eng::Ref<AnalyticsListener> Instance;

    int currentModeIndex = 0;
    int currentLevelIndex = 0;

    void awake() override;
    void onEnable() override;

    void UserConsent_Panel_Opened();
    void UserConsent_Panel_Closed();
    void UserConsentYes_BtnClick();
    void UserConsentNo_BtnClick();
    void MoreApps_BtnClick();
    void RateUs_BtnClick();
    void PrivacyBtnClick();
    void MenuScreenOpen();
    void MenuScreenClose();
    void Exit_Panel_Opened();
    void Exit_Panel_Closed();
    void Exit_Panel_Yes_BtnClick();
    void Exit_Panel_No_BtnClick();
    void GunSelectionOpen();
    void GunSelectionClose();
    void ModeSelectionOpen();
    void ModeSelectionClose();
    void LevelSelectionOpen();
    void LevelSelectionClose();
    void GamePlay_Scene_Opened();
    void GamePlay_Scene_Closed();
    void Pause_Panel_Opened();
    void Pause_Panel_Closed();
    void LevelComplete_Panel_Opened();
    void LevelComplete_Panel_Closed();
    void LevelFailed_Panel_Opened();
    void LevelFailed_Panel_Closed();
    void Training_Scene_Opened();
    void Training_Scene_Closed();
    void TrainingMode_Pause_Panel_Opened();
    void TrainingMode_Pause_Panel_Closed();
    void TrainingMode_Complete_Panel_Opened();
    void TrainingMode_Complete_Panel_Closed();
    void ImpressionRecord(const std::string& val);
    void AdImpression();
    void AdClicked();

    static void reflect(eng::Reflection<AnalyticsListener>& r);

private:
    // "Mode_<M>" and "Mode_<M>_Level_No_<L>", the stems of the mode and mission events.
    std::string modeName() const;
    std::string missionName() const;
};

}  // namespace game
