// Autopilot: a program that plays the game through the same controls a person uses. It
// puts its moves into the engine's scripted input source (stick, look, fire, reload, weapon
// keys), which the player's input reads at the next frame as it reads a device, and it
// presses the panels' buttons as a finger would. It knows no more than a player: the
// enemies it has seen, heard firing or been shot by, and, like the HUD's minimap, roughly
// where the nearest other one is.
//
// What it does: walks the navigation path toward the nearest enemy it knows of; once one is
// in sight it waits a human reaction time, then turns onto it with an aim error that
// settles while it keeps tracking, and fires while the crosshair is on the body; it reloads
// an empty magazine (or a low one when nothing is in sight), switches to another loaded
// weapon when the one in hand is dry, walks to a health pickup when low on health and to a
// dropped gun's rounds when low on them (and, till then, fires only when sure of the shot),
// aims down the sights beyond arm's length, and
// presses "Okay", "Next" and the low health panel's refill on the panels that offer them.
// Skill sets reaction, aim error and turn speed.
// Every random draw comes from the run's seeded generator, so a run repeats.
//
// States, entered in one place (enter), logged when logStates is set:
//   Roam      no enemy known: walks toward where the minimap would show the nearest
//   Hunt      an enemy known but out of sight: walks the path to where it was
//   Fight     an enemy in sight: stands, aims and fires
//   Heal      low on health with a pickup known: walks to it
//   Resupply  low on rounds with a drop known: walks to it (even past an enemy once dry)
//   Idle      nothing to fight and nothing to find, or the player is dead
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

namespace eng {
class ScriptedInputSource;
class Button;
}  // namespace eng

namespace game {

class FirstPersonPlayer;
class RegisteredAgent;
class WeaponHandler;
class WeaponDrop;

enum class AutopilotSkill : std::uint8_t { LOW, MID, HIGH };
// "LOW", "MID", "HIGH"; false for another word.
bool parseAutopilotSkill(std::string_view word, AutopilotSkill& skill);
const char* autopilotSkillName(AutopilotSkill skill);

// The controls it plays, named as the player's input reads them.
struct AutopilotControls {
    std::string moveX = "Joystick Move X";
    std::string moveY = "Joystick Move Y";
    std::string lookX = "Mouse X";
    std::string lookY = "Mouse Y";
    std::string fire = "Fire1";
    std::string reload = "r";
    std::string jump = "space";
    std::string zoom = "Fire2";
    // Slot n is put in hand by slotKeys[n]; later slots are reached by cycling.
    std::string slotKeys[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    std::string cycleWeapon = "Mouse Scroll Wheel";
    float lookDegreesPerUnit = 4;  // what one unit of the look axes turns
};

// Marks a pickup the autopilot may walk to; the pickup itself does the healing.
class HealthPickupMarker : public eng::Component {
public:
    static void reflect(eng::Reflection<HealthPickupMarker>& r);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class Autopilot;
    static inline std::vector<HealthPickupMarker*> live_;
};

class Autopilot : public eng::Component {
public:
    enum class State : std::uint8_t { Idle, Roam, Hunt, Fight, Heal, Resupply };
    static const char* stateName(State state);

    AutopilotSkill skill = AutopilotSkill::MID;
    // Below this share of its maximum health it goes for a known health pickup.
    float healShare = 0.45f;
    // With fewer rounds than this many magazines of the gun in hand, across every gun it
    // owns, it goes for a known drop while nothing is in sight.
    float resupplyMagazines = 2;
    // Pickups farther than this are not gone for.
    float pickupRange = 50;
    // Enemies farther than this are not looked for.
    float sightRange = 60;
    // Full angle of what it notices on screen, degrees.
    float viewConeDegrees = 110;
    // Seconds of a think; decisions are taken this often, movement and aim every frame.
    float thinkInterval = 0.1f;
    // Farther than this from an enemy in sight, it keeps walking while it shoots.
    float closeInDistance = 18;
    // Panel buttons it presses, by label, the first listed first, after `panelDelaySeconds`
    // of real time, and never under a full-screen ad. A press that left its panel up (a
    // refill video that never came) gives way to the next listed button of that panel, so
    // the low health panel, which holds the game until answered, is left by "No Thanks".
    std::vector<std::string> panelButtons{"Okay", "Next", "Refill Health (Video)", "No Thanks"};
    float panelDelaySeconds = 0.8f;
    bool logStates = false;

    AutopilotControls controls;

    // Where its moves go: the launch's scripted input source. Without one it only watches.
    void setHands(eng::ScriptedInputSource* hands) { hands_ = hands; }
    // Lets go of every control (when switched off or done).
    void releaseControls();

    State state() const { return state_; }
    std::string_view stateReason() const { return reason_; }
    // The enemy it is after, null for none.
    RegisteredAgent* target() const;
    bool targetInSight() const { return targetVisible_; }
    int buttonsPressed() const { return buttonsPressed_; }
    // Engine queries it has made: sight rays and path plans.
    long raysCast() const { return raysCast_; }
    long pathsPlanned() const { return pathsPlanned_; }

    static void reflect(eng::Reflection<Autopilot>& r);

protected:
    void start() override;
    void update() override;
    void onDisable() override;

private:
    struct Skill {
        float reactionSeconds;
        float aimErrorDegrees;
        float turnDegreesPerSecond;
        float fireToleranceDegrees;  // beyond the body's own angular size
    };
    static const Skill& skillOf(AutopilotSkill skill);

    void think();
    void enter(State next, std::string_view why);
    void lookForEnemies();
    RegisteredAgent* nearestEnemyOnMap() const;
    void chooseGoal();
    void manageWeapon();
    // Rounds in hand and in reserve over every gun it owns, and the magazine of the one in
    // hand (0 without a gun).
    int roundsOwned(int& magazine) const;
    WeaponDrop* nearestDrop() const;
    void pressPanelButtons();
    void findPanelCandidates();

    void steer(float deltaSeconds);
    void aim(float deltaSeconds);
    void watchForStuck(float deltaSeconds);
    void planPathTo(const eng::Vec3& goal);

    bool canSee(const RegisteredAgent& enemy, const eng::Vec3& eye);
    eng::Vec3 eyePosition() const;
    eng::Vec3 viewForward() const;
    static eng::Vec3 bodyPoint(const RegisteredAgent& enemy);

    void setAxis(const std::string& name, float value, float& held);
    void holdKey(const std::string& name, bool hold, bool& held);
    void holdFire(bool hold) { holdKey(controls.fire, hold, fireHeld_); }
    void holdZoom(bool hold) { holdKey(controls.zoom, hold, zoomHeld_); }
    void pressKey(const std::string& name);

    eng::ScriptedInputSource* hands_ = nullptr;
    eng::Ref<FirstPersonPlayer> player_;

    State state_ = State::Idle;
    std::string_view reason_ = "switched on";
    double nextThink_ = 0;

    // What it knows of its enemy.
    eng::Ref<RegisteredAgent> target_;
    bool targetVisible_ = false;
    eng::Vec3 targetLastSeen_{0, 0, 0};
    double lastSeenAt_ = -1e9;
    double reactionEnds_ = 0;
    eng::Vec2 aimError_{0, 0};  // degrees: yaw, pitch
    double aimErrorRedraw_ = 0;
    double trackingSince_ = 0;
    float lastHitPoints_ = 0;

    // Where it is going.
    eng::Vec3 goal_{0, 0, 0};
    bool hasGoal_ = false;
    std::vector<eng::Vec3> path_;
    std::size_t nextCorner_ = 0;
    double pathPlanned_ = -1e9;
    float stuckFor_ = 0;
    eng::Vec3 lastPosition_{0, 0, 0};

    // What its hands hold.
    float heldMoveX_ = 0, heldMoveY_ = 0;
    bool fireHeld_ = false;
    bool zoomHeld_ = false;
    bool roundsLow_ = false;
    double lastReload_ = -1e9;
    double lastSwitch_ = -1e9;

    // Panels, in real time (they pause the game).
    eng::Ref<eng::Button> panelButton_;
    // Pressed while their panel stays up; forgotten once no listed button is offered.
    std::vector<eng::Ref<eng::Button>> pressedStillUp_;
    double panelSeenAt_ = 0;
    double nextPanelLook_ = 0;
    // The buttons carrying one of the labels, shown or not, found by a search of every
    // object now and then; a look only asks these whether they show.
    std::vector<eng::Ref<eng::Button>> panelCandidates_;
    double nextPanelSearch_ = 0;
    int buttonsPressed_ = 0;
    long raysCast_ = 0;
    long pathsPlanned_ = 0;

    // Enemies that passed the cheap tests this think, nearest first; kept for its storage.
    struct Candidate {
        float distance;
        RegisteredAgent* agent;
    };
    std::vector<Candidate> candidates_;
    std::vector<eng::RaycastHit> hits_;
};

// The autopilot's place in the run: a survivor of scene loads that, while switched on,
// puts an Autopilot on whichever player is live (a new mission brings a new player) with
// its skill and hands, and switches it off again when told.
class AutopilotSeat : public eng::Component {
public:
    // The seat of the run, made by the first use of instance().
    static AutopilotSeat& instance();

    void switchOn(eng::ScriptedInputSource& hands);
    void switchOff();
    bool on() const { return on_; }
    void setSkill(AutopilotSkill skill);
    AutopilotSkill skill() const { return skill_; }
    // The autopilot at the live player, null while there is none.
    Autopilot* pilot() const { return pilot_.get(); }

    static void reflect(eng::Reflection<AutopilotSeat>& r);

protected:
    void update() override;

private:
    void seat();

    static inline eng::Ref<AutopilotSeat> instance_;
    bool on_ = false;
    AutopilotSkill skill_ = AutopilotSkill::MID;
    eng::ScriptedInputSource* hands_ = nullptr;
    eng::Ref<Autopilot> pilot_;
};

}  // namespace game
