#pragma once
// A light: directional (along its object's +Z) or point (with a range).
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/registry/EnumName.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

enum class LightType { Directional = 0, Point = 1 };
constexpr auto EnumNames(LightType) {
    using enum LightType;
    return std::to_array<EnumName<LightType>>({{"Directional", Directional}, {"Point", Point}});
}

class Light : public Component {
public:
    LightType lightType = LightType::Directional;
    float intensity = 1.0f;
    Color color = Color::White();
    float range = 10.0f;

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<Light>& t);
};

} // namespace engine
