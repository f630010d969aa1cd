/*
 * Slides a content rect sideways between whole pages, by glide, instant jump or pointer drag, and
 * tells listeners when the page changes. Awake records the content's resting x, and later
 * positions are worked out from that origin. Update reads the pointer before it advances a glide,
 * so letting go of a drag starts a glide that takes its first step in the same frame. Movement
 * goes through SetContentX, which also refreshes the page fading, and page changes after Awake go
 * through SetPage, which drops repeats before it notifies.
 */
#include "kits/scroller/PageScroller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/app/Application.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFrame.h"
#include "kits/tween/Easing.h"

namespace kits {

void PageScroller::Reflect(engine::TypeBuilder<PageScroller>& t) {
    t.Field("content", &PageScroller::content)
        .Field("pageWidth", &PageScroller::pageWidth)
        .Field("pageCount", &PageScroller::pageCount)
        .Field("startPage", &PageScroller::startPage)
        .Field("glideTime", &PageScroller::glideTime)
        .Field("dragThreshold", &PageScroller::dragThreshold)
        .Field("debug", &PageScroller::debug)
        .Field("fadeOffPages", &PageScroller::fadeOffPages)
        .Field("onEnabled", &PageScroller::onEnabled)
        .Field("onPageChanged", &PageScroller::onPageChanged)
        .Method("GoToPage", &PageScroller::GoToPage)
        .Method("JumpToPage", &PageScroller::JumpToPage)
        .Method("NextPage", &PageScroller::NextPage)
        .Method("PreviousPage", &PageScroller::PreviousPage);
}

int PageScroller::PageForItem(int index, int itemsPerPage) {
    // An index of zero or below lands on page 0, and so does a page size that cannot divide. Item
    // 7 with 3 per page gives 7 / 3 = 2, the third page.
    if (index <= 0 || itemsPerPage <= 0) return 0;
    return index / itemsPerPage;
}

void PageScroller::Awake() {
    if (!content) {
        engine::Debug::LogWarning("PageScroller on \"" + gameObject().Path() + "\": no content to scroll");
        return;
    }
    // Read before SetContentX below moves the content, because PagePosition measures each page
    // from this x.
    originX_ = content->anchoredPosition().x;
    // Assigned directly instead of through SetPage, so listeners are not told about the starting
    // page.
    currentPage_ = Clamp(startPage);
    if (fadeOffPages) {
        engine::Transform& items = content->transform();
        float firstX = 0.0f;
        for (int i = 0; i < items.childCount(); ++i) {
            engine::GameObject& child = items.GetChild(i)->gameObject();
            auto* rect = child.GetComponent<engine::RectTransform>();
            const float x = rect ? rect->anchoredPosition().x : 0.0f;
            if (i == 0) firstX = x;
            auto* group = child.GetComponent<engine::CanvasGroup>();
            if (!group) group = child.AddComponent<engine::CanvasGroup>();
            // The two lists grow together, so index i means the same child in both. Children added
            // after waking are not in them and do not fade.
            fades_.emplace_back(group);
            fadeOffsets_.push_back(x - firstX);
        }
    }
    SetContentX(PagePosition(currentPage_));
}

void PageScroller::FadeOffPages() {
    // Where the view stands, in pages (fractional while gliding or dragged).
    const float at = (originX_ - ContentX()) / PageWidth();
    for (size_t i = 0; i < fades_.size(); ++i) {
        engine::CanvasGroup* group = fades_[i].get();
        if (!group) continue;
        // The small addition keeps a child on a page boundary from being floored to the page
        // before by rounding: with pages 800 wide, an offset of 1599.9 gives 1.999875 + 0.001 and
        // still counts as page 2.
        const float page = std::floor(fadeOffsets_[i] / PageWidth() + 1e-3f);
        // With the view at 0.25 pages, page 0 gets alpha 0.75, page 1 gets 0.25 and page 2 is
        // clamped to 0.
        const float alpha = std::clamp(1.0f - std::fabs(page - at), 0.0f, 1.0f);
        group->SetAlpha(alpha);
        group->SetInteractable(alpha > 0.5f);
        group->SetBlocksRaycasts(alpha > 0.5f);
    }
}

void PageScroller::OnEnable() {
    // The line is only built when the log takes it: a menu opening its screens
    // allocates nothing for a log that is switched off.
    if (debug && engine::Application::logEnabled())
        engine::Debug::Log("PageScroller \"" + gameObject().Path() + "\": enabled on page " +
                           std::to_string(currentPage_));
    onEnabled.Invoke();
    // The size is read again on each pass, so a listener added during the loop is called too. The
    // copy keeps the running function valid if that addition reallocates the vector.
    for (size_t i = 0; i < enableListeners_.size(); ++i) {
        std::function<void(PageScroller&)> call = enableListeners_[i];  // may add listeners
        call(*this);
    }
}

void PageScroller::OnDisable() {
    // A drag does not survive being hidden; a glide in progress lands at once.
    pressed_ = dragging_ = false;
    if (gliding_) {
        gliding_ = false;
        // GoToPage already set the current page when the glide began, so landing here keeps the
        // content in step with it.
        SetContentX(glideTo_);
    }
}

float PageScroller::PageWidth() const {
    // Each path returns a width above zero, which lets callers divide by the result without a test
    // of their own.
    if (pageWidth > 0.0f) return pageWidth;
    if (const auto* own = GetComponent<engine::RectTransform>()) {
        const float w = own->rect().width;
        if (w > 0.0f) return w;
    }
    return 1.0f;
}

int PageScroller::PageCount() const {
    if (pageCount > 0) return pageCount;
    if (!content) return 1;
    const float pages = content->rect().width / PageWidth();
    // Rounds to the nearest count: content 2000 wide with pages of 800 gives 2.5, which becomes 3
    // pages.
    return std::max(1, static_cast<int>(std::lround(pages)));
}

// PageCount is at least 1, so the upper bound never falls below 0, as std::clamp requires.
int PageScroller::Clamp(int page) const { return std::clamp(page, 0, PageCount() - 1); }

float PageScroller::ContentX() const { return content ? content->anchoredPosition().x : 0.0f; }

void PageScroller::SetContentX(float x) {
    if (engine::RectTransform* c = content.get()) c->SetAnchoredPosition({x, c->anchoredPosition().y});
    if (!fades_.empty()) FadeOffPages();
}

void PageScroller::SetPage(int page) {
    if (page == currentPage_) return;
    // Stored before anyone is notified, so a listener that reads CurrentPage sees the new page.
    currentPage_ = page;
    if (debug && engine::Application::logEnabled())
        engine::Debug::Log("PageScroller \"" + gameObject().Path() + "\": page " + std::to_string(page));
    onPageChanged.Invoke(engine::MethodArg(page));
    for (size_t i = 0; i < pageListeners_.size(); ++i) {
        std::function<void(int)> call = pageListeners_[i];
        call(page);
    }
}

void PageScroller::GoToPage(int page) {
    page = Clamp(page);
    dragging_ = pressed_ = false;
    // Starts from where the content is now, so a call during another glide carries on without a
    // jump.
    glideFrom_ = ContentX();
    glideTo_ = PagePosition(page);
    glideElapsed_ = 0.0f;
    gliding_ = content && glideFrom_ != glideTo_;
    if (content && !(glideTime > 0.0f)) {
        gliding_ = false;
        SetContentX(glideTo_);
    }
    // The page is announced when the glide starts, not when it arrives.
    SetPage(page);
}

void PageScroller::JumpToPage(int page) {
    page = Clamp(page);
    gliding_ = dragging_ = pressed_ = false;
    SetContentX(PagePosition(page));
    SetPage(page);
}

void PageScroller::AddEnableListener(std::function<void(PageScroller&)> listener) {
    // An empty function is dropped here because calling one later would throw.
    if (listener) enableListeners_.push_back(std::move(listener));
}

void PageScroller::AddPageListener(std::function<void(int)> listener) {
    if (listener) pageListeners_.push_back(std::move(listener));
}

float PageScroller::PixelsPerUnit() const {
    // The content's anchored position lives in its parent's layout space.
    const engine::Transform* parent = content ? content->transform().parent() : nullptr;
    const engine::UiFrame frame = parent ? engine::UiFrame::Of(parent->gameObject()) : engine::UiFrame::Screen();
    const float k = frame.scaleFactor * frame.scale.x;
    return std::fabs(k) > 1e-6f ? k : 1.0f;
}

bool PageScroller::TakesPointer() const {
    const engine::CanvasGroup::Effect effect = engine::CanvasGroup::Resolve(gameObject());
    return effect.interactable && effect.blocksRaycasts;
}

void PageScroller::HandlePointer() {
    const engine::InputState& input = engine::Input::state();
    const glm::vec2 p = input.pointer();
    if (input.PointerButtonDown(0) && !pressed_) {
        const auto* own = GetComponent<engine::RectTransform>();
        if (own && own->ScreenRect().Contains(p.x, p.y) && TakesPointer()) {
            pressed_ = true;
            dragging_ = false;
            pressX_ = p.x;
            pressContentX_ = ContentX();
        }
    }
    if (!pressed_) return;
    const float dx = p.x - pressX_;
    if (!dragging_ && std::fabs(dx) >= dragThreshold) {
        // The content follows from where it is now (a glide may have moved it since
        // the press) by everything the pointer moved since the press.
        dragging_ = true;
        gliding_ = false;
        pressContentX_ = ContentX();
    }
    if (dragging_) {
        const float lo = PagePosition(PageCount() - 1), hi = PagePosition(0);
        // Pointer pixels become layout units: a move of -40 pixels at a scale of 2 shifts the
        // content by -20.
        const float x = pressContentX_ + (p.x - pressX_) / PixelsPerUnit();
        SetContentX(std::clamp(x, std::min(lo, hi), std::max(lo, hi)));
    }
    // The second test also ends the press when the button is no longer held but its release was
    // not seen in this frame.
    if (input.PointerButtonUp(0) || !input.PointerButton(0)) {
        const bool wasDragging = dragging_;
        pressed_ = dragging_ = false;
        if (wasDragging) {
            // The inverse of PagePosition: an origin of 0, content at -1000 and pages of 800 give
            // 1.25, so page 1 is nearest. GoToPage clamps the result.
            const int nearest = static_cast<int>(std::lround((originX_ - ContentX()) / PageWidth()));
            GoToPage(nearest);
        }
    }
}

void PageScroller::Update() {
    if (!content) return;
    HandlePointer();
    if (!gliding_) return;
    glideElapsed_ += engine::Time::unscaledDeltaTime();
    if (glideElapsed_ + 1e-6f >= glideTime) {
        gliding_ = false;
        SetContentX(glideTo_);
        return;
    }
    const float k = Easing::Evaluate(Ease::EaseOutQuad, glideElapsed_ / glideTime);
    SetContentX(glideFrom_ + (glideTo_ - glideFrom_) * k);
}

} // namespace kits
