/*
 * Runs both sound components in an engine at 50 frames per second and judges them mostly by what
 * the audio mixer recorded. Managers get a frame before their cues are expected to sound. The
 * ambience tests stop shortly before and shortly after a play is due, which pins down the interval
 * without naming an exact frame.
 */
#include "game/profile/sound_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"

namespace game {
namespace {

using eng::AudioClipTable;
using eng::AudioMixer;

// Adds the source as well, since the manager looks for one on its object and creates none. Two
// cues get clips; the rest stay null, which the silent-cue test uses.
SoundManager& makeManager(eng::SceneObject& object) {
    object.addComponent<eng::AudioSource>().playOnAwake = false;
    SoundManager& manager = object.addComponent<SoundManager>();
    manager.buttonClick = &AudioClipTable::current().add("test_click", 0.2f);
    manager.GameOver = &AudioClipTable::current().add("test_game_over", 2.0f);
    return manager;
}

// Leaves out objects already marked for destruction, since a scene can still list them.
int managersLoaded(eng::Engine& engine) {
    int count = 0;
    for (eng::Scene* scene : engine.scenes().loadedScenes()) {
        for (const auto& object : scene->objects()) {
            if (!object->destroyPending()) count += int(object->getComponents<SoundManager>().size());
        }
    }
    return count;
}

class SoundManagerTest : public testing::Test {
protected:
    eng::Engine engine{{.framesPerSecond = 50}};
};

TEST_F(SoundManagerTest, ASecondManagerInALoadedSceneDestroysItselfAndCuesStayWithTheFirst) {
    SoundManager& first = makeManager(eng::SceneObject::create("SoundManager"));
    // The next scene brings a manager of its own, which makes the duplicate while the first is
    // still alive.
    engine.scenes().registerScene("Next",
                                  [](eng::Scene& scene) { makeManager(scene.createObject("SoundManager")); });
    engine.frame();
    ASSERT_TRUE(engine.scenes().loadScene("Next"));
    engine.runFrames(2);
    EXPECT_EQ(engine.scenes().activeScene().name(), "Next");
    EXPECT_EQ(managersLoaded(engine), 1);
    ASSERT_EQ(SoundManager::Instance, &first);

    SoundManager::Instance->PlayButtonSound();
    ASSERT_EQ(AudioMixer::instance().history().size(), 1u);
    EXPECT_EQ(AudioMixer::instance().history()[0].sourcePath, "SoundManager");
    EXPECT_TRUE(AudioMixer::instance().history()[0].oneShot);
    // The source is compared as well because the path cannot tell the managers apart: both objects
    // are named SoundManager.
    EXPECT_EQ(AudioMixer::instance().voices()[0].source, first._audio);
}

TEST_F(SoundManagerTest, CuesOverlapAndStopAudioCutsThemAll) {
    SoundManager& manager = makeManager(eng::SceneObject::create("SoundManager"));
    engine.frame();
    manager.GameOverSound();
    manager.PlayButtonSound();
    manager.PlayButtonSound();
    // The click is listed twice, so a repeated cue starts a second voice rather than restarting
    // the first.
    EXPECT_EQ(AudioMixer::instance().soundingClips(),
              (std::vector<std::string>{"test_game_over", "test_click", "test_click"}));
    manager.StopAudio();
    EXPECT_TRUE(AudioMixer::instance().soundingClips().empty());
}

TEST_F(SoundManagerTest, CuesBeforeTheFirstFrameOrWithoutAClipAreSilent) {
    SoundManager& manager = makeManager(eng::SceneObject::create("SoundManager"));
    manager.PlayButtonSound();  // _audio is fetched on the first frame
    engine.frame();
    manager.TimerBombSound();  // no clip set
    EXPECT_EQ(AudioMixer::instance().history().size(), 0u);
}

class RandomBackgroundSoundTest : public testing::Test {
protected:
    RandomBackgroundSound& makeAmbience(std::vector<const eng::AudioClip*> clips) {
        RandomBackgroundSound& ambience =
            eng::SceneObject::create("Ambience").addComponent<RandomBackgroundSound>();
        ambience.audioClips = std::move(clips);
        return ambience;
    }
    int plays(const char* clip) { return AudioMixer::instance().playCount(clip); }

    // A frame lasts 0.02 seconds, so a margin of 0.1 seconds around a due play spans five frames.
    eng::Engine engine{{.framesPerSecond = 50}};
    const eng::AudioClip& wind = AudioClipTable::current().add("test_wind", 1.0f);
    const eng::AudioClip& crow = AudioClipTable::current().add("test_crow", 1.0f);
};

TEST_F(RandomBackgroundSoundTest, OneClipReplaysEveryIntervalStartingAfterTheFirst) {
    RandomBackgroundSound& ambience = makeAmbience({&wind});
    // Plays fall due at about 3 and 6 seconds: none by 2.9, one by 3.1, two by 6.1.
    engine.runFor(2.9);
    EXPECT_EQ(plays("test_wind"), 0);
    engine.runFor(0.2);
    EXPECT_EQ(plays("test_wind"), 1);
    engine.runFor(3.0);
    EXPECT_EQ(plays("test_wind"), 2);
    // A source was added, since none was set.
    ASSERT_TRUE(ambience.audioSource);
    EXPECT_EQ(&ambience.audioSource->gameObject(), &ambience.gameObject());
    EXPECT_EQ(ambience.audioSource->clip, &wind);
}

TEST_F(RandomBackgroundSoundTest, EmptyListNeverPlays) {
    makeAmbience({});
    engine.runFor(20);
    EXPECT_TRUE(AudioMixer::instance().history().empty());
}

TEST_F(RandomBackgroundSoundTest, StandsStillWhileTheTimeScaleIsZero) {
    makeAmbience({&wind});
    engine.runFor(2.0);
    eng::Time::setTimeScale(0);
    // These 30 seconds would hold ten intervals, but the wait counts scaled time and stays at 2.0.
    // The next 0.9 brings it to 2.9, still short of 3, and the last 0.2 to 3.1.
    engine.runFor(30);
    EXPECT_EQ(plays("test_wind"), 0);
    eng::Time::setTimeScale(1);
    engine.runFor(0.9);
    EXPECT_EQ(plays("test_wind"), 0);
    engine.runFor(0.2);
    EXPECT_EQ(plays("test_wind"), 1);
}

TEST_F(RandomBackgroundSoundTest, EachPlayCutsThePreviousClipAndEveryClipGetsChosen) {
    RandomBackgroundSound& ambience = makeAmbience({&wind, &crow});
    ambience.interval = 0.5f;  // shorter than the clips: each play cuts the last
    engine.runFor(20.1);
    // 20.1 seconds hold 40 intervals of 0.5. The pick is random, so only the sum of both counts is
    // fixed.
    EXPECT_EQ(plays("test_wind") + plays("test_crow"), 40);
    EXPECT_GT(plays("test_wind"), 0);
    EXPECT_GT(plays("test_crow"), 0);
    // Each clip lasts 1 second, twice the interval, so overlapping plays would show here as a
    // second voice.
    EXPECT_EQ(AudioMixer::instance().soundingClips().size(), 1u);
}

}  // namespace
}  // namespace game
