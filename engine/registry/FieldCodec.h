/*
 * Converts JSON values into C++ fields and fields into display text, with the conversion picked
 * from the field's type at compile time. Read checks shape and range and reports a mismatch
 * through ReadContext::Fail, which does not return, so the code after a check can rely on it.
 * Arrays and records pass each element to the codec of its own type with a longer JsonPath, so an
 * error names the innermost value. What and Plural supply the wording of these errors. Records
 * also need EnsureReflected to have run before their fields are looked up.
 */
#pragma once
// How each field type is read from content and printed. One specialisation per
// value kind; containers, records and references compose from these.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/registry/EnumName.h"
#include "engine/registry/JsonPath.h"
#include "engine/registry/ReadContext.h"
#include "engine/registry/TypeInfo.h"

namespace engine {

// A forward declaration is enough here, because is_base_of_v lets the base be incomplete as long
// as the derived type is complete.
class Component;
std::string PrintReal(double value);  // general format, up to 7 significant digits

// The second parameter is the slot for the enable_if_t conditions below. Keep those conditions
// exclusive: a type matching two of them would be ambiguous and not compile.
template <class T, class = void>
struct FieldCodec;  // no codec: the field type is not supported in content

// Tests only that the name Reflect can be used; a wrong signature shows up later, when
// EnsureReflected calls it.
template <class T>
concept Reflectable = requires { T::Reflect; };

template <>
struct FieldCodec<bool> {
    static const char* What() { return "true or false"; }
    static const char* Plural() { return "booleans"; }
    static void Read(bool& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        if (!j.is_boolean()) ctx.Fail(at, std::string("expected ") + What());
        v = j.get<bool>();
    }
    static std::string Print(bool v) { return v ? "true" : "false"; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static const char* What() { return "an integer"; }
    static const char* Plural() { return "integers"; }
    static void Read(T& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        // The parser stores non-negative whole numbers as unsigned and negative ones as signed, so
        // each is compared in its own 64-bit type. For uint8_t, 255 is stored, while 256 and -1
        // both end at "integer out of range". 3.0 counts as a float and gets "expected an
        // integer".
        if (j.is_number_integer()) {
            if (j.is_number_unsigned()) {
                auto u = j.get<uint64_t>();
                if (u <= static_cast<uint64_t>(std::numeric_limits<T>::max())) {
                    v = static_cast<T>(u);
                    return;
                }
            } else {
                auto s = j.get<int64_t>();
                if (s >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
                    s <= static_cast<int64_t>(std::numeric_limits<T>::max())) {
                    v = static_cast<T>(s);
                    return;
                }
            }
            ctx.Fail(at, "integer out of range");
        }
        ctx.Fail(at, std::string("expected ") + What());
    }
    static std::string Print(T v) { return std::to_string(v); }
};

namespace detail {
// A finite number that fits T; fails with "expected a finite number" otherwise
// (1e300 is a finite double but no float).
template <class T>
T ReadReal(const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
    // Whole numbers pass too, so 3 is valid for a float field.
    if (!j.is_number()) ctx.Fail(at, "expected a number");
    const double d = j.get<double>();
    // Checked before the cast, since converting a double outside T's range is undefined behaviour.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
        ctx.Fail(at, "expected a finite number");
    return static_cast<T>(d);
}
} // namespace detail

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static const char* What() { return "a number"; }
    static const char* Plural() { return "numbers"; }
    static void Read(T& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        v = detail::ReadReal<T>(j, at, ctx);
    }
    static std::string Print(T v) { return PrintReal(static_cast<double>(v)); }
};

// Enums are read by name or by number (see EnumName.h); every enum used in content
// declares its names.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    // Stops an enum without names here with a readable message instead of errors from inside the
    // lookup templates.
    static_assert(NamedEnum<E>, "declare EnumNames(E) next to the enum (engine/registry/EnumName.h)");
    static std::string What() {
        return std::string(FlagEnum<E> ? "a name, an array of names" : "a name") + " or number of " + EnumChoices<E>();
    }
    static const char* Plural() { return "names"; }
    static void Read(E& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        if constexpr (FlagEnum<E>) {
            if (j.is_array()) {
                // The named bits are combined with OR: values 1 and 4 give 5, repeats change
                // nothing and an empty array gives 0. v is assigned only after all elements have
                // been read, so a bad one leaves it as it was.
                long long bits = 0;
                for (size_t i = 0; i < j.size(); ++i) {
                    E one{};
                    ReadOne(one, j[i], at.Child(static_cast<int>(i)), ctx);
                    bits |= EnumNumber(one);
                }
                v = static_cast<E>(bits);
                return;
            }
        }
        ReadOne(v, j, at, ctx);
    }
    // A combination with no name of its own prints as its number, such as 5 for 1 and 4 together.
    static std::string Print(E v) { return EnumToString(v); }

private:
    static void ReadOne(E& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        // A string is matched against names only, so "1" in quotes is not taken as the number 1.
        if (j.is_string()) {
            if (!EnumFromName(j.get<std::string>(), v))
                ctx.Fail(at, "unknown name \"" + j.get<std::string>() + "\" (expected " + EnumChoices<E>() + ")");
        } else if (j.is_number_integer()) {
            // Without this test a value above INT64_MAX would wrap when read as long long:
            // 18446744073709551615 would become -1 and could match an enum value of -1.
            const bool huge = j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX);
            if (huge || !EnumFromNumber(j.get<long long>(), v))
                ctx.Fail(at, j.dump() + " is out of range (expected " + EnumChoices<E>() + ")");
        } else {
            ctx.Fail(at, "expected " + What());
        }
    }
};

template <>
struct FieldCodec<std::string> {
    static const char* What() { return "a string"; }
    static const char* Plural() { return "strings"; }
    static void Read(std::string& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        if (!j.is_string()) ctx.Fail(at, std::string("expected ") + What());
        v = j.get<std::string>();
    }
    // Returned as it is, without quotes, so the string true and the boolean true print alike.
    static std::string Print(const std::string& v) { return v; }
};

namespace detail {
template <int N>
void ReadFloats(float* out, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx, const char* what) {
    // The length must match exactly: [1, 2] for three floats fails at the array's own path, while
    // [1, "a", 3] fails at element 1, after out[0] has been written.
    if (!j.is_array() || j.size() != static_cast<size_t>(N)) ctx.Fail(at, std::string("expected ") + what);
    for (int i = 0; i < N; ++i) {
        out[i] = ReadReal<float>(j[static_cast<size_t>(i)], at.Child(i), ctx);
    }
}
std::string PrintFloats(const float* v, int n);
} // namespace detail

template <>
struct FieldCodec<glm::vec2> {
    static const char* What() { return "an array of 2 numbers"; }
    static const char* Plural() { return "arrays of 2 numbers"; }
    static void Read(glm::vec2& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        // Using &v.x as an array relies on glm storing the components as consecutive floats; the
        // vec3 and quat codecs do the same.
        detail::ReadFloats<2>(&v.x, j, at, ctx, What());
    }
    static std::string Print(const glm::vec2& v) { return detail::PrintFloats(&v.x, 2); }
};

template <>
struct FieldCodec<glm::vec3> {
    static const char* What() { return "an array of 3 numbers"; }
    static const char* Plural() { return "arrays of 3 numbers"; }
    static void Read(glm::vec3& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        detail::ReadFloats<3>(&v.x, j, at, ctx, What());
    }
    static std::string Print(const glm::vec3& v) { return detail::PrintFloats(&v.x, 3); }
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<glm::quat> {
    static const char* What() { return "an array of 3 angles in degrees"; }
    static const char* Plural() { return "arrays of 3 angles"; }
    static void Read(glm::quat& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        glm::vec3 e;
        detail::ReadFloats<3>(&e.x, j, at, ctx, What());
        // glm takes the angles in radians around x, y and z, so [0, 90, 0] is a quarter turn about
        // y.
        v = glm::quat(glm::radians(e));
    }
    static std::string Print(const glm::quat& v) {
        // glm finds the y angle with an arcsine, so it lies between -90 and 90; a rotation written
        // with a larger y prints as different angles for the same orientation.
        glm::vec3 e = glm::degrees(glm::eulerAngles(v));
        return detail::PrintFloats(&e.x, 3);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    // The element's Plural completes the phrase, as in "an array of integers".
    static std::string What() { return std::string("an array of ") + FieldCodec<T>::Plural(); }
    static const char* Plural() { return "arrays"; }
    static void Read(std::vector<T>& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        if (!j.is_array()) ctx.Fail(at, "expected " + What());
        // Sized once before reading: deferred references keep pointers into it.
        v.clear();
        // After the clear every element is new, so a record that omits a field gets the default
        // and not a value left from the earlier contents.
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            // The path points to its parent on the stack, so a codec that defers work must not
            // keep it for later.
            JsonPath item = at.Child(static_cast<int>(i));
            FieldCodec<T>::Read(v[i], j[i], item, ctx);
        }
    }
    static std::string Print(const std::vector<T>& v) {
        std::string out = "[";
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) out += ", ";
            out += FieldCodec<T>::Print(v[i]);
        }
        return out + "]";
    }
};

// std::vector<bool> hands out proxies, not bool&: read and print it element by element.
template <>
struct FieldCodec<std::vector<bool>> {
    static std::string What() { return std::string("an array of ") + FieldCodec<bool>::Plural(); }
    static const char* Plural() { return "arrays"; }
    static void Read(std::vector<bool>& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        if (!j.is_array()) ctx.Fail(at, "expected " + What());
        // Elements start as false and stay so if an earlier one fails to read.
        v.assign(j.size(), false);
        for (size_t i = 0; i < j.size(); ++i) {
            bool b = false;
            FieldCodec<bool>::Read(b, j[i], at.Child(static_cast<int>(i)), ctx);
            v[i] = b;
        }
    }
    static std::string Print(const std::vector<bool>& v) {
        std::string out = "[";
        for (size_t i = 0; i < v.size(); ++i) out += std::string(i ? ", " : "") + FieldCodec<bool>::Print(v[i]);
        return out + "]";
    }
};

// Plain records (a struct with a static Reflect(TypeBuilder<S>&)), read from a JSON object.
template <class S>
void EnsureReflected();

// Components are kept out although they have Reflect too: their field readers expect a Component
// pointer behind the void*, whereas a record passes its own address.
template <class S>
struct FieldCodec<S, std::enable_if_t<Reflectable<S> && !std::is_base_of_v<Component, S>>> {
    static std::string What() { return "an object with the fields of " + TypeInfo::Of<S>().name(); }
    static const char* Plural() { return "objects"; }
    static void Read(S& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        // Must come before the lookup and before What, because Reflect supplies the fields and may
        // set the name. The template is defined in TypeBuilder.h, which itself includes this
        // header.
        EnsureReflected<S>();
        if (!j.is_object()) ctx.Fail(at, "expected " + What());
        const TypeInfo& type = TypeInfo::Of<S>();
        // Only keys present in the JSON are visited, so an omitted field keeps its value and {} is
        // valid. nlohmann sorts object keys, so fields are read in key order, not file order.
        for (auto it = j.begin(); it != j.end(); ++it) {
            JsonPath field = at.Child(it.key());
            const FieldInfo* info = type.FindField(it.key());
            // A misspelt key is refused here rather than skipped.
            if (!info) ctx.Fail(field, "unknown field of " + type.name());
            info->read(&v, it.value(), field, ctx);
        }
    }
    static std::string Print(const S& v) {
        EnsureReflected<S>();
        std::string out = "{";
        bool first = true;
        // Values added with StaticField are printed as well, though Read refuses to set them.
        for (const FieldInfo& f : TypeInfo::Of<S>().fields()) {
            if (!first) out += ", ";
            first = false;
            out += f.name + ": " + f.print(&v);
        }
        return out + "}";
    }
};

} // namespace engine
