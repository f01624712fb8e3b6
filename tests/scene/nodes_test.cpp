/*
 * Checks how the scene nodes compose world matrices, repeat their children, consume random numbers
 * and talk to an effect, without a real graphics backend. The transform tests hang a probe below
 * the nodes under test, render from an identity matrix and then read where the probe's origin
 * landed. The tests of effect calls and meshes instead render into recording doubles and compare
 * the logged calls or draws. Setters run first, then updateTransform or buildShape where a node
 * has one, then create if a mesh is wanted, and render last. The random generator is global state
 * shared with the nodes, so the tests that depend on it seed it or draw from it at chosen points.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numbers>

#include "gpu/phong_material.h"
#include "runtime/random.h"
#include "scene/group_node.h"
#include "scene/repeat_node.h"
#include "scene/shape_node.h"
#include "scene/transform_node.h"
#include "tests/scene/recording_effect.h"

namespace vexa {
namespace {

using testing::RecordingDevice;
using testing::RecordingEffect;

// A node that remembers the world matrices it was rendered with.
class Probe : public SceneNode {
public:
    // One entry per render call, in draw order, so the size is the number of copies drawn and the
    // index is the drawn position, not the repeat index.
    std::vector<Matrix> worlds;
    int creates = 0;
    void create(GraphicsDevice&, const VertexProgram*) override { ++creates; }
    void render(float, const Matrix& world, GraphicsDevice&, Effect*, const ComputeTarget&) override {
        worlds.push_back(world);
    }
    // The origin ignores any scale or rotation applied before the first translation, which makes
    // the order of the matrix factors visible. The bounds-checked access throws if a copy was
    // never drawn.
    Vector3 origin(std::size_t i) const { return transformCoord({0, 0, 0}, worlds.at(i)); }
};

const SizedTarget target(16, 9);

// The device lives only for this call, so the helper renders without calling create; a mesh would
// keep a reference to a device that is gone.
void render(SceneNode& node, Effect* effect = nullptr) {
    RecordingDevice device;
    node.render(0.0f, identityMatrix(), device, effect, target);
}

TEST(RepeatNode, DrawsCountCopiesFromTheFirstDrawnIndex) {
    struct Case {
        std::uint32_t first, count, drawn;
    };
    // The second number is the end of the index range, not a number of copies: {11, 17} draws
    // indices 11 to 16, which is 6 copies. {5, 3} must draw nothing, although the unsigned
    // difference 3 - 5 would wrap to 4294967294.
    for (const Case c : {Case{0, 2, 2}, Case{0, 0, 0}, Case{3, 3, 0}, Case{5, 3, 0}, Case{11, 17, 6}}) {
        Probe probe;
        RepeatNode repeat;
        repeat.setChild(&probe);
        repeat.setRange(c.first, c.count);
        repeat.setStepTranslation({0, 0, 1});
        render(repeat);
        // Fatal on purpose, since the check below reads the first recorded matrix.
        ASSERT_EQ(probe.worlds.size(), c.drawn) << c.first << " " << c.count;
        // Skipped copies still advance the transform.
        if (c.drawn) {
            EXPECT_NEAR(probe.origin(0).z, static_cast<float>(c.first), 1e-5f);
        }
    }
}

TEST(RepeatNode, DrawsSixRandomNumbersPerDrawnCopyAndNoneForSkippedOnes) {
    struct Case {
        std::uint32_t first, count, draws;
    };
    // Six numbers per drawn copy: {2, 4} draws copies 2 and 3 and so uses 12, not 24. No child is
    // set and no jitter is asked for, yet the numbers are still consumed.
    for (const Case c : {Case{0, 4, 24}, Case{2, 4, 12}, Case{4, 4, 0}, Case{0, 0, 0}}) {
        RepeatNode repeat;
        repeat.setSeed(77);
        repeat.setRange(c.first, c.count);
        render(repeat);
        // Must be read before the generator is reseeded. It is the number that follows whatever
        // the render consumed, so it matches only if the replay from seed 77 skips exactly the
        // same amount.
        const int afterRender = nextRandom();
        setRandomSeed(77);
        for (std::uint32_t i = 0; i < c.draws; ++i) nextRandom();
        EXPECT_EQ(afterRender, nextRandom()) << c.first << " " << c.count;
    }
}

TEST(RepeatNode, CumulativeAndStepwiseCopiesOfATranslationAgree) {
    for (bool cumulative : {false, true}) {
        Probe probe;
        RepeatNode repeat;
        repeat.setChild(&probe);
        repeat.setCumulative(cumulative);
        repeat.setRange(0, 4);
        repeat.setStepTranslation({0, 0, 1});
        render(repeat);
        ASSERT_EQ(probe.worlds.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(probe.origin(i).z, static_cast<float>(i), 1e-5f);
    }
}

TEST(RepeatNode, CumulativeCopiesTurnAboutTheOriginAfterTheirAccumulatedMove) {
    // Stepwise: copy i is (T R)^i. Cumulative: S(acc) * R(acc) * T(acc), so the translation
    // is applied after the rotation and the origin of copy 2 lies on the axis at (0, 0, 2).
    Probe stepwise, cumulative;
    RepeatNode a, b;
    // Both nodes get the same quarter-turn step and differ only in the mode. With a translation
    // alone the two modes agree, so the rotation is what tells them apart.
    for (auto [node, probe] : {std::pair{&a, &stepwise}, std::pair{&b, &cumulative}}) {
        node->setChild(probe);
        node->setRange(0, 3);
        node->setStepTranslation({0, 0, 1});
        node->setStepRotation({0, std::numbers::pi_v<float> / 2, 0});
    }
    b.setCumulative(true);
    render(a);
    render(b);
    // For copy 2 the accumulated move is 2 * (0, 0, 1). Scale and rotation come first and leave
    // the origin in place, so only that move shows.
    EXPECT_NEAR(cumulative.origin(2).z, 2.0f, 1e-5f);
    EXPECT_NEAR(cumulative.origin(2).x, 0.0f, 1e-5f);
    // Stepwise, copy 2 = T R T R: the origin goes to (0,0,1), turns to (1,0,0), moves to
    // (1,0,1) and turns to (1,0,-1).
    EXPECT_NEAR(stepwise.origin(2).x, 1.0f, 1e-5f);
    EXPECT_NEAR(stepwise.origin(2).z, -1.0f, 1e-5f);
}

TEST(RepeatNode, JitterRepeatsWithTheSeedAndStaysWithinItsRange) {
    Probe first, second;
    RepeatNode repeat;
    repeat.setSeed(16453);
    repeat.setRange(0, 40);
    repeat.setTranslationJitter({0.269f, 0, 0});
    repeat.setChild(&first);
    render(repeat);
    repeat.setChild(&second);
    nextRandom();  // whatever ran in between does not matter
    // Rendering starts again from the node's seed, so the extra number drawn above must not shift
    // the jitter, and the positions are compared exactly.
    render(repeat);
    bool anyMoved = false;
    for (std::size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(first.origin(i).x, second.origin(i).x);
        EXPECT_LE(std::abs(first.origin(i).x), 0.269f + 1e-6f);
        EXPECT_EQ(first.origin(i).z, 0.0f);
        // Without this, a node that ignored its jitter would pass the range and repeatability
        // checks with every offset at zero.
        anyMoved = anyMoved || first.origin(i).x != 0.0f;
    }
    EXPECT_TRUE(anyMoved);
}

TEST(GroupNode, TranslationAppliesBeforeRotation) {
    // The group's translation has no setter; check the composed order through a transform
    // node, which builds T * Rz * Rx * Ry * S, and the group's own T * Rx * Ry * Rz.
    Probe probe;
    TransformNode transform;
    transform.setChild(&probe);
    transform.setTranslation({1, 0, 0});
    // If the node rotated before translating, its own turn would leave the origin alone and the
    // group's turn would carry (1, 0, 0) to (0, 0, -1) instead of (-1, 0, 0).
    transform.setRotation({0, std::numbers::pi_v<float> / 2, 0});
    transform.updateTransform();
    GroupNode group;
    group.addChild(&transform);
    group.setRotation({0, std::numbers::pi_v<float> / 2, 0});
    group.updateTransform();
    render(group);
    // (0,0,0) -> +x -> quarter about y to (0,0,-1) -> the group's quarter turn to (-1,0,0).
    const Vector3 o = probe.origin(0);
    EXPECT_NEAR(o.x, -1.0f, 1e-5f);
    EXPECT_NEAR(o.z, 0.0f, 1e-5f);
}

TEST(GroupNode, HoldsAtMostSixtyFourChildren) {
    GroupNode group;
    Probe probe;
    // The same child may be added repeatedly: entries are not merged, and each one is drawn. The
    // 65th add reports false and leaves the count at 64.
    for (int i = 0; i < 64; ++i) EXPECT_TRUE(group.addChild(&probe));
    EXPECT_FALSE(group.addChild(&probe));
    EXPECT_EQ(group.childCount(), 64u);
    render(group);
    EXPECT_EQ(probe.worlds.size(), 64u);
}

TEST(TransformNode, TranslatesBeforeItScales) {
    Probe probe;
    TransformNode t;
    t.setChild(&probe);
    t.setTranslation({0, -0.404f, -3.94f});
    t.setScale({0.5f, 0.5f, 0.5f});
    t.updateTransform();
    render(t);
    // The scale also halves the move: -0.404 * 0.5 = -0.202 and -3.94 * 0.5 = -1.97. Scaling first
    // would leave the translation at full length.
    EXPECT_NEAR(probe.origin(0).y, -0.202f, 1e-6f);
    EXPECT_NEAR(probe.origin(0).z, -1.97f, 1e-6f);
    TransformNode empty;  // no child: nothing to do
    render(empty);
}

// The caller owns the result. With one segment per side the box has 6 faces of 2 triangles, which
// gives the 36 indices expected of a draw.
ShapeNode* makeTile() {
    auto* tile = new ShapeNode;
    tile->setShapeType(ShapeBox);
    tile->setSize({1, 1, 1});
    tile->setSegments(1, 1, 1);
    tile->setColour(1, 0.5f, 0.25f, 1);
    tile->buildShape();
    return tile;
}

TEST(SharedNodes, AreDrawnOncePerPathAndKeepOneMesh) {
    std::unique_ptr<ShapeNode> tile(makeTile());
    TransformNode t;
    t.setChild(tile.get());
    t.setTranslation({0, 1, 0});
    t.updateTransform();
    RepeatNode r;
    r.setChild(&t);
    r.setRange(0, 6);
    GroupNode root;
    root.addChild(tile.get());
    root.addChild(&r);
    root.updateTransform();

    // A device declared here as a local would be destroyed before the tile, whose mesh refers to
    // it.
    RecordingDevice& device = testing::recordingDevice();
    root.create(device, nullptr);
    NodeMesh* mesh = tile->mesh();
    ASSERT_NE(mesh, nullptr);
    root.create(device, nullptr);
    // A second create must keep the existing mesh; the pointer comparison would catch a rebuilt
    // one.
    EXPECT_EQ(tile->mesh(), mesh);

    RecordingEffect effect;
    root.render(0.5f, identityMatrix(), device, &effect, target);
    // Seven draws of 36 indices: one from the tile directly under the root and six through the
    // repeat. The parentheses matter, as braces would make a list holding 7 and 36.
    EXPECT_EQ(device.indexedDraws(), std::vector<std::uint32_t>(7, 36));
    EXPECT_EQ(effect.valuesOf("matWorld").size(), 7u);
}

TEST(SceneNode, WithoutTrianglesGetsNoMeshAndDrawsNothing) {
    SceneNode node;
    RecordingDevice device;
    node.create(device, nullptr);
    EXPECT_EQ(node.mesh(), nullptr);
    RecordingEffect effect;
    node.render(0, identityMatrix(), device, &effect, target);
    EXPECT_TRUE(device.indexedDraws().empty());
    // The world matrix is set and the effect applied even though no draw follows.
    EXPECT_EQ(effect.sequence(), (std::vector<std::string>{"setMatrix matWorld", "apply"}));
}

TEST(SceneNode, WithMaterialButNoGeometryBindsTheMaterialAndApplies) {
    PhongMaterial material;
    material.setDiffuseColour(0.5f, 0.25f, 1, 1);
    material.setShininess(9);
    SceneNode node;
    node.setMaterial(&material);
    RecordingEffect effect;
    render(node, &effect);
    // The material applies its own values first, and the node then sets the world matrix and
    // applies again. The indices into calls below follow the positions in this list.
    const std::vector<std::string> expected = {"setTexture texDiffuse",
                                               "setBool bUseDiffuseTexture",
                                               "setTexture texNormalMap",
                                               "setBool bUseNormalMap",
                                               "setFloat4 v4DiffuseColor",
                                               "setFloat4 v4EmissiveColor",
                                               "setFloat4 v4SpecularColor",
                                               "setFloat fSpecularShininess",
                                               "apply",
                                               "setMatrix matWorld",
                                               "apply"};
    EXPECT_EQ(effect.sequence(), expected);
    EXPECT_EQ(effect.calls[0].texture, nullptr);
    EXPECT_EQ(effect.calls[1].values, std::vector<float>{0});
    EXPECT_EQ(effect.calls[3].values, std::vector<float>{0});
    EXPECT_EQ(effect.calls[4].values, (std::vector<float>{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(effect.calls[5].values, (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(effect.calls[7].values, std::vector<float>{9});
}

TEST(PhongMaterial, WithoutAnEffectSetsNothing) {
    PhongMaterial material;
    RecordingDevice device;
    material.bind(device, nullptr);  // must not crash; nothing to record into
    SceneNode node;
    node.setMaterial(&material);
    node.render(0, identityMatrix(), device, nullptr, target);
    EXPECT_TRUE(device.indexedDraws().empty());
}

TEST(ShapeNode, WithoutMaterialSetsItsColourAndSwitchesTexturesOff) {
    std::unique_ptr<ShapeNode> tile(makeTile());
    RecordingEffect effect;
    render(*tile, &effect);
    const std::vector<std::string> expected = {"setBool bUseDiffuseTexture", "setBool bUseNormalMap",
                                               "setFloat4 v4DiffuseColor", "setMatrix matWorld", "apply"};
    EXPECT_EQ(effect.sequence(), expected);
    EXPECT_EQ(effect.calls[2].values, (std::vector<float>{1, 0.5f, 0.25f, 1}));

    PhongMaterial material;
    tile->setMaterial(&material);
    RecordingEffect withMaterial;
    render(*tile, &withMaterial);
    EXPECT_EQ(withMaterial.sequence().front(), "setTexture texDiffuse");
    // Exactly one diffuse value is set, the material's default white, so the tile's own (1, 0.5,
    // 0.25, 1) is not sent once a material is present.
    EXPECT_EQ(withMaterial.valuesOf("v4DiffuseColor"), (std::vector<std::vector<float>>{{1, 1, 1, 1}}));
}

}  // namespace
}  // namespace vexa
