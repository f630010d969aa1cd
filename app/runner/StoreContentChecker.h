#pragma once
// The validate checks of the stores, on the content files as written (so every
// problem names its file and JSON path):
//  - no price below 0: catalogue weapons, grenade and armour packs, medikit packs;
//  - every weapon the store screens show or sell (the store's preview objects, the
//    selection screen's buy and equip buttons) is a weapon of the catalogue;
//  - the store's preview list covers the whole catalogue.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class ContentLibrary;
}

namespace app {

class StoreContentChecker {
public:
    using Sink = std::function<void(const std::string& message)>;

    static void Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                      const std::vector<std::string>& resources, const Sink& error);
};

} // namespace app
