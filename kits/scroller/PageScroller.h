#pragma once
// A horizontal scroll view that rests on whole pages: it slides its content
// rect (a child of the view, usually) so that page n is in view. GoToPage glides
// there in real time, so menus page while the game is paused; dragging the view
// with the pointer moves the content, and letting go glides to the nearest page.
// Page n puts the content's anchored x at (its x when the scroller woke) - n * pageWidth.
//
//   {"type": "PageScroller", "content": "Levels/Content", "pageWidth": 800, "pageCount": 3,
//    "debug": true, "onEnabled": [{"target": "MissionSelection", "method": "ShowSelectedPage"}]}
//
// onEnabled runs each time the scroller is enabled, so the screen can pick the page
// to show; onPageChanged runs on every page change and passes the new page to
// number methods bound without an argument.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/CallList.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class CanvasGroup;
class RectTransform;
} // namespace engine

namespace kits {

class PageScroller : public engine::Component {
public:
    engine::Handle<engine::RectTransform> content;
    float pageWidth = 0.0f;       // layout units; 0: the width of this object's rect
    int pageCount = 0;            // 0: as many as the content's width holds (at least 1)
    int startPage = 0;
    float glideTime = 0.25f;      // seconds of real time
    float dragThreshold = 10.0f;  // pixels the pointer moves before a press becomes a drag
    bool debug = false;           // a log line on enable and on every page change
    // The view does not clip: with this set, each child of the content fades with its
    // page's distance from the view (gone, and taking no clicks, a page or more away).
    // A child's page is counted from the first child's x in whole page widths.
    bool fadeOffPages = false;
    engine::CallList onEnabled;
    engine::CallList onPageChanged{true};  // passes the new page

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The page holding item `index` when each page holds `itemsPerPage` items.
    static int PageForItem(int index, int itemsPerPage);

    // Glides to page n (clamped to the pages there are).
    void GoToPage(int page);
    void NextPage() { GoToPage(currentPage_ + 1); }
    void PreviousPage() { GoToPage(currentPage_ - 1); }
    // Puts page n in view at once.
    void JumpToPage(int page);

    int CurrentPage() const { return currentPage_; }
    int PageCount() const;
    float PageWidth() const;
    bool IsGliding() const { return gliding_; }
    bool IsDragging() const { return dragging_; }
    // The content's anchored x that shows page n.
    float PagePosition(int page) const { return originX_ - static_cast<float>(page) * PageWidth(); }

    void AddEnableListener(std::function<void(PageScroller&)> listener);
    void AddPageListener(std::function<void(int)> listener);

    static void Reflect(engine::TypeBuilder<PageScroller>& t);

private:
    int Clamp(int page) const;
    void SetPage(int page);
    void SetContentX(float x);
    float ContentX() const;
    void HandlePointer();
    float PixelsPerUnit() const;
    bool TakesPointer() const;
    void FadeOffPages();

    float originX_ = 0.0f;
    int currentPage_ = 0;
    bool gliding_ = false;
    float glideFrom_ = 0.0f, glideTo_ = 0.0f, glideElapsed_ = 0.0f;
    bool pressed_ = false, dragging_ = false;
    float pressX_ = 0.0f, pressContentX_ = 0.0f;
    std::vector<engine::Handle<engine::CanvasGroup>> fades_;  // one per content child
    std::vector<float> fadeOffsets_;                           // their x less the first child's
    std::vector<std::function<void(PageScroller&)>> enableListeners_;
    std::vector<std::function<void(int)>> pageListeners_;
};

} // namespace kits
