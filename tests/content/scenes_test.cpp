/*
 * Builds the numbered scenes and checks what their node trees draw, against a recording device and
 * effect instead of a real one. Most tests run one render pass, in which each mesh draw is paired
 * with the world matrix last given to the effect, and then compare labels, counts and positions in
 * draw order. Others look at the tree itself, such as where the camera and the light stand among
 * the root's children, or at the camera and light tables. The draw indices used below rely on the
 * traversal order, so reordering a scene's nodes changes what they refer to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "content/scene_builders.h"
#include "scene/repeat_node.h"
#include "scene/shape_node.h"
#include "tests/scene/recording_effect.h"

namespace vexa {
namespace {

// Renders a pass and records, per drawn mesh, its node's label and world matrix.
struct Draw {
    std::string label;
    Matrix world;
    std::uint32_t indices;
};

// Returns the draws in the order the tree makes them. The vertex data of a draw leads back to its
// node, and the node to its label, which is how a repeated mesh is recognised in each of its
// copies.
std::vector<Draw> renderPass(Scene& scene, float progress = 0.0f) {
    testing::RecordingEffect effect;
    testing::RecordingDevice& device = testing::recordingDevice();
    std::vector<Draw> draws;
    // A node sets its world matrix and applies the effect right before its mesh draws.
    device.recorder().onDraw = [&](const DrawRecorder::Draw& d) {
        Matrix world;
        const auto worlds = effect.valuesOf("matWorld");
        // The effect records a matrix as 16 floats, row after row: value 13 goes to m[3][1].
        for (int i = 0; i < 16; ++i) world.m[i / 4][i % 4] = worlds.back()[i];
        draws.push_back({scene.label(scene.nodeWithVertices(d.vertexData)), world, d.indexCount});
    };
    scene.root->create(device, nullptr);
    scene.root->render(progress, identityMatrix(), device, &effect, SizedTarget(1920, 1080));
    return draws;
}

std::map<std::string, int> drawsPerLabel(const std::vector<Draw>& draws) {
    std::map<std::string, int> counts;
    for (const Draw& d : draws) ++counts[d.label];
    return counts;
}

// Where a draw puts its mesh's local origin, which leaves the position without rotation or scale.
Vector3 origin(const Matrix& world) { return transformCoord({0, 0, 0}, world); }

TEST(Scenes, DrawTheMeshesTheirTreesMultiply) {
    const std::map<int, std::map<std::string, int>> expected = {
        {2, {{"H", 13}, {"B", 1}}},
        {3, {{"A", 80}, {"B", 80}}},
        {4, {{"A", 20}, {"B", 120}, {"S", 20}}},
        {5, {{"S", 10}, {"C1", 40}, {"C2", 40}, {"C3", 40}, {"C4", 40}, {"C5", 40}}},
        {6, {{"P", 108}, {"Q", 108}, {"S", 9}, {"K", 9}}},
        {7, {{"A", 1}, {"D", 6}}},
    };
    // Whole maps are compared, so a label the table doesn't list fails as well as a wrong count.
    // Scene 1 isn't in the table; the next test counts its letters.
    for (const auto& [number, counts] : expected) {
        auto scene = buildScene(number);
        EXPECT_EQ(drawsPerLabel(renderPass(*scene)), counts) << scene->title();
    }
}

TEST(Scenes, FirstSceneRendersFourHundredLetters) {
    auto scene = buildScene1();
    testing::RecordingEffect effect;
    testing::RecordingDevice& device = testing::recordingDevice();
    scene->root->create(device, nullptr);
    scene->root->render(0.0f, identityMatrix(), device, &effect, SizedTarget(1920, 1080));
    // The world matrices are counted in both builds, the indexed draws only where the scene text
    // is compiled in.
    EXPECT_EQ(effect.valuesOf("matWorld").size(), 400u);
#if VEXA_HAVE_SCENE_TEXT
    EXPECT_EQ(device.indexedDraws().size(), 400u);
#endif
}

TEST(Scenes, EveryRootStartsWithItsCameraAndHoldsAtMostSixChildren) {
    for (int n = 1; n <= sceneCount; ++n) {
        auto scene = buildScene(n);
        ASSERT_NE(scene->root, nullptr);
        EXPECT_EQ(scene->root->child(0), scene->camera) << n;
        EXPECT_LE(scene->root->childCount(), 6u);
        bool hasLight = false;
        // The light may stand at any index, unlike the camera, which has to be child 0.
        for (std::uint32_t i = 0; i < scene->root->childCount(); ++i) hasLight |= scene->root->child(i) == scene->light;
        EXPECT_TRUE(hasLight) << n;
    }
    EXPECT_EQ(buildScene(0), nullptr);
    EXPECT_EQ(buildScene(8), nullptr);
}

TEST(Scenes, ContentBeforeTheLightInScenesTwoAndFour) {
    // Scene 2: camera, H, R1, light, ...; Scene 4: camera, R2, light, R3.
    auto two = buildScene2();
    // Child order is part of the picture: H at index 1 and R1 at index 2 come before the light at
    // index 3, so they are rendered before it is set for this frame.
    EXPECT_EQ(two->root->child(3), two->light);
    auto four = buildScene4();
    EXPECT_EQ(four->root->child(2), four->light);
}

TEST(Scenes, SecondScenePlacesHalfSizeAndFullSizeTilesOnTheirCircles) {
    auto scene = buildScene2();
    const auto draws = renderPass(*scene);
    // 13 H and 1 B, as in the table above. Draw 0 is the single H at height 0, draws 1 to 6 the
    // first ring and 7 to 12 the second.
    ASSERT_EQ(draws.size(), 14u);
    EXPECT_NEAR(origin(draws[0].world).y, 0.0f, 1e-6f);
    for (int i = 1; i <= 6; ++i) {
        const Vector3 o = origin(draws[i].world);
        // Distance from the y axis, so the check holds for each tile whatever its angle on the
        // circle.
        EXPECT_NEAR(std::hypot(o.x, o.z), 1.97f, 1e-4f);
        EXPECT_NEAR(o.y, -0.202f, 1e-5f);
        // A direction ignores the translation, so the length of the transformed unit x axis is the
        // scale alone.
        const Vector3 x = transformNormal({1, 0, 0}, draws[i].world);
        EXPECT_NEAR(std::hypot(x.x, x.y, x.z), 0.5f, 1e-5f);  // half-size
    }
    for (int i = 7; i <= 12; ++i) {
        const Vector3 o = origin(draws[i].world);
        EXPECT_NEAR(std::hypot(o.x, o.z), 1.9251f, 1e-4f);
        // The second ring lies as far below the first as the first lies below 0: 2 * -0.202 =
        // -0.404.
        EXPECT_NEAR(o.y, -0.404f, 1e-5f);
    }
}

TEST(Scenes, SixthSceneArcStartsElevenStepsAroundZ) {
    auto scene = buildScene6();
    const auto draws = renderPass(*scene);
    ASSERT_FALSE(draws.empty());
    ASSERT_EQ(draws[0].label, "P");
    // The first drawn pair is copy 11 of R1 under G1's quarter turn about z, shifted by T and
    // then by R2's and R3's identity first copies: its local x axis has turned by
    // 1.5708 + 11 * 0.34907 about z.
    const Vector3 axis = transformNormal({1, 0, 0}, draws[0].world);
    // 1.5708 + 3.83977 = 5.41057 radians, about 50 degrees short of a full turn, so the axis
    // points to roughly (0.643, -0.766).
    const float expected = 1.5708f + 11 * 0.34907f;
    EXPECT_NEAR(axis.x, std::cos(expected), 1e-4f);
    EXPECT_NEAR(axis.y, std::sin(expected), 1e-4f);
    const Vector3 o = origin(draws[0].world);
    EXPECT_NEAR(o.x, -4.0f, 1e-5f);
}

TEST(Scenes, FifthSceneJitterDependsOnlyOnEachSeed) {
    auto scene = buildScene5();
    const auto first = renderPass(*scene, 0.0f);
    const auto second = renderPass(*scene, 0.7f);
    ASSERT_EQ(first.size(), second.size());
    // Compared exactly, without a tolerance: the jitter has to come out the same at progress 0 and
    // 0.7, or the columns would shake as the scene plays.
    for (std::size_t i = 0; i < first.size(); ++i)
        for (int k = 0; k < 16; ++k) ASSERT_EQ(first[i].world.m[k / 4][k % 4], second[i].world.m[k / 4][k % 4]);
    // Columns with different seeds are jittered differently.
    auto column = [&](const char* label) {
        std::vector<float> xs;
        for (const Draw& d : first)
            if (d.label == label) xs.push_back(transformCoord({0, 0, 0}, d.world).x);
        return xs;
    };
    EXPECT_NE(column("C1"), column("C2"));
    EXPECT_EQ(column("C1").size(), 40u);
}

TEST(Scenes, FourthSceneMaterialsGiveWhiteNotTheShapesRed) {
    auto scene = buildScene4();
    testing::RecordingEffect effect;
    testing::RecordingDevice device;
    scene->root->render(0.0f, identityMatrix(), device, &effect, SizedTarget(1920, 1080));
    for (const auto& colour : effect.valuesOf("v4DiffuseColor")) EXPECT_EQ(colour, (std::vector<float>{1, 1, 1, 1}));
}

TEST(Scenes, CameraKeysAndLightsFollowTheTables) {
    EXPECT_FLOAT_EQ(cameraKeys(1).position1.x, 2.0f);
    EXPECT_FLOAT_EQ(cameraKeys(2).fieldOfView, 23.94f);
    EXPECT_FLOAT_EQ(cameraKeys(5).rotation1.z, 0.33161f);
    EXPECT_FLOAT_EQ(lightSetup(4).position.z, 13.51105f);
    EXPECT_FLOAT_EQ(lightSetup(7).spotAngle, 1.04057f);
    auto scene = buildScene4();
    // Halfway between the two keys, y is their mean: (2.628 + 14.724) / 2 = 8.676.
    EXPECT_FLOAT_EQ(scene->camera->positionAt(0.5f).y, (2.628f + 14.724f) / 2);
}

}  // namespace
}  // namespace vexa
