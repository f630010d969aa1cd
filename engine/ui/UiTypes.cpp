/*
 * Enters each UI component class in the shared type registry under a fixed name.
 */
#include "engine/ui/UiTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUiTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    // The string is given separately from the class, so renaming a class in C++ does not change
    // the name it is registered under.
    r.Register<RectTransform>("RectTransform");
    r.Register<Canvas>("Canvas");
    r.Register<CanvasGroup>("CanvasGroup");
    r.Register<Text>("Text");
    r.Register<Image>("Image");
    r.Register<Slider>("Slider");
    r.Register<Button>("Button");
}

} // namespace engine
