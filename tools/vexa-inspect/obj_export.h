#pragma once
// Writes what a pass draws as a Wavefront OBJ: one object per drawn mesh, positions and
// normals in world space, faces counter-clockwise from outside as mesh viewers expect.
#include <string>

#include "content/scene.h"

namespace vexa::inspect {

// Writes to a temporary name and renames; false (with `error` set) on failure.
bool exportSceneObj(Scene& scene, const std::string& path, std::string& error);

}  // namespace vexa::inspect
