#pragma once
// Writes what a pass draws as a Wavefront OBJ: one object per drawn mesh, positions and
// normals in world space, faces counter-clockwise from outside as mesh viewers expect.
#include <string>

#include "content/scene.h"

namespace vexa::inspect {

// Writes through tools/common's OutputFile; throws ToolError on failure.
void exportSceneObj(Scene& scene, const std::string& path);

}  // namespace vexa::inspect
