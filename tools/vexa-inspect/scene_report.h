#pragma once
// The `scenes` report: each scene's tree and what its two passes submit.
#include <cstdio>

#include "content/scene.h"

namespace vexa::inspect {

void printSceneTree(std::FILE* out, const Scene& scene);
void printPassCounts(std::FILE* out, Scene& scene);

}  // namespace vexa::inspect
