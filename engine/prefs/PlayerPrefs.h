#pragma once
// The preference store for behaviour code: typed keys, read at the moment of use
// and written back at once.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
public:
    static bool HasKey(std::string_view key);
    static int32_t GetInt(std::string_view key);        // absent: 0
    static float GetFloat(std::string_view key);        // absent: 0.0
    static std::string GetString(std::string_view key); // absent: ""
    // Into a kept string, reusing its buffer; false (out empty) when absent.
    static bool GetString(std::string_view key, std::string& out);
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    // The sets made while a Batch lives reach the save file together or not at all,
    // also when the process is killed in between (a purchase: cash and item). Batches
    // nest; the outermost one commits when it ends.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
};

} // namespace engine
