#pragma once
// The seven scene builders, in timeline order. Each returns the scene with its root group,
// every shape built and every transform updated, ready for `create`.
#include <cstdint>
#include <memory>

#include "content/scene.h"

namespace vexa {

constexpr int sceneCount = 7;

std::unique_ptr<Scene> buildScene1();  // a tunnel of letters
std::unique_ptr<Scene> buildScene2();  // rings of hexagonal tiles
std::unique_ptr<Scene> buildScene3();  // a twisted ribbon of crosses
std::unique_ptr<Scene> buildScene4();  // a spiral tower and a column of spheres
std::unique_ptr<Scene> buildScene5();  // columns of stacked cubes
std::unique_ptr<Scene> buildScene6();  // rings and spokes
std::unique_ptr<Scene> buildScene7();  // a cube over stacked discs

// Scene `number` from 1 to 7; null for any other number.
std::unique_ptr<Scene> buildScene(int number);

struct CameraKeys {
    Vector3 position0, position1, rotation0, rotation1;
    float fieldOfView;  // vertical, degrees
};
struct LightSetup {
    Vector3 position, rotation;
    float spotAngle;
};
// The camera keys and light of scene `number` (1 to 7).
const CameraKeys& cameraKeys(int number);
const LightSetup& lightSetup(int number);

}  // namespace vexa
