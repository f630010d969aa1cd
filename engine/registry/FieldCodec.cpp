/*
 * Formats real numbers for the codecs' Print functions; tuples go through PrintReal one component
 * at a time, so both look alike.
 */
#include "engine/registry/FieldCodec.h"

#include <cstdio>

#include "engine/format/Format.h"

namespace engine {

std::string PrintReal(double value) { return Format::General(value); }

namespace detail {
std::string PrintFloats(const float* v, int n) {
    std::string out = "(";
    for (int i = 0; i < n; ++i) {
        if (i) out += ", ";
        out += PrintReal(static_cast<double>(v[i]));
    }
    return out + ")";
}
} // namespace detail

} // namespace engine
