#pragma once
// What the autopilot's one `skill` number (0..1) means for its hands and eyes: how
// long it takes to react to a new enemy, how far off its aim is and how fast that
// settles, how fast it turns, and which of the kit it uses at all.
namespace game {

class AutopilotTuning {
public:
    float reactionTime = 0.4f;  // seconds from first sight to the first turn
    float aimError = 1.5f;      // degrees, the spread of where it thinks the target is
    float settleTime = 1.5f;    // seconds on one target until the error is at its least
    float turnRate = 300.0f;    // degrees per second
    float fireCone = 1.6f;      // degrees: fires when the view is this close to where it aims
    float viewCos = 0.64f;      // cosine of half the field it notices enemies in
    float hearRange = 16.0f;    // metres: noticed in any direction this close
    float closeInRange = 28.0f; // metres: walks nearer to targets farther than this
    float burstTime = 0.45f;    // seconds an automatic weapon's trigger is held at a time
    float burstRest = 0.12f;    // and let go between bursts
    float headshotRange = 10.0f; // metres: aims at a soldier's head nearer than this, else the chest
    float patience = 4.0f;      // seconds without an enemy in sight before it goes looking
    bool takesCover = true;
    bool grenades = true;
    bool zooms = true;

    static AutopilotTuning ForSkill(float skill);
};

} // namespace game
