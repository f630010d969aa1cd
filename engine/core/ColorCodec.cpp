/*
 * Turns JSON into colours for content fields. ParseColor accepts a number array or a hex string
 * and writes its result only on success, so a rejected value leaves the old colour in place. The
 * field reader goes over an array's channels first, so that an error can carry the path of one
 * element, and then lets ParseColor decide.
 */
#include "engine/core/ColorCodec.h"

#include <cmath>
#include <limits>

namespace engine {

bool ParseColor(const nlohmann::json& j, Color& out) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return false;
            const double d = j[i].get<double>();
            // Checked as a double, because narrowing a value beyond float's range, such as 1e39,
            // is undefined.
            if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
                return false;
            c[i] = static_cast<float>(d);
        }
        out = Color{c[0], c[1], c[2], c[3]};
        return true;
    }
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        // Alpha starts at 255, so a six-digit string gives an opaque colour.
        unsigned v[4] = {255, 255, 255, 255};
        // The digits of channel i / 2 sit at i + 1 and i + 2, past the '#'. "#FF8000" gives 255,
        // 128 and 0.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            unsigned byte = 0;
            for (size_t k = 1; k <= 2; ++k) {
                char ch = s[i + k];
                byte <<= 4;
                if (ch >= '0' && ch <= '9') byte |= static_cast<unsigned>(ch - '0');
                else if (ch >= 'a' && ch <= 'f') byte |= static_cast<unsigned>(ch - 'a' + 10);
                else if (ch >= 'A' && ch <= 'F') byte |= static_cast<unsigned>(ch - 'A' + 10);
                else return false;
            }
            v[i / 2] = byte;
        }
        out = Color{v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
        return true;
    }
    return false;
}

void FieldCodec<Color>::Read(Color& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4))  // names the channel that is wrong
        for (size_t i = 0; i < j.size(); ++i) detail::ReadReal<float>(j[i], at.Child(static_cast<int>(i)), ctx);
    if (!ParseColor(j, v)) ctx.Fail(at, std::string("expected ") + What());
}

} // namespace engine
