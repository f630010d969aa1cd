/*
 * Spreads a hit to nearby targets as soon as the object is enabled. OnEnable walks the objects of
 * each tag in the order found, keeps a shrinking distance limit, and sends a pooled link from its
 * own position toward those that pass the distance and cone tests. chainCount runs on across the
 * tags, while the distance limit starts afresh for each.
 */
#include "game/weapons/WS_ChainDamage.h"

#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/weapons/WeaponPool.h"

namespace game {

void WS_ChainDamage::Reflect(engine::TypeBuilder<WS_ChainDamage>& t) {
    t.Base<WS_WeaponBase>()
        .Field("ChainObject", &WS_ChainDamage::ChainObject)
        .Field("NumberChain", &WS_ChainDamage::NumberChain)
        .Field("Distance", &WS_ChainDamage::Distance)
        .Field("Direction", &WS_ChainDamage::Direction)
        .Field("chainCount", &WS_ChainDamage::chainCount);
}

void WS_ChainDamage::OnEnable() {
    chainCount = 0;
    const glm::vec3 here = transform().position();
    const glm::quat rotation = transform().rotation();
    const glm::vec3 forward = transform().forward();
    engine::Engine& engine = engine::Engine::Current();
    for (const std::string& tag : TargetTag) {
        found_.clear();
        engine.FindAllWithTag(tag, found_);
        if (found_.empty()) continue;
        float running = static_cast<float>(Distance);
        for (engine::GameObject* object : found_) {
            if (!object || object->IsDestroying()) continue;
            const glm::vec3 targetPos = object->transform().position();
            const glm::vec3 to = targetPos - here;
            const float distance = glm::length(to);
            if (!(distance < running)) continue;
            const glm::vec3 dir = distance > 0.0f ? to / distance : glm::vec3(0.0f);
            // Direction is a cosine: 0.5 accepts up to 60 degrees off the forward axis. The count
            // is tested before it grows, so NumberChain = 5 lets 0 to 5 pass, which is six links.
            if (glm::dot(dir, forward) >= Direction && ChainObject && chainCount <= NumberChain) {
                if (engine::GameObject* link = WeaponPool::Take(ChainObject, here, rotation)) {
                    // An object at the very same position gives no direction to look along, so the
                    // link keeps the carrier's rotation.
                    if (distance > 0.0f) link->transform().LookAt(targetPos);
                    WeaponPool::Wake(*link);
                    WeaponPool::Release(*link, WeaponPool::kEffectLifetime);
                }
                ++chainCount;
            }
            // The limit shrinks even when the cone or the count refused a link. Distances 50, 30,
            // 40, 20 leave 50, 30 and 20 as candidates; 40 is skipped because 30 came first.
            running = distance;
        }
    }
}

} // namespace game
