/*
 * Turns a mesh record into a drawable geometry by moving its lists into the matching attributes
 * and choosing line drawing for line records.
 */
#include "MeshDataGeometry.h"

#include "Geometry.h"

#include <utility>

Geometry *makeMeshDataGeometry(MeshData data)
{
    auto *geometry = new Geometry;
    geometry->position.setData(std::move(data.positions));
    // Attributes a record leaves empty stay off, as the materials expect.
    if (!data.normals.empty())
        geometry->normal.setData(std::move(data.normals));
    if (!data.uvs.empty())
        geometry->uv.setData(std::move(data.uvs));
    // Unlike the optional lists, the indices are set even when empty.
    geometry->indices.setData(std::move(data.indices));
    if (!data.faceIds.empty())
        geometry->face_id.setData(std::move(data.faceIds));
    if (data.isLines())
        geometry->drawMode = kDrawLines;
    return geometry;
}
