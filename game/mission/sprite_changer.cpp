/*
 * Polls the weapon slot once a frame and acts when it changes. update() compares the slot with
 * weaponcount, swaps the picture, writes the auto-fire flag to the profile store and then sets the
 * tick and both buttons. start() only records the opening slot and shows its picture. Both read
 * the slot through slotInHand().
 */
#include "game/mission/sprite_changer.h"

#include "engine/core/scene_object.h"
#include "game/level/game_models.h"
#include "game/player/player_arsenal.h"
#include "game/profile/save_manager.h"

namespace game {

int SpriteChanger::slotInHand() const {
    // A wired arsenal wins over the shared instance; with neither, slot 0 is reported.
    const PlayerArsenal* arsenal = playerWeapons ? playerWeapons.get() : PlayerArsenal::instance.get();
    return arsenal ? arsenal->currentWeapon : 0;
}

void SpriteChanger::start() {
    const int slot = slotInHand();
    weaponIndex = weaponcount = slot;
    if (slot >= 0 && slot < static_cast<int>(weaponImages.size())) eng::setActive(weaponImages[slot], true);
}

void SpriteChanger::update() {
    const int slot = slotInHand();
    weaponIndex = slot;
    // A slot that is out of range or has no picture leaves weaponcount as it was, so the last
    // picture stays up and going back to its weapon counts as no change.
    if (slot < 0 || slot >= static_cast<int>(weaponImages.size()) || !weaponImages[slot] || slot == weaponcount) return;
    showOnly(slot);
    weaponcount = slot;
    const bool autoFire = suitsAutoFire(slot);
    if (SaveManager* store = SaveManager::Instance.get()) store->AutoShootEnabled = autoFire;
    // Read back from the store, so without a store the tick is off and the fire button shows, even
    // for slot 3.
    const bool on = SaveManager::Instance && SaveManager::Instance->AutoShootEnabled;
    if (const GameModels* mission = GameModels::Instance.get()) eng::setActive(mission->tickImage, on);
    eng::setActive(FireBtn, !on);
    eng::setActive(autoShootBtn, autoFire);
}

void SpriteChanger::showOnly(int slot) {
    for (const auto& image : weaponImages) eng::setActive(image, false);
    eng::setActive(weaponImages[slot], true);
}

void SpriteChanger::reflect(eng::Reflection<SpriteChanger>& r) {
    r.field("playerWeapons", &SpriteChanger::playerWeapons)
        .field("weaponImages", &SpriteChanger::weaponImages)
        .field("FireBtn", &SpriteChanger::FireBtn)
        .field("autoShootBtn", &SpriteChanger::autoShootBtn)
        .field("weaponIndex", &SpriteChanger::weaponIndex)
        .field("weaponcount", &SpriteChanger::weaponcount);
}

ENGINE_COMPONENT(SpriteChanger);

}  // namespace game
