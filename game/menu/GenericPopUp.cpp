/*
 * Shows one message and runs the action string that was stored with it. Open creates the object
 * and fills it through SetPopUp, and both SetPopUp variants end in Fill, differing in the caption
 * of the second button. The main button later reaches PopUpAction, which compares ButtonAction
 * with the known strings, so the box has to be filled before it is pressed. Work outside the box
 * goes through PopUpHooks or Application, and closing goes through ClosePopUp.
 */
#include "game/menu/GenericPopUp.h"

#include "engine/app/Application.h"
#include "engine/content/Resources.h"
#include "engine/content/BuildSettings.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/menu/PopUpHooks.h"
#include "game/shell/SoundController.h"

namespace game {

namespace {

std::string Setting(const char* key) { return engine::BuildSettings::Get(key); }

} // namespace

void GenericPopUp::Reflect(engine::TypeBuilder<GenericPopUp>& t) {
    t.Field("popUpTitleText", &GenericPopUp::popUpTitleText)
        .Field("MsgText", &GenericPopUp::MsgText)
        .Field("ButtonText", &GenericPopUp::ButtonText)
        .Field("ExitButtonText", &GenericPopUp::ExitButtonText)
        .Field("ButtonAction", &GenericPopUp::ButtonAction)
        .Field("ExitButton", &GenericPopUp::ExitButton)
        .Method("PopUpAction", &GenericPopUp::PopUpAction)
        .Method("ClosePopUp", &GenericPopUp::ClosePopUp);
}

// Both captions are written even when the second button is hidden, so a refilled box keeps no text
// from its previous message.
void GenericPopUp::Fill(const std::string& Title, const std::string& Msg, const std::string& buttonText,
                        const std::string& Action, bool HasExitButton, const char* exitCaption) {
    engine::SetLabel(popUpTitleText, Title);
    engine::SetLabel(MsgText, Msg);
    engine::SetLabel(ButtonText, buttonText);
    engine::SetLabel(ExitButtonText, exitCaption);
    ButtonAction = Action;
    if (ExitButton) ExitButton->SetActive(HasExitButton);
}

void GenericPopUp::SetPopUp(const std::string& Title, const std::string& Msg, const std::string& buttonText,
                            const std::string& Action, bool HasExitButton) {
    Fill(Title, Msg, buttonText, Action, HasExitButton, "CLOSE");
}

void GenericPopUp::SetPopUpWithExit(const std::string& Title, const std::string& Msg,
                                    const std::string& buttonText, const std::string& Action,
                                    bool HasExitButton) {
    Fill(Title, Msg, buttonText, Action, HasExitButton, "LATER");
}

GenericPopUp* GenericPopUp::Open(const engine::TemplateRef& popUp, engine::GameObject* parent,
                                 const std::string& Title, const std::string& Msg, const std::string& buttonText,
                                 const std::string& Action, bool HasExitButton) {
    if (!popUp) return nullptr;
    engine::GameObject* object = engine::Instantiate(popUp, parent ? &parent->transform() : nullptr);
    if (!object) return nullptr;
    GenericPopUp* box = object->GetComponent<GenericPopUp>();
    // A template without this component would leave an object that nobody can fill, so the new
    // instance is destroyed before null is returned.
    if (!box) {
        engine::Destroy(object);
        return nullptr;
    }
    box->SetPopUp(Title, Msg, buttonText, Action, HasExitButton);
    return box;
}

// The comparison is exact and case-sensitive: "OK" closes the box, while "Ok" matches no branch
// and leaves it open.
void GenericPopUp::PopUpAction() {
    // Once closing, a second press in the same frame must not run the action again.
    if (gameObject().IsDestroying()) return;
    if (ButtonAction == "OK") {
        ClosePopUp();
    } else if (ButtonAction == "FreeCash") {
        PopUpHooks::freeCash();
        ClosePopUp();
    } else if (ButtonAction == "WatchVideo") {
        // The result decides whether the box stays: on false it remains open with its message
        // replaced, so the button can be pressed again.
        if (PopUpHooks::rewardedVideo("FreeCash200")) ClosePopUp();
        else engine::SetLabel(MsgText, kVideoUnavailable);
    } else if (ButtonAction == "RATEUS") {
        // The app identifier is appended directly, so the setting has to end exactly where the
        // identifier begins.
        engine::Application::OpenURL(Setting("storeDetailsUrl") + engine::Application::identifier());
        ClosePopUp();
    } else if (ButtonAction == "PrivacyPolicy") {
        engine::Application::OpenURL(Setting("privacyPolicyUrl"));
        ClosePopUp();
    }
}

void GenericPopUp::ClosePopUp() {
    PopUpHooks::showWeaponPreview();
    SoundController::PlayClickSound();
    // Destruction comes last because the object is still needed to reach here, and it marks the
    // object for the IsDestroying test in PopUpAction.
    engine::Destroy(&gameObject());
}

} // namespace game
