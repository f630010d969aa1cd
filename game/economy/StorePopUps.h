#pragma once
// The pop-ups of the weapon screens: not enough cash (which offers a video), an item
// that cannot be sold, and the congratulations after a purchase. A missing template
// or menu controller skips the pop-up.
#include <string>

#include "engine/content/TemplateRef.h"

namespace engine {
class GameObject;
}

namespace game {

class MainUIController;

class StorePopUps {
public:
    static constexpr const char* kNotEnoughTitle = "NOT ENOUGH CASH";
    static constexpr const char* kNotEnoughMessage = "WATCH VIDEO AD TO GET 500 FREE CASH";
    static constexpr const char* kUnavailableTitle = "NOT AVAILABLE";
    static constexpr const char* kUnavailableMessage = "THIS ITEM CANNOT BE BOUGHT RIGHT NOW.";
    static constexpr const char* kCongratulationsTitle = "CONGRATULATIONS";

    // From `popUp` under `parent`.
    static void NotEnoughCash(const engine::TemplateRef& popUp, engine::GameObject* parent);
    static void Unavailable(const engine::TemplateRef& popUp, engine::GameObject* parent);
    // From the menu controller's PopUp under the menu.
    static void NotEnoughCash(MainUIController* menu);
    static void Unavailable(MainUIController* menu);
    // From the menu controller's PopUp2 under the menu, without a close button.
    static void Congratulations(MainUIController* menu, const std::string& message);

private:
    static engine::GameObject* MenuParent(MainUIController& menu);
};

} // namespace game
