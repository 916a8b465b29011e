/*
 * Plays short cues through one shared source and, separately, ambience clips at intervals. For
 * cues, awake settles which manager is the instance, start fetches the source, and from then on
 * each named method hands its own clip to playCue. The ambience component makes sure in start that
 * it has a source, then leaves the playing to an endless routine.
 */
#include "game/profile/sound_manager.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/single_instance.h"

namespace game {

// ---- SoundManager ---------------------------------------------------------------------

void SoundManager::awake() {
    // The claim is made before start runs, so Instance can be set while _audio is still empty;
    // playCue drops a cue that falls in that gap.
    eng::claimSingleInstance(Instance, *this);
}

void SoundManager::start() {
    _audio = getComponent<eng::AudioSource>();
}

// The cue methods all end here, so the test for a source not yet fetched stands in one place. The
// clip is passed on as it is, null included.
void SoundManager::playCue(const eng::AudioClip* clip) {
    if (_audio) _audio->playOneShot(clip);
}

void SoundManager::PlayButtonSound() {
    playCue(buttonClick);
}
void SoundManager::ApprovedToFireSound() {
    playCue(ApprovedToFire);
}
void SoundManager::RevivePanelSound() {
    playCue(ReviveSound);
}
void SoundManager::HeadShotSound() {
    playCue(headShot);
}
void SoundManager::enemyDownSound() {
    playCue(enemyDown);
}
void SoundManager::doubleKillSound() {
    playCue(doubleKill);
}
void SoundManager::trippleKillSound() {
    playCue(trippleKill);
}
void SoundManager::GameCompleteSound() {
    playCue(GameComplete);
}
void SoundManager::GameOverSound() {
    playCue(GameOver);
}
void SoundManager::DailyrewardClaimSound() {
    playCue(DailyrewardClaim);
}
void SoundManager::PowersCollectingSound() {
    playCue(CollectingPowers);
}
void SoundManager::PlayFireSound() {
    playCue(fireShot);
}
void SoundManager::EngageToFireSound() {
    playCue(EngageToFire);
}
void SoundManager::MaleHelpSound() {
    playCue(MaleHelp);
}
void SoundManager::FemaleHelpSound() {
    playCue(Femalehelp);
}
void SoundManager::TimerBombSound() {
    playCue(TimerBomb);
}

// Stops the shared source as a whole, so it cannot single out one cue: a click and a game-over
// sound end together.
void SoundManager::StopAudio() {
    if (_audio) _audio->stop();
}

// Each string repeats its member's spelling, odd capitals included, but the compiler does not
// notice when the two drift apart.
void SoundManager::reflect(eng::Reflection<SoundManager>& r) {
    r.field("buttonClick", &SoundManager::buttonClick)
        .field("fireShot", &SoundManager::fireShot)
        .field("EngageToFire", &SoundManager::EngageToFire)
        .field("ApprovedToFire", &SoundManager::ApprovedToFire)
        .field("ReviveSound", &SoundManager::ReviveSound)
        .field("MaleHelp", &SoundManager::MaleHelp)
        .field("Femalehelp", &SoundManager::Femalehelp)
        .field("enemyDown", &SoundManager::enemyDown)
        .field("doubleKill", &SoundManager::doubleKill)
        .field("trippleKill", &SoundManager::trippleKill)
        .field("headShot", &SoundManager::headShot)
        .field("GameComplete", &SoundManager::GameComplete)
        .field("GameOver", &SoundManager::GameOver)
        .field("DailyrewardClaim", &SoundManager::DailyrewardClaim)
        .field("TimerBomb", &SoundManager::TimerBomb)
        .field("CollectingPowers", &SoundManager::CollectingPowers)
        .method("PlayButtonSound", &SoundManager::PlayButtonSound)
        .method("ApprovedToFireSound", &SoundManager::ApprovedToFireSound)
        .method("RevivePanelSound", &SoundManager::RevivePanelSound)
        .method("HeadShotSound", &SoundManager::HeadShotSound)
        .method("enemyDownSound", &SoundManager::enemyDownSound)
        .method("doubleKillSound", &SoundManager::doubleKillSound)
        .method("trippleKillSound", &SoundManager::trippleKillSound)
        .method("GameCompleteSound", &SoundManager::GameCompleteSound)
        .method("GameOverSound", &SoundManager::GameOverSound)
        .method("DailyrewardClaimSound", &SoundManager::DailyrewardClaimSound)
        .method("PowersCollectingSound", &SoundManager::PowersCollectingSound)
        .method("PlayFireSound", &SoundManager::PlayFireSound)
        .method("EngageToFireSound", &SoundManager::EngageToFireSound)
        .method("MaleHelpSound", &SoundManager::MaleHelpSound)
        .method("FemaleHelpSound", &SoundManager::FemaleHelpSound)
        .method("TimerBombSound", &SoundManager::TimerBombSound)
        .method("StopAudio", &SoundManager::StopAudio);
}

ENGINE_COMPONENT(SoundManager);

// ---- RandomBackgroundSound ------------------------------------------------------------

void RandomBackgroundSound::start() {
    if (!audioSource) audioSource = &gameObject().addComponent<eng::AudioSource>();
    startRoutine(playAtIntervals());
}

eng::Routine RandomBackgroundSound::playAtIntervals() {
    while (true) {
        // The wait comes first, so with the default interval the first clip sounds after 3
        // seconds. It also stands ahead of the continue below: with an empty list the loop still
        // gives up control each round instead of spinning. The interval is read anew each round,
        // so a change counts from the next wait.
        co_await eng::seconds(interval);
        if (audioClips.empty() || !audioSource) continue;
        // Setting the clip and calling play, unlike the one-shots above, replaces a clip that is
        // still sounding. The list is read at each pick, so it may change between rounds.
        audioSource->clip = audioClips[eng::Random::range(0, static_cast<int>(audioClips.size()))];
        audioSource->play();
    }
}

void RandomBackgroundSound::reflect(eng::Reflection<RandomBackgroundSound>& r) {
    r.field("audioSource", &RandomBackgroundSound::audioSource)
        .field("audioClips", &RandomBackgroundSound::audioClips)
        .field("interval", &RandomBackgroundSound::interval);
}

ENGINE_COMPONENT(RandomBackgroundSound);

}  // namespace game
