#pragma once
// A soldier's floating health bar on the HUD. When the soldier first becomes active
// the bar is made from `EnemyHealthObj` under the HUD's object (its first child
// carries the fill image) and the soldier's full health becomes the bar's total.
// Each hit shows the bar for 1.5 s of game time at the soldier's place on screen;
// the soldier's death removes it. The bar is shown and hidden, never rebuilt, so a
// bar coming and going costs no allocation.
#include <glm/glm.hpp>

#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "game/enemies/FloatingHealthBar.h"

namespace engine {
class GameObject;
class Image;
} // namespace engine

namespace game {

class EnemyHealthBar : public engine::Component {
public:
    static constexpr float kShowTime = FloatingHealthBar::kShowTime;

    engine::TemplateRef EnemyHealthObj;
    engine::Handle<engine::Image> HealthBar;
    glm::vec3 localOffset{0.0f, 2.2f, 0.0f};
    glm::vec3 screenOffset{0.0f};

    void Start() override;
    void Update() override;
    // A soldier removed from the scene takes its bar with it (it would stay on the HUD).
    void OnDestroy() override;

    void SetTotalHealth(float health);
    // After a hit, with the health left.
    void ShowHealthbar(float health);
    // The soldier died: the bar goes and this component stops.
    void DestroyHealthBar();

    engine::GameObject* panel() const;
    float totalHealth() const { return TotalHealth; }
    bool isDisplayed() const { return displayHealth; }

    static void Reflect(engine::TypeBuilder<EnemyHealthBar>& t);

private:
    engine::Handle<engine::GameObject> HealthBarPanel;  // the bar's panel and fill, as the bar holds them
    float TotalHealth = 0.0f;
    bool displayHealth = false;
    float disalbeHealth = kShowTime;
    FloatingHealthBar bar_;
};

} // namespace game
