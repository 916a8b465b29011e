/*
 * Drives the survival waves as a chain of routines over shared counters and HUD texts. start finds
 * the HUD and checks the wave list, then startWave launches waveRoutine, which prepares a wave,
 * counts down, releases the paused spawners and hands the texts to fadeRoutine. Spawners report
 * lost soldiers through SpawnedNpcGone, and the report that completes the wave starts the next
 * one. The handles wave_ and fade_ let a new wave or stopRun end whatever is still running, so
 * those routines must be started through them. Once runOver is set, no new wave begins.
 */
#include "game/waves/wave_manager.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/services/log.h"
#include "engine/ui/widgets.h"
#include "game/camera/camera_control.h"
#include "game/player/first_person_player.h"

namespace eng {

// A wave in a scene file: {"NpcCounts": [..], "NpcLoads": [..], "NpcDelay": [..], "NpcTypes": [..]}.
template <>
struct FieldCodec<game::WaveComposition> {
    static constexpr const char* kName = "wave composition";
    static void read(game::WaveComposition& out, const Json& v, const FieldContext& context) {
        if (!v.is_object()) detail::wrongType(kName, v);
        // Filling a fresh value means that a key left out yields an empty list, not the one out
        // held before. wavesUsable later refuses such a list if there are spawners to configure.
        game::WaveComposition wave;
        // One lambda serves lists of int, float and string: the codec is picked from the type of
        // the list passed in.
        const auto list = [&](const char* key, auto& into) {
            if (v.contains(key)) FieldCodec<std::decay_t<decltype(into)>>::read(into, v.at(key), context);
        };
        list("NpcCounts", wave.NpcCounts);
        list("NpcLoads", wave.NpcLoads);
        list("NpcDelay", wave.NpcDelay);
        list("NpcTypes", wave.NpcTypes);
        out = std::move(wave);
    }
    static Json write(const game::WaveComposition& wave) {
        return Json{{"NpcCounts", FieldCodec<std::vector<int>>::write(wave.NpcCounts)},
                    {"NpcLoads", FieldCodec<std::vector<int>>::write(wave.NpcLoads)},
                    {"NpcDelay", FieldCodec<std::vector<float>>::write(wave.NpcDelay)},
                    {"NpcTypes", FieldCodec<std::vector<std::string>>::write(wave.NpcTypes)}};
    }
};

}  // namespace eng

namespace game {

namespace {
constexpr float kLaterWaveHold = 3;      // seconds a later wave's announcement stays before counting
// The count runs on below zero after the release, so the start message stays for 2.75 seconds
// before it fades.
constexpr float kFadeFromCountDown = -2.75f;
constexpr float kFadeDropPerSecond = 9;  // canvas pixels the warm-up texts sink per second
constexpr int kFirstTryGunWave = 3;
constexpr int kLastTryGunWave = 9;

void show(const eng::Ref<eng::SceneObject>& object, bool shown) {
    if (object) object->setActive(shown);
}
}  // namespace

// The checks run in this order because the first failure ends the attempt, leaving one error in
// the log. Everything after them uses the four HUD texts without testing for null.
void WaveManager::start() {
    if (!findHud() || !wavesUsable()) {
        setEnabled(false);
        return;
    }
    asource = &gameObject().addComponent<eng::AudioSource>();
    asource->spatialBlend = 0;
    for (auto* text : {WaveText.get(), WaveTextShadow.get()}) {
        text->setWaveGui(waveNumber);
        text->setWaveGui2(NpcsToSpawn - killedNpcs);
    }
    // The fade works on these copies of the colours; prepareWave puts their alpha back to 1 and
    // leaves the hue alone.
    tempColor = WarmupText->textColor;
    tempColor2 = WarmupTextShadow->textColor;
    setWarmupGui(countDown);
    WarmupUIText1 = WarmupText->gameObject().getComponent<eng::Text>();
    WarmupUIText2 = WarmupTextShadow->gameObject().getComponent<eng::Text>();
    layout1_ = WarmupText->gameObject().getComponent<eng::RectLayout>();
    layout2_ = WarmupTextShadow->gameObject().getComponent<eng::RectLayout>();
    // The resting positions must be recorded before the first routine runs, since the fade moves
    // the layouts and waveRoutine returns them to these values.
    if (layout1_) warmupTextPos1Orig = layout1_->anchoredPosition;
    if (layout2_) warmupTextPos2Orig = layout2_->anchoredPosition;
    startWave();
    startRoutine(textDelay());
}

// The player the main camera's controller follows, and its four HUD texts; without them the
// manager has nothing to count down on and stops here, once.
bool WaveManager::findHud() {
    // A player that is already set is kept, and the camera is then not consulted at all.
    if (!FPSPlayerComponent) {
        const eng::Camera* camera = eng::Camera::main();
        const CameraControl* view = camera ? camera->getComponent<CameraControl>() : nullptr;
        if (!view) {
            eng::Log::error("WaveManager '" + gameObject().path() +
                            "' finds no camera controller on the main camera; the waves do not run.");
            return false;
        }
        if (view->playerObj) FPSPlayerComponent = view->playerObj->getComponent<FirstPersonPlayer>();
    }
    FirstPersonPlayer* player = FPSPlayerComponent.get();
    if (!player) {
        eng::Log::error("WaveManager '" + gameObject().path() + "' finds no player; the waves do not run.");
        return false;
    }
    // The second argument is a typed null pointer whose type alone matters: it tells the lambda
    // which component to look up. An empty object gives null, which the joint check below reports.
    const auto part = [](const eng::Ref<eng::SceneObject>& object, auto* type) {
        using T = std::remove_pointer_t<decltype(type)>;
        return object ? object->getComponent<T>() : nullptr;
    };
    WaveText = part(player->waveUiObj, static_cast<WaveNumberText*>(nullptr));
    WaveTextShadow = part(player->waveUiObjShadow, static_cast<WaveNumberText*>(nullptr));
    WarmupText = part(player->warmupUiObj, static_cast<WarmupCountdownText*>(nullptr));
    WarmupTextShadow = part(player->warmupUiObjShadow, static_cast<WarmupCountdownText*>(nullptr));
    if (!WaveText || !WaveTextShadow || !WarmupText || !WarmupTextShadow) {
        eng::Log::error("WaveManager '" + gameObject().path() +
                        "' finds no wave texts on the player's HUD; the waves do not run.");
        return false;
    }
    return true;
}

// A list the run would read past, or a wave that could never be cleared, is refused at once.
bool WaveManager::wavesUsable() const {
    const auto refuse = [this](const std::string& why) {
        eng::Log::error("WaveManager '" + gameObject().path() + "': " + why + "; the waves do not run.");
        return false;
    };
    // The wrap sets waveNumber to kWrapWave and reads waves[4], so a list of four would be read
    // past its end.
    if (static_cast<int>(waves.size()) < kWrapWave)
        return refuse("it needs at least " + std::to_string(kWrapWave) + " waves, it has " +
                      std::to_string(waves.size()));
    const std::size_t spawners = NpcSpawners.size();
    for (std::size_t w = 0; w < waves.size(); ++w) {
        const WaveComposition& wave = waves[w];
        const std::string name = "wave " + std::to_string(w + 1);
        // prepareWave indexes all four lists by spawner without a bounds check, so each must be at
        // least as long as the spawner list. Longer lists are accepted and their extra entries
        // ignored.
        if (wave.NpcCounts.size() < spawners || wave.NpcLoads.size() < spawners ||
            wave.NpcDelay.size() < spawners || wave.NpcTypes.size() < spawners)
            return refuse(name + " configures fewer spawners than the " + std::to_string(spawners) + " listed");
        int total = 0;
        for (std::size_t i = 0; i < spawners; ++i) {
            if (!NpcSpawners[i]) return refuse("wave spawner " + std::to_string(i) + " is missing");
            // A spawner with a count of 0 sits the wave out, so it needs neither a load nor a
            // template.
            if (wave.NpcCounts[i] > 0 && (wave.NpcLoads[i] < 1 || wave.NpcTypes[i].empty()))
                return refuse(name + " gives spawner " + std::to_string(i) + " soldiers but no load or template");
            total += std::max(wave.NpcCounts[i], 0);
        }
        // The next wave starts from a report of a lost soldier, and a wave without soldiers would
        // produce none. An empty spawner list is refused here too, because the total then stays 0.
        if (total == 0) return refuse(name + " has no soldiers, so it could never be cleared");
    }
    return true;
}

// The remaining count is polled at the physics step, so the HUD can trail a kill or a new wave by
// a moment. Comparing with the number already shown avoids setting the texts again when nothing
// changed; the shadow follows the same test because both are written together.
void WaveManager::fixedUpdate() {
    if (!WaveText) return;
    const int left = NpcsToSpawn - killedNpcs;
    if (WaveText->waveGui2 == left) return;
    WaveText->setWaveGui2(left);
    WaveTextShadow->setWaveGui2(left);
}

// Counts one lost soldier for the wave and for the run. With spawners set to 2 and 1 soldiers, the
// third report clears the wave. waveCleared_ then blocks a second start until prepareWave resets
// the counters, so a late report cannot complete the same wave twice.
void WaveManager::SpawnedNpcGone(WaveSpawner&) {
    if (runOver) return;
    ++killedNpcs;
    ++runKills;
    if (killedNpcs >= NpcsToSpawn && !waveCleared_) {
        waveCleared_ = true;
        ++runWavesCompleted;
        startWave();
    }
}

// runOver is set first because startWave, SpawnedNpcGone and textDelay all test it. textDelay has
// no handle to stop, so that flag is what keeps it from showing the texts again after they are
// hidden here.
void WaveManager::stopRun() {
    runOver = true;
    stopRoutine(wave_);
    stopRoutine(fade_);
    for (const auto& spawner : NpcSpawners)
        if (spawner) spawner->pauseSpawning = true;
    show(WaitPanel, false);
    show(tryGunPanel, false);
    // The count-down stops with the run; left up, it would read through the game-over panel.
    for (const eng::Ref<WarmupCountdownText>* text : {&WarmupText, &WarmupTextShadow})
        if (*text) (*text)->gameObject().setActive(false);
}

// Only one wave routine at a time: a new one replaces any still counting down.
void WaveManager::startWave() {
    if (runOver) return;
    // A wave can be cleared in the 2.75 seconds between release and fade, while its routine still
    // runs. Two routines would then both lower the one countDown.
    stopRoutine(wave_);
    wave_ = startRoutine(waveRoutine());
}

void WaveManager::setWarmupGui(float value) {
    WarmupText->setWarmupGui(value);
    WarmupTextShadow->setWarmupGui(value);
}

// Resets the shared state and loads the next composition into the spawners, leaving them paused.
// It runs once per wave, before the first pass of the countdown loop, which relies on countDown,
// fxPlayed and the text colours set here.
void WaveManager::prepareWave() {
    // The old wave's fade would otherwise hide this wave's countdown and offer.
    stopRoutine(fade_);
    waveCleared_ = false;
    // A wave cleared before its routine ended left the release mark set; this wave needs it clear.
    fxPlayed = false;
    countDown = warmupTime;
    setWarmupGui(warmupTime);
    NpcsToSpawn = 0;
    killedNpcs = 0;

    // waveNumber still names the previous wave here, and 0 before the first. With six waves, 0
    // becomes 1 and 5 becomes 6, while 6 wraps to 5. A number beyond the list starts over at 1.
    const int count = static_cast<int>(waves.size());
    if (waveNumber > count) {
        waveNumber = 1;
    } else if (waveNumber < count) {
        ++waveNumber;
    } else {
        lastWave = true;
        waveNumber = kWrapWave;
    }
    WaveText->setWaveGui(waveNumber);
    WaveTextShadow->setWaveGui(waveNumber);
    tempColor.a = 1;
    tempColor2.a = 1;
    WarmupText->waveBegins = false;
    WarmupTextShadow->waveBegins = false;

    // The first wave skips this block, so startTime keeps its default of -512 and the hold in
    // waveRoutine has already passed: its count starts at once.
    if (waveNumber > 1 || lastWave) {
        startTime = static_cast<float>(eng::Time::time());
        show(WaitPanel, true);
        // Slow motion marks every wave's end, with or without its sound.
        if (!fxPlayed2) {
            if (waveEndFx) asource->playOneShot(waveEndFx, 1);
            if (FPSPlayerComponent) FPSPlayerComponent->StartBulletTime(1);
            // The mark stays set until the wave is released, so preparing again before a release
            // does not repeat the sound and slow motion.
            fxPlayed2 = true;
        }
        lastWave = false;
    }

    const WaveComposition& wave = waves[static_cast<std::size_t>(waveNumber - 1)];
    for (std::size_t i = 0; i < NpcSpawners.size(); ++i) {
        WaveSpawner& spawner = *NpcSpawners[i];
        spawner.NpcTemplate = wave.NpcTypes[i];
        spawner.NpcsToSpawn = wave.NpcCounts[i];
        spawner.maxActiveNpcs = wave.NpcLoads[i];
        spawner.spawnDelay = wave.NpcDelay[i];
        // The sum over the spawners is the number of losses that clears the wave.
        NpcsToSpawn += spawner.NpcsToSpawn;
        // The spawners wait here until the countdown in waveRoutine lets them go.
        spawner.pauseSpawning = true;
        spawner.spawnedNpcAmt = 0;
        spawner.unlimitedSpawning = false;
    }

    // The offer is chosen once per wave, so closing it or picking an option keeps it closed.
    if (waveNumber % 2 == 1 && waveNumber != 1 && tryGunPanel) {
        tryGunPanel->setActive(true);
        if (waveNumber >= kFirstTryGunWave && waveNumber <= kLastTryGunWave) {
            // Waves 3, 5, 7 and 9 map to children 0, 1, 2 and 3; for wave 7, (7 - 3) / 2 = 2.
            // Later odd waves open the panel but leave its children as they are.
            const int chosen = (waveNumber - kFirstTryGunWave) / 2;
            int index = 0;
            for (eng::Transform* child : tryGunPanel->transform().children())
                child->gameObject().setActive(index++ == chosen);
        }
    }
}

eng::Routine WaveManager::waveRoutine() {
    prepareWave();
    for (;;) {
        // An earlier fade may have left the texts lower down, so they are put back in place while
        // the count runs.
        warmupTextPos1 = warmupTextPos1Orig;
        warmupTextPos2 = warmupTextPos2Orig;
        if (layout1_) layout1_->anchoredPosition = warmupTextPos1;
        if (layout2_) layout2_->anchoredPosition = warmupTextPos2;
        // For a later wave prepared at time 10, the count starts to fall after time 13. Until then
        // the full warm-up time stays on display.
        if (eng::Time::time() > startTime + kLaterWaveHold) {
            countDown -= eng::Time::deltaTime();
            setWarmupGui(countDown);
        }
        showHudTexts(true);
        // The release does not wait on the start sound: a scene without one still plays.
        if (countDown <= 0 && !fxPlayed) {
            // This block runs once per wave, guarded by fxPlayed, because countDown stays below
            // zero for many more frames. Clearing fxPlayed2 allows the next wave's end to be
            // marked.
            for (const auto& spawner : NpcSpawners) spawner->pauseSpawning = false;
            WarmupText->waveBegins = true;
            WarmupTextShadow->waveBegins = true;
            fxPlayed = true;
            fxPlayed2 = false;
            if (waveStartFx) asource->playOneShot(waveStartFx, 1);
        }
        if (countDown <= kFadeFromCountDown) {
            // The handle is kept so that prepareWave or stopRun can cut the fade short.
            fade_ = startRoutine(fadeRoutine());
            fxPlayed = false;
            co_return;
        }
        co_await eng::nextFrame();
    }
}

// Besides switching the texts on, this writes the colours back, undoing the transparency and the
// disabled state that a finished fade leaves behind.
void WaveManager::showHudTexts(bool shown) {
    if (WarmupUIText1) {
        WarmupUIText1->setEnabled(shown);
        WarmupUIText1->color = tempColor;
    }
    if (WarmupUIText2) {
        WarmupUIText2->setEnabled(shown);
        WarmupUIText2->color = tempColor2;
    }
}

// Alpha falls by 1 per second from 1, so the fade lasts about a second and the texts sink about 9
// pixels. The last step may take alpha slightly below 0, hence the <= test. An offer still open is
// closed in that same step.
eng::Routine WaveManager::fadeRoutine() {
    for (;;) {
        const float dt = eng::Time::deltaTime();
        tempColor.a -= dt;
        tempColor2.a -= dt;
        if (WarmupUIText1) WarmupUIText1->color = tempColor;
        if (WarmupUIText2) WarmupUIText2->color = tempColor2;
        warmupTextPos1.y -= kFadeDropPerSecond * dt;
        warmupTextPos2.y -= kFadeDropPerSecond * dt;
        if (layout1_) layout1_->anchoredPosition = warmupTextPos1;
        if (layout2_) layout2_->anchoredPosition = warmupTextPos2;
        if (tempColor.a <= 0 && tempColor2.a <= 0) {
            if (WarmupUIText1) WarmupUIText1->setEnabled(false);
            if (WarmupUIText2) WarmupUIText2->setEnabled(false);
            if (tryGunPanel && tryGunPanel->activeSelf()) tryGunPanel->setActive(false);
            co_return;
        }
        co_await eng::nextFrame();
    }
}

eng::Routine WaveManager::textDelay() {
    co_await eng::seconds(2);
    // The run may have ended during the two seconds, and stopRun has then hidden the warm-up
    // texts.
    if (runOver) co_return;
    for (auto* text : {static_cast<eng::Component*>(WaveText.get()), static_cast<eng::Component*>(WaveTextShadow.get()),
                       static_cast<eng::Component*>(WarmupText.get()),
                       static_cast<eng::Component*>(WarmupTextShadow.get())})
        if (text) text->gameObject().setActive(true);
}

// These strings are the names by which the fields and stopRun are reached from outside, so
// renaming one breaks whatever uses it. The running state is listed too: a waveNumber of 2 set
// before start makes wave 3 the first one prepared. The HUD texts, the layouts and the audio
// source are left out because start finds or creates them.
void WaveManager::reflect(eng::Reflection<WaveManager>& r) {
    r.field("FPSPlayerComponent", &WaveManager::FPSPlayerComponent)
        .field("NpcSpawners", &WaveManager::NpcSpawners)
        .field("waves", &WaveManager::waves)
        .field("warmupTime", &WaveManager::warmupTime)
        .field("startTime", &WaveManager::startTime)
        .field("countDown", &WaveManager::countDown)
        .field("NpcsToSpawn", &WaveManager::NpcsToSpawn)
        .field("killedNpcs", &WaveManager::killedNpcs)
        .field("waveNumber", &WaveManager::waveNumber)
        .field("waveStartFx", &WaveManager::waveStartFx)
        .field("waveEndFx", &WaveManager::waveEndFx)
        .field("fxPlayed", &WaveManager::fxPlayed)
        .field("fxPlayed2", &WaveManager::fxPlayed2)
        .field("lastWave", &WaveManager::lastWave)
        .field("RegainHelath", &WaveManager::RegainHelath)
        .field("WaitPanel", &WaveManager::WaitPanel)
        .field("tempColor", &WaveManager::tempColor)
        .field("tempColor2", &WaveManager::tempColor2)
        .field("warmupTextPos1Orig", &WaveManager::warmupTextPos1Orig)
        .field("warmupTextPos2Orig", &WaveManager::warmupTextPos2Orig)
        .field("warmupTextPos1", &WaveManager::warmupTextPos1)
        .field("warmupTextPos2", &WaveManager::warmupTextPos2)
        .field("tryGunPanel", &WaveManager::tryGunPanel)
        .field("runKills", &WaveManager::runKills)
        .field("runWavesCompleted", &WaveManager::runWavesCompleted)
        .field("runOver", &WaveManager::runOver)
        .method("stopRun", &WaveManager::stopRun);
}

ENGINE_COMPONENT(WaveManager);

}  // namespace game
