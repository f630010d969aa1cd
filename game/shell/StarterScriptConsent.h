#pragma once
// The first scene's start-up: asks once for the privacy-policy consent, switches the
// engine's log output off and keeps the screen awake, creates the process-wide
// service objects from one template and loads "MainMenuUI" behind a progress bar.
#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "engine/ui/Image.h"

namespace game {

class StarterScriptConsent : public engine::Component {
public:
    engine::TemplateRef pluginMangers;             // the service objects, created once
    engine::Handle<engine::GameObject> panel;          // consent panel, hidden by default; optional
    engine::Handle<engine::GameObject> loadingPanel;   // optional
    engine::Handle<engine::Image> loadingFiller;       // progress bar, fill 0..1

    static constexpr const char* kMenuScene = "MainMenuUI";

    void Awake() override;
    void Start() override;

    // Consent panel buttons.
    void ReadBtnClicked();
    void AcceptBtnClicked();

    bool loadingStarted() const { return loadingStarted_; }

    static void Reflect(engine::TypeBuilder<StarterScriptConsent>& t);

private:
    // Starts LoadingScene unless it already runs: the services must exist only once.
    void BeginLoading();
    engine::Routine LoadingScene();

    bool loadingStarted_ = false;
};

} // namespace game
