// Face records and top shading of a face-numbered mesh on any bytes: a scene file from anywhere
// carries the positions, indices and face ids. Whatever the fit accepts has one record per
// face in id order with neighbours among them, and the shading of those records names only
// faces of the mesh.
//
// Input: a byte giving the index share, then little-endian floats (x, y, z, face id per
// vertex) and the rest as 32-bit indices.

#include "FuzzInvariant.h"

#include <geometry/features/MeshFaceRecords.h>
#include <geometry/features/TopShading.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInvariant check{"face records"};
    if (size < 1)
        return 0;
    // Bounded so one input stays quick.
    constexpr std::size_t maxVertices = 512;
    const std::size_t indexBytes = (size - 1) * data[0] / 255 / 4 * 4;
    const std::size_t vertexBytes = size - 1 - indexBytes;
    MeshData mesh;
    const std::uint8_t *p = data + 1;
    for (std::size_t v = 0; v + 16 <= vertexBytes && v / 16 < maxVertices; v += 16) {
        float f[4];
        std::memcpy(f, p + v, sizeof f);
        mesh.positions.emplace_back(f[0], f[1], f[2]);
        mesh.faceIds.push_back(f[3]);
    }
    for (std::size_t i = 0; i + 4 <= indexBytes && i / 4 < 3 * maxVertices; i += 4) {
        std::uint32_t index = 0;
        std::memcpy(&index, p + vertexBytes + i, sizeof index);
        mesh.indices.push_back(index);
    }
    std::vector<FaceRecord> records;
    std::vector<std::vector<std::int32_t>> neighbours;
    if (!features::buildFaceRecordsFromMesh(mesh, 0, records, neighbours))
        return 0;
    check(!records.empty() && neighbours.size() == records.size(), "records and lists differ");
    const auto n = static_cast<std::int32_t>(records.size());
    for (std::int32_t k = 0; k < n; ++k) {
        check(records[static_cast<std::size_t>(k)].faceId == k + 1, "record out of id order");
        for (const std::int32_t d : neighbours[static_cast<std::size_t>(k)])
            check(d >= 1 && d <= n && d != k + 1, "neighbour outside the faces");
    }
    if (!features::computeTopShadingFromMesh(mesh, records, neighbours, features::UcsTransform(),
                                             1.0, 45.0))
        return 0;
    for (const FaceRecord &r : records) {
        check(r.topShaded == (r.shadingFaceId > 0), "shading flag and face disagree");
        check(r.shadingFaceId == -1 || (r.shadingFaceId >= 1 && r.shadingFaceId <= n &&
                                        r.shadingFaceId != r.faceId),
              "shading face outside the mesh");
    }
    return 0;
}
