/*
 * Runs the profile store against a real preference file in a scratch folder and checks the live
 * record, the stored text, the log and the notice after each operation. A launch is imitated by
 * creating a SaveManager component, which loads at once, so a test that needs a stored profile
 * writes it before that. The first fixture covers loading, buying, weapon bits and the death
 * match; the second puts a failing file layer under SQLite and follows a failed save until a later
 * one succeeds. Scene changes show only after a frame is run, since loads take effect at its end.
 */
#include "game/profile/save_manager.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "engine/services/log.h"
#include "engine/services/scratch_folder_for_tests.h"
#include "engine/services/services.h"
#include "game/profile/prefs.h"
#include "game/profile/selection.h"
#include "game/profile/xml_helper.h"
#include "tests/support/faulty_sqlite_vfs.h"

namespace game {
namespace {

class SaveManagerTest : public testing::Test {
protected:
    // The store's object as a start-up scene makes it: created, woken, loading at once.
    SaveManager& startStore() { return eng::SceneObject::create("SaveManager").addComponent<SaveManager>(); }

    // Parses the text under "save", so that a test sees what was written and not the live record.
    // A text that does not parse fails the test but still yields a default record, so the
    // remaining checks run.
    SaveState stored() {
        std::string error;
        std::optional<SaveState> s = Helper::Deserialize<SaveState>(Prefs::get(Prefs::save), error);
        EXPECT_TRUE(s) << error;
        return s.value_or(SaveState{});
    }

    // The order matters: the services open their store in the folder, so the folder is built
    // first, and destruction runs backwards, engine, services, folder.
    eng::ScratchFolder folder;
    eng::Services services{folder.path()};
    eng::Engine engine{{.framesPerSecond = 50}};
};

TEST_F(SaveManagerTest, FirstLaunchStoresAFreshProfileAndSurvivesSceneLoads) {
    ASSERT_FALSE(Prefs::has(Prefs::save));
    SaveManager& store = startStore();
    EXPECT_EQ(SaveManager::Instance, &store);
    EXPECT_EQ(Prefs::get(Prefs::save), Helper::Serialize(SaveState{}));
    // The object moved to the persistent scene when it woke, which is what keeps it through later
    // scene loads.
    EXPECT_EQ(&store.gameObject().scene(), &engine.scenes().persistentScene());
}

TEST_F(SaveManagerTest, LaterLaunchReadsTheStoredProfile) {
    Prefs::set(Prefs::save, "<SaveState><gold>750</gold><weaponOwned>6</weaponOwned></SaveState>");
    SaveManager& store = startStore();
    EXPECT_EQ(store.state.gold, 750);
    // 6 is binary 110, so weapons 1 and 2 are owned.
    EXPECT_TRUE(store.isWeaponOwned(2));
    // The text has no music element; the read still succeeds and the field holds 0.5.
    EXPECT_EQ(store.state.music, 0.5f);
    // Reading does not write: the stored text is as it was.
    EXPECT_EQ(Prefs::get(Prefs::save), "<SaveState><gold>750</gold><weaponOwned>6</weaponOwned></SaveState>");
}

TEST_F(SaveManagerTest, UnreadableStoredProfileIsKeptAsideAndReplacedByAFreshOne) {
    const std::string broken = "<SaveState><gold>lots</gold></SaveState>";
    Prefs::set(Prefs::save, broken);
    eng::LogCapture log;
    SaveManager& store = startStore();
    EXPECT_EQ(Prefs::get(Prefs::saveUnreadable), broken);
    EXPECT_EQ(Prefs::get(Prefs::save), Helper::Serialize(SaveState{}));
    EXPECT_EQ(store.state.gold, 0);
    // The capture began after the broken text was stored, so this line is the load's own; storing
    // the fresh profile adds none.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
    EXPECT_TRUE(log.contains("\"save\" cannot be read (element 'gold': 'lots' is not a 32-bit integer)"));
    EXPECT_TRUE(log.contains("kept under \"save.unreadable\""));
}

TEST_F(SaveManagerTest, BuyWeaponNeedsTheWholeCost) {
    struct Case {
        int gold;
        bool bought;
        int goldAfter;
        int ownedAfter;
    };
    // Around a cost of 500: exactly enough leaves 0, one short changes nothing, one over leaves 1.
    // Weapon 2 is bit 2, hence the owned value 4.
    for (const Case c : {Case{500, true, 0, 4}, Case{499, false, 499, 0}, Case{501, true, 1, 4}}) {
        // Each round adds another store, which loads what the round before saved. Resetting the
        // record and saving it gives the live and the stored profile the same start.
        SaveManager& store = startStore();
        store.state = SaveState{};
        store.state.gold = c.gold;
        store.Save();
        EXPECT_EQ(store.BuyWeapon(2, 500), c.bought) << c.gold;
        EXPECT_EQ(store.state.gold, c.goldAfter) << c.gold;
        EXPECT_EQ(store.state.weaponOwned, c.ownedAfter) << c.gold;
        // What is stored matches the live record either way.
        EXPECT_EQ(stored().gold, c.goldAfter) << c.gold;
        EXPECT_EQ(stored().weaponOwned, c.ownedAfter) << c.gold;
    }
}

TEST_F(SaveManagerTest, BuyingAnOwnedWeaponPaysAgain) {
    SaveManager& store = startStore();
    store.state.gold = 1000;
    EXPECT_TRUE(store.BuyWeapon(3, 400));
    EXPECT_TRUE(store.BuyWeapon(3, 400));
    // 1000 - 400 - 400 = 200: the second purchase sets a bit that is already set and still takes
    // the cost.
    EXPECT_EQ(store.state.gold, 200);
}

TEST_F(SaveManagerTest, WeaponBitIsTheIndexModulo32) {
    struct Case {
        int index;
        int bits;
    };
    // Only the low five bits of the index count: 33 gives bit 1, 64 gives bit 0, and -1 gives bit
    // 31. Bit 31 is the sign bit, so weaponOwned then reads as INT_MIN; ownership must therefore
    // be tested with != 0 and not > 0.
    for (const Case c :
         {Case{0, 1}, Case{2, 4}, Case{33, 2}, Case{31, INT_MIN}, Case{64, 1}, Case{-1, INT_MIN}}) {
        SaveManager& store = startStore();
        store.state = SaveState{};
        store.UnlockWeapon(c.index);
        EXPECT_EQ(store.state.weaponOwned, c.bits) << c.index;
        EXPECT_TRUE(store.isWeaponOwned(c.index & 31)) << c.index;
    }
}

TEST_F(SaveManagerTest, FreshProfileOwnsNoWeapon) {
    SaveManager& store = startStore();
    // The range runs past 32 and below zero, so wrapped indices are tried as well as the plain
    // ones.
    for (int i = -40; i < 70; ++i) EXPECT_FALSE(store.isWeaponOwned(i)) << i;
}

TEST_F(SaveManagerTest, UnlockWeaponLeavesSavingToTheCaller) {
    SaveManager& store = startStore();
    store.UnlockWeapon(5);
    // The live record already has the bit, but the stored one keeps 0 until Save writes 1 << 5 =
    // 32.
    EXPECT_EQ(stored().weaponOwned, 0);
    store.Save();
    EXPECT_EQ(stored().weaponOwned, 32);
}

TEST_F(SaveManagerTest, PlayModePaysTheFeeAndLeavesForTheDeathMatchAtTheEndOfTheFrame) {
    // An empty scene under the death match's name gives the engine something to load, since
    // PlayMode takes the fee only after the load was accepted.
    engine.scenes().registerScene(sceneOf(GameMode::DeathMatch), [](eng::Scene&) {});
    SaveManager& store = startStore();
    store.state.gold = 350;
    EXPECT_TRUE(store.PlayMode(7, SaveManager::kDeathMatchFee));
    EXPECT_EQ(store.state.gold, 50);
    EXPECT_EQ(stored().gold, 50);
    // 350 - 300 = 50 is paid and stored at once, while the old scene stays active until the frame
    // ends.
    EXPECT_NE(engine.scenes().activeScene().name(), sceneOf(GameMode::DeathMatch));
    engine.frame();
    EXPECT_EQ(engine.scenes().activeScene().name(), sceneOf(GameMode::DeathMatch));
    // The store survived the switch.
    EXPECT_EQ(SaveManager::Instance, &store);
}

TEST_F(SaveManagerTest, PlayModeShortOfCashShowsThePanelAndStays) {
    engine.scenes().registerScene(sceneOf(GameMode::DeathMatch), [](eng::Scene&) {});
    int shown = 0;
    SaveManager::showNotEnoughCash = [&shown] { ++shown; };
    SaveManager& store = startStore();
    // One short of the fee of 300. The amount is set only in the live record, so the stored text
    // still says 0 and a Save made during the refusal would show as a changed text.
    store.state.gold = 299;
    const std::string before = Prefs::get(Prefs::save);
    EXPECT_FALSE(store.PlayMode(0, SaveManager::kDeathMatchFee));
    // The callback is static and holds a reference to the local `shown`; it must be cleared before
    // this test returns, or a later test could call into a dead variable.
    SaveManager::showNotEnoughCash = nullptr;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(store.state.gold, 299);
    EXPECT_EQ(Prefs::get(Prefs::save), before);
    const std::string sceneBefore = engine.scenes().activeScene().name();
    // A load requested by mistake would show only after a frame, so the scene is compared across
    // one.
    engine.frame();
    EXPECT_EQ(engine.scenes().activeScene().name(), sceneBefore);
}

TEST_F(SaveManagerTest, ResetSaveDeletesOnlyTheProfileAndTheNextLaunchStartsFresh) {
    Prefs::set(Prefs::currentlevel_DeadZone, 4);
    Prefs::set(Prefs::UserConsent, 1);
    Prefs::set(Prefs::HasRated, 1);
    SaveManager& store = startStore();
    store.state.gold = 900;
    store.Save();
    store.ResetSave();
    EXPECT_FALSE(Prefs::has(Prefs::save));
    // ResetSave touches the stored key only; the live record keeps its 900, and a Save from here
    // would store it again.
    EXPECT_EQ(store.state.gold, 900);
    EXPECT_EQ(Prefs::get(Prefs::currentlevel_DeadZone), 4);
    EXPECT_EQ(Prefs::get(Prefs::UserConsent), 1);
    EXPECT_EQ(Prefs::get(Prefs::HasRated), 1);

    // The first store still lives, yet the new one finds no "save" key, starts from a fresh record
    // and takes over Instance, which is set without testing for an earlier store.
    SaveManager& nextLaunch = startStore();
    EXPECT_EQ(nextLaunch.state.gold, 0);
    EXPECT_EQ(SaveManager::Instance, &nextLaunch);
}

TEST_F(SaveManagerTest, InstanceReadsAbsentOnceTheStoreIsGone) {
    SaveManager& store = startStore();
    eng::destroy(&store.gameObject());
    engine.frame();
    // The destroyed object is gone after the frame, so Instance is asked and `store` is not used
    // again.
    EXPECT_FALSE(SaveManager::Instance);
}

TEST_F(SaveManagerTest, EachUnreadableProfileIsKeptUnderAKeyOfItsOwnAsItWasStored) {
    eng::PreferenceStore& store = services.prefs();
    store.setString("save", "<SaveState><gold>lots</gold></SaveState>");
    startStore();
    // Each launch has replaced the bad value with a fresh profile, so the next bad one is written
    // anew. An integer is refused by its stored type, before any parsing.
    store.setInt("save", 1500);
    startStore();
    store.setString("save", "<Other/>");
    eng::LogCapture log;
    startStore();
    EXPECT_EQ(store.getString("save.unreadable"), "<SaveState><gold>lots</gold></SaveState>");
    // An integer stays an integer: the copy is what was stored, not a text made of it.
    EXPECT_EQ(store.typeOf("save.unreadable.2"), eng::ValueType::Integer);
    EXPECT_EQ(store.getInt("save.unreadable.2"), 1500);
    // The first free key is taken: the third launch finds "save.unreadable" and ".2" in use and
    // goes on to ".3".
    EXPECT_EQ(store.getString("save.unreadable.3"), "<Other/>");
    EXPECT_TRUE(log.contains("kept under \"save.unreadable.3\""));
    EXPECT_EQ(Prefs::get(Prefs::save), Helper::Serialize(SaveState{}));
}

TEST_F(SaveManagerTest, StoredValuesNoPlayMakesAreBroughtToSoundOnesWithOneWarning) {
    Prefs::set(Prefs::save,
               "<SaveState><gold>-5</gold><weaponOwned>6</weaponOwned><currentWeapon>-3</currentWeapon>"
               "<currentMission>9</currentMission><mouseSensitivity>INF</mouseSensitivity><music>NaN</music>"
               "<sound>7</sound><quality>-INF</quality><isRated>true</isRated></SaveState>");
    eng::LogCapture log;
    SaveManager& store = startStore();
    // Finite values move to the nearer end of their range, so mission 9 becomes 3, the last mode.
    // Infinities go to the end on their side, 4 and 0 here, while NaN has no nearest value and
    // becomes 0.5.
    EXPECT_EQ(store.state.gold, 0);
    EXPECT_EQ(store.state.currentWeapon, 0);
    EXPECT_EQ(store.state.currentMission, 3);
    EXPECT_EQ(store.state.mouseSensitivity, 4);
    EXPECT_EQ(store.state.music, 0.5f);
    EXPECT_EQ(store.state.sound, 1);
    EXPECT_EQ(store.state.quality, 0);
    // The rest of the profile is as it was.
    EXPECT_EQ(store.state.weaponOwned, 6);
    EXPECT_TRUE(store.state.isRated);
    // All seven corrections share one line, in the order of the record's fields.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Warning);
    EXPECT_TRUE(log.contains("gold -5 -> 0, currentWeapon -3 -> 0, currentMission 9 -> 3, mouseSensitivity INF -> 4, "
                             "music NaN -> 0.5, sound 7 -> 1, quality -INF -> 0"));
}

TEST(CashTest, AddingAndSpendingHoldAtTheIntegerLimits) {
    struct Case {
        std::int32_t gold;
        std::int64_t amount;
        std::int32_t after;
    };
    // Sums are held at the 32-bit limits: 2147483600 + 500 would be 2147484100 and becomes
    // 2147483647. There is no floor at zero, so 100 - 300 gives -200. The amount has 64 bits
    // because the negated INT_MIN, 2147483648, does not fit in 32.
    for (const Case c : {Case{2147483647, 500, 2147483647}, Case{2147483600, 500, 2147483647},
                         Case{100, -300, -200}, Case{-2147483647, -5, -2147483647 - 1},
                         Case{0, -std::int64_t{INT_MIN}, 2147483647}, Case{1500, 16000, 17500}}) {
        EXPECT_EQ(addCash(c.gold, c.amount), c.after) << c.gold << " + " << c.amount;
    }
}

TEST_F(SaveManagerTest, BuyingAtANegativePriceDoesNotWrapTheCash) {
    SaveManager& store = startStore();
    store.state.gold = INT_MAX;
    // Any amount of gold covers this price. BuyWeapon widens the cost to 64 bits before negating
    // it, so 2147483648 is added and the sum stops at INT_MAX.
    EXPECT_TRUE(store.BuyWeapon(1, INT_MIN));
    EXPECT_EQ(store.state.gold, INT_MAX);
}

// Saves that the store cannot make, through a file layer that fails on command.
class SaveFailureTest : public testing::Test {
protected:
    // Every call opens the same folder with new services and a new engine, so a second call acts
    // as a later launch that finds the earlier one's file.
    SaveManager& launch() {
        services = std::make_unique<eng::Services>(folder.path());
        engine = std::make_unique<eng::Engine>(eng::EngineSettings{.framesPerSecond = 50});
        return eng::SceneObject::create("SaveManager").addComponent<SaveManager>();
    }
    // Gives a default record, without failing the test, when the text does not parse; its gold of
    // 0 then differs from the amounts the tests expect.
    SaveState stored() {
        return Helper::Deserialize<SaveState>(Prefs::get(Prefs::save)).value_or(SaveState{});
    }
    // Looked up by name among the store's children, which also works while the notice is hidden.
    const eng::Text& notice(SaveManager& store) {
        return *store.transform().find(SaveManager::kNoticeObject)->gameObject().getComponent<eng::Text>();
    }
    bool noticeShown(SaveManager& store) { return notice(store).gameObject().activeSelf(); }
    // The file as another program would check it, past the store's own connection.
    std::string integrity() {
        sqlite3* db = nullptr;
        std::string result = "cannot open";
        // Naming the "unix" file layer keeps the injected faults away from this second connection.
        // The result stays "cannot open" unless the check returns a row; SQLite answers "ok" for a
        // sound file.
        if (sqlite3_open_v2((folder.path() / eng::PreferenceStore::kFileName).c_str(), &db, SQLITE_OPEN_READONLY,
                            "unix") == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
            if (sqlite3_step(statement) == SQLITE_ROW)
                result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            // The text was copied before this, as SQLite's pointer dies with the statement; the
            // statement in turn must be finalized before the connection can close.
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return result;
    }
    // Comparing the serialized texts covers each field that is stored, without a list here to keep
    // up to date.
    bool sameProfile(const SaveState& a, const SaveState& b) {
        return Helper::Serialize(a) == Helper::Serialize(b);
    }

    // Declared first so that it is in place before the services open the file and is destroyed
    // only after they have closed it.
    testsupport::FaultySqliteVfs vfs;
    eng::ScratchFolder folder;
    std::unique_ptr<eng::Services> services;
    std::unique_ptr<eng::Engine> engine;
};

TEST_F(SaveFailureTest, AFullDiskShowsTheNoticeLogsOnceAndTheNextSaveStoresEverything) {
    SaveManager& store = launch();
    store.state.gold = 1500;
    store.Save();
    eng::LogCapture log;
    vfs.failAll(SQLITE_FULL);
    for (int i = 0; i < 30; ++i) {
        store.state.gold += 500;
        store.Save();
    }
    EXPECT_EQ(store.saveProblem(), eng::WriteProblem::DiskFull);
    ASSERT_TRUE(noticeShown(store));
    EXPECT_EQ(notice(store).text, "Progress not saved: the disk is full");
    EXPECT_EQ(log.lines().size(), 1u) << "one line for the reason, not one per attempt";
    // The failed saves left the last good profile whole: still 1500, not a part of the later
    // gains.
    EXPECT_EQ(stored().gold, 1500);

    vfs.heal();
    store.state.isRated = true;
    store.Save();
    EXPECT_EQ(store.saveProblem(), eng::WriteProblem::None);
    EXPECT_FALSE(noticeShown(store));
    EXPECT_TRUE(sameProfile(stored(), store.state));
    // One successful save carries all thirty lost steps, 1500 + 30 * 500 = 16500, because the
    // profile is written as one document.
    EXPECT_EQ(stored().gold, 16500);
}

TEST_F(SaveFailureTest, AnUnsavedProfileIsWrittenAgainAtPauseAndAtQuit) {
    for (const bool atQuit : {false, true}) {
        SCOPED_TRACE(atQuit ? "quit" : "pause");
        SaveManager& store = launch();
        vfs.failAll(SQLITE_IOERR_WRITE);
        // Both rounds use the same file. The quit round needs its own amount, since the 300 stored
        // by the pause round would otherwise satisfy the check without any write.
        store.state.gold = atQuit ? 700 : 300;
        store.Save();
        EXPECT_EQ(notice(store).text, "Progress not saved: the save file cannot be written");
        // The disk works again but nobody calls Save, so only the pause or quit handler can store
        // the amount.
        vfs.heal();
        if (atQuit)
            engine->sendApplicationQuit();
        else
            engine->sendApplicationPause(true);
        EXPECT_EQ(stored().gold, atQuit ? 700 : 300);
        EXPECT_FALSE(noticeShown(store));
        // Taken down in the reverse order of launch, so the next round opens the file with nothing
        // left of this one.
        engine.reset();
        services.reset();
    }
}

TEST_F(SaveFailureTest, AReadOnlySaveFileIsToldAtStart) {
    {
        eng::Services first(folder.path());
        Prefs::set(Prefs::save, Helper::Serialize(SaveState{.gold = 40}));
    }
    // The block above stored a profile through an ordinary connection and closed it, so the
    // read-only launch has something to read.
    vfs.openReadOnly(true);
    eng::LogCapture log;
    SaveManager& store = launch();
    EXPECT_TRUE(log.contains("can only be opened read-only"));
    EXPECT_EQ(store.state.gold, 40);
    // Loading a sound profile writes nothing, so the notice comes from the test for a read-only
    // store when the manager wakes, not from a failed save.
    ASSERT_TRUE(noticeShown(store));
    EXPECT_EQ(notice(store).text, "Progress not saved: the save file is read-only");
    store.Save();
    EXPECT_EQ(store.saveProblem(), eng::WriteProblem::ReadOnly);
}

TEST_F(SaveFailureTest, ASaveFileHeldByAnotherWriterIsInUse) {
    SaveManager& store = launch();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2((folder.path() / eng::PreferenceStore::kFileName).c_str(), &other,
                              SQLITE_OPEN_READWRITE, "unix"),
              SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock without changing anything, so the Save below finds
    // the file locked until the ROLLBACK.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store.Save();
    EXPECT_EQ(notice(store).text, "Progress not saved: the save file is in use");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store.Save();
    EXPECT_FALSE(noticeShown(store));
}

// Every write and sync of a save and of the flush after it, failed in turn: whichever
// fails, the file stays sound, the caller hears of it, and the next save stores the whole
// profile.
TEST_F(SaveFailureTest, WhicheverWriteFailsTheFileStaysSoundAndTheNextSaveStoresAll) {
    SaveManager& store = launch();
    int failures = 0;
    // Round n fails the n-th write or sync. The loop ends at the first n that is never reached;
    // 200 is only an upper bound.
    for (int n = 1; n < 200; ++n) {
        SCOPED_TRACE("failing write or sync " + std::to_string(n));
        store.state.gold = n;
        vfs.failNth(n, n % 2 ? SQLITE_IOERR_WRITE : SQLITE_FULL);
        store.Save();
        const bool saveFailed = store.saveProblem() != eng::WriteProblem::None;
        // Flushed while the fault is still armed, so that once n passes the writes of the save
        // itself, the flush's own are failed too.
        const bool flushed = Prefs::flush();
        const bool hit = vfs.failed();
        vfs.heal();
        if (!hit) break;
        ++failures;
        EXPECT_TRUE(saveFailed || !flushed) << "a failed write went unreported";
        EXPECT_EQ(integrity(), "ok");

        // A second change after the failure: the next save must carry both this and the gold set
        // before it.
        store.state.weaponOwned = n;
        store.Save();
        EXPECT_EQ(store.saveProblem(), eng::WriteProblem::None);
        EXPECT_TRUE(sameProfile(stored(), store.state));
        EXPECT_TRUE(Prefs::flush());
        EXPECT_EQ(integrity(), "ok");
    }
    // Guards against a loop that ends at once because no fault was ever hit, which would leave the
    // checks above untried.
    EXPECT_GT(failures, 2) << "the save and the flush were expected to take several writes";
}

}  // namespace
}  // namespace game
