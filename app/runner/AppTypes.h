#pragma once
namespace app {
// Registers every component type the runner can load: engine, kits, game and the
// runner's own demo types (idempotent).
void RegisterAppTypes();
} // namespace app
