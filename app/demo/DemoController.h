#pragma once
// The demo scene's behaviour: a routine that ticks once a second in real time, a
// delayed call by name, and a button that counts presses and clicks.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "engine/ui/Text.h"

namespace app {

class DemoController : public engine::Component {
public:
    engine::Handle<engine::AudioSource> clickSource;
    engine::Handle<engine::Text> label;  // shows the counters
    const engine::AudioClip* clickSound = nullptr;
    float delayedAfter = 2.0f;
    int ticks = 0;
    int presses = 0;
    bool delayedDone = false;

    void Start() override;
    void OnButtonPressed();
    void Delayed();

    static void Reflect(engine::TypeBuilder<DemoController>& t);

private:
    engine::Routine Ticker();
    void Show();
};

} // namespace app
