/*
 * Every pop-up ends in GenericPopUp::Open, and the variants differ in template, texts, button and
 * last flag. The overloads that take a menu controller do nothing when it is null; otherwise they
 * use its own templates and the parent that MenuParent picks.
 */
#include "game/economy/StorePopUps.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "game/menu/GenericPopUp.h"
#include "game/menu/MainUIController.h"

namespace game {

void StorePopUps::NotEnoughCash(const engine::TemplateRef& popUp, engine::GameObject* parent) {
    GenericPopUp::Open(popUp, parent, kNotEnoughTitle, kNotEnoughMessage, "WATCH ADS", "WatchVideo", true);
}

void StorePopUps::Unavailable(const engine::TemplateRef& popUp, engine::GameObject* parent) {
    GenericPopUp::Open(popUp, parent, kUnavailableTitle, kUnavailableMessage, "OK", "OK", false);
}

// The canvas object comes first, and a menu without one serves as the parent itself, so the result
// is not null.
engine::GameObject* StorePopUps::MenuParent(MainUIController& menu) {
    if (engine::Canvas* canvas = menu.mainCanvas.get()) return &canvas->gameObject();
    return &menu.gameObject();
}

void StorePopUps::NotEnoughCash(MainUIController* menu) {
    if (menu) NotEnoughCash(menu->PopUp, MenuParent(*menu));
}

void StorePopUps::Unavailable(MainUIController* menu) {
    if (menu) Unavailable(menu->PopUp, MenuParent(*menu));
}

void StorePopUps::Congratulations(MainUIController* menu, const std::string& message) {
    if (menu) GenericPopUp::Open(menu->PopUp2, MenuParent(*menu), kCongratulationsTitle, message, "OK", "OK", false);
}

} // namespace game
