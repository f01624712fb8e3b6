#pragma once
// Strict names, a development check on the by-name setters. Setting a constant, texture,
// sampler or output that a program does not declare is a silent no-op, and that is how the
// scene graph works: every pass's effect receives every variable (the shadow pass draws the
// same nodes as the G-buffer pass) and each program keeps what it declares. A name that no
// program declares at all, though, is a misspelling or a write that nothing reads; in strict
// mode the first such set of each name is reported on stderr. A name that a program text
// declares but never reads counts as undeclared: the compiler drops it from the program.
//
// On in debug builds; VEXA_STRICT_NAMES=1 turns it on in any build, VEXA_STRICT_NAMES=0 off.
// A name counts as declared once any program that declares it has compiled, so a report can
// only come from a set made before the program that would take it was compiled.
#include <string>
#include <vector>

namespace vexa::platform {
struct ShaderReflection;
}

namespace vexa::strict_names {

enum class Kind { Constant, Texture, Sampler, Output };

bool enabled();
void setEnabled(bool on);

// Records the names a compiled program declares (its constant buffer 0, its bindings).
void declare(const platform::ShaderReflection& reflection);
// A program was asked to set `name` and does not declare it as `kind`; reports it in strict
// mode when no program declares it, once per kind and name.
void noteMissing(Kind kind, const char* name);

// What strict mode reported, in order, as "constant fSpecularShininess" and the like.
std::vector<std::string> reported();
void clearReported();

}  // namespace vexa::strict_names
