#pragma once
// A plain stand-in for the main menu: shows the stored cash and experience totals
// and starts the menu music on the audio controller that already exists.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "engine/ui/Text.h"

namespace game {

class MainMenuPlaceholder : public engine::Component {
public:
    engine::Handle<engine::Text> cashText;  // optional
    engine::Handle<engine::Text> xpText;    // optional

    void Start() override;
    // Shows the totals as they are stored now.
    void Refresh();

    static void Reflect(engine::TypeBuilder<MainMenuPlaceholder>& t);
};

} // namespace game
