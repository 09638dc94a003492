#pragma once

namespace DexelNS {
class CompressedVolume;
}
class Mesh;
class Scene;

// The dexel simulator's stock in the 3D scene: one box per non-empty column from its first
// interval (sides only for columns taller than 1 mm), as a Phong mesh under the scene's
// current coordinate node. Null, and nothing added, for a volume without material or a
// scene without a current node. GUI thread.
Mesh *addVolumeToScene(Scene &scene, const DexelNS::CompressedVolume &volume);
