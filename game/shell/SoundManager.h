#pragma once
// The player's music and sound switches, kept in the preference store: 0 (or no
// value yet) means on, anything else means off. Read at the moment of use.

namespace game {

class SoundManager {
public:
    SoundManager() = delete;

    static bool isMusicOn();
    static bool isSoundOn();
    // The menu switches pass 1 for off and 0 for on.
    static void setMusic(int val);
    static void setSound(int val);
};

} // namespace game
