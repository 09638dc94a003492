#pragma once

class DexelVoxelRebuilder;
class Mesh;

// The final stock of a final-result run as a scene mesh named "DexelVoxelMesh", its colour
// mixed toward grey-blue by the mesh's colour weight; null while the builder has no result
// with triangles. The caller owns the mesh until it adds it to a scene. GUI thread.
Mesh *makeDexelVoxelMesh(const DexelVoxelRebuilder &builder);
