/*
 * Runs a shop in which buying takes two steps: choosing a tower, then clicking a spot for it.
 * Start prepares the names and captions, OnGUI draws the buttons and passes a press to
 * SelectTower, and Update turns a later left click into a ray whose hit point goes to
 * PlaceSelected. The steps are linked by indexSelected, which goes back to -1 after a placement or
 * a right click. Money is checked at both steps but is taken only at the second.
 */
#include "game/weapons/demo/WS_BuyMenu.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/content/Template.h"
#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Camera.h"
#include "engine/gui/GUI.h"
#include "engine/input/Input.h"
#include "game/weapons/demo/DemoSceneNames.h"
#include "engine/physics/components/Physics.h"

namespace game {

namespace {
const engine::InputName kShopEscape{"escape"};
constexpr float kPlaceRange = 100.0f;
constexpr int kLeftButton = 0, kRightButton = 1;

// Buttons are 30 high and start 35 apart, so index 2 covers y from 90 to 120. Drawing and
// PointerOnButton share this rectangle, which keeps the clickable area and the picture the same.
engine::Rect TowerButton(size_t index) { return {20, 20 + 35 * static_cast<float>(index), 150, 30}; }

// The tower's name as its template names its root object, else the template's path.
std::string TowerName(const engine::TemplateRef& ref) {
    if (ref.tmpl) {
        const nlohmann::json& doc = ref.tmpl->doc();
        // Each level is checked for presence and type before it is read, so a document without a
        // named first object falls through to the path.
        if (doc.is_object() && doc.contains("objects") && doc["objects"].is_array() && !doc["objects"].empty()) {
            const nlohmann::json& root = doc["objects"][0];
            if (root.is_object() && root.contains("name") && root["name"].is_string()) return root["name"].get<std::string>();
        }
    }
    return ref.path;
}
} // namespace

void WS_BuyMenu::Reflect(engine::TypeBuilder<WS_BuyMenu>& t) {
    t.Field("Towers", &WS_BuyMenu::Towers)
        .Field("TowersPrice", &WS_BuyMenu::TowersPrice)
        .Field("Money", &WS_BuyMenu::Money)
        .Field("Score", &WS_BuyMenu::Score)
        .Field("indexSelected", &WS_BuyMenu::indexSelected)
        .Method("SelectTower", &WS_BuyMenu::SelectTower);
}

void WS_BuyMenu::Start() {
    names_.clear();
    captions_.clear();
    for (size_t i = 0; i < Towers.size(); ++i) {
        names_.push_back(TowerName(Towers[i]));
        // A tower without a price entry is captioned with 0, yet Selectable refuses it because it
        // needs an entry in both lists.
        const int price = i < TowersPrice.size() ? TowersPrice[i] : 0;
        captions_.push_back(names_.back() + " -" + std::to_string(price) + " $");
    }
}

bool WS_BuyMenu::Selectable(int index) const {
    return index >= 0 && static_cast<size_t>(index) < Towers.size() && static_cast<size_t>(index) < TowersPrice.size();
}

void WS_BuyMenu::SelectTower(int index) {
    if (Selectable(index) && Money >= TowersPrice[static_cast<size_t>(index)]) indexSelected = index;
}

void WS_BuyMenu::PlaceSelected(const glm::vec3& point) {
    if (!Selectable(indexSelected)) return;
    const size_t i = static_cast<size_t>(indexSelected);
    // Money is public and may have changed since the selection, so the price is compared again
    // here. With 100 and a price of 60, 40 remain.
    if (Money < TowersPrice[i]) return;
    Money -= TowersPrice[i];
    if (engine::GameObject* tower = engine::Instantiate(Towers[i])) tower->transform().SetPosition(point);
    indexSelected = -1;
}

bool WS_BuyMenu::PointerOnButton() const {
    const glm::vec2 p = engine::Input::mousePosition();
    // The mouse position counts y up from the bottom, the GUI down from the top. At a height of
    // 720, a mouse y of 680 becomes 40, level with the first button (20 to 50).
    const float y = static_cast<float>(engine::Screen::height()) - p.y;
    for (size_t i = 0; i < Towers.size(); ++i)
        if (TowerButton(i).Contains(p.x, y)) return true;
    return false;
}

void WS_BuyMenu::Update() {
    if (engine::Input::GetKey(kShopEscape)) engine::SceneManager::LoadScene(kWeaponMenuScene);
    if (indexSelected < 0) return;
    // Without the button test, a press on a shop button could also place the tower already
    // selected behind it.
    if (engine::Input::GetMouseButtonDown(kLeftButton) && !PointerOnButton()) {
        engine::Camera* camera = engine::Camera::main();
        if (!camera) camera = engine::Engine::Current().FindObjectOfType<engine::Camera>();
        if (camera) {
            const engine::Ray ray = camera->ScreenPointToRay(engine::Input::mousePosition());
            // A ray that hits nothing within range leaves the selection in place, so the player
            // can click again.
            if (auto hit = engine::Physics::Raycast(ray, kPlaceRange)) PlaceSelected(hit->point);
        }
    }
    if (engine::Input::GetMouseButtonDown(kRightButton)) indexSelected = -1;
}

void WS_BuyMenu::OnGUI() {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    // The names date from Start while Towers can change later, so the index is checked against
    // both.
    if (Selectable(indexSelected) && static_cast<size_t>(indexSelected) < names_.size()) {
        const glm::vec2 p = engine::Input::mousePosition();
        engine::GUI::Label({p.x, h - p.y, 200, 50}, names_[static_cast<size_t>(indexSelected)]);
    }
    for (size_t i = 0; i < captions_.size(); ++i)
        if (engine::GUI::Button(TowerButton(i), captions_[i])) SelectTower(static_cast<int>(i));
    engine::GuiStyle& style = engine::GUI::skin();
    // The skin is held by reference, so it is copied here and put back at the end; otherwise the
    // larger, right-aligned text would carry over to later GUI drawing.
    const engine::GuiStyle kept = style;
    style.fontSize = 25;
    style.alignment = engine::TextAnchor::UpperRight;
    line_.assign(std::to_string(Money)).append(" $");
    engine::GUI::Label({w - 300, 20, 250, 50}, line_);
    line_.assign(std::to_string(Score)).append(" Kills");
    engine::GUI::Label({w - 300, 50, 250, 50}, line_);
    style = kept;
}

} // namespace game
