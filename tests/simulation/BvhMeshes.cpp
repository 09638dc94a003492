/*
 * Reads STL files into the flat arrays the BVH takes and gathers those present on this machine, so
 * the tests run with however many samples are installed. It reports unreadable files through
 * GoogleTest and therefore belongs in a test program.
 */
#include "BvhMeshes.h"

#include <import/mesh/StlFile.h>

#include <support/TestData.h>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QString>

namespace bvhtest {

std::optional<FlatMesh> readStlMesh(const std::string &path)
{
    const QString file = QString::fromStdString(path);
    // A missing sample is normal and stays silent; only a file that exists but cannot be read
    // counts as a failure.
    if (!QFileInfo::exists(file))
        return std::nullopt;
    MeshData mesh;
    if (loadStl(file, mesh) != StlReadFailure::None) {
        ADD_FAILURE() << path << " does not read as STL";
        return std::nullopt;
    }
    FlatMesh flat;
    flat.name = path;
    // Vertex i lands at entries 3i to 3i + 2, in the reader's order, so the indices stay valid
    // unchanged.
    for (const glm::vec3 &p : mesh.positions) {
        flat.vertices.push_back(p.x);
        flat.vertices.push_back(p.y);
        flat.vertices.push_back(p.z);
    }
    // The reader gives every triangle three indices.
    flat.indices = mesh.indices;
    return flat;
}

std::vector<FlatMesh> realMeshes(bool withLarge)
{
    std::vector<std::string> paths = {
        fenrik::test::testDataPath(QStringLiteral("render/step_block.stl")).toStdString(),
        "/usr/share/opencascade/data/stl/shape.stl",
        "/usr/share/opencascade/data/stl/propeller.stl",
        "/usr/share/openscad-testing-data/data/stl/issue1580-zero-area-triangle.stl",
    };
    if (withLarge) {
        paths.push_back("/usr/share/opencascade/data/stl/bearing.stl");
        paths.push_back("/usr/share/opencascade/data/stl/head.stl");
    }
    std::vector<FlatMesh> meshes;
    for (const std::string &path : paths) {
        if (std::optional<FlatMesh> mesh = readStlMesh(path))
            meshes.push_back(std::move(*mesh));
    }
    return meshes;
}

} // namespace bvhtest
