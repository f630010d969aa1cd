#pragma once
namespace engine {
// Registers the engine's own component types by name (idempotent).
void RegisterEngineTypes();
} // namespace engine
