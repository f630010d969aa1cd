/*
 * Gives a template's name as text, or "null" without one.
 */
#include "engine/content/TemplateCodec.h"

#include "engine/content/Template.h"

namespace engine {

std::string TemplatePathOf(const Template* tmpl) { return tmpl ? tmpl->name() : "null"; }

} // namespace engine
