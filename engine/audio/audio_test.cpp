/*
 * Plays clips of known length on an Engine at 50 frames a second and checks voice positions, the
 * names now sounding and the history of starts. Nothing is heard, so timing is judged by
 * arithmetic on clip lengths. The fixture and the codec test add clips to the process-wide table,
 * while the table tests load JSON into local tables and run no engine.
 */
#include "engine/audio/audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/services/log.h"

namespace eng {
namespace {

using Names = std::vector<std::string>;

class AudioTest : public testing::Test {
protected:
    // Members initialise in declaration order, not in the order written here: engine comes before
    // mixer, so AudioMixer::instance() finds a running engine. Adding the clips again for each
    // test only sets the same lengths on the same objects.
    AudioTest()
        : click(AudioClipTable::current().add("test-click", 0.25f)),
          shot(AudioClipTable::current().add("test-shot", 0.5f)),
          music(AudioClipTable::current().add("test-music", 1.0f)),
          mixer(AudioMixer::instance()) {}

    // The clip is assigned after the component is added, so playOnAwake has nothing to start if
    // the source is enabled on being added.
    AudioSource& makeSource(const std::string& name, const AudioClip* clip = nullptr) {
        AudioSource& s = SceneObject::create(name).addComponent<AudioSource>();
        s.clip = clip;
        return s;
    }

    // 50 frames a second: 0.02 real seconds each.
    Engine engine{{.framesPerSecond = 50}};
    const AudioClip& click;
    const AudioClip& shot;
    const AudioClip& music;
    AudioMixer& mixer;
};

TEST_F(AudioTest, OneShotsOverlapAndEachEndsAfterItsLength) {
    AudioSource& gun = makeSource("Gun");
    gun.playOneShot(&shot);
    engine.runFor(0.1);
    gun.playOneShot(&click);
    gun.playOneShot(&click, 0.5f);
    // One name per voice in starting order, so the overlapping clicks appear twice.
    EXPECT_EQ(mixer.soundingClips(), (Names{"test-shot", "test-click", "test-click"}));
    EXPECT_TRUE(gun.isPlaying());

    engine.runFor(0.24);  // the clicks are 0.01 s short of their end
    EXPECT_EQ(mixer.soundingClips(), (Names{"test-shot", "test-click", "test-click"}));
    // This frame takes the clicks from 0.24 to 0.26 s, past their 0.25 s.
    engine.frame();
    EXPECT_EQ(mixer.soundingClips(), Names{"test-shot"});
    // The shot has then run 0.1 + 0.24 + 0.02 + 0.16 = 0.52 s, past its 0.5 s.
    engine.runFor(0.16);  // 0.5 s after the shot started
    EXPECT_TRUE(mixer.soundingClips().empty());
    EXPECT_FALSE(gun.isPlaying());

    // All voices have ended, yet the three starts stay on record.
    ASSERT_EQ(mixer.history().size(), 3u);
    EXPECT_EQ(mixer.history()[1].clip, "test-click");
    EXPECT_EQ(mixer.history()[1].sourcePath, "Gun");
    EXPECT_NEAR(mixer.history()[1].realTime, 0.1, 1e-9);
    EXPECT_EQ(mixer.playCount("test-click"), 2);
}

TEST_F(AudioTest, SoundsRunInRealTimeAndHoldWhileTheListenerIsPaused) {
    AudioSource& menuMusic = makeSource("Music", &music);
    AudioSource& ui = makeSource("UI", &music);
    ui.ignoreListenerPause = true;
    menuMusic.play();
    ui.play();
    // Stops scaled time only; the positions below still advance by real time.
    Time::setTimeScale(0);
    engine.runFor(0.2);
    EXPECT_NEAR(menuMusic.time(), 0.2, 1e-5);

    AudioListener::setPause(true);
    engine.runFor(0.5);
    EXPECT_NEAR(menuMusic.time(), 0.2, 1e-5);
    // 0.2 s before the listener pause plus the 0.5 s during it.
    EXPECT_NEAR(ui.time(), 0.7, 1e-5);
    EXPECT_TRUE(menuMusic.isPlaying());  // held, not stopped
    // Both sources play the same clip, so a single name shows that one of them is held.
    EXPECT_EQ(mixer.soundingClips(), Names{"test-music"});
    // Voice 0 is menuMusic, the first one started.
    EXPECT_EQ(mixer.effectiveVolume(mixer.voices()[0]), 0);

    AudioListener::setPause(false);
    // menuMusic goes from 0.2 to 0.6 s, while ui passes 0.7 + 0.4 = 1.1 s of a 1 s clip.
    engine.runFor(0.4);
    EXPECT_NEAR(menuMusic.time(), 0.6, 1e-5);
    EXPECT_FALSE(ui.isPlaying());  // its second ran out
}

TEST_F(AudioTest, PitchLoopPauseAndStopShapeTheMainClip) {
    AudioSource& engineHum = makeSource("Hum", &music);
    engineHum.loop = true;
    engineHum.pitch = 2;
    engineHum.play();
    // 0.7 s at pitch 2 is 1.4 s, which wraps to 0.4.
    engine.runFor(0.7);  // 1.4 s of a 1 s clip, looped
    EXPECT_NEAR(engineHum.time(), 0.4, 1e-4);

    engineHum.pause();
    engine.runFor(0.5);
    EXPECT_FALSE(engineHum.isPlaying());
    EXPECT_TRUE(engineHum.isPaused());
    EXPECT_NEAR(engineHum.time(), 0.4, 1e-4);
    engineHum.unPause();
    EXPECT_TRUE(engineHum.isPlaying());

    engineHum.playOneShot(&click);
    engineHum.stop();  // the one-shot goes with the clip
    // stop() removes voices at once, with no frame needed in between.
    EXPECT_TRUE(mixer.voices().empty());
    EXPECT_EQ(engineHum.time(), 0);
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
    SceneObject& o = SceneObject::create("Ambience");
    // Inactive before the source is added, so the clip can be set before anything tries to play.
    o.setActive(false);
    AudioSource& s = o.addComponent<AudioSource>();
    s.clip = &music;
    EXPECT_FALSE(s.isPlaying());
    // Activation reaches onEnable(), which plays because playOnAwake is on by default.
    o.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());

    // Created just before the refused play() so that it captures that warning.
    LogCapture log;
    s.play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(log.contains("Can not play a disabled audio source: Ambience"));
}

TEST_F(AudioTest, VoicesOfADestroyedSourceEnd) {
    AudioSource& s = makeSource("Crate", &music);
    s.play();
    destroy(&s.gameObject());
    // After one frame the voice must be gone, whether onDestroy() removed it or advance() found it
    // without a source. Its start still counts in the history.
    engine.frame();
    EXPECT_TRUE(mixer.voices().empty());
    EXPECT_EQ(mixer.playCount("test-music"), 1);
}

struct TableCase {
    const char* json;
    // Looked for anywhere in the error, so a case may give just the part that matters.
    const char* message;
};

TEST(AudioClipTableTest, RefusesABadTableNamingTheClipAndField) {
    TableCase cases[] = {
        {R"({"clips": [{"name": "a", "length": 1}, {"length": 1}]})",
         "audio.json: clips[1]: field 'name' is missing"},
        {R"({"clips": [{"name": "a"}]})", "audio.json: clips[0]: field 'length' is missing"},
        {R"({"clips": [{"name": "a", "length": -1}]})",
         "clips[0]: field 'length': expected seconds (0 or more)"},
        {R"({"clips": [{"name": "", "length": 1}]})", "clips[0]: field 'name': expected a non-empty string"},
        {R"({"clips": [{"name": "a", "length": 1e300}]})", "clips[0]: field 'length': expected seconds"},
        {R"({"clips": [{"name": "a", "length": 1}, {"name": "a", "length": 2}]})",
         "clips[1]: field 'name': 'a' is listed twice"},
        {R"({"clips": [{"name": "a", "length": 1, "volume": 2}]})", "clips[0]: unknown field 'volume'"},
        {R"({"sounds": []})", "expected an object with a \"clips\" list"},
    };
    for (const TableCase& c : cases) {
        // A new table for each case, so size 0 proves the refusal. In the first case clips[0] is
        // valid and must still not be added.
        AudioClipTable table;
        std::string error;
        EXPECT_FALSE(table.loadJson(Json::parse(c.json), "audio.json", error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(table.size(), 0u) << "a refused table adds nothing";
    }
}

TEST(AudioClipTableTest, ReadsAFileAndReloadingKeepsEarlierClipsInPlace) {
    // The process id keeps test processes running at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("audio-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Each stream is a temporary, closed and flushed at the end of its statement, before
    // loadFile() reads the file.
    std::ofstream(folder / "audio.json") << R"({"clips": [{"name": "click", "length": 0.25}]})";
    std::ofstream(folder / "broken.json") << R"({"clips": [)";
    // 1e400 is too large even for a double, so reading the file fails, unlike 1e300 above, which
    // parses and is refused by the float range check.
    std::ofstream(folder / "huge.json") << R"({"clips": [{"name": "a", "length": 1e400}]})";

    AudioClipTable table;
    std::string error;
    ASSERT_TRUE(table.loadFile(folder / "audio.json", error)) << error;
    const AudioClip* clickClip = table.find("click");
    ASSERT_NE(clickClip, nullptr);
    EXPECT_FLOAT_EQ(clickClip->lengthSeconds, 0.25f);
    // Updates "click" and adds "x". The pointer taken earlier must stay the same and show the new
    // length.
    ASSERT_TRUE(table.loadJson(
        Json::parse(R"({"clips": [{"name": "click", "length": 0.3}, {"name": "x", "length": 1}]})"),
        "more.json", error));
    EXPECT_EQ(table.find("click"), clickClip);
    EXPECT_FLOAT_EQ(clickClip->lengthSeconds, 0.3f);

    // These three fail while the file is being read, before any clip is looked at, and the message
    // still names the file.
    EXPECT_FALSE(table.loadFile(folder / "broken.json", error));
    EXPECT_NE(error.find("broken.json"), std::string::npos) << error;
    EXPECT_FALSE(table.loadFile(folder / "huge.json", error));
    EXPECT_NE(error.find("huge.json: field 'length': number overflow"), std::string::npos) << error;
    EXPECT_FALSE(table.loadFile(folder / "missing.json", error));
    EXPECT_NE(error.find("missing.json: cannot be read"), std::string::npos) << error;
    std::filesystem::remove_all(folder);
}

TEST(AudioClipCodecTest, SceneFilesNameClipsAndUnknownNamesAreRefused) {
    // The codec's read() takes a context but does not use it for clips, so this stub only
    // satisfies the signature.
    struct NoPaths : FieldContext {
        SceneObject* resolveObject(const std::string&) const override { return nullptr; }
    } context;
    // Added to the shared table because that is where the codec looks names up.
    const AudioClip& known = AudioClipTable::current().add("codec-known", 1);
    const AudioClip* out = nullptr;
    FieldCodec<const AudioClip*>::read(out, "codec-known", context);
    EXPECT_EQ(out, &known);
    EXPECT_EQ(FieldCodec<const AudioClip*>::write(out), "codec-known");
    // nullptr converts to JSON null, which clears the pointer set above.
    FieldCodec<const AudioClip*>::read(out, nullptr, context);
    EXPECT_EQ(out, nullptr);
    EXPECT_THROW(FieldCodec<const AudioClip*>::read(out, "codec-unknown", context), FieldError);
}

}  // namespace
}  // namespace eng
