#pragma once
// The one message box of the menus and the ad flow: title, message, a main button
// whose meaning is an action string, and an optional second button that only
// closes. One pop-up object serves one message and destroys itself when closed.
#include <string>

#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "engine/ui/Text.h"

namespace game {

class GenericPopUp : public engine::Component {
public:
    static constexpr const char* kVideoUnavailable = "REWARDED VIDEO ADS ARE CURRENTLY NOT AVAILABLE PLEASE TRY LATER";

    engine::Handle<engine::Text> popUpTitleText;
    engine::Handle<engine::Text> MsgText;
    engine::Handle<engine::Text> ButtonText;
    engine::Handle<engine::Text> ExitButtonText;
    std::string ButtonAction;               // what the main button does (see PopUpAction)
    engine::Handle<engine::GameObject> ExitButton;  // the second button, shown per pop-up

    // Fills the pop-up; the second button reads "CLOSE" and shows exactly when
    // HasExitButton is true.
    void SetPopUp(const std::string& Title, const std::string& Msg, const std::string& buttonText,
                  const std::string& Action, bool HasExitButton);
    // The same with the second button reading "LATER".
    void SetPopUpWithExit(const std::string& Title, const std::string& Msg, const std::string& buttonText,
                          const std::string& Action, bool HasExitButton);

    // The callers' side: creates a pop-up from `popUp` under `parent` (keeping its
    // local layout; at the root without a parent) and fills it with SetPopUp. Null,
    // with nothing created, when the template is missing or has no GenericPopUp.
    static GenericPopUp* Open(const engine::TemplateRef& popUp, engine::GameObject* parent, const std::string& Title,
                              const std::string& Msg, const std::string& buttonText, const std::string& Action,
                              bool HasExitButton);

    // The main button. "OK" closes; "FreeCash" asks the main menu for its free-cash
    // video, then closes; "WatchVideo" requests a "FreeCash200" video and closes when
    // one started, else shows the unavailable message and stays; "RATEUS" opens the
    // store page of this app and closes; "PrivacyPolicy" opens the privacy-policy page
    // and closes; anything else leaves the pop-up open.
    void PopUpAction();
    // Re-shows the weapon store's preview if that screen exists, plays the click and
    // destroys the pop-up's object.
    void ClosePopUp();

    static void Reflect(engine::TypeBuilder<GenericPopUp>& t);

private:
    void Fill(const std::string& Title, const std::string& Msg, const std::string& buttonText,
              const std::string& Action, bool HasExitButton, const char* exitCaption);
};

} // namespace game
