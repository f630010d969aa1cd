/*
 * Translates the state of the running game into the flat lists of items the renderer draws. Build
 * empties the frame, picks the camera, and adds meshes, lights, lines and particles when there is
 * one; UI items and GUI commands follow with or without a camera. The order of the calls is the
 * order of the overlay, so later items belong on top. The static Add functions each convert one
 * overlay element and touch nothing but the frame they are given.
 */
#include "app/desktop/FrameBuilder.h"

#include <algorithm>

#include "engine/assets/Sprite.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GraphicsRegistry.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/gui/GuiRecorder.h"
#include "engine/ui/UiSystem.h"

namespace app {

using namespace engine;

namespace {

glm::vec4 Vec(const Color& c) { return {c.r, c.g, c.b, c.a}; }

PrimitiveKind Kind(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Box: return PrimitiveKind::Box;
    case PrimitiveType::Sphere: return PrimitiveKind::Sphere;
    case PrimitiveType::Capsule: return PrimitiveKind::Capsule;
    case PrimitiveType::Cylinder: return PrimitiveKind::Cylinder;
    case PrimitiveType::Plane: return PrimitiveKind::Plane;
    }
    // Reached only by a value outside the enumerators, which is drawn as a box.
    return PrimitiveKind::Box;
}

bool Seen(const Camera& camera, const GameObject& object) {
    const int layer = object.layer();
    // Layer n is tested against bit n of the mask: layer 8 is seen with mask 0x100 but not with
    // 0xFF. A layer outside 0 to 31 has no bit and counts as seen, which also keeps the shift
    // within range.
    return layer < 0 || layer > 31 || (static_cast<uint32_t>(camera.cullingMask) >> layer) & 1u;
}

// A sprite draws its picture when it has one, tinted by its own colour.
void ApplySprite(const Sprite* sprite, UiItem& item) {
    // Without a sprite the item stays a plain quad in the colour it already has.
    if (!sprite) return;
    item.sprite = sprite->file();
    item.color *= Vec(sprite->color());
}

// The built-in GUI skin: dark panels, light text.
const glm::vec4 kButtonPanel(0.25f, 0.25f, 0.25f, 0.9f);
const glm::vec4 kBoxPanel(0.0f, 0.0f, 0.0f, 0.6f);

} // namespace

Camera* FrameBuilder::ViewCamera(const GraphicsRegistry& graphics) {
    Camera* best = nullptr;
    for (Camera* c : graphics.cameras.items()) {
        // Ends the search whatever the depth, so a tagged camera of depth 5 wins over an untagged
        // one of depth -1.
        if (c->gameObject().CompareTag("MainCamera")) return c;
        if (!best || c->depth < best->depth) best = c;
    }
    return best;
}

void FrameBuilder::Build(const GraphicsRegistry& graphics, UiSystem& ui, const GuiRecorder& gui, glm::ivec2 screen,
                         RenderFrame& frame) {
    frame.Clear();
    frame.camera = RenderCamera{};
    frame.ambientColor = glm::vec3(0.2f);

    if (const Camera* camera = ViewCamera(graphics)) {
        const Transform& t = camera->transform();
        frame.camera.position = t.position();
        frame.camera.rotation = t.rotation();
        frame.camera.fieldOfViewDegrees = camera->fieldOfView;
        frame.camera.nearPlane = camera->nearClipPlane;
        frame.camera.farPlane = camera->farClipPlane;
        frame.camera.clearColor = Vec(camera->backgroundColor);

        for (const MeshRenderer* r : graphics.renderers.items()) {
            if (!Seen(*camera, r->gameObject())) continue;
            MeshItem item;
            item.kind = Kind(r->primitive);
            item.model = r->transform().localToWorldMatrix();
            item.color = Vec(r->color);
            item.castShadows = r->castShadows;
            frame.meshes.push_back(item);
        }
        for (const Light* l : graphics.lights.items()) {
            if (l->lightType != LightType::Directional) continue;  // the renderer lights with directional lights only
            frame.lights.push_back({l->transform().forward(), glm::vec3(l->color.r, l->color.g, l->color.b), l->intensity});
        }
        for (const LineRenderer* l : graphics.lines.items()) {
            // A strip needs two points to have a segment.
            if (l->positions.size() < 2 || !Seen(*camera, l->gameObject())) continue;
            // The strip has one width, the mean of both ends: 0.2 at the start and 0 at the end
            // gives 0.1 throughout.
            frame.AddLineStrip(l->positions, Vec(l->color), 0.5f * (l->startWidth + l->endWidth));
        }
        for (const ParticleSystem* system : graphics.particles.items()) {
            const Color c = system->startColor;
            for (const ParticleState& p : system->particles()) {
                // Alpha fades from the start colour to nothing over the lifetime.
                const float life = p.lifetime > 0.0f ? std::clamp(1.0f - p.age / p.lifetime, 0.0f, 1.0f) : 0.0f;
                // At age 1.5 of a lifetime of 2, life is 0.25, so a start alpha of 0.8 is drawn as
                // 0.2. A lifetime of 0 yields life 0 without dividing, and particles that would be
                // invisible are not queued.
                if (life <= 0.0f || c.a <= 0.0f) continue;
                frame.particles.push_back({p.position, system->startSize, glm::vec4(c.r, c.g, c.b, c.a * life)});
            }
        }
    } else {
        frame.camera.clearColor = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    }

    ui.CollectDrawList(uiItems_);
    for (const UiDrawItem& item : uiItems_) AddUiItem(item, static_cast<float>(screen.y), frame);
    for (const GuiCommand& command : gui.Commands()) AddGuiCommand(command, frame);
}

void FrameBuilder::AddUiItem(const UiDrawItem& d, float screenHeight, RenderFrame& frame) {
    // The new y is measured from the top to the upper edge of the rect. On a screen 720 high, y
    // 100 with height 50 becomes 720 - 150 = 570.
    const UiRect rect{d.rect.x, screenHeight - (d.rect.y + d.rect.height), d.rect.width, d.rect.height};
    if (d.kind == UiDrawItem::Kind::Text) {
        UiItem& item = frame.AddUiText(rect, d.text, d.fontSize, Vec(d.color), d.alignment);
        item.wrap = d.wrap;
        return;
    }
    // The quad is added first and then completed through the returned reference.
    UiItem& item = frame.AddUiQuad(rect, Vec(d.color), {}, d.fillAmount);
    ApplySprite(d.sprite, item);
    item.fillMethod = d.fillMethod == UiDrawItem::Fill::Vertical ? FillMethod::Vertical : FillMethod::Horizontal;
    item.fillFromEnd = d.fillFromEnd;
}

void FrameBuilder::AddGuiCommand(const GuiCommand& c, RenderFrame& frame) {
    const glm::vec4 tint = Vec(c.color);
    // A style size of 0 or less means no size was chosen and falls back to 14.
    const float fontSize = c.style.fontSize > 0 ? static_cast<float>(c.style.fontSize) : 14.0f;
    const glm::vec4 textColor = Vec(c.style.textColor) * tint;
    auto text = [&](TextAnchor anchor) {
        if (!c.text.empty()) frame.AddUiText(c.rect, c.text, fontSize, textColor, anchor);
    };
    // GUI rects are passed on without the flip that AddUiItem does. Only a label follows the
    // alignment of its style; buttons and boxes fix the anchor of their text, and add the panel
    // first so that the text lies over it.
    switch (c.kind) {
    case GuiCommand::Kind::Label: text(c.style.alignment); break;
    case GuiCommand::Kind::Button:
        frame.AddUiQuad(c.rect, kButtonPanel * tint);
        text(TextAnchor::MiddleCenter);
        break;
    case GuiCommand::Kind::Box:
        frame.AddUiQuad(c.rect, kBoxPanel * tint);
        text(TextAnchor::UpperCenter);
        break;
    // The tint colours the quad, and ApplySprite then multiplies it by the sprite's own colour.
    case GuiCommand::Kind::Texture: ApplySprite(c.sprite, frame.AddUiQuad(c.rect, tint)); break;
    }
}

} // namespace app
