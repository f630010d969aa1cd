#pragma once
// The subsystems of one engine and their part in the frame. The core declares it;
// engine/runtime assembles it (Assemble is defined there), so no core file names a
// subsystem. The runtime provides each subsystem's state in the engine's service
// slots and adds its frame systems.
#include <cstdint>
#include <memory>

namespace engine {

class Engine;
class Services;
struct EngineConfig;

class EngineRuntime {
public:
    virtual ~EngineRuntime() = default;

    static std::unique_ptr<EngineRuntime> Assemble(Engine& engine, const EngineConfig& config);

    // The whole services table, for tests and app code (engine/runtime/Services.h).
    virtual Services& services() = 0;

    virtual void BeginFrame(int64_t frame, double gameTime) = 0;  // before anything else
    virtual void BeginGui() = 0;                                  // before the OnGUI pass
    virtual void EndGui() = 0;                                    // after it
    virtual void EndFrame() = 0;                                  // scene loads take effect here
};

} // namespace engine
