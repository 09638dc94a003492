#include "MeshDataGeometry.h"

#include "Geometry.h"

Geometry *makeMeshDataGeometry(const MeshData &data)
{
    auto *geometry = new Geometry;
    geometry->position.setData(data.positions);
    // Attributes a record leaves empty stay off, as the materials expect.
    if (!data.normals.empty())
        geometry->normal.setData(data.normals);
    if (!data.uvs.empty())
        geometry->uv.setData(data.uvs);
    geometry->indices.setData(data.indices);
    if (!data.faceIds.empty())
        geometry->face_id.setData(data.faceIds);
    if (data.isLines())
        geometry->drawMode = kDrawLines;
    return geometry;
}
