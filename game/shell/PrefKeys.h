#pragma once
// Every fixed key of the saved player state. Keys named by authored data (mission
// names, weapon names) are not listed here; they must not equal any of these.
namespace game::PrefKeys {

// strings
inline constexpr const char* PrivacyPolicy = "PrivacyPolicy";
inline constexpr const char* SetInitialCurrency = "SetInitialCurrency";
inline constexpr const char* DifficultyLevel = "DifficultyLevel";
inline constexpr const char* CurrentUnLockedMission = "CurrentUnLockedMission";
inline constexpr const char* Equiped = "_Equiped";
inline constexpr const char* SetWeaponsRef = "SetWeaponsRef";
inline constexpr const char* UnlockedAll = "unlockedAll";
inline constexpr const char* RemoveAds = "remove_ads";
inline constexpr const char* IsCutScenePlayed = "isCutScenePlayed";
inline constexpr const char* PName = "PName";
// integers
inline constexpr const char* TotalCoins = "TotalCoins";
inline constexpr const char* MediKitPack = "mediKitPack";
inline constexpr const char* TotalXP = "TotalXP";
inline constexpr const char* Music = "music";
inline constexpr const char* Sound = "sound";
inline constexpr const char* GraphicQualityLevel = "GraphicQualityLevel";
inline constexpr const char* TotalGrenades = "totalGrenades";
inline constexpr const char* TotalAmor = "totalAmor";
// floats
inline constexpr const char* Sensitivity = "Sensitivity";
inline constexpr const char* IsAutoFireOn = "isAutoFireOn";

// The string values the game writes besides names.
namespace Values {
inline constexpr const char* Set = "Set";
inline constexpr const char* True = "true";
inline constexpr const char* CapitalTrue = "True";
inline constexpr const char* NotOwned = "NON";
inline constexpr const char* Purchase = "Purchase";
inline constexpr const char* Consented = "Consented";
inline constexpr const char* ConsentRequired = "consentRequired";
} // namespace Values

} // namespace game::PrefKeys
