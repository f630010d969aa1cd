/*
 * Describes what shape to draw and in which colour, and is listed for drawing only between
 * OnEnable and OnDisable.
 */
#pragma once
// Draws a flat-coloured primitive at its object's transform. Shown while enabled.
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/registry/EnumName.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

enum class PrimitiveType { Box = 0, Sphere = 1, Capsule = 2, Cylinder = 3, Plane = 4 };
// The unnamed parameter only selects this overload by enum type. A new PrimitiveType value needs
// an entry here to have a name.
constexpr auto EnumNames(PrimitiveType) {
    using enum PrimitiveType;
    return std::to_array<EnumName<PrimitiveType>>(
        {{"Box", Box}, {"Sphere", Sphere}, {"Capsule", Capsule}, {"Cylinder", Cylinder}, {"Plane", Plane}});
}

class MeshRenderer : public Component {
public:
    PrimitiveType primitive = PrimitiveType::Box;
    Color color = Color::White();
    bool castShadows = true;

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<MeshRenderer>& t);
};

} // namespace engine
