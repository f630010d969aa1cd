#pragma once
// Declares the type builder for headers that only declare their type's Reflect:
//   static void Reflect(engine::TypeBuilder<Door>& t);   // defined in Door.cpp
// The definition includes engine/core/ComponentReflect.h (or TypeBuilder.h for plain
// records), which brings the JSON reading that headers should not pull in.
namespace engine {
template <class T>
class TypeBuilder;
} // namespace engine
