// WaveManager: the survival scene's endless run of enemy waves. Each wave is prepared from
// its composition, counted down on the player's HUD, released to the wave spawners, and
// followed by the next once every soldier of the wave is gone. After the last wave the run
// goes on from wave 5. Game over stops it for good (stopRun).
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/reflection.h"
#include "engine/routine/routine.h"
#include "game/player/wave_spawner.h"
#include "game/waves/wave_texts.h"

namespace eng {
class Text;
class RectLayout;
}  // namespace eng

namespace game {

class FirstPersonPlayer;

// One wave; entry i of each list configures the i-th wave spawner.
struct WaveComposition {
    std::vector<int> NpcCounts;     // soldiers that spawner makes in this wave
    std::vector<int> NpcLoads;      // most of them alive at once
    std::vector<float> NpcDelay;    // seconds between two spawns
    std::vector<std::string> NpcTypes;  // the soldier template
};

class WaveManager : public eng::Component, public WaveSpawnerListener {
public:
    // The wrap after the last wave goes on from this wave, so a run needs at least this many.
    static constexpr int kWrapWave = 5;

    eng::Ref<FirstPersonPlayer> FPSPlayerComponent;
    std::vector<eng::Ref<WaveSpawner>> NpcSpawners;
    std::vector<WaveComposition> waves;
    float warmupTime = 30;
    float startTime = -512;
    float countDown = 0;
    int NpcsToSpawn = 0;
    int killedNpcs = 0;
    int waveNumber = 0;
    const eng::AudioClip* waveStartFx = nullptr;
    const eng::AudioClip* waveEndFx = nullptr;
    eng::Ref<eng::AudioSource> asource;
    bool fxPlayed = false;
    bool fxPlayed2 = false;
    bool lastWave = false;
    eng::Ref<WaveNumberText> WaveText;
    eng::Ref<WaveNumberText> WaveTextShadow;
    eng::Ref<WarmupCountdownText> WarmupText;
    eng::Ref<WarmupCountdownText> WarmupTextShadow;
    eng::Ref<eng::SceneObject> RegainHelath;
    eng::Ref<eng::SceneObject> WaitPanel;
    eng::Color tempColor{1, 1, 1, 1};
    eng::Color tempColor2{1, 1, 1, 1};
    eng::Ref<eng::Text> WarmupUIText1;
    eng::Ref<eng::Text> WarmupUIText2;
    eng::Vec2 warmupTextPos1Orig{0, 0};
    eng::Vec2 warmupTextPos2Orig{0, 0};
    eng::Vec2 warmupTextPos1{0, 0};
    eng::Vec2 warmupTextPos2{0, 0};
    eng::Ref<eng::SceneObject> tryGunPanel;

    // Totals of the whole run, for the game-over lines: the per-wave counts reset and wrap.
    int runKills = 0;
    int runWavesCompleted = 0;
    // Set by stopRun: no routine runs, the spawners stay paused, kills are not counted.
    bool runOver = false;

    // Game over: ends the routines, pauses every spawner, hides the wait and try-gun panels.
    void stopRun();

    void SpawnedNpcGone(WaveSpawner& spawner) override;

    static void reflect(eng::Reflection<WaveManager>& r);

    void start() override;
    void fixedUpdate() override;

private:
    bool findHud();
    bool wavesUsable() const;
    void startWave();
    void prepareWave();
    eng::Routine waveRoutine();
    eng::Routine fadeRoutine();
    eng::Routine textDelay();
    void setWarmupGui(float value);
    void showHudTexts(bool shown);

    eng::RoutineHandle wave_;
    eng::RoutineHandle fade_;
    eng::Ref<eng::RectLayout> layout1_;
    eng::Ref<eng::RectLayout> layout2_;
    bool waveCleared_ = false;
};

}  // namespace game
