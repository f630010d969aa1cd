/*
 * Keeps a small on-screen counter that three things change: a coroutine ticking once per real
 * second, a call made by name after a delay, and a button press. Each of them updates its own
 * field and then calls Show, which rebuilds the whole label from the fields.
 */
#include "app/demo/DemoController.h"

#include "engine/audio/AudioClipCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"

namespace app {

using namespace engine;

void DemoController::Reflect(TypeBuilder<DemoController>& t) {
    t.Field("clickSource", &DemoController::clickSource)
        .Field("label", &DemoController::label)
        .Field("clickSound", &DemoController::clickSound)
        .Field("delayedAfter", &DemoController::delayedAfter)
        .Field("ticks", &DemoController::ticks)
        .Field("presses", &DemoController::presses)
        .Field("delayedDone", &DemoController::delayedDone)
        .Method("OnButtonPressed", &DemoController::OnButtonPressed)
        .Method("Delayed", &DemoController::Delayed);
}

void DemoController::Start() {
    Show();
    StartCoroutine(Ticker());
    // "Delayed" is also the string under which Reflect registers the method, so a rename has to
    // change both.
    Invoke("Delayed", delayedAfter);
}

Routine DemoController::Ticker() {
    while (true) {
        co_await WaitForSecondsRealtime(1.0f);
        ++ticks;
        Debug::Log("tick " + std::to_string(ticks));
        Show();
    }
}

void DemoController::Delayed() {
    delayedDone = true;
    Debug::Log("delayed call arrived");
    Show();
}

void DemoController::OnButtonPressed() {
    ++presses;
    // The source and the clip are both optional; a press still counts without them.
    if (clickSource && clickSound) clickSource->PlayOneShot(clickSound);
    Show();
}

void DemoController::Show() {
    if (!label) return;
    label->SetText("Seconds: " + std::to_string(ticks) + "   Presses: " + std::to_string(presses) +
                   (delayedDone ? "   Delayed call arrived" : "   Waiting for the delayed call"));
}

} // namespace app
