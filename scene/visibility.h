#pragma once
// What a pass can see, for skipping draws that could not put a single pixel into it: the
// six planes of a view-projection (Direct3D's depth 0..1) and a test of a bounding sphere
// against them. The camera and the light record their volumes when they set their matrices
// on an effect, so the volume always belongs to the matrices the next draws are made with;
// the frame code says which of the two its pass draws through (none by default: then
// nothing is skipped, as for any other user of the scene tree).
#include <cstdint>

#include "scene/matrix.h"

namespace vexa {

struct ViewVolume {
    float planes[6][4] = {};  // a x + b y + c z + d >= 0 inside, (a, b, c) of unit length
    bool known = false;
};

// The volume of clip space -w <= x, y <= w, 0 <= z <= w under `viewProjection` (row vectors).
ViewVolume viewVolumeOf(const Matrix& viewProjection);
// True when the sphere lies wholly outside one of the planes.
bool sphereOutside(const ViewVolume& volume, const Vector3& centre, float radius);

enum class CullBy : std::uint8_t { Nothing, Camera, Light };

struct Visibility {
    CullBy by = CullBy::Nothing;
    ViewVolume camera;  // of the last camera render with an effect
    ViewVolume light;   // of the last light render with an effect

    const ViewVolume* active() const {
        const ViewVolume* volume = by == CullBy::Camera ? &camera : by == CullBy::Light ? &light : nullptr;
        return volume != nullptr && volume->known ? volume : nullptr;
    }
};

extern Visibility visibility;

// Sets which volume the draws are tested against for as long as it lives.
class CullScope {
public:
    explicit CullScope(CullBy by) { visibility.by = by; }
    ~CullScope() { visibility.by = CullBy::Nothing; }
    CullScope(const CullScope&) = delete;
    CullScope& operator=(const CullScope&) = delete;
};

}  // namespace vexa
