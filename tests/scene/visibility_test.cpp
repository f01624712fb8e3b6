// The view volume a culling pass tests bounding spheres against: made from the camera's
// view-projection it must keep whatever reaches the picture and drop only what cannot.
#include <gtest/gtest.h>

#include "scene/matrix.h"
#include "scene/shape_node.h"
#include "scene/sized_target.h"
#include "scene/visibility.h"
#include "tests/scene/recording_effect.h"

namespace vexa {
namespace {

TEST(Visibility, SpheresAreDroppedOnlyWhenWhollyOutsideTheCameraVolume) {
    // A camera at (0, 0, 5) looking down -z with a 90-degree vertical field and a 2:1 picture:
    // at 5 units ahead (the origin) the picture spans x -10..10 and y -5..5.
    const Matrix view = inverse(translationMatrix(0, 0, 5));
    const ViewVolume volume = viewVolumeOf(view * perspectiveFovRH(1.5707963f, 2.0f, 0.01f, 100.0f));
    ASSERT_TRUE(volume.known);
    struct Case {
        const char* what;
        Vector3 centre;
        float radius;
        bool outside;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, 0}, 0.5f, false},
        {"behind the camera", {0, 0, 7}, 0.5f, true},
        {"behind, big enough to reach past the camera", {0, 0, 7}, 2.5f, false},
        {"beyond the right edge", {12, 0, 0}, 0.5f, true},
        {"across the right edge", {10.3f, 0, 0}, 0.5f, false},
        {"above the top edge (the narrow side)", {0, 5.8f, 0}, 0.5f, true},
        {"across the top edge", {0, 5.3f, 0}, 0.5f, false},
        {"beyond the far plane", {0, 0, -200}, 1.0f, true},
        {"in a corner just inside", {9.5f, 4.5f, 0}, 0.1f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(sphereOutside(volume, c.centre, c.radius), c.outside) << c.what;
}

TEST(Visibility, OnlyThePassesThatSayWhichVolumeCull) {
    visibility.camera = viewVolumeOf(perspectiveFovRH(1.0f, 1.0f, 0.01f, 100.0f));
    visibility.light = {};
    EXPECT_EQ(visibility.active(), nullptr);
    {
        const CullScope scope(CullBy::Camera);
        EXPECT_EQ(visibility.active(), &visibility.camera);
    }
    EXPECT_EQ(visibility.active(), nullptr);
    const CullScope scope(CullBy::Light);
    EXPECT_EQ(visibility.active(), nullptr) << "no light has been rendered: nothing is culled";
}

// A unit cube (bounding radius 0.87) under scaled and turned world matrices, against a camera
// whose picture ends at x = 10 at the cube's depth: drawn while any part can reach the
// picture, and skipped with matWorld still set when it cannot.
TEST(Visibility, ANodeIsSkippedOnlyWhenItsScaledBoundsLeaveTheCameraVolume) {
    ShapeNode cube;
    cube.setShapeType(ShapeBox);
    cube.setSize({1, 1, 1});
    cube.setSegments(1, 1, 1);
    cube.buildShape();
    testing::RecordingDevice& device = testing::recordingDevice();
    cube.create(device, nullptr);
    ASSERT_NEAR(cube.boundsRadius(), 0.866f, 1e-3f);
    const Matrix view = inverse(translationMatrix(0, 0, 5));
    visibility.camera = viewVolumeOf(view * perspectiveFovRH(1.5707963f, 2.0f, 0.01f, 100.0f));
    struct Case {
        const char* what;
        Matrix world;
        bool drawn;
    };
    const Case cases[] = {
        {"at the origin", identityMatrix(), true},
        {"beyond the edge", translationMatrix(13, 0, 0), false},
        {"beyond the edge but scaled to reach in", scalingMatrix(4, 4, 4) * translationMatrix(13, 0, 0), true},
        {"stretched along x only, turned, reaching in",
         scalingMatrix(5, 1, 1) * rotationZ(0.7f) * translationMatrix(13, 0, 0), true},
        {"stretched and turned, too far to reach in",
         scalingMatrix(5, 1, 1) * rotationZ(0.7f) * translationMatrix(22, 0, 0), false},
    };
    const SizedTarget target(16, 9);
    const CullScope scope(CullBy::Camera);
    for (const Case& c : cases) {
        device.recorder().draws.clear();
        testing::RecordingEffect effect;
        cube.render(0.0f, c.world, device, &effect, target);
        EXPECT_EQ(device.recorder().draws.size(), c.drawn ? 1u : 0u) << c.what;
        EXPECT_EQ(effect.valuesOf("matWorld").size(), 1u) << c.what;
    }
}

}  // namespace
}  // namespace vexa
