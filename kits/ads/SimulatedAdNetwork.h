#pragma once
// A stand-in for an ad network's SDK: initialises with the app's credentials, loads
// ads per ad unit after a latency, fills only part of the requests, shows a loaded ad
// full-screen with a countdown and a close button, and reports everything through
// its listener. Every report is queued and delivered from Update, on the main thread
// at a frame boundary, in the order the events happened. Loads requested while the
// network initialises start when it is done. Latency, fill and failure
// rates are authored per network; every draw goes through the seeded randomness, so
// headless runs repeat exactly. Loading, showing and the countdown run in real time
// (ads play while the game's time scale is 0).
//
// The ad screen is a template: a canvas whose children "Countdown" (Text),
// "CloseButton" and optionally "Picture" (Buttons) are found by name. A script
// closes or finishes an ad with `tap <screen>/CloseButton` (before or after the
// countdown).
#include <functional>
#include <string>
#include <vector>

#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/EnumName.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "engine/ui/Text.h"

namespace kits {

class SimulatedAdNetwork : public engine::Component {
public:
    enum class AdKind { Interstitial = 0, Rewarded = 1 };
    enum class AdError { NotInitialized = 0, InvalidCredentials, NoFill, NotReady, AlreadyShowing, Internal };
    static const char* ErrorName(AdError e);

    // Every report the network makes; a missing handler drops its reports.
    struct Listener {
        std::function<void(bool ok, AdError error, const std::string& message)> onInitialized;
        std::function<void(const std::string& unit, AdKind kind)> onLoaded;
        std::function<void(const std::string& unit, AdKind kind, AdError error, const std::string& message)> onLoadFailed;
        std::function<void(const std::string& unit, AdKind kind, AdError error, const std::string& message)> onShowFailed;
        std::function<void(const std::string& unit, AdKind kind)> onShowStart;
        std::function<void(const std::string& unit, AdKind kind)> onClick;
        // A rewarded ad ran to the end of its countdown (it is still on screen).
        std::function<void(const std::string& unit, AdKind kind)> onCompleted;
        // The ad screen was closed; watchedToEnd tells whether the countdown had run out.
        std::function<void(const std::string& unit, AdKind kind, bool watchedToEnd)> onClosed;
    };

    // Authored tuning.
    std::string networkName = "Network";
    float initLatency = 0.5f;          // seconds of real time until initialisation reports
    float initFailureRate = 0.0f;      // share of initialisations that fail
    bool requiresSignature = false;    // the credentials include an app signature
    float loadLatencyMin = 1.0f;       // seconds of real time for a load, drawn per request
    float loadLatencyMax = 3.0f;
    float fillRate = 1.0f;             // share of loads that return an ad
    float showFailureRate = 0.0f;      // share of shows that fail
    float adSeconds = 5.0f;            // length of the countdown of a shown ad
    bool repeatCompletionReport = false;  // reports a watched ad's end twice, as flaky SDKs do
    engine::TemplateRef screenPrefab;     // the full-screen ad

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void SetListener(Listener listener);
    void ClearListener();

    // Starts initialisation; the credentials are checked and never written anywhere.
    // A second call while initialising or initialised changes nothing.
    void Initialize(const std::string& appId, const std::string& signature, bool testMode);
    bool IsInitialized() const { return initState_ == InitState::Done; }
    bool testMode() const { return testMode_; }
    // The data-use consent the app declared ("behavioral", "non_behavioral").
    void SetConsent(const std::string& consent) { consent_ = consent; }
    const std::string& consent() const { return consent_; }

    // Requests an ad for the unit; nothing when one is loading or ready already.
    void Load(const std::string& unit, AdKind kind);
    bool IsReady(const std::string& unit, AdKind kind) const;
    // Shows the unit's loaded ad, or reports a show failure.
    void Show(const std::string& unit, AdKind kind);
    bool IsShowing() const { return showing_ >= 0; }
    // The countdown left on the ad now showing (0 when none).
    float secondsLeft() const { return showing_ >= 0 ? remaining_ : 0.0f; }
    engine::GameObject* screen() const { return screen_.get(); }

    // Bound to the screen's buttons.
    void CloseAd();
    void ClickAd();

    // Events queued and not delivered yet (tests look).
    size_t pendingEvents() const { return queue_.size(); }

    static void Reflect(engine::TypeBuilder<SimulatedAdNetwork>& t);

private:
    enum class InitState { None, Pending, Done, Failed };
    enum class UnitState { Empty, Loading, Ready };
    enum class EventKind { Initialized, LoadDone, ShowFailed, ShowStart, Click, Completed, Closed };
    struct Unit {
        std::string id;
        AdKind kind;
        UnitState state = UnitState::Empty;
        bool deferred = false;  // requested while initialising
    };
    struct Event {
        EventKind kind;
        int unit = -1;
        AdError error = AdError::Internal;
        bool flag = false;
        double due = 0.0;
    };

    int UnitIndex(const std::string& unit, AdKind kind);
    int FindUnit(const std::string& unit, AdKind kind) const;
    void Queue(Event e);
    void StartLoad(int unit);
    void Deliver(const Event& e);
    void ShowCountdown();
    static double Now();

    Listener listener_;
    InitState initState_ = InitState::None;
    bool testMode_ = false;
    std::string consent_;
    std::vector<Unit> units_;
    std::vector<Event> queue_;
    int showing_ = -1;
    float remaining_ = 0.0f;
    bool watched_ = false;
    bool hadScreen_ = false;
    int shownSecond_ = -1;
    std::string countdownText_;
    engine::Handle<engine::GameObject> screen_;
    engine::Handle<engine::Text> countdown_;
};

} // namespace kits
