/*
 * Builds the seven scenes as node trees from fixed numbers. A builder calls startScene for the
 * root, camera and light, shapes the leaf meshes, wraps them in transforms, groups and repeats,
 * attaches the results and the light to the root, and ends with finish. The scene owns the nodes
 * and the links between them do not, so one mesh can hang under several parents. Shape settings
 * must come before buildShape, and a group's or transform's settings before its updateTransform.
 */
#include "content/scene_builders.h"

#include "content/letter.h"
#include "scene/repeat_node.h"
#include "scene/shape_node.h"
#include "scene/transform_node.h"

namespace vexa {

namespace {

// One row per scene, indexed by scene number minus one: two positions, two rotations, then the
// field of view. Rotations are in radians (-1.5708 is a quarter turn) while the field of view is
// in degrees. A row left out would be filled with zeros without a compile error.
const CameraKeys cameras[sceneCount] = {
    {{0, 0, 0}, {2, 0, 0}, {0, -1.5708f, 0}, {0, -1.5708f, 0}, 22.44f},
    {{-6.25f, 2.628f, -1.65f},
     {-6.60056f, 3.10986f, 0.29958f},
     {-2.5953f, -1.27416f, 2.19975f},
     {-2.62497f, -1.6057f, 2.19911f},
     23.94f},
    {{-4.32436f, 2.06924f, -3.34983f},
     {-3.36289f, 1.12366f, -1.26367f},
     {-3.83274f, -1.18333f, 3.5884f},
     {-3.7734f, -1.39452f, 3.5884f},
     22.44f},
    {{-6.25f, 2.628f, -1.65f},
     {-6.25f, 14.724f, -1.65f},
     {-2.19529f, -1.20172f, 2.97627f},
     {-1.82859f, -0.59642f, 2.53148f},
     45.0f},
    {{-4.07293f, 3.56813f, -1.09663f},
     {-0.07603f, 13.80166f, -2.75646f},
     {1.26885f, -2.35619f, -0.15184f},
     {1.11701f, -2.38761f, 0.33161f},
     45.0f},
    {{-4.7838f, -0.83956f, -5.21398f},
     {-4.31695f, 0.16705f, -4.81237f},
     {0.10673f, -2.28289f, 0.05978f},
     {-0.07505f, -2.34398f, 0.05978f},
     45.0f},
    {{-6.25f, 2.628f, -1.65f},
     {-5.38479f, 1.51769f, -1.55814f},
     {-3.89383f, -1.27416f, 3.5884f},
     {-3.71232f, -1.27416f, 3.5884f},
     22.44f},
};

// Shared by scenes 1, 3 and 7, so a change here moves the light of all three. It stands before the
// table because the table copies it.
const LightSetup cornerLight = {{-5, 5, -5}, {-0.69464f, -2.29685f, 0}, 1.04057f};
const LightSetup lights[sceneCount] = {
    cornerLight,
    {{-5, 5, 5}, {-0.69464f, -0.7854f, 0}, 0.69813f},
    cornerLight,
    {{-6.77274f, 13.50122f, 13.51105f}, {-0.36711f, -0.26136f, 0.97914f}, 0.69813f},
    {{-19.57802f, 9.57902f, -6.97586f}, {-2.80443f, 1.24791f, 0.97914f}, 1.32244f},
    {{-8.71908f, 3.6546f, -2.50018f}, {-0.60388f, -1.69297f, 0}, 1.04057f},
    cornerLight,
};

// A scene with its root, camera and light made; the camera is the root's first child.
std::unique_ptr<Scene> startScene(int number) {
    // `number` must be 1 to 7, because it indexes both tables unchecked; the builders pass their
    // own literal.
    auto scene = std::make_unique<Scene>("Scene " + std::to_string(number));
    scene->root = scene->make<GroupNode>("root");
    const CameraKeys& keys = cameras[number - 1];
    Camera* camera = scene->make<Camera>("camera");
    camera->addPositionKey(keys.position0);
    camera->addPositionKey(keys.position1);
    camera->addRotationKey(keys.rotation0);
    camera->addRotationKey(keys.rotation1);
    camera->setFieldOfView(keys.fieldOfView);
    scene->camera = camera;
    scene->root->addChild(camera);

    const LightSetup& setup = lights[number - 1];
    // The light is made here but not attached. Each builder adds it to the root itself, since its
    // place among the children differs: in scene 2 it follows two other nodes, in scene 4 it
    // follows the tower.
    Light* light = scene->make<Light>("light");
    light->setPosition(setup.position);
    light->setRotation(setup.rotation);
    light->setSpotAngle(setup.spotAngle);
    light->setColour({1, 1, 1});
    light->setAttenuation({1, 0, 0});
    scene->light = light;
    return scene;
}

// Gives a white shape without a mesh. The caller sets its dimensions, and its colour if not white,
// and then calls buildShape.
ShapeNode* makeShape(Scene& scene, const char* label, std::uint32_t type) {
    ShapeNode* shape = scene.make<ShapeNode>(label);
    shape->setShapeType(type);
    shape->setColour(1, 1, 1, 1);
    return shape;
}

// Sets the child and the range only; the step from one copy to the next is left to the caller. A
// repeat takes a single child, so several shapes must be put in a group first.
RepeatNode* makeRepeat(Scene& scene, const char* label, SceneNode* child, std::uint32_t first, std::uint32_t count) {
    RepeatNode* repeat = scene.make<RepeatNode>(label);
    repeat->setChild(child);
    repeat->setRange(first, count);
    return repeat;
}

// Called after the last addChild, so that the root is updated with all its children in place.
void finish(Scene& scene) { scene.root->updateTransform(); }

}  // namespace

// `number` is not checked here, unlike in buildScene. The references point into static tables and
// stay valid for the whole run.
const CameraKeys& cameraKeys(int number) { return cameras[number - 1]; }
const LightSetup& lightSetup(int number) { return lights[number - 1]; }

// One letter mesh is repeated 20 times into a ring and the ring 20 times into a tunnel, which
// makes 400 letters.
std::unique_ptr<Scene> buildScene1() {
    auto scene = startScene(1);
    SceneNode* letter = makeLetter(*scene, "L");
    RepeatNode* ring = makeRepeat(*scene, "R1", letter, 0, 20);
    // 20 steps of 0.31416 make 6.2832, a full turn, so the count and the step must change together
    // to keep the ring closed. The turn is about x, the axis along which the tunnel advances.
    ring->setStepRotation({0.31416f, 0, 0});
    RepeatNode* tunnel = makeRepeat(*scene, "R2", ring, 0, 20);
    tunnel->setStepTranslation({1, 0, 0});
    // About 8 degrees more per ring, so the letters of neighbouring rings do not line up.
    tunnel->setStepRotation({0.13963f, 0, 0});
    scene->root->addChild(scene->light);
    scene->root->addChild(tunnel);
    finish(*scene);
    return scene;
}

// A single tile mesh serves 13 places: once directly under the root and six times in each of the
// two rings, through T1 at half scale and through T2 at full scale.
std::unique_ptr<Scene> buildScene2() {
    auto scene = startScene(2);
    ShapeNode* tile = makeShape(*scene, "H", ShapeCylinder);
    tile->setRadii(1, 0.3f);
    tile->setSidesAndRings(20, 6);
    tile->buildShape();

    TransformNode* small = scene->make<TransformNode>("T1");
    small->setChild(tile);
    small->setTranslation({0, -0.404f, -3.94f});
    small->setScale({0.5f, 0.5f, 0.5f});
    small->updateTransform();
    RepeatNode* inner = makeRepeat(*scene, "R1", small, 0, 6);
    // Six steps of 1.0472 close a full turn about y; the other ring uses the same step.
    inner->setStepRotation({0, 1.0472f, 0});

    TransformNode* large = scene->make<TransformNode>("T2");
    large->setChild(tile);
    large->setTranslation({0, -0.404f, -1.9251f});
    large->updateTransform();
    RepeatNode* outer = makeRepeat(*scene, "R2", large, 0, 6);
    outer->setStepRotation({0, 1.0472f, 0});

    ShapeNode* ball = makeShape(*scene, "B", ShapeSphere);
    ball->setSphereSegments(32);
    ball->setRadius(0.6f);
    ball->setShapeOffset({0, 0.67017f, 0});
    ball->buildShape();

    // The casts give the list one element type, which the loop needs to deduce it. The list order
    // becomes the order of the root's children, after the camera.
    for (SceneNode* child :
         {static_cast<SceneNode*>(tile), static_cast<SceneNode*>(inner), static_cast<SceneNode*>(scene->light),
          static_cast<SceneNode*>(outer), static_cast<SceneNode*>(ball)})
        scene->root->addChild(child);
    finish(*scene);
    return scene;
}

// Two thin boxes form a cross, which is repeated 80 times. Each step moves 0.1 along x and down by
// 0.1 while turning 0.13963 about x, so 80 steps turn about 11.17 radians, a little under two
// turns.
std::unique_ptr<Scene> buildScene3() {
    auto scene = startScene(3);
    ShapeNode* bar = makeShape(*scene, "A", ShapeBox);
    bar->setSize({0.1f, 3, 0.1f});
    bar->setSegments(2, 2, 2);
    bar->setShapeOffset({0, 0.67017f, 0});
    bar->setShapeRotation({-0.48346f, -0.51313f, 0.7854f});
    bar->buildShape();
    ShapeNode* rod = makeShape(*scene, "B", ShapeBox);
    rod->setSize({0.05f, 0.05f, 1.54f});
    rod->setSegments(2, 2, 2);
    rod->setShapeOffset({0, 1, 0});
    rod->buildShape();
    // The repeat can hold one child, so the group is what makes bar and rod repeat as a unit.
    GroupNode* cross = scene->make<GroupNode>("G");
    cross->addChild(bar);
    cross->addChild(rod);
    cross->updateTransform();
    RepeatNode* ribbon = makeRepeat(*scene, "R", cross, 0, 80);
    ribbon->setStepTranslation({0.1f, -0.1f, 0});
    ribbon->setStepRotation({0.13963f, 0, 0});
    scene->root->addChild(scene->light);
    scene->root->addChild(ribbon);
    finish(*scene);
    return scene;
}

// A floor is one cube and six moons, and the tower has 20 floors: 140 boxes from two meshes.
// Beside it stands a column of 20 spheres.
std::unique_ptr<Scene> buildScene4() {
    auto scene = startScene(4);
    PhongMaterial* towerMaterial = scene->makeMaterial("M1");
    towerMaterial->setDiffuseColour(1, 1, 1, 1);
    towerMaterial->setSpecularColour(1, 1, 1, 1);
    towerMaterial->setShininess(9);
    ShapeNode* cube = makeShape(*scene, "A", ShapeBox);
    cube->setSize({1, 1, 1});
    cube->setSegments(3, 3, 3);
    cube->setColour(1, 0, 0, 1);
    cube->setShapeOffset({0, 0, 2.06498f});
    // Cube and moon share M1, so a change to that material affects the whole tower.
    cube->setMaterial(towerMaterial);
    cube->buildShape();
    ShapeNode* moon = makeShape(*scene, "B", ShapeBox);
    moon->setSize({0.4f, 0.4f, 0.4f});
    moon->setSegments(3, 3, 3);
    moon->setColour(1, 0, 0, 1);
    moon->setShapeOffset({0.69627f, 0, 2.06498f});
    moon->setMaterial(towerMaterial);
    moon->buildShape();
    RepeatNode* orbit = makeRepeat(*scene, "R1", moon, 0, 6);
    // R1 and R2 are the repeats in these scenes that are set cumulative; the sphere column below
    // is not.
    orbit->setCumulative(true);
    orbit->setStepRotation({0.27227f, 0, 2.26544f});
    GroupNode* floor = scene->make<GroupNode>("G");
    floor->addChild(cube);
    floor->addChild(orbit);
    floor->setRotation({0, -1.63014f, 0});
    floor->updateTransform();
    RepeatNode* tower = makeRepeat(*scene, "R2", floor, 0, 20);
    tower->setCumulative(true);
    tower->setStepTranslation({0, 1.615f, 0});
    tower->setStepRotation({0.09076f, 0.69464f, 0});

    // Holds the same values as M1 but is a separate object, so the spheres can be changed without
    // touching the tower.
    PhongMaterial* sphereMaterial = scene->makeMaterial("M2");
    sphereMaterial->setDiffuseColour(1, 1, 1, 1);
    sphereMaterial->setSpecularColour(1, 1, 1, 1);
    sphereMaterial->setShininess(9);
    ShapeNode* sphere = makeShape(*scene, "S", ShapeSphere);
    sphere->setSphereSegments(64);
    sphere->setRadius(1);
    sphere->setColour(1, 0, 0, 1);
    sphere->setMaterial(sphereMaterial);
    sphere->buildShape();
    RepeatNode* column = makeRepeat(*scene, "R3", sphere, 0, 20);
    // The step equals the diameter of a sphere of radius 1, so neighbours would just touch were it
    // not for the jitter along z. A larger radius needs a larger step.
    column->setStepTranslation({0, 2, 0});
    column->setTranslationJitter({0, 0, 0.731f});

    scene->root->addChild(tower);
    scene->root->addChild(scene->light);
    scene->root->addChild(column);
    finish(*scene);
    return scene;
}

// Six stacks stand in one group that is turned as a whole: 10 spheres at a step of 4.4 and five
// times 40 cubes at a step of 1.1. Both come to 44 units, so the stacks span about the same
// height, with one sphere to every four cubes.
std::unique_ptr<Scene> buildScene5() {
    auto scene = startScene(5);
    ShapeNode* sphere = makeShape(*scene, "S", ShapeSphere);
    sphere->setSphereSegments(20);
    sphere->setRadius(0.5f);
    sphere->setShapeOffset({-1.712f, 0, 0});
    sphere->buildShape();
    GroupNode* columns = scene->make<GroupNode>("G");
    RepeatNode* spheres = makeRepeat(*scene, "R0", sphere, 0, 10);
    spheres->setStepTranslation({0, 4.4f, 0});
    spheres->setTranslationJitter({0.269f, 0, 0});
    columns->addChild(spheres);

    static const char* const cubeLabels[5] = {"C1", "C2", "C3", "C4", "C5"};
    static const char* const repeatLabels[5] = {"R1", "R2", "R3", "R4", "R5"};
    // Offsets, seeds and both label lists run in parallel: entry i describes one stack. The z
    // offsets are 1.1 apart and the cubes have an edge of 1, which leaves gaps of 0.1 between
    // stacks. The last entry is the middle stack.
    const float offsets[5] = {-2.2f, -1.1f, 1.1f, 2.2f, 0.0f};
    const std::uint16_t seeds[5] = {16453, 1522, 1, 25141, 0};
    for (int i = 0; i < 5; ++i) {
        ShapeNode* cube = makeShape(*scene, cubeLabels[i], ShapeBox);
        cube->setSize({1, 1, 1});
        cube->setSegments(10, 10, 10);
        cube->setShapeOffset({0, 0, offsets[i]});
        cube->buildShape();
        RepeatNode* stack = makeRepeat(*scene, repeatLabels[i], cube, 0, 40);
        stack->setStepTranslation({0, 1.1f, 0});
        stack->setTranslationJitter({0.269f, 0, 0});
        // The jitter amount is the same for the five cube stacks; the seed is what sets one apart
        // from another.
        stack->setSeed(seeds[i]);
        columns->addChild(stack);
    }
    columns->updateTransform();
    TransformNode* turn = scene->make<TransformNode>("T");
    // The turn of an eighth about y sits in a node above the group, so it applies to all six
    // stacks together.
    turn->setChild(columns);
    turn->setRotation({0, -0.7854f, 0});
    turn->updateTransform();
    scene->root->addChild(scene->light);
    scene->root->addChild(turn);
    finish(*scene);
    return scene;
}

// A spoke holds two arcs of 17 prism and torus pairs, one sphere and one rod, which is 2 * 17 * 2
// + 2 = 70 shapes; nine spokes make 630 from four meshes.
std::unique_ptr<Scene> buildScene6() {
    auto scene = startScene(6);
    ShapeNode* prism = makeShape(*scene, "P", ShapeCylinder);
    prism->setRadii(0.43f, 0.1f);
    prism->setSidesAndRings(20, 3);
    prism->setShapeOffset({2, 0, 0});
    prism->setShapeRotation({0, 1.5708f, 1.5708f});
    prism->buildShape();
    ShapeNode* torus = makeShape(*scene, "Q", ShapeTorus);
    torus->setRadii(0.09f, 0.43f);
    torus->setSidesAndRings(4, 3);
    torus->setShapeOffset({2, 0, 0});
    torus->setShapeRotation({0, 3.14159f, -1.5708f});
    torus->buildShape();
    GroupNode* pair = scene->make<GroupNode>("G1");
    pair->addChild(prism);
    pair->addChild(torus);
    pair->setRotation({0, 0, 1.5708f});
    pair->updateTransform();
    // The range starts at 11 rather than 0. The step of 0.34907 is an eighteenth of a turn, so 17
    // copies stop one short of a full circle; another start would move the opening.
    RepeatNode* arc = makeRepeat(*scene, "R1", pair, 11, 17);
    arc->setStepRotation({0, 0, 0.34907f});
    TransformNode* shift = scene->make<TransformNode>("T");
    shift->setChild(arc);
    shift->setTranslation({-4, 0, 0});
    shift->updateTransform();
    // Two copies half a turn apart about z: the arc shifted to x = -4 appears again at x = 4,
    // rotated rather than reflected.
    RepeatNode* mirror = makeRepeat(*scene, "R2", shift, 0, 2);
    mirror->setStepRotation({0, 0, 3.14159f});
    ShapeNode* sphere = makeShape(*scene, "S", ShapeSphere);
    sphere->setSphereSegments(32);
    sphere->setRadius(0.5f);
    // The same -4 as the arc's shift, which puts the sphere at the centre of that arc; change both
    // together.
    sphere->setShapeOffset({-4, 0, 0});
    sphere->buildShape();
    ShapeNode* rod = makeShape(*scene, "K", ShapeCylinder);
    rod->setRadii(0.1f, 10);
    rod->setSidesAndRings(20, 20);
    rod->setShapeOffset({-0.9412f, 0, 0});
    rod->buildShape();
    GroupNode* spoke = scene->make<GroupNode>("G2");
    spoke->addChild(mirror);
    spoke->addChild(sphere);
    spoke->addChild(rod);
    spoke->updateTransform();
    RepeatNode* wheel = makeRepeat(*scene, "R3", spoke, 0, 9);
    // Nine steps of 0.69813 close a full turn about y.
    wheel->setStepRotation({0, 0.69813f, 0});
    scene->root->addChild(scene->light);
    scene->root->addChild(wheel);
    finish(*scene);
    return scene;
}

// A tilted cube stands over one disc mesh repeated six times, each copy lower and larger than the
// one before.
std::unique_ptr<Scene> buildScene7() {
    auto scene = startScene(7);
    ShapeNode* cube = makeShape(*scene, "A", ShapeBox);
    cube->setSize({1, 1, 1});
    cube->setSegments(10, 10, 10);
    cube->setShapeOffset({0, 0.67017f, 0});
    cube->setShapeRotation({-0.48346f, -0.51313f, -0.63355f});
    cube->buildShape();
    ShapeNode* disc = makeShape(*scene, "D", ShapeCylinder);
    disc->setRadii(1, 0.1f);
    disc->setSidesAndRings(20, 32);
    disc->buildShape();
    RepeatNode* stack = makeRepeat(*scene, "R", disc, 0, 6);
    stack->setStepTranslation({0, -0.1f, 0});
    // The factor acts on all three axes, so a disc's thickness grows along with its width.
    stack->setStepScale({1.4f, 1.4f, 1.4f});
    scene->root->addChild(scene->light);
    scene->root->addChild(cube);
    scene->root->addChild(stack);
    finish(*scene);
    return scene;
}

// A new scene needs a case here, a higher sceneCount, a row in both tables above and an entry in
// the build order of StartupBuild. Callers must be ready for null.
std::unique_ptr<Scene> buildScene(int number) {
    switch (number) {
    case 1: return buildScene1();
    case 2: return buildScene2();
    case 3: return buildScene3();
    case 4: return buildScene4();
    case 5: return buildScene5();
    case 6: return buildScene6();
    case 7: return buildScene7();
    default: return nullptr;
    }
}

}  // namespace vexa
