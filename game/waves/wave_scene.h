// The wave mode's place in "DeadZone": the scene holds its story content and its wave
// content, and ModeContentSwitch, the scene's first object, wakes exactly one of them by the
// profile's mode before any of them wakes. The wave content is made from the "waves"
// section of the scene's recipe (content/levels/DeadZone.json):
//
//   "waves": {
//     "content": "WaveMode",          template of the wave and game managers, the HUD texts,
//                                     the panels and the try-gun offer
//     "layout": "compound",           one of the recipe's layouts: the arena
//     "cover": 1.0,                   the share of its cover kept
//     "spawn": [x, z, yaw],           where the player starts
//     "spawners": [[x, z], ...],      the wave spawners, at the arena's edges
//     "soldier": "EnemyRifleSpawned", the soldier template of every wave unless it names one
//     "warmupTime": 20,               seconds of warm-up before each wave
//     "reward": 500,                  cash paid when the run ends
//     "waves": [{"counts": [1, 1, 0, 0], "load": 2, "delay": 3, "soldier": "..."}, ...]
//                                     soldiers per spawner, the most alive at once per
//                                     spawner, seconds between two spawns
//   }
//
// The objects of the story recipe that the wave mode does not share (everything but the
// navigation settings, the NPC manager, the last bullet, the environment and the player
// rig) are the story content.
#pragma once

#include <vector>

#include "engine/core/reflection.h"

namespace game {

class FirstPersonPlayer;

// Wakes the wave content in the wave mode and the story content in every other mode; the
// other stays asleep. First in its scene, so it acts before either wakes. The wave content
// is authored asleep.
class ModeContentSwitch : public eng::Component {
public:
    std::vector<eng::Ref<eng::SceneObject>> storyContent;
    std::vector<eng::Ref<eng::SceneObject>> waveContent;
    // In the wave mode the player starts here.
    eng::Ref<eng::Transform> waveSpawn;
    eng::Ref<eng::Transform> playerRig;

    static void reflect(eng::Reflection<ModeContentSwitch>& r);

protected:
    void awake() override;
};

// Hands the player its four wave HUD texts as the wave content wakes (the player sits in a
// rig the wave content cannot amend).
class PlayerWaveHud : public eng::Component {
public:
    eng::Ref<FirstPersonPlayer> player;
    eng::Ref<eng::SceneObject> waveUiObj;
    eng::Ref<eng::SceneObject> waveUiObjShadow;
    eng::Ref<eng::SceneObject> warmupUiObj;
    eng::Ref<eng::SceneObject> warmupUiObjShadow;

    static void reflect(eng::Reflection<PlayerWaveHud>& r);

protected:
    void awake() override;
};

// One option of the try-gun offer: a weapon to try for a rewarded video, in hand at once
// when the reward comes. The offer closes either way.
class TryGunOption : public eng::Component {
public:
    int weaponSlot = 2;
    eng::Ref<eng::SceneObject> offerPanel;  // the try-gun panel the option sits on

    void OnTryGunButton();
    void OnCloseButton();
    void GiveTrialWeapon();

    static void reflect(eng::Reflection<TryGunOption>& r);
};

}  // namespace game
