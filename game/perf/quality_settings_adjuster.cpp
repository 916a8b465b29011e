#include "game/perf/quality_settings_adjuster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/time.h"
#include "engine/services/log.h"
#include "engine/services/services.h"
#include "game/profile/prefs.h"
#include "game/profile/save_manager.h"

namespace game {
namespace {

// Brands whose phones get the stricter memory limits, by exact device name.
constexpr const char* kStrictBrands[] = {"Infinix", "Redmi", "INFINIX", "REDMI"};

int levelForMemory(int memoryMB, int level1AboveMB) {
    constexpr int kLevel2AboveMB = 5119;
    if (memoryMB > kLevel2AboveMB) return 2;
    return memoryMB > level1AboveMB ? 1 : 0;
}

// `size` × `percent` / 100, whole part, in exact arithmetic (0.9f × 1080 is 971.99994).
int scaled(float size, int percent) {
    return static_cast<int>(static_cast<std::int64_t>(size) * percent / 100);
}

eng::Screen& screen() {
    return eng::Services::current().screen();
}

bool landscape(int width, int height) {
    return width > height;
}

}  // namespace

int QualitySettingsAdjuster::memoryQualityLevel(const eng::DeviceInfo& device) {
    for (const char* brand : kStrictBrands) {
        if (device.deviceName == brand) return levelForMemory(device.systemMemorySizeMB, 4096);
    }
    return levelForMemory(device.systemMemorySizeMB, 3072);
}

// ---- Creation: the resolution the scene starts at -----------------------------------------

void QualitySettingsAdjuster::awake() {
    const eng::DeviceInfo& device = eng::Services::current().device();
    desktop_ = device.deviceType == eng::DeviceType::Desktop;
    if (!desktop_) screen().setFullScreen(true);
    loadNativeSize();
    if (desktop_) return;
    if (thisSceneType == SceneType::Gameplay) {
        if (Prefs::has(Prefs::ScreenResolutionWidth)) UseOptimalResolution();
        counter = Prefs::has(Prefs::ScreenResolutionCounter)
                      ? std::clamp(Prefs::get(Prefs::ScreenResolutionCounter), 0, kStepCount)
                      : 0;
    } else if (Prefs::has(Prefs::GotOriginals)) {
        switchTo(static_cast<int>(screenWidth), static_cast<int>(screenHeight));
    }
}

// The native size is recorded once, at the first launch on a phone. A phone that recorded it
// in the other orientation than it runs in now gets it (and the lowered size made from it)
// turned back, not a sideways screen.
void QualitySettingsAdjuster::loadNativeSize() {
    eng::Screen& s = screen();
    if (!Prefs::has(Prefs::GotOriginals)) {
        screenWidth = static_cast<float>(s.width());
        screenHeight = static_cast<float>(s.height());
        if (desktop_) return;
        Prefs::set(Prefs::OriginalResolutionWidth, s.width());
        Prefs::set(Prefs::OriginalResolutionHeight, s.height());
        Prefs::set(Prefs::GotOriginals, 1);
        return;
    }
    int width = Prefs::get(Prefs::OriginalResolutionWidth), height = Prefs::get(Prefs::OriginalResolutionHeight);
    const bool handheld = eng::Services::current().device().deviceType == eng::DeviceType::Handheld;
    // By orientation rather than by exact size: the screen may be at a lowered size by now.
    if (handheld && width != height && s.width() != s.height() &&
        landscape(width, height) != landscape(s.width(), s.height())) {
        std::swap(width, height);
    }
    screenWidth = static_cast<float>(width);
    screenHeight = static_cast<float>(height);
}

void QualitySettingsAdjuster::switchTo(int width, int height) {
    if (desktop_) return;
    if (width < 1 || height < 1) {
        eng::Log::error("QualitySettingsAdjuster: stored screen size " + std::to_string(width) + " x " +
                        std::to_string(height) + " is not a size; the screen stays as it is");
        return;
    }
    screen().setResolution(width, height, true);
}

// ---- First frame: pacing and memory ---------------------------------------------------------

void QualitySettingsAdjuster::start() {
    eng::Services& services = eng::Services::current();
    eng::Quality& quality = services.quality();
    if (!desktop_) {
        quality.setVSyncCount(0);
        if (quality.targetFrameRate() != kTargetFrameRate) quality.setTargetFrameRate(kTargetFrameRate);
    }
    eng::Time::setFixedDeltaTime(kFixedStepSeconds);
    RAM = services.device().systemMemorySizeMB;
    memoryLevel_ = memoryQualityLevel(services.device());
    // The first interval holds the scene's load frame: it is measured but not believed.
    ResetTimeLeft();
    firstIntervalOpen_ = true;
}

// ---- Every frame: measure, show, step down ----------------------------------------------------

void QualitySettingsAdjuster::update() {
    // Here rather than at the first frame, so it follows whatever the menu's own first
    // frame did with the player's setting.
    applyQualityRule();
    const float frameTime = eng::Time::deltaTime();
    if (!(frameTime > 0)) return;  // paused: no time passed, nothing to measure
    timeleft -= frameTime;
    accum += eng::Time::timeScale() / frameTime;
    ++frames;
    if (timeleft <= 0) closeInterval();
    if (!lowersResolution() || !measured_ || currentFrameRate >= kLowFrameRate) return;
    timer += frameTime;
    if (timer >= timerForFPS_Low) {
        timer = 0;
        if (counter < kStepCount) takeResolutionStep();
    }
}

void QualitySettingsAdjuster::closeInterval() {
    if (firstIntervalOpen_) {
        firstIntervalOpen_ = false;
    } else {
        currentFrameRate = accum / static_cast<float>(frames);
        measured_ = true;
        // Only an unbroken stretch of slow seconds leads to a step.
        if (currentFrameRate >= kLowFrameRate) timer = 0;
        if (frameRateText) {
            frameRateText->text = std::to_string(RAM) + " : " + std::to_string(static_cast<int>(currentFrameRate));
        }
    }
    accum = 0;
    frames = 0;
    ResetTimeLeft();
}

// The step record reads 1 after step 0 and after step 1, then 2 and 3: a later mission
// resumes at that step, repeating the factor of step 1, 2 or 3 once.
void QualitySettingsAdjuster::takeResolutionStep() {
    const int percent = kStepPercent[static_cast<std::size_t>(counter)];
    const int width = std::max(scaled(screenWidth, percent), 1);
    const int height = std::max(scaled(screenHeight, percent), 1);
    switchTo(width, height);
    Prefs::set(Prefs::ScreenResolutionWidth, width);
    Prefs::set(Prefs::ScreenResolutionHeight, height);
    if (counter == 0) {
        counter = 1;
        Prefs::set(Prefs::ScreenResolutionCounter, counter);
    } else {
        Prefs::set(Prefs::ScreenResolutionCounter, counter);
        ++counter;
    }
}

// One rule for the quality level: the lower of the player's setting and what the device's
// memory allows (a setting of 3 or more asks for the device's best). A change of the setting
// also starts the resolution afresh.
void QualitySettingsAdjuster::applyQualityRule() {
    if (desktop_) return;
    int asked = kDeviceBestSetting;
    if (const SaveManager* store = SaveManager::Instance.get()) {
        const float setting = store->state.quality;
        asked = std::isfinite(setting) ? std::max(static_cast<int>(setting), 0) : kDeviceBestSetting;
        if (settingSeen_ && asked != lastSetting_) QualityChange();
        settingSeen_ = true;
        lastSetting_ = asked;
    }
    const int level = std::min(asked, memoryLevel_);
    eng::Quality& quality = eng::Services::current().quality();
    if (quality.qualityLevel() != level) quality.setQualityLevel(level, false);
}

// ---- Operations for controls ----------------------------------------------------------------

void QualitySettingsAdjuster::UseOptimalResolution() {
    if (!Prefs::has(Prefs::ScreenResolutionWidth)) return;
    int width = Prefs::get(Prefs::ScreenResolutionWidth), height = Prefs::get(Prefs::ScreenResolutionHeight);
    // Lowered from the native size, so it takes the native size's orientation.
    const int nativeWidth = static_cast<int>(screenWidth), nativeHeight = static_cast<int>(screenHeight);
    if (width != height && landscape(width, height) != landscape(nativeWidth, nativeHeight)) std::swap(width, height);
    switchTo(width, height);
}

void QualitySettingsAdjuster::UseOriginalResolution() {
    if (Prefs::has(Prefs::GotOriginals)) switchTo(static_cast<int>(screenWidth), static_cast<int>(screenHeight));
}

void QualitySettingsAdjuster::QualityChange() {
    if (!desktop_ && Prefs::has(Prefs::GotOriginals)) {
        switchTo(static_cast<int>(screenWidth), static_cast<int>(screenHeight));
        Prefs::remove(Prefs::ScreenResolutionWidth);
        Prefs::remove(Prefs::ScreenResolutionCounter);
    }
    counter = 0;
    timer = 0;
}

void QualitySettingsAdjuster::ResetTimeLeft() {
    timeleft = 1 / updateRate;
}

void QualitySettingsAdjuster::reflect(eng::Reflection<QualitySettingsAdjuster>& r) {
    r.field("thisSceneType", &QualitySettingsAdjuster::thisSceneType)
        .field("currentFrameRate", &QualitySettingsAdjuster::currentFrameRate)
        .field("timerForFPS_Low", &QualitySettingsAdjuster::timerForFPS_Low)
        .field("frameRateText", &QualitySettingsAdjuster::frameRateText)
        .field("updateRate", &QualitySettingsAdjuster::updateRate)
        .field("accum", &QualitySettingsAdjuster::accum)
        .field("frames", &QualitySettingsAdjuster::frames)
        .field("timeleft", &QualitySettingsAdjuster::timeleft)
        .field("counter", &QualitySettingsAdjuster::counter)
        .field("timer", &QualitySettingsAdjuster::timer)
        .field("screenWidth", &QualitySettingsAdjuster::screenWidth)
        .field("screenHeight", &QualitySettingsAdjuster::screenHeight)
        .field("RAM", &QualitySettingsAdjuster::RAM)
        .method("UseOptimalResolution", &QualitySettingsAdjuster::UseOptimalResolution)
        .method("UseOriginalResolution", &QualitySettingsAdjuster::UseOriginalResolution)
        .method("QualityChange", &QualitySettingsAdjuster::QualityChange)
        .method("ResetTimeLeft", &QualitySettingsAdjuster::ResetTimeLeft);
}

ENGINE_COMPONENT(QualitySettingsAdjuster);

}  // namespace game
