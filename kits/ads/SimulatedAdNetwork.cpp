/*
 * Runs an ad network's life as a queue of timed events. Requests such as Load and Show decide
 * their outcome at once and queue it with a due time; Update advances the ad on screen, then takes
 * due events off the front and hands each to Deliver, which applies the remaining state changes
 * and calls the listener. No handler therefore runs inside the request that caused it. Units are
 * never removed, so events and showing_ can refer to them by index, with -1 for none.
 */
#include "kits/ads/SimulatedAdNetwork.h"

#include <algorithm>
#include <cstdio>

#include "engine/app/TraceLog.h"
#include "engine/content/Resources.h"
#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/random/Random.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"

namespace kits {

namespace {
// Messages are built once: a report costs no allocation.
const std::string kNoMessage;
const std::string kNotInitializedMsg = "the network is not initialised";
const std::string kCredentialsMsg = "missing or invalid app credentials";
const std::string kNoFillMsg = "no ad available";
const std::string kNotReadyMsg = "no ad loaded for this unit";
const std::string kShowingMsg = "another ad is on screen";
const std::string kInternalMsg = "internal error";

// Returns a reference to a constant above, so it stays valid after the call; the last return
// covers a value outside the enum.
const std::string& MessageOf(SimulatedAdNetwork::AdError e) {
    using E = SimulatedAdNetwork::AdError;
    switch (e) {
    case E::NotInitialized: return kNotInitializedMsg;
    case E::InvalidCredentials: return kCredentialsMsg;
    case E::NoFill: return kNoFillMsg;
    case E::NotReady: return kNotReadyMsg;
    case E::AlreadyShowing: return kShowingMsg;
    case E::Internal: return kInternalMsg;
    }
    return kNoMessage;
}

// A rate of 0 or below answers false without drawing, so a failure rate that is off takes no
// number from the random sequence.
bool Draw(float rate) { return rate > 0.0f && engine::SideRandom::value() < rate; }
} // namespace

// The names do not all mirror the enum: InvalidCredentials becomes INVALID_ARGUMENT.
const char* SimulatedAdNetwork::ErrorName(AdError e) {
    switch (e) {
    case AdError::NotInitialized: return "NOT_INITIALIZED";
    case AdError::InvalidCredentials: return "INVALID_ARGUMENT";
    case AdError::NoFill: return "NO_FILL";
    case AdError::NotReady: return "NOT_READY";
    case AdError::AlreadyShowing: return "ALREADY_SHOWING";
    case AdError::Internal: return "INTERNAL_ERROR";
    }
    return "UNKNOWN";
}

void SimulatedAdNetwork::Reflect(engine::TypeBuilder<SimulatedAdNetwork>& t) {
    t.Field("networkName", &SimulatedAdNetwork::networkName)
        .Field("initLatency", &SimulatedAdNetwork::initLatency)
        .Field("initFailureRate", &SimulatedAdNetwork::initFailureRate)
        .Field("requiresSignature", &SimulatedAdNetwork::requiresSignature)
        .Field("loadLatencyMin", &SimulatedAdNetwork::loadLatencyMin)
        .Field("loadLatencyMax", &SimulatedAdNetwork::loadLatencyMax)
        .Field("fillRate", &SimulatedAdNetwork::fillRate)
        .Field("showFailureRate", &SimulatedAdNetwork::showFailureRate)
        .Field("adSeconds", &SimulatedAdNetwork::adSeconds)
        .Field("repeatCompletionReport", &SimulatedAdNetwork::repeatCompletionReport)
        .Field("screenPrefab", &SimulatedAdNetwork::screenPrefab)
        .Field("remaining", &SimulatedAdNetwork::remaining_)
        .Method("CloseAd", &SimulatedAdNetwork::CloseAd)
        .Method("ClickAd", &SimulatedAdNetwork::ClickAd)
        .Method("IsShowing", &SimulatedAdNetwork::IsShowing)
        .Method("IsInitialized", &SimulatedAdNetwork::IsInitialized);
}

// Room for the expected load, not a limit: a fifth unit or a 33rd event still makes the vector
// grow.
void SimulatedAdNetwork::Awake() {
    queue_.reserve(32);
    units_.reserve(4);
    countdownText_.reserve(64);
}

// The screen is kept across scene loads, so it would stay up without its owner if it were not
// destroyed here.
void SimulatedAdNetwork::OnDestroy() {
    if (engine::GameObject* s = screen()) engine::Destroy(s);
}

double SimulatedAdNetwork::Now() { return engine::Time::realtimeSinceStartup(); }

void SimulatedAdNetwork::SetListener(Listener listener) { listener_ = std::move(listener); }
void SimulatedAdNetwork::ClearListener() { listener_ = Listener{}; }

void SimulatedAdNetwork::Initialize(const std::string& appId, const std::string& signature, bool testMode) {
    // A failed attempt leaves the state at Failed, so calling again after a failure starts over.
    if (initState_ == InitState::Pending || initState_ == InitState::Done) return;
    testMode_ = testMode;
    initState_ = InitState::Pending;
    Event e{EventKind::Initialized};
    // Credentials come first, so bad ones use no random draw. The outcome is fixed here but
    // reported only when the latency has passed.
    if (appId.empty() || (requiresSignature && signature.empty())) e.error = AdError::InvalidCredentials;
    else if (Draw(initFailureRate)) e.error = AdError::Internal;
    else e.flag = true;
    e.due = Now() + std::max(0.0f, initLatency);
    Queue(e);
}

// A unit is its id together with its kind: one id used for both kinds has two entries with
// separate states.
int SimulatedAdNetwork::FindUnit(const std::string& unit, AdKind kind) const {
    for (size_t i = 0; i < units_.size(); ++i)
        if (units_[i].kind == kind && units_[i].id == unit) return static_cast<int>(i);
    return -1;
}

// Adds the unit on first use. Adding may move the array, so callers keep the index, not a
// reference.
int SimulatedAdNetwork::UnitIndex(const std::string& unit, AdKind kind) {
    int i = FindUnit(unit, kind);
    if (i >= 0) return i;
    units_.push_back(Unit{unit, kind});
    return static_cast<int>(units_.size()) - 1;
}

void SimulatedAdNetwork::Load(const std::string& unit, AdKind kind) {
    const int i = UnitIndex(unit, kind);
    Event e{EventKind::LoadDone, i};
    if (initState_ == InitState::Pending) {
        // Requests made while initialising start once it has finished.
        if (units_[i].state == UnitState::Empty) {
            units_[i].state = UnitState::Loading;
            units_[i].deferred = true;
        }
        return;
    }
    // Reached before initialisation or after it failed. The refusal is queued as a failed load and
    // the unit's state is left alone, so a later Load can still start.
    if (!IsInitialized()) {
        e.error = AdError::NotInitialized;
        e.due = Now();
        Queue(e);
        return;
    }
    // Already loading or ready: no event is queued, so the caller gets no extra report.
    if (units_[i].state != UnitState::Empty) return;
    units_[i].state = UnitState::Loading;
    StartLoad(i);
}

// Draws latency and outcome together, in that order. The limits are straightened first: a negative
// minimum counts as 0, and a minimum of 3 with a maximum of 1 gives exactly 3.
void SimulatedAdNetwork::StartLoad(int i) {
    Event e{EventKind::LoadDone, i};
    const float lo = std::max(0.0f, loadLatencyMin);
    const float hi = std::max(lo, loadLatencyMax);
    e.due = Now() + engine::SideRandom::Range(lo, hi);
    e.flag = Draw(fillRate);
    // Set for both outcomes; it counts only when flag is false.
    e.error = AdError::NoFill;
    Queue(e);
}

bool SimulatedAdNetwork::IsReady(const std::string& unit, AdKind kind) const {
    // Looks without adding, so asking about an unknown unit leaves the list unchanged.
    const int i = FindUnit(unit, kind);
    return i >= 0 && units_[i].state == UnitState::Ready;
}

// The first check that fails names the error, and the event stays a ShowFailed unless the last
// branch is reached. A drawn failure leaves the ad Ready, so it can be tried again.
void SimulatedAdNetwork::Show(const std::string& unit, AdKind kind) {
    const int i = UnitIndex(unit, kind);
    Event e{EventKind::ShowFailed, i};
    e.due = Now();
    if (!IsInitialized()) e.error = AdError::NotInitialized;
    else if (showing_ >= 0) e.error = AdError::AlreadyShowing;
    else if (units_[i].state != UnitState::Ready) e.error = AdError::NotReady;
    else if (Draw(showFailureRate)) e.error = AdError::Internal;
    else {
        units_[i].state = UnitState::Empty;  // a shown ad is used up
        showing_ = i;
        remaining_ = std::max(0.0f, adSeconds);
        watched_ = false;
        // Matches no real second, so the first ShowCountdown writes the text.
        shownSecond_ = -1;
        // Stays false if the template yields no object; the countdown then runs without a screen,
        // and Update does not mistake that for a closed one.
        hadScreen_ = false;
        if (engine::GameObject* s = engine::Instantiate(screenPrefab)) {
            engine::DontDestroyOnLoad(s);  // the ad outlives a scene load under it
            screen_ = s;
            hadScreen_ = true;
            if (engine::Transform* t = s->transform().Find("Countdown")) countdown_ = t->gameObject().GetComponent<engine::Text>();
            // The buttons call through a handle that is checked on each press, so a press after
            // this component is gone does nothing.
            engine::Handle<SimulatedAdNetwork> self(this);
            auto bind = [&](const char* name, void (SimulatedAdNetwork::*act)()) {
                engine::Transform* t = s->transform().Find(name);
                auto* button = t ? t->gameObject().GetComponent<engine::Button>() : nullptr;
                // A child that is absent or has no Button is skipped.
                if (button) button->AddListener([self, act] { if (SimulatedAdNetwork* n = self.get()) (n->*act)(); });
            };
            bind("CloseButton", &SimulatedAdNetwork::CloseAd);
            bind("Picture", &SimulatedAdNetwork::ClickAd);
            ShowCountdown();
        }
        e.kind = EventKind::ShowStart;
    }
    Queue(e);
}

// Works before or after the countdown's end. The event takes the unit and watched_ before the
// state is cleared, and a second call finds showing_ at -1 and queues nothing.
void SimulatedAdNetwork::CloseAd() {
    if (showing_ < 0) return;
    Event e{EventKind::Closed, showing_};
    e.flag = watched_;
    e.due = Now();
    showing_ = -1;
    remaining_ = 0.0f;
    countdown_ = {};
    if (engine::GameObject* s = screen()) engine::Destroy(s);
    screen_ = {};
    Queue(e);
    // An ad closed early is reported once even with repeats on.
    if (watched_ && repeatCompletionReport) Queue(e);
}

void SimulatedAdNetwork::ClickAd() {
    if (showing_ < 0) return;
    Event e{EventKind::Click, showing_};
    e.due = Now();
    Queue(e);
}

// Update looks only at the front, so the order must hold: into due times 1, 2, 2, 3 a new 2 goes
// just before the 3.
void SimulatedAdNetwork::Queue(Event e) {
    // Kept in order of due time; events due together keep the order they were made in.
    auto at = std::upper_bound(queue_.begin(), queue_.end(), e.due, [](double due, const Event& q) { return due < q.due; });
    queue_.insert(at, e);
}

void SimulatedAdNetwork::ShowCountdown() {
    if (!countdown_) return;
    // Rounds up to whole seconds: 4.2 left shows 5, and 0.3 shows 1.
    const int second = remaining_ > 0.0f ? static_cast<int>(remaining_ + 0.999f) : 0;
    // The text is rebuilt only when the shown second changes, not every frame.
    if (second == shownSecond_) return;
    shownSecond_ = second;
    char buf[64];
    if (second > 0) std::snprintf(buf, sizeof buf, "%s  AD  %d", networkName.c_str(), second);
    else std::snprintf(buf, sizeof buf, "%s  AD  -  CLOSE", networkName.c_str());
    countdownText_.assign(buf);
    countdown_->SetText(countdownText_);
}

void SimulatedAdNetwork::Update() {
    if (showing_ >= 0) {
        if (hadScreen_ && !screen_) {
            CloseAd();  // the screen went away under the ad: it counts as closed
        } else if (!watched_) {
            remaining_ -= engine::Time::unscaledDeltaTime();
            if (remaining_ <= 0.0f) {
                remaining_ = 0.0f;
                // Stops the count, so this block runs once per ad. showing_ stays set, because the
                // ad remains up until it is closed.
                watched_ = true;
                if (units_[showing_].kind == AdKind::Rewarded) {
                    Event e{EventKind::Completed, showing_};
                    e.due = Now();
                    Queue(e);
                    if (repeatCompletionReport) Queue(e);
                }
            }
            ShowCountdown();
        }
    }
    // One event at a time: a handler may queue more (a new load after a close).
    const double now = Now();
    while (!queue_.empty() && queue_.front().due <= now + 1e-9) {
        // Copied and removed before delivery, since a handler that queues an event may move the
        // queue's contents.
        const Event e = queue_.front();
        queue_.erase(queue_.begin());
        Deliver(e);
    }
}

// State changes come before the handler runs, so onLoaded already finds IsReady true, and a
// successful onInitialized finds IsInitialized true.
void SimulatedAdNetwork::Deliver(const Event& e) {
    static const std::string kNone;
    // Only Initialized events have no unit; their handler receives neither the id nor the kind.
    const std::string& id = e.unit >= 0 ? units_[e.unit].id : kNone;
    const AdKind kind = e.unit >= 0 ? units_[e.unit].kind : AdKind::Interstitial;
    // Copied first: a handler may replace the listener while it runs.
    switch (e.kind) {
    case EventKind::Initialized:
        initState_ = e.flag ? InitState::Done : InitState::Failed;
        // Settles the loads put off during initialisation: success starts them, failure queues a
        // failed load for each. Those reports follow onInitialized, as they go through the queue.
        for (size_t i = 0; i < units_.size(); ++i) {
            if (!units_[i].deferred) continue;
            units_[i].deferred = false;
            if (e.flag) {
                StartLoad(static_cast<int>(i));
            } else {
                units_[i].state = UnitState::Empty;
                Event f{EventKind::LoadDone, static_cast<int>(i)};
                f.error = AdError::NotInitialized;
                f.due = Now();
                Queue(f);
            }
        }
        if (listener_.onInitialized) {
            auto f = listener_.onInitialized;
            // On success error still holds its default, Internal, so a handler must look at ok
            // first.
            f(e.flag, e.error, e.flag ? kNoMessage : MessageOf(e.error));
        }
        break;
    case EventKind::LoadDone:
        if (e.flag) {
            units_[e.unit].state = UnitState::Ready;
            if (listener_.onLoaded) { auto f = listener_.onLoaded; f(id, kind); }
        } else {
            // Makes the unit free to be requested again.
            if (units_[e.unit].state == UnitState::Loading) units_[e.unit].state = UnitState::Empty;
            if (listener_.onLoadFailed) { auto f = listener_.onLoadFailed; f(id, kind, e.error, MessageOf(e.error)); }
        }
        break;
    case EventKind::ShowFailed:
        if (listener_.onShowFailed) { auto f = listener_.onShowFailed; f(id, kind, e.error, MessageOf(e.error)); }
        break;
    case EventKind::ShowStart:
        // Logged on delivery, whether or not a listener is set.
        engine::TraceLog::Event("ad_show", {{"network", networkName}, {"unit", id}, {"rewarded", kind == AdKind::Rewarded}});
        if (listener_.onShowStart) { auto f = listener_.onShowStart; f(id, kind); }
        break;
    case EventKind::Click:
        if (listener_.onClick) { auto f = listener_.onClick; f(id, kind); }
        break;
    case EventKind::Completed:
        if (listener_.onCompleted) { auto f = listener_.onCompleted; f(id, kind); }
        break;
    case EventKind::Closed:
        // The flag was taken at closing, so an ad shown since then does not change it.
        engine::TraceLog::Event("ad_close", {{"network", networkName}, {"unit", id}, {"watched", e.flag}});
        if (listener_.onClosed) { auto f = listener_.onClosed; f(id, kind, e.flag); }
        break;
    }
}

} // namespace kits
