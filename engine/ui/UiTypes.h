#pragma once
namespace engine {
// Registers the UI component types by name (idempotent): RectTransform, Canvas,
// CanvasGroup, Text, Image, Slider and Button.
void RegisterUiTypes();
} // namespace engine
