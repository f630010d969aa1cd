/*
 * Forwards static preference calls to the current engine's PrefStore, which holds all state,
 * including batch depth.
 */
#include "engine/prefs/PlayerPrefs.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"

namespace engine {

namespace {
PrefStore& P() { return Engine::Current().Service<PrefStore>(); }
} // namespace

bool PlayerPrefs::HasKey(std::string_view key) { return P().HasKey(key); }
// No conversion between types: a key stored as float 2.5 reads as 0 here.
int32_t PlayerPrefs::GetInt(std::string_view key) { return P().GetInt(key); }
float PlayerPrefs::GetFloat(std::string_view key) { return P().GetFloat(key); }
std::string PlayerPrefs::GetString(std::string_view key) { return P().GetString(key); }
bool PlayerPrefs::GetString(std::string_view key, std::string& out) { return P().GetString(key, out); }
void PlayerPrefs::SetInt(std::string_view key, int32_t v) { P().SetInt(key, v); }
void PlayerPrefs::SetFloat(std::string_view key, float v) { P().SetFloat(key, v); }
void PlayerPrefs::SetString(std::string_view key, std::string_view v) { P().SetString(key, v); }

PlayerPrefs::Batch::Batch() { P().BeginBatch(); }
// Only the outermost end commits; if that fails, the batch's keys stay in memory as pending
// changes for a later retry.
PlayerPrefs::Batch::~Batch() { P().CommitBatch(); }

} // namespace engine
