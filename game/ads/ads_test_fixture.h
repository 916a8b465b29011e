// The ad subsystem's test bench: an engine at 50 frames a second, services on a scratch
// folder, the simulated ad network and analytics SDK, a log capture, and builders for the
// controller (with its loading overlay) and the two ad timers as the start-up scene has them.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/services/log.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "engine/ui/widgets.h"
#include "game/ads/ads_calling_helper.h"
#include "game/ads/ads_controller.h"
#include "game/ads/app_open_ad_timer.h"
#include "game/ads/time_base_inter_ads.h"
#include "game/analytics/analytics_bootstrap.h"
#include "kits/ads/ads.h"
#include "kits/analytics/analytics.h"

namespace game {

class AdsTest : public ::testing::Test {
protected:
    AdsTest() {
        // The threads that wrote the lines this test looks for, to see hand-overs land on
        // the main thread.
        sinkId_ = eng::Log::addSink([this](const eng::LogLine& line) {
            std::lock_guard lock(threadsMutex_);
            lineThreads_.push_back({line.text, std::this_thread::get_id()});
        });
    }
    ~AdsTest() override { eng::Log::removeSink(sinkId_); }

    // The controller as the start-up scene has it, before its first frame: fields may still
    // be set. The analytics start-up is made too, as the first scenes do.
    AdsController& makeController() {
        eng::SceneObject& root = eng::SceneObject::create("AdsController");
        eng::SceneObject& canvas = eng::SceneObject::create("LoadingCanvas");
        canvas.transform().setParent(&root.transform());
        canvas.addComponent<eng::Canvas>();
        eng::SceneObject& text = eng::SceneObject::create("LoadingText");
        text.transform().setParent(&canvas.transform());
        text.addComponent<eng::Text>().text = "Please Wait Loading Ads...";
        canvas.setActive(false);
        AdsController& controller = root.addComponent<AdsController>();
        controller.LoadingCanvas = canvas.getComponent<eng::Canvas>();
        controller.LoadingText = text.getComponent<eng::Text>();
        AnalyticsBootstrap::Instance();
        return controller;
    }

    // Makes the controller (unless there is one) and runs until the SDK has started, the
    // analytics service is up and the first interstitial is loaded.
    AdsController& startAds() {
        AdsController& controller = AdsController::Instance ? *AdsController::Instance : makeController();
        EXPECT_TRUE(engine.runUntil(
            [&] {
                return controller.IsAdsIntitialized && controller.interstitialAd &&
                       AnalyticsBootstrap::Instance().InitSuccessful;
            },
            5));
        return controller;
    }

    TimeBaseInterAds& makeScheduler(float duration = 60) {
        eng::SceneObject& root = eng::SceneObject::create("TimeBaseInterAds");
        eng::SceneObject& panel = eng::SceneObject::create("AdLoadingTimer");
        panel.transform().setParent(&root.transform());
        eng::Text& digit = panel.addComponent<eng::Text>();
        panel.setActive(false);
        TimeBaseInterAds& scheduler = root.addComponent<TimeBaseInterAds>();
        scheduler.duration = duration;
        scheduler.AdLoadingTimer = &panel;
        scheduler.Timer = &digit;
        scheduler.timerText = &eng::SceneObject::create("InterTimerText").addComponent<eng::Text>();
        return scheduler;
    }

    AppOpenAdTimer& makeAppOpenTimer(bool timeBased, float duration = 60) {
        AppOpenAdTimer& timer = eng::SceneObject::create("AppOpenAdTimer").addComponent<AppOpenAdTimer>();
        timer.IsTimeBased = timeBased;
        timer.duration = duration;
        timer.timerText = &eng::SceneObject::create("AppOpenTimerText").addComponent<eng::Text>();
        return timer;
    }

    AdsController& ads() { return *AdsController::Instance; }
    bool overlayShown() { return ads().LoadingCanvas->gameObject().activeSelf(); }
    std::string overlayText() { return ads().LoadingText->text; }

    // As a phone does it, and as the runner's `focus` command plays it.
    void loseFocus() {
        services.application().setFocused(false);
        engine.sendApplicationFocus(false);
        engine.sendApplicationPause(true);
    }
    void gainFocus() {
        services.application().setFocused(true);
        engine.sendApplicationPause(false);
        engine.sendApplicationFocus(true);
    }

    bool runUntilLogged(const std::string& text, double timeoutSeconds = 10) {
        return engine.runUntil([&] { return log.contains(text); }, timeoutSeconds);
    }

    // The threads that wrote lines containing `text`.
    std::vector<std::thread::id> threadsOf(const std::string& text) {
        std::lock_guard lock(threadsMutex_);
        std::vector<std::thread::id> threads;
        for (const auto& [line, thread] : lineThreads_) {
            if (line.find(text) != std::string::npos) threads.push_back(thread);
        }
        return threads;
    }

    const analytics::Event* sentEvent(const std::string& name) {
        for (const analytics::Event& event : analyticsSdk.sent()) {
            if (event.name == name) return &event;
        }
        return nullptr;
    }

    eng::ScratchFolder data;
    eng::Services services{data.path()};
    eng::Engine engine{{.framesPerSecond = 50}};
    analytics::Sdk analyticsSdk{engine, {}};
    ads::Network network{engine, services, ads::NetworkConfig{}, 7};
    eng::LogCapture log;
    const std::thread::id mainThread = std::this_thread::get_id();

private:
    int sinkId_ = 0;
    std::mutex threadsMutex_;
    std::vector<std::pair<std::string, std::thread::id>> lineThreads_;
};

}  // namespace game
