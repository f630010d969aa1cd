#pragma once
// Cycles hint texts on a label: each hint shows for 5 s of game time, then the label
// is hidden for 1 s, then the next hint; after the last it starts again.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class Text;
}

namespace game {

class Tips : public engine::Component {
public:
    static constexpr float kShowTime = 5.0f;
    static constexpr float kGapTime = 1.0f;

    engine::Handle<engine::Text> _tipsText;
    std::vector<std::string> _tips;

    void Start() override;

    static void Reflect(engine::TypeBuilder<Tips>& t);

private:
    engine::Routine ShowTips();
    void ShowLabel(bool show);

    int _tipsindex = 0;
};

} // namespace game
