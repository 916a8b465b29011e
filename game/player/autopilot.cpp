#include "game/player/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/nav/nav.h"
#include "engine/services/log.h"
#include "engine/ui/widgets.h"
#include "game/player/agent_registry.h"
#include "game/player/agent_weapon.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/player/player_input.h"
#include "game/player/player_walker.h"
#include "game/player/weapon_drop.h"
#include "game/player/weapon_handler.h"
#include "kits/ads/ads.h"

namespace game {
namespace {

// The player's own side: it fights whoever is hostile to faction 1.
constexpr int kPlayerFaction = 1;
// Half the width of a body it aims at, metres.
constexpr float kBodyRadius = 0.3f;
// It aims at the chest: this share of an agent's eye height above its position.
constexpr float kChestShare = 0.75f;
// A new aim error is drawn this often while tracking (seconds); the error shrinks to this
// share of the skill's as tracking goes on for kSettleSeconds.
constexpr float kAimRedrawSeconds = 0.5f;
constexpr float kSettledShare = 0.35f;
constexpr float kSettleSeconds = 2;
// An enemy lost from sight this recently is still looked at, and met again without a new
// reaction time (seconds).
constexpr double kSightMemorySeconds = 0.6;
// An enemy this near is noticed wherever the view points (metres).
constexpr float kNearSenseMetres = 4;
// It stops this far short of an enemy it walks toward (metres).
constexpr float kKeepAwayMetres = 3;
// It hears an enemy's shot this far away, for this long after it (metres, seconds).
constexpr float kHearingRange = 45;
constexpr float kHeardSeconds = 1;
// Path planning: again once the goal moved this far, or this long after the last plan.
constexpr float kReplanMetres = 2;
constexpr float kReplanSeconds = 1.5f;
// A path corner counts as reached this near (flat metres).
constexpr float kCornerReached = 0.6f;
// Stick values that differ by less than this are not sent again.
constexpr float kStickStep = 0.02f;
// Moving slower than this (m/s) while pushing the stick counts toward being stuck.
constexpr float kStuckSpeed = 0.3f;
constexpr float kStuckSeconds = 1.5f;
// Weapon care, seconds between tries.
constexpr float kReloadRetrySeconds = 1;
constexpr float kSwitchRetrySeconds = 1.5f;
// A magazine below this share is topped up when nothing is in sight.
constexpr float kTopUpShare = 0.35f;
// Nearer than this an enemy is shot from the hip: aiming down the sights narrows the view
// more than it helps (metres).
constexpr float kHipFireMetres = 5;
// Real seconds between looks at the screen for a panel button.
constexpr double kPanelLookSeconds = 0.25;
// Real seconds between searches of every object, shown or not, for the buttons a look asks
// about: such a search of a mission's thousands of objects costs several frames' worth of
// work, and a mission's buttons are made with its scene.
constexpr double kPanelSearchSeconds = 10;

float yawOf(const eng::Vec3& direction) {
    return std::atan2(direction.x, direction.z) * eng::math::kRadToDeg;
}

float pitchOf(const eng::Vec3& direction) {
    const float length = glm::length(direction);
    return length > 1e-6f ? std::asin(std::clamp(direction.y / length, -1.0f, 1.0f)) * eng::math::kRadToDeg
                          : 0;
}

eng::Vec3 flat(const eng::Vec3& v) {
    return {v.x, 0, v.z};
}

}  // namespace

// ---- Skill, names ---------------------------------------------------------------------------

bool parseAutopilotSkill(std::string_view word, AutopilotSkill& skill) {
    for (AutopilotSkill s : {AutopilotSkill::LOW, AutopilotSkill::MID, AutopilotSkill::HIGH}) {
        if (word == autopilotSkillName(s)) {
            skill = s;
            return true;
        }
    }
    return false;
}

const char* autopilotSkillName(AutopilotSkill skill) {
    switch (skill) {
        case AutopilotSkill::LOW:
            return "LOW";
        case AutopilotSkill::MID:
            return "MID";
        case AutopilotSkill::HIGH:
            return "HIGH";
    }
    return "?";
}

const Autopilot::Skill& Autopilot::skillOf(AutopilotSkill skill) {
    // A new player, a regular one, a sharp one.
    static const Skill kLow{0.7f, 6.0f, 140, 1.5f};
    static const Skill kMid{0.35f, 1.5f, 300, 0.3f};
    static const Skill kHigh{0.2f, 0.7f, 480, 0.2f};
    switch (skill) {
        case AutopilotSkill::LOW:
            return kLow;
        case AutopilotSkill::HIGH:
            return kHigh;
        case AutopilotSkill::MID:
            break;
    }
    return kMid;
}

const char* Autopilot::stateName(State state) {
    switch (state) {
        case State::Idle:
            return "Idle";
        case State::Roam:
            return "Roam";
        case State::Hunt:
            return "Hunt";
        case State::Fight:
            return "Fight";
        case State::Heal:
            return "Heal";
        case State::Resupply:
            return "Resupply";
    }
    return "?";
}

// ---- Health pickups -----------------------------------------------------------------------

void HealthPickupMarker::onEnable() {
    live_.push_back(this);
}

void HealthPickupMarker::onDisable() {
    std::erase(live_, this);
}

void HealthPickupMarker::reflect(eng::Reflection<HealthPickupMarker>&) {}

// ---- Life ---------------------------------------------------------------------------------

void Autopilot::start() {
    player_ = getComponent<FirstPersonPlayer>();
    if (!player_) player_ = FirstPersonPlayer::instance;
    if (FirstPersonPlayer* player = player_.get()) {
        lastHitPoints_ = player->hitPoints;
        lastPosition_ = player->transform().position();
        if (const PlayerInput* input = player->input()) controls.lookDegreesPerUnit = input->lookSensitivity;
    }
    nextThink_ = eng::Time::time();
}

void Autopilot::onDisable() {
    releaseControls();
}

RegisteredAgent* Autopilot::target() const {
    return target_.get();
}

void Autopilot::update() {
    const double real = eng::Time::unscaledTime();
    if (real >= nextPanelLook_) {
        nextPanelLook_ = real + kPanelLookSeconds;
        pressPanelButtons();
    }
    FirstPersonPlayer* player = player_.get();
    if (!player || player->isDead()) {
        if (state_ != State::Idle) enter(State::Idle, "the player is down");
        releaseControls();
        return;
    }
    if (eng::Time::timeScale() <= 0) return;  // paused: only the panels matter

    const double now = eng::Time::time();
    if (now >= nextThink_) {
        nextThink_ = now + thinkInterval;
        think();
    }
    const float dt = eng::Time::deltaTime();
    aim(dt);
    steer(dt);
    watchForStuck(dt);
}

// ---- Thinking -------------------------------------------------------------------------------

void Autopilot::think() {
    lookForEnemies();
    manageWeapon();
    chooseGoal();
}

// Cheap first: distance and the view cone for every enemy, then a sight ray for the
// nearest candidates only until one is seen.
void Autopilot::lookForEnemies() {
    FirstPersonPlayer& player = *player_;
    const double now = eng::Time::time();
    AgentRegistry* registry = AgentRegistry::find();
    if (!registry) {
        target_ = nullptr;
        targetVisible_ = false;
        return;
    }
    const eng::Vec3 eye = eyePosition();
    const eng::Vec3 forward = viewForward();
    const float halfCone = 0.5f * viewConeDegrees;

    const bool hurt = player.hitPoints < lastHitPoints_;
    lastHitPoints_ = player.hitPoints;
    RegisteredAgent* heardOrFelt = nullptr;
    float heardDistance = std::numeric_limits<float>::infinity();

    candidates_.clear();
    for (const eng::Ref<RegisteredAgent>& ref : registry->liveNpcs()) {
        RegisteredAgent* enemy = ref.get();
        if (!enemy || !AgentRegistry::hostile(kPlayerFaction, enemy->agentFaction())) continue;
        const eng::Vec3 body = bodyPoint(*enemy);
        const float distance = glm::distance(eye, body);
        // Shots it hears and the one that hurt it tell it where an enemy is, unseen.
        float clue = std::numeric_limits<float>::infinity();
        if (const AgentWeapon* gun = enemy->getComponent<AgentWeapon>()) {
            if (now < gun->lastFireTime + kHeardSeconds && distance < kHearingRange) clue = distance;
        }
        if (hurt) clue = std::min(clue, glm::distance(player.lastAttackerPos, body));
        if (clue < heardDistance) {
            heardDistance = clue;
            heardOrFelt = enemy;
        }
        if (distance > sightRange) continue;
        // One it tracks, or one close enough to be heard moving, needs no look.
        const bool tracked = enemy == target_.get() && targetVisible_;
        if (!tracked && distance > kNearSenseMetres && eng::math::angle(forward, body - eye) > halfCone)
            continue;
        candidates_.push_back({distance, enemy});
    }
    std::sort(candidates_.begin(), candidates_.end(),
              [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });

    RegisteredAgent* seen = nullptr;
    for (const Candidate& c : candidates_) {
        if (canSee(*c.agent, eye)) {
            seen = c.agent;
            break;
        }
    }

    if (seen) {
        if (seen != target_.get() || now > lastSeenAt_ + kSightMemorySeconds) {
            // A new sight: a moment to react, then the first aim is the roughest.
            reactionEnds_ = now + skillOf(skill).reactionSeconds * eng::Random::range(0.8f, 1.25f);
            trackingSince_ = reactionEnds_;
            aimErrorRedraw_ = 0;
        }
        target_ = seen;
        targetVisible_ = true;
        targetLastSeen_ = seen->transform().position();
        lastSeenAt_ = now;
        return;
    }
    targetVisible_ = false;
    if (target_ && !target_->agentAlive()) target_ = nullptr;
    if (heardOrFelt && (!target_ || heardOrFelt != target_.get())) {
        target_ = heardOrFelt;
        targetLastSeen_ = heardOrFelt->transform().position();
    }
}

namespace {

bool loaded(const WeaponHandler& gun) {
    return gun.haveWeapon && gun.kind == WeaponKind::Gun &&
           (gun.infiniteAmmo || gun.bulletsLeft > 0 || gun.ammo > 0);
}

// Hit points a second with every round on target: how a player ranks their guns.
float firepower(const WeaponHandler& gun) {
    return gun.damageAmt * float(std::max(gun.projectileCount, 1)) / std::max(gun.fireRate, 0.01f);
}

}  // namespace

// Keeps a loaded gun in hand: reloads an empty magazine (or a low one while nothing is in
// sight), and puts the strongest loaded gun in hand when the one there is dry or no gun.
void Autopilot::manageWeapon() {
    PlayerArsenal* arsenal = player_->arsenal();
    if (!arsenal || arsenal->switching) return;
    WeaponHandler* weapon = arsenal->CurrentWeaponBehaviorComponent.get();
    if (!weapon || weapon->reloading) return;
    const double now = eng::Time::time();

    if (weapon->kind == WeaponKind::Gun && !weapon->infiniteAmmo && weapon->ammo > 0) {
        const bool empty = weapon->bulletsLeft <= 0;
        const bool low = weapon->bulletsLeft < int(kTopUpShare * float(weapon->bulletsPerClip));
        if (empty || (low && !targetVisible_)) {
            if (now >= lastReload_ + kReloadRetrySeconds) {
                lastReload_ = now;
                pressKey(controls.reload);
            }
            return;
        }
    }
    if (loaded(*weapon) || now < lastSwitch_ + kSwitchRetrySeconds) return;

    int best = -1;
    float bestPower = 0;
    for (int slot = 0; slot < int(arsenal->weaponOrder.size()); ++slot) {
        const WeaponHandler* other = arsenal->handlerOf(slot);
        if (!other || other == weapon || !loaded(*other) || firepower(*other) <= bestPower) continue;
        best = slot;
        bestPower = firepower(*other);
    }
    if (best < 0) return;
    lastSwitch_ = now;
    if (best < int(std::size(controls.slotKeys))) {
        pressKey(controls.slotKeys[best]);
    } else if (hands_) {
        hands_->pulseAxis(controls.cycleWeapon, 1);  // past the number keys: the next weapon
    }
}

int Autopilot::roundsOwned(int& magazine) const {
    magazine = 0;
    const PlayerArsenal* arsenal = player_->arsenal();
    if (!arsenal) return 0;
    if (const WeaponHandler* inHand = arsenal->CurrentWeaponBehaviorComponent.get();
        inHand && inHand->kind == WeaponKind::Gun)
        magazine = std::max(inHand->bulletsPerClip, 1);
    int rounds = 0;
    for (int slot = 0; slot < int(arsenal->weaponOrder.size()); ++slot) {
        const WeaponHandler* gun = arsenal->handlerOf(slot);
        if (!gun || !gun->haveWeapon || gun->kind != WeaponKind::Gun) continue;
        if (gun->infiniteAmmo) return std::numeric_limits<int>::max();
        rounds += std::max(gun->bulletsLeft, 0) + std::max(gun->ammo, 0);
    }
    return rounds;
}

WeaponDrop* Autopilot::nearestDrop() const {
    const eng::Vec3 here = player_->transform().position();
    WeaponDrop* nearest = nullptr;
    float best = pickupRange;
    for (WeaponDrop* drop : WeaponDrop::live()) {
        if (drop->pickedUp) continue;
        const float d = glm::distance(here, drop->transform().position());
        if (d < best) {
            best = d;
            nearest = drop;
        }
    }
    return nearest;
}

// What matters most first: health when low, rounds when out, the enemy in sight, rounds
// when low, then finding enemies.
void Autopilot::chooseGoal() {
    FirstPersonPlayer& player = *player_;
    const eng::Vec3 here = player.transform().position();

    HealthPickupMarker* pickup = nullptr;
    if (player.hitPoints < healShare * player.maximumHitPoints) {
        float nearest = pickupRange;
        for (HealthPickupMarker* marker : HealthPickupMarker::live_) {
            const float d = glm::distance(here, marker->transform().position());
            if (d < nearest) {
                nearest = d;
                pickup = marker;
            }
        }
    }
    int magazine = 0;
    const int rounds = roundsOwned(magazine);
    const bool dry = magazine > 0 && rounds <= 0;
    const bool low = magazine > 0 && float(rounds) < resupplyMagazines * float(magazine);
    roundsLow_ = low;
    WeaponDrop* drop = low ? nearestDrop() : nullptr;

    if (pickup) {
        enter(State::Heal, "low on health");
        planPathTo(pickup->transform().position());
    } else if (drop && dry) {
        enter(State::Resupply, "out of rounds");
        planPathTo(drop->transform().position());
    } else if (target_ && targetVisible_) {
        enter(State::Fight, "an enemy in sight");
        planPathTo(targetLastSeen_);
    } else if (drop) {
        enter(State::Resupply, "low on rounds");
        planPathTo(drop->transform().position());
    } else if (target_) {
        enter(State::Hunt, "knows where an enemy is");
        planPathTo(targetLastSeen_);
    } else if (RegisteredAgent* nearest = nearestEnemyOnMap()) {
        enter(State::Roam, "looking for enemies");
        planPathTo(nearest->transform().position());
    } else {
        enter(State::Idle, "no enemy left");
        hasGoal_ = false;
        path_.clear();
    }
}

// What the HUD's minimap shows: roughly where the nearest enemy is.
RegisteredAgent* Autopilot::nearestEnemyOnMap() const {
    AgentRegistry* registry = AgentRegistry::find();
    if (!registry) return nullptr;
    const eng::Vec3 here = player_->transform().position();
    RegisteredAgent* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const eng::Ref<RegisteredAgent>& ref : registry->liveNpcs()) {
        RegisteredAgent* enemy = ref.get();
        if (!enemy || !AgentRegistry::hostile(kPlayerFaction, enemy->agentFaction())) continue;
        const float d = glm::distance(here, enemy->transform().position());
        if (d < best) {
            best = d;
            nearest = enemy;
        }
    }
    return nearest;
}

// The one place a state is entered.
void Autopilot::enter(State next, std::string_view why) {
    if (next == state_) return;
    if (logStates) {
        eng::Log::info(std::string("Autopilot: ") + stateName(state_) + " -> " + stateName(next) + " (" +
                       std::string(why) + ")");
    }
    state_ = next;
    reason_ = why;
}

void Autopilot::planPathTo(const eng::Vec3& goal) {
    const double now = eng::Time::time();
    if (hasGoal_ && glm::distance(goal, goal_) < kReplanMetres && now < pathPlanned_ + kReplanSeconds) return;
    goal_ = goal;
    hasGoal_ = true;
    pathPlanned_ = now;
    nextCorner_ = 0;
    const eng::NavWorld& nav = eng::Engine::current().system<eng::NavWorld>();
    pathsPlanned_ += 1;
    if (!nav.calculatePath(player_->transform().position(), goal, eng::kAllNavAreas, path_)) {
        // No way on the mesh: straight at it, as a person would try.
        path_.clear();
        path_.push_back(goal);
    }
}

// Presses what a panel offers, a moment after it appeared, as a person reading it would.
void Autopilot::pressPanelButtons() {
    const double real = eng::Time::unscaledTime();
    if (real >= nextPanelSearch_) {
        nextPanelSearch_ = real + kPanelSearchSeconds;
        findPanelCandidates();
    }
    if (const ads::Network* network = ads::Network::current(); network && network->showingFullScreen()) return;
    const auto pressedBefore = [&](const eng::Button* button) {
        return std::any_of(pressedStillUp_.begin(), pressedStillUp_.end(),
                           [button](const eng::Ref<eng::Button>& b) { return b.get() == button; });
    };
    eng::Button* offered = nullptr;
    eng::Button* again = nullptr;
    for (const std::string& label : panelButtons) {
        for (const eng::Ref<eng::Button>& candidate : panelCandidates_) {
            eng::Button* button = candidate.get();
            if (!button || !button->gameObject().activeInHierarchy()) continue;
            const eng::Text* text = eng::labelOf(*button);
            if (!text || text->text != label || !button->isInteractable()) continue;
            if (!pressedBefore(button)) offered = button;
            else if (!again) again = button;
            break;
        }
        if (offered) break;
    }
    if (!offered) offered = again;
    if (!offered) {
        panelButton_ = nullptr;
        pressedStillUp_.clear();
        return;
    }
    if (panelButton_ != offered) {
        panelButton_ = offered;
        panelSeenAt_ = real;
        return;
    }
    if (real < panelSeenAt_ + panelDelaySeconds) return;
    if (logStates) eng::Log::info("Autopilot: presses " + offered->gameObject().path());
    panelButton_ = nullptr;
    releaseControls();
    if (!pressedBefore(offered)) pressedStillUp_.emplace_back(offered);
    if (offered->click()) buttonsPressed_ += 1;
}

void Autopilot::findPanelCandidates() {
    panelCandidates_.clear();
    for (eng::Scene* scene : eng::Engine::current().scenes().loadedScenes()) {
        for (eng::SceneObject* root : scene->rootObjects()) {
            for (eng::Button* button : root->getComponentsInChildren<eng::Button>(true)) {
                for (const eng::Text* text : button->gameObject().getComponentsInChildren<eng::Text>(true)) {
                    if (std::find(panelButtons.begin(), panelButtons.end(), text->text) != panelButtons.end()) {
                        panelCandidates_.emplace_back(button);
                        break;
                    }
                }
            }
        }
    }
}

// ---- Every frame ----------------------------------------------------------------------------

void Autopilot::aim(float deltaSeconds) {
    const Skill& s = skillOf(skill);
    const double now = eng::Time::time();
    const eng::Vec3 eye = eyePosition();
    const eng::Vec3 forward = viewForward();
    RegisteredAgent* enemy = target_.get();

    eng::Vec3 wanted;
    bool onEnemy = false;
    if (enemy && targetVisible_ && now >= reactionEnds_) {
        if (now >= aimErrorRedraw_) {
            aimErrorRedraw_ = now + kAimRedrawSeconds;
            const float settle = std::max(
                kSettledShare, 1 - float(now - trackingSince_) / kSettleSeconds * (1 - kSettledShare));
            const float e = s.aimErrorDegrees * settle;
            aimError_ = {eng::Random::range(-e, e), eng::Random::range(-e, e)};
        }
        wanted = bodyPoint(*enemy) - eye;
        onEnemy = true;
    } else if (enemy && now < lastSeenAt_ + kSightMemorySeconds) {
        // Just lost behind something: keeps looking where it was.
        wanted = targetLastSeen_ + (bodyPoint(*enemy) - enemy->transform().position()) - eye;
    } else if (!path_.empty() && nextCorner_ < path_.size()) {
        // Looks where it walks, level.
        wanted = flat(path_[nextCorner_] - eye);
        aimError_ = {0, 0};
    } else {
        holdFire(false);
        holdZoom(false);
        return;
    }
    if (glm::dot(wanted, wanted) < 1e-6f) {
        holdFire(false);
        holdZoom(false);
        return;
    }

    const float maxStep = s.turnDegreesPerSecond * deltaSeconds;
    const float yawStep =
        std::clamp(eng::math::deltaAngle(yawOf(forward), yawOf(wanted) + aimError_.x), -maxStep, maxStep);
    const float pitchStep = std::clamp(pitchOf(wanted) + aimError_.y - pitchOf(forward), -maxStep, maxStep);
    if (hands_ && controls.lookDegreesPerUnit > 0) {
        if (std::abs(yawStep) > 1e-3f)
            hands_->pulseAxis(controls.lookX, yawStep / controls.lookDegreesPerUnit);
        if (std::abs(pitchStep) > 1e-3f)
            hands_->pulseAxis(controls.lookY, pitchStep / controls.lookDegreesPerUnit);
    }

    if (!onEnemy) {
        holdFire(false);
        holdZoom(false);
        return;
    }
    const float distance = glm::length(wanted);
    holdZoom(distance > kHipFireMetres);
    const float bodyDegrees = std::atan2(kBodyRadius, distance) * eng::math::kRadToDeg;
    // Short of rounds, it spends them only on shots it is sure of.
    const float tolerance = roundsLow_ ? 0 : s.fireToleranceDegrees;
    const bool onTarget = eng::math::angle(forward, wanted) <= bodyDegrees + tolerance;
    // A gun that fires once a press is tapped: let go every other frame.
    const PlayerArsenal* arsenal = player_->arsenal();
    const WeaponHandler* weapon = arsenal ? arsenal->CurrentWeaponBehaviorComponent.get() : nullptr;
    const bool tapping = weapon && !weapon->automatic;
    holdFire(onTarget && !(tapping && fireHeld_));
}

void Autopilot::steer(float /*deltaSeconds*/) {
    const eng::Vec3 here = player_->transform().position();
    while (nextCorner_ < path_.size() && glm::length(flat(path_[nextCorner_] - here)) < kCornerReached) {
        nextCorner_ += 1;
    }
    const float toGoal = glm::length(flat(goal_ - here));
    const bool standAndFight = state_ == State::Fight && toGoal < closeInDistance;
    const bool toPickup = state_ == State::Heal || state_ == State::Resupply;
    const bool closeEnough = !toPickup && toGoal < kKeepAwayMetres;
    if (standAndFight || closeEnough || nextCorner_ >= path_.size()) {
        setAxis(controls.moveX, 0, heldMoveX_);
        setAxis(controls.moveY, 0, heldMoveY_);
        return;
    }
    eng::Vec3 direction = flat(path_[nextCorner_] - here);
    direction = glm::normalize(direction);
    const eng::Vec3 forward = glm::normalize(flat(viewForward()) + eng::Vec3(0, 0, 1e-6f));
    const eng::Vec3 right(forward.z, 0, -forward.x);
    float x = glm::dot(direction, right), y = glm::dot(direction, forward);
    const float biggest = std::max(std::abs(x), std::abs(y));
    if (biggest > 1e-4f) {
        x /= biggest;
        y /= biggest;
    }
    setAxis(controls.moveX, x, heldMoveX_);
    setAxis(controls.moveY, y, heldMoveY_);
}

void Autopilot::watchForStuck(float deltaSeconds) {
    const eng::Vec3 here = player_->transform().position();
    const float moved = glm::length(flat(here - lastPosition_));
    lastPosition_ = here;
    const bool pushing = std::abs(heldMoveX_) + std::abs(heldMoveY_) > 0.5f;
    if (!pushing || deltaSeconds <= 0 || moved / deltaSeconds >= kStuckSpeed) {
        stuckFor_ = 0;
        return;
    }
    stuckFor_ += deltaSeconds;
    if (stuckFor_ < kStuckSeconds) return;
    stuckFor_ = 0;
    if (logStates) eng::Log::info("Autopilot: stuck, jumps and plans again");
    pressKey(controls.jump);
    pathPlanned_ = -1e9;
    hasGoal_ = false;
}

// ---- Senses and hands -----------------------------------------------------------------------

// The first thing along the line that is not the player's own body decides: the eye can
// sit on the surface of the player's capsule as the head bobs and the body steps.
bool Autopilot::canSee(const RegisteredAgent& enemy, const eng::Vec3& eye) {
    const eng::Vec3 line = bodyPoint(enemy) - eye;
    const float length = glm::length(line);
    if (length < 1e-4f) return true;
    raysCast_ += 1;
    eng::Physics::raycastAll(eye, line, hits_, length, eng::kDefaultRaycastLayers, eng::QueryTriggers::Ignore);
    const eng::Transform& self = player_->transform();
    for (const eng::RaycastHit& hit : hits_) {
        const eng::Transform* struck = hit.transform();
        if (!struck) continue;
        if (struck == &self || struck->isChildOf(self)) continue;
        return struck == &enemy.transform() || struck->isChildOf(enemy.transform());
    }
    return true;
}

eng::Vec3 Autopilot::eyePosition() const {
    if (const eng::Transform* camera = player_->cameraTransform.get()) return camera->position();
    return player_->transform().position();
}

eng::Vec3 Autopilot::viewForward() const {
    if (const eng::Transform* camera = player_->cameraTransform.get()) return camera->forward();
    return player_->transform().forward();
}

eng::Vec3 Autopilot::bodyPoint(const RegisteredAgent& enemy) {
    return enemy.transform().position() + eng::math::kUp * (kChestShare * enemy.agentEyeHeight());
}

void Autopilot::setAxis(const std::string& name, float value, float& held) {
    if (std::abs(value - held) < kStickStep && !(value == 0 && held != 0)) return;
    held = value;
    if (hands_) hands_->setAxis(name, value);
}

void Autopilot::holdKey(const std::string& name, bool hold, bool& held) {
    if (hold == held) return;
    held = hold;
    if (!hands_) return;
    if (hold)
        hands_->keyDown(name);
    else
        hands_->keyUp(name);
}

void Autopilot::pressKey(const std::string& name) {
    if (hands_) hands_->pressKey(name);
}

void Autopilot::releaseControls() {
    holdFire(false);
    holdZoom(false);
    setAxis(controls.moveX, 0, heldMoveX_);
    setAxis(controls.moveY, 0, heldMoveY_);
}

void Autopilot::reflect(eng::Reflection<Autopilot>& r) {
    r.field("skill", &Autopilot::skill)
        .field("healShare", &Autopilot::healShare)
        .field("resupplyMagazines", &Autopilot::resupplyMagazines)
        .field("pickupRange", &Autopilot::pickupRange)
        .field("sightRange", &Autopilot::sightRange)
        .field("viewConeDegrees", &Autopilot::viewConeDegrees)
        .field("thinkInterval", &Autopilot::thinkInterval)
        .field("closeInDistance", &Autopilot::closeInDistance)
        .field("panelButtons", &Autopilot::panelButtons)
        .field("panelDelaySeconds", &Autopilot::panelDelaySeconds)
        .field("logStates", &Autopilot::logStates);
}

// ---- The seat ------------------------------------------------------------------------------

AutopilotSeat& AutopilotSeat::instance() {
    if (!instance_) {
        eng::SceneObject& object = eng::SceneObject::create("Autopilot Seat");
        object.dontDestroyOnLoad();
        instance_ = &object.addComponent<AutopilotSeat>();
    }
    return *instance_;
}

void AutopilotSeat::switchOn(eng::ScriptedInputSource& hands) {
    on_ = true;
    hands_ = &hands;
    seat();
}

void AutopilotSeat::switchOff() {
    on_ = false;
    if (Autopilot* pilot = pilot_.get()) pilot->setEnabled(false);
}

void AutopilotSeat::setSkill(AutopilotSkill skill) {
    skill_ = skill;
    if (Autopilot* pilot = pilot_.get()) pilot->skill = skill;
}

void AutopilotSeat::update() {
    if (on_ && !pilot_) seat();
}

void AutopilotSeat::seat() {
    FirstPersonPlayer* player = FirstPersonPlayer::instance.get();
    if (!player) return;
    Autopilot* pilot = player->getComponent<Autopilot>();
    if (!pilot) pilot = &player->gameObject().addComponent<Autopilot>();
    pilot->skill = skill_;
    pilot->setHands(hands_);
    pilot->setEnabled(true);
    pilot_ = pilot;
}

void AutopilotSeat::reflect(eng::Reflection<AutopilotSeat>&) {}

ENGINE_COMPONENT(Autopilot);
ENGINE_COMPONENT(AutopilotSeat);
ENGINE_COMPONENT(HealthPickupMarker);

}  // namespace game
