// The analytics tests' world: an engine, services on a scratch folder and the SDK, with the
// selection state of the mission numbers cleared. For this folder's tests only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "game/analytics/analytics_bootstrap.h"
#include "game/profile/selection.h"
#include "kits/analytics/analytics.h"

namespace game {

class AnalyticsFixture : public testing::Test {
protected:
    AnalyticsFixture() {
        MapManager::Mission_number_DeadZone = 0;
        MapManager::mission_number_CityofDeath = 0;
        MapManager::mission_number_waves = 0;
        MapManager::death_match = 0;
    }

    const std::vector<analytics::Event>& sent() const { return sdk.sent(); }
    std::vector<std::string> sentNames() const {
        std::vector<std::string> names;
        for (const analytics::Event& e : sdk.sent()) names.push_back(e.name);
        return names;
    }

    // The bootstrap made on first use, and the frames until its dependency check is over.
    AnalyticsBootstrap& readyBootstrap() {
        AnalyticsBootstrap& bootstrap = AnalyticsBootstrap::Instance();
        EXPECT_TRUE(engine.runUntil([&] { return bootstrap.analyticsInitialized; }, 5));
        return bootstrap;
    }

    eng::ScratchFolder folder;
    eng::Services services{folder.path()};
    eng::Engine engine{{.framesPerSecond = 50}};
    analytics::Sdk sdk{engine, folder.path()};
};

}  // namespace game
