#pragma once
// What a Reflect definition needs: the type builder and the codecs of the core's
// field types (object and component handles, colours, call lists). Codecs of other
// field types live next to their types (content/TemplateCodec.h, audio/AudioClipCodec.h,
// assets/SpriteCodec.h); a missing one stops the build with an incomplete FieldCodec.
// Include this in .cpp files only: it brings the JSON library.
#include "engine/core/CallListCodec.h"
#include "engine/core/ColorCodec.h"
#include "engine/core/HandleCodec.h"
#include "engine/registry/TypeBuilder.h"
