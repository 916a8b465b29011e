// SoundManager: the one shared player of short sound effects, living for the whole run on
// a start-up object that survives scene loads. Every cue is a one-shot on the manager's own
// audio source, so all follow that source's volume (the profile's `sound`). No music.
// RandomBackgroundSound: ambience, a random clip from a list every `interval` seconds.
#pragma once

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/reflection.h"
#include "engine/routine/routine.h"

namespace game {

class SoundManager : public eng::Component {
public:
    // The live manager; a copy created while one lives destroys its own object.
    static inline eng::Ref<SoundManager> Instance;
    // A sound number shared by every NPC's damage, which sets it to 1 when enabled; nothing
    // plays by it.
    static inline int soundNumb = 0;

    // The audio source on the manager's object, fetched on its first frame; cues before
    // then are skipped. Others set its volume and stop it.
    eng::Ref<eng::AudioSource> _audio;

    // One clip per cue, named in the audio clip table; an empty one is silent.
    const eng::AudioClip* buttonClick = nullptr;
    const eng::AudioClip* fireShot = nullptr;
    const eng::AudioClip* EngageToFire = nullptr;
    const eng::AudioClip* ApprovedToFire = nullptr;
    const eng::AudioClip* ReviveSound = nullptr;
    const eng::AudioClip* MaleHelp = nullptr;
    const eng::AudioClip* Femalehelp = nullptr;
    const eng::AudioClip* enemyDown = nullptr;
    const eng::AudioClip* doubleKill = nullptr;
    const eng::AudioClip* trippleKill = nullptr;
    const eng::AudioClip* headShot = nullptr;
    const eng::AudioClip* GameComplete = nullptr;
    const eng::AudioClip* GameOver = nullptr;
    const eng::AudioClip* DailyrewardClaim = nullptr;
    const eng::AudioClip* TimerBomb = nullptr;
    const eng::AudioClip* CollectingPowers = nullptr;

    // The click cue every menu button plays first, when a sound manager exists.
    static void PlayClick() {
        if (Instance) Instance->PlayButtonSound();
    }

    // Each plays its clip once over whatever is sounding.
    void PlayButtonSound();
    void ApprovedToFireSound();
    void RevivePanelSound();
    void HeadShotSound();
    void enemyDownSound();
    void doubleKillSound();
    void trippleKillSound();
    void GameCompleteSound();
    void GameOverSound();
    void DailyrewardClaimSound();
    void PowersCollectingSound();
    void PlayFireSound();
    void EngageToFireSound();
    void MaleHelpSound();
    void FemaleHelpSound();
    void TimerBombSound();
    // Cuts every cue that is sounding.
    void StopAudio();

    static void reflect(eng::Reflection<SoundManager>& r);

protected:
    void awake() override;
    void start() override;

private:
    void playCue(const eng::AudioClip* clip);
};

class RandomBackgroundSound : public eng::Component {
public:
    // Empty: a source is added to this object on the first frame.
    eng::Ref<eng::AudioSource> audioSource;
    std::vector<const eng::AudioClip*> audioClips;
    float interval = 3;  // scaled seconds between two plays; the first comes after one

    static void reflect(eng::Reflection<RandomBackgroundSound>& r);

protected:
    void start() override;

private:
    eng::Routine playAtIntervals();
};

}  // namespace game
