#pragma once
// The game's side of the first-person kit's contact reports for the level's
// objectives: touching a bomb shows the HUD's defuse button and selects that bomb
// on the in-game controller, and from then on any end of a contact hides the
// button; touching a hostage is one step of its rescue, and from then on any end of
// a contact resets that hostage's rescue.
namespace engine {
class GameObject;
}

namespace kits {
class FPSPlayer;
}

namespace game {

class ObjectiveHooks {
public:
    // Adds the contact handlers to the kit's installed hooks (keeps the others).
    static void Install();

    static void OnContact(kits::FPSPlayer& player, engine::GameObject& other);
    static void OnContactEnd(kits::FPSPlayer& player, engine::GameObject& other);
};

void InstallObjectiveHooks();

} // namespace game
