/*
 * Finds reflected shader bindings and constant-buffer variables by exact, case-sensitive name; a
 * null or unknown name gives null.
 */
#include "platform/graphics/graphics_types.h"

#include <cstring>

namespace vexa::platform {

const ShaderReflection::Binding* ShaderReflection::findBinding(const char* name) const {
    if (name == nullptr) return nullptr;
    for (const Binding& binding : bindings)
        if (binding.name == name) return &binding;
    return nullptr;
}

const ShaderReflection::Variable* ShaderReflection::findVariable(std::uint32_t buffer, const char* name) const {
    // `buffer` is a position in constantBuffers, not a slot number; one past the end gives null.
    if (name == nullptr || buffer >= constantBuffers.size()) return nullptr;
    for (const Variable& variable : constantBuffers[buffer].variables)
        if (variable.name == name) return &variable;
    return nullptr;
}

}  // namespace vexa::platform
