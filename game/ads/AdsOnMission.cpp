/*
 * Gives the type builder the names of the two ad plans and their entry type, tying each name to
 * the member that holds its data.
 */
#include "game/ads/AdsOnMission.h"

#include "engine/registry/TypeBuilder.h"

namespace game {

void AdsOnMission::MissionAds::Reflect(engine::TypeBuilder<MissionAds>& t) {
    t.Name("AdsOnMission.MissionAds").Field("levelNo", &MissionAds::levelNo).Field("adTypes", &MissionAds::adTypes);
}

void AdsOnMission::Reflect(engine::TypeBuilder<AdsOnMission>& t) {
    t.Name("AdsOnMission")
        .Field("missionCompleteAds", &AdsOnMission::missionCompleteAds)
        .Field("missionFailedAds", &AdsOnMission::missionFailedAds);
}

} // namespace game
