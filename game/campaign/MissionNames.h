#pragma once
// Names the mission catalogue, the menu, the in-game controller and validate agree on.

namespace game {

// The catalogue's mission names of the two modes of play.
inline constexpr const char* kCampaignMission = "Mission_1";
inline constexpr const char* kDeathmatchMission = "Mission_2";

// The deathmatch difficulties, easiest first; each builds the arena named after it
// followed by "_TDM".
inline constexpr const char* kDifficulties[] = {"Easy", "Medium", "Hard"};

} // namespace game
