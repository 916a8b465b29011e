/*
 * Flies one bullet from the weapon's muzzle to a mark fixed on the struck part and delivers a
 * withheld kill there. Fire() places the mark, slows time and sets flying_. update() then moves
 * the bullet and ray-tests the step, ending in arrive() on a hit or on reaching the mark. arrive()
 * restores time, deals the damage and calls land(), whose routine destroys the mark and the
 * bullet. A victim lost on the way ends the flight in update() without damage.
 */
#include "game/npc/action_bullet.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/services/log.h"
#include "game/level/game_models.h"
#include "game/npc/ai.h"
#include "game/npc/character_damage.h"
#include "game/player/first_person_player.h"
#include "game/player/player_arsenal.h"
#include "game/player/weapon_handler.h"

namespace game {

namespace {

constexpr float kNearMetres = 1;
constexpr float kSpinDegreesPerFrame = 1;
constexpr const char* kHitLog = "Bullet Hitted";
// The bullet meets everything a shot would, except the player it came from.
constexpr eng::LayerMask kPathMask = eng::kDefaultRaycastLayers & ~eng::layerBit(kPlayerLayer);

bool isFlesh(const eng::SceneObject& object) {
    return object.compareTag("Flesh") || object.compareTag(CharacterDamage::kEnemyTag);
}

bool within(const eng::Transform& t, const eng::Transform& root) {
    return &t == &root || t.isChildOf(root);
}

}  // namespace

Action_Bullet* Action_Bullet::sceneCarrier() {
    GameModels* mission = GameModels::Instance.get();
    if (!mission || !mission->Bullet) return nullptr;
    return mission->Bullet->getComponentInChildren<Action_Bullet>(true);
}

void Action_Bullet::awake() {
    Instance = this;
}

void Action_Bullet::onDestroy() {
    // A bullet destroyed in flight still has to give time back. For a spent one flying_ is false,
    // so its removal leaves the time scale alone.
    if (flying_) releaseTime();
    // A later bullet may have taken Instance over, so it is cleared only while it still names this
    // one.
    if (Instance == this) Instance = nullptr;
}

bool Action_Bullet::Fire(CharacterDamage& victim) {
    PlayerArsenal* arsenal = PlayerArsenal::instance.get();
    WeaponHandler* weapon = arsenal ? arsenal->CurrentWeaponBehaviorComponent.get() : nullptr;
    // Tested before anything is changed, so a false return leaves the bullet, the mark and the
    // time scale as they were.
    if (!weapon || !weapon->muzzleFlash) return false;

    // Where the held-back hit landed: the weapon's last hit when it struck this NPC, else
    // the NPC's eyes.
    eng::SceneObject* struck = WeaponHandler::lastHitObject.get();
    eng::Vec3 point = WeaponHandler::lastHitPoint;
    if (!struck || !within(struck->transform(), victim.transform())) {
        struck = &victim.gameObject();
        point = victim.AIComponent ? victim.AIComponent->eyePoint() : victim.transform().position();
    }
    enemyToBeParent = struck;
    if (!target) target = &eng::SceneObject::create("LastBulletTarget");
    // The mark is placed in world space and then hung on the struck part, so it moves with the
    // victim during the flight. aimPoint() reads its position afresh each frame.
    target->transform().setParent(nullptr, true);
    target->transform().setPosition(point);
    target->transform().setParent(&struck->transform(), true);
    victim_ = &victim;
    FirstPersonPlayer* player = FirstPersonPlayer::instance.get();
    playerRoot_ = player ? &player->transform().root() : nullptr;

    // Parents are switched on too, since an object below an inactive parent stays inactive in the
    // hierarchy and would get no update().
    for (eng::Transform* t = &transform(); t; t = t->parent()) t->gameObject().setActive(true);
    transform().setPosition(weapon->muzzleFlash->transform().position());
    transform().lookAt(point);
    eng::Time::setTimeScale(kSlowTimeScale);
    if (player) player->timeScaleHeld = true;
    flying_ = true;
    saidNear_ = false;
    return true;
}

eng::Vec3 Action_Bullet::aimPoint() const {
    return target->transform().position();
}

bool Action_Bullet::ignored(const eng::RaycastHit& hit) const {
    const eng::Transform* struck = hit.transform();
    if (!struck || within(*struck, transform())) return true;
    // With no player at the shot playerRoot_ is null, and nothing is passed over on the player's
    // account.
    return playerRoot_ && within(*struck, *playerRoot_);
}

void Action_Bullet::update() {
    if (!flying_) return;
    CharacterDamage* victim = victim_.get();
    // The mark hangs on the struck part, so hiding or destroying that part ends the flight as
    // well.
    if (!victim || victim->isDead() || !target || !target->activeInHierarchy()) {
        // Lost on the way: nothing to deliver, and the game must not stay slowed.
        flying_ = false;
        releaseTime();
        gameObject().setActive(false);
        return;
    }
    const eng::Vec3 from = transform().position();
    const eng::Vec3 to = aimPoint();
    // Unscaled time keeps the bullet at full speed while the game runs at 0.01. moveTowards does
    // not overshoot: at speed 2000 and 0.02 s a frame the step could be 40 m, but with the mark 15
    // m away it ends on the mark.
    const eng::Vec3 next = eng::math::moveTowards(from, to, bulletSpeed * eng::Time::unscaledDeltaTime());
    const float length = glm::length(next - from);
    // A step of no length has no direction to cast along.
    if (length > 0) {
        eng::Physics::raycastAll(from, next - from, hits_, length, kPathMask, eng::QueryTriggers::Ignore);
        for (const eng::RaycastHit& hit : hits_) {
            if (ignored(hit)) continue;
            // The bullet stops at the contact point, not at the end of its step, before the damage
            // is dealt.
            transform().setPosition(hit.point);
            arrive(hit.gameObject());
            return;
        }
    }
    transform().setPosition(next);
    if (!saidNear_ && glm::distance(next, to) < kNearMetres) {
        eng::Log::info(kNearLog);
        saidNear_ = true;
    }
    if (bulletObj) {
        eng::Transform& model = bulletObj->transform();
        model.setLocalRotation(model.localRotation() *
                               eng::math::angleAxis(kSpinDegreesPerFrame, eng::math::kForward));
    }
    // The last step yields the mark's position itself, so exact comparison works. Arriving without
    // a ray hit counts as striking the part the mark is fixed to.
    if (next == to) arrive(enemyToBeParent.get());
}

// The first thing met ends the flight. A flesh hit is dealt to what it struck; the held-back
// kill is the bullet's to deliver whatever it met, so the victim gets it too.
void Action_Bullet::arrive(eng::SceneObject* struck) {
    // Time is restored before the damage, so whatever the kill sets off starts at normal speed.
    releaseTime();
    const eng::Camera* camera = eng::Camera::main();
    const eng::Vec3 from = camera ? camera->transform().position() : transform().position();
    auto deliver = [&](CharacterDamage& d) {
        d.ApplyDamage(kDamage, transform().forward(), from, &transform(), true, false, nullptr, 0);
    };
    if (struck && isFlesh(*struck)) {
        eng::Log::info(std::string(kHitLog) + struck->name());
        if (CharacterDamage* d = struck->getComponentInParent<CharacterDamage>()) deliver(*d);
    }
    // When the flesh hit above has already killed the victim, isDead() keeps it from being dealt
    // another 500. A victim still alive, because the bullet met something else or 500 was not
    // enough, is dealt it here.
    if (CharacterDamage* victim = victim_.get(); victim && !victim->isDead()) deliver(*victim);
    // From here update() does nothing, and destroying the bullet later does not release time a
    // second time.
    flying_ = false;
    land();
}

void Action_Bullet::land() {
    if (transform().childCount() > 0) {
        // Only the first child is looked at for an animator, which is switched on at impact.
        if (auto* animator = transform().child(0).gameObject().getComponent<eng::Animator>())
            animator->setEnabled(true);
    }
    startRoutine(removeWhenSpent());
}

void Action_Bullet::releaseTime() {
    // Goes to 1 outright; the scale from before the shot is not kept.
    eng::Time::setTimeScale(1);
    if (FirstPersonPlayer* player = FirstPersonPlayer::instance.get()) player->timeScaleHeld = false;
}

eng::Routine Action_Bullet::removeWhenSpent() {
    co_await eng::realSeconds(spentSeconds);
    // The mark is not a child of the bullet, so it needs its own destroy. It may already have gone
    // together with the victim it hung on.
    if (target) eng::destroy(target.get());
    eng::destroy(&gameObject());
}

void Action_Bullet::reflect(eng::Reflection<Action_Bullet>& r) {
    r.field("bulletSpeed", &Action_Bullet::bulletSpeed)
        .field("target", &Action_Bullet::target)
        .field("enemyToBeParent", &Action_Bullet::enemyToBeParent)
        .field("bulletObj", &Action_Bullet::bulletObj)
        .field("spentSeconds", &Action_Bullet::spentSeconds);
}

ENGINE_COMPONENT(Action_Bullet);

}  // namespace game
