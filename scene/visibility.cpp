#include "scene/visibility.h"

#include <cmath>

namespace vexa {

Visibility visibility;

ViewVolume viewVolumeOf(const Matrix& vp) {
    // Clip coordinates are p * VP: clip component j is the dot product of (p, 1) with column j.
    auto column = [&](int j, float out[4]) {
        for (int i = 0; i < 4; ++i) out[i] = vp.m[i][j];
    };
    float x[4], y[4], z[4], w[4];
    column(0, x), column(1, y), column(2, z), column(3, w);
    ViewVolume volume;
    for (int i = 0; i < 4; ++i) {
        volume.planes[0][i] = w[i] + x[i];
        volume.planes[1][i] = w[i] - x[i];
        volume.planes[2][i] = w[i] + y[i];
        volume.planes[3][i] = w[i] - y[i];
        volume.planes[4][i] = z[i];
        volume.planes[5][i] = w[i] - z[i];
    }
    volume.known = true;
    for (auto& plane : volume.planes) {
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        if (!(length > 0.0f) || !std::isfinite(length)) {
            volume.known = false;  // a degenerate matrix: test nothing against it
            continue;
        }
        for (float& value : plane) value /= length;
    }
    return volume;
}

bool sphereOutside(const ViewVolume& volume, const Vector3& c, float radius) {
    for (const auto& p : volume.planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return true;
    return false;
}

}  // namespace vexa
