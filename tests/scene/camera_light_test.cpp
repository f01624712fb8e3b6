/*
 * Checks how the camera interpolates its keys and which matrices and vectors the camera and the
 * light compute and publish. Each render call gets a recording device and either a recording
 * effect, whose calls are compared by name, order and value, or no effect at all. The numbers are
 * then read back through the camera's state or the light's spot matrices. The camera keeps its
 * previous record when it renders without an effect, while the light computes its matrices either
 * way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "scene/camera.h"
#include "scene/light.h"
#include "tests/scene/recording_effect.h"

namespace vexa {
namespace {

using testing::RecordingDevice;
using testing::RecordingEffect;

// The 16:9 shape matters: the camera's projection must follow it, and the light's must not.
const SizedTarget wide(1920, 1080);

// Two keys of each kind give a start and an end that differ in each position component. The field
// of view is in degrees.
void setKeys(Camera& camera) {
    camera.addPositionKey({1, 2, 3});
    camera.addPositionKey({3, -2, 4});
    camera.addRotationKey({0, -1.5708f, 0});
    camera.addRotationKey({1, 0.5f, -6});  // angles are not wrapped
    camera.setFieldOfView(45);
}

TEST(Camera, InterpolatesPositionAndRotationPerComponent) {
    Camera camera;
    setKeys(camera);
    struct Case {
        float progress;
        Vector3 position, rotation;
    };
    // Halfway, each component is the plain mean of its two keys: the y rotation is (-1.5708 + 0.5)
    // / 2 = -0.5354.
    for (const Case& c : {Case{0.0f, {1, 2, 3}, {0, -1.5708f, 0}}, Case{1.0f, {3, -2, 4}, {1, 0.5f, -6}},
                          Case{0.5f, {2, 0, 3.5f}, {0.5f, -0.5354f, -3}}}) {
        const Vector3 p = camera.positionAt(c.progress), r = camera.rotationAt(c.progress);
        EXPECT_FLOAT_EQ(p.x, c.position.x);
        EXPECT_FLOAT_EQ(p.y, c.position.y);
        EXPECT_FLOAT_EQ(p.z, c.position.z);
        EXPECT_FLOAT_EQ(r.x, c.rotation.x);
        EXPECT_FLOAT_EQ(r.y, c.rotation.y);
        EXPECT_FLOAT_EQ(r.z, c.rotation.z);
    }
}

TEST(Camera, PublishesItsMatricesAndPositionAndRemembersThem) {
    Camera camera;
    setKeys(camera);
    RecordingEffect effect;
    RecordingDevice device;
    camera.render(0.5f, identityMatrix(), device, &effect, wide);
    const std::vector<std::string> expected = {"setMatrix matView", "setMatrix matInvView", "setMatrix matProjection",
                                               "setMatrix matInvProjection", "setFloat3 v3CameraPosition"};
    EXPECT_EQ(effect.sequence(), expected);
    EXPECT_EQ(effect.calls[4].values, (std::vector<float>{2, 0, 3.5f}));
    EXPECT_FLOAT_EQ(camera.state().position.x, 2.0f);
    // 45 degrees is about 0.785 radians. The comparison below is exact, so the camera has to do
    // the same float arithmetic as this line, with the same near and far planes.
    const Matrix p = perspectiveFovRH(45 * 0.017453292f, 1920.0f / 1080.0f, 0.01f, 3000.0f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(camera.state().projection.m[i / 4][i % 4], p.m[i / 4][i % 4]);
        EXPECT_EQ(effect.calls[2].values[i], p.m[i / 4][i % 4]);
    }
    // A matrix times its inverse has ones where i is 0, 5, 10 or 15, the diagonal of a 4x4 matrix.
    // The projection gets a wider tolerance than the view.
    const Matrix shouldBeIdentity = camera.state().view * camera.state().inverseView;
    const Matrix projectionIdentity = camera.state().projection * camera.state().inverseProjection;
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(shouldBeIdentity.m[i / 4][i % 4], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f);
        EXPECT_NEAR(projectionIdentity.m[i / 4][i % 4], i % 5 == 0 ? 1.0f : 0.0f, 1e-4f);
    }
}

TEST(Camera, AtZeroRotationLooksDownMinusZFromItsPosition) {
    Camera camera;
    camera.addPositionKey({0, 0, 10});
    // Two equal keys keep the camera in place at whatever progress is rendered.
    camera.addPositionKey({0, 0, 10});
    camera.setFieldOfView(30);
    RecordingEffect effect;
    RecordingDevice device;
    camera.render(0.3f, identityMatrix(), device, &effect, wide);
    // Vectors are rows, so the translation sits in the fourth row: a camera at z = 10 moves the
    // world by -10.
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(camera.state().view.m[i / 4][i % 4], expected[i]);
    // The origin is in front of the camera: at negative view-space z, depth inside (0, 1).
    const Vector3 clip = transformCoord(transformCoord({0, 0, 0}, camera.state().view), camera.state().projection);
    // These bounds need transformCoord to divide by w. The origin lies 10 units ahead and the near
    // plane is tiny, so its undivided z would be close to 10.
    EXPECT_GT(clip.z, 0.0f);
    EXPECT_LT(clip.z, 1.0f);
}

TEST(Camera, WithoutAnEffectKeepsTheRecordOfItsLastRender) {
    Camera camera;
    setKeys(camera);
    RecordingEffect effect;
    RecordingDevice device;
    camera.render(0.0f, identityMatrix(), device, &effect, wide);
    // A copy, so the second render cannot change it. That render would move the position from (1,
    // 2, 3) to (3, -2, 4) if it were recorded.
    const CameraState before = camera.state();
    camera.render(1.0f, identityMatrix(), device, nullptr, wide);
    EXPECT_EQ(camera.state().position.x, before.position.x);
    EXPECT_EQ(camera.state().view.m[3][0], before.view.m[3][0]);
}

TEST(Camera, KeysBeyondTwoAreIgnored) {
    Camera camera;
    setKeys(camera);
    // A third key neither replaces the second nor stretches the path: progress 1 still ends at x =
    // 3, not 100.
    camera.addPositionKey({100, 100, 100});
    EXPECT_FLOAT_EQ(camera.positionAt(1.0f).x, 3.0f);
}

TEST(Light, AtZeroRotationLooksDownMinusZWithASquareFrustumOfItsSpotAngle) {
    Light light;
    light.setPosition({-5, 5, -5});
    light.setSpotAngle(1.04057f);
    RecordingDevice device;
    light.render(0, identityMatrix(), device, nullptr, wide);  // computed without an effect too
    // A point one unit along -z from the light must land at (0, 0, -1) in its view.
    const Vector3 ahead = transformCoord({-5, 5, -6}, light.spotView());
    EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ahead.z, -1.0f, 1e-5f);
    const Matrix& p = light.spotProjection();
    EXPECT_FLOAT_EQ(p.m[0][0], p.m[1][1]);
    // The spot angle is the full opening in radians, so the scale is the cotangent of its half,
    // about 1.745. Equal x and y scales mean an aspect of one despite the wide target.
    EXPECT_FLOAT_EQ(p.m[1][1], 1.0f / std::tan(1.04057f / 2));
}

TEST(Light, PublishesPositionAttenuationColourAndShadowFrustum) {
    Light light;
    light.setPosition({1, 2, 3});
    light.setColour({1, 0.5f, 0.25f});
    RecordingEffect effect;
    RecordingDevice device;
    light.render(0, identityMatrix(), device, &effect, wide);
    const std::vector<std::string> expected = {"setFloat3 v3LightPosition", "setFloat3 v3LightAttenuation",
                                               "setFloat3 v3LightColor", "setMatrix matSpotLightView",
                                               "setMatrix matSpotLightProjection"};
    EXPECT_EQ(effect.sequence(), expected);
    // No attenuation was set, so this is the light's default.
    EXPECT_EQ(effect.calls[1].values, (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(effect.calls[2].values, (std::vector<float>{1, 0.5f, 0.25f}));
}

}  // namespace
}  // namespace vexa
