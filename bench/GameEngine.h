#pragma once
// The engine a game benchmark runs on: every type registered, the shipped content,
// seed 1. Include in one source file of a benchmark program, like MallocCounter.h.
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "kits/KitTypes.h"

namespace bench_support {

inline std::unique_ptr<engine::Engine> GameEngine() {
    engine::RegisterEngineTypes();
    engine::RegisterUiTypes();
    kits::RegisterKitTypes();
    game::RegisterGameTypes();
    engine::EngineConfig cfg;
    cfg.contentDir = FPS_DEFAULT_CONTENT_DIR;
    cfg.seed = 1;
    return std::make_unique<engine::Engine>(cfg);
}

} // namespace bench_support
