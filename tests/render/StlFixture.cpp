/*
 * Turns a binary STL file into flat vertex and normal arrays, then wraps one fixed fixture's
 * arrays in an indexed geometry that is empty if reading failed.
 */
#include "StlFixture.h"

#include <render/primitives/Geometry.h>

#include <support/TestData.h>

#include <QFile>

#include <cstring>

StlTriangles readBinaryStl(const QString &path)
{
    StlTriangles out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 84)
        return out;
    quint32 count = 0;
    std::memcpy(&count, bytes.constData() + 80, 4);
    // Widened to 64 bits so a huge count cannot wrap; two triangles need exactly 2 * 50 + 84 = 184
    // bytes.
    if (static_cast<qint64>(count) * 50 + 84 != bytes.size())
        return out;
    for (quint32 t = 0; t < count; ++t) {
        float values[12];
        // Copies 48 of the record's 50 bytes; the trailing two-byte attribute is skipped.
        std::memcpy(values, bytes.constData() + 84 + static_cast<qint64>(t) * 50, sizeof values);
        const glm::vec3 n(values[0], values[1], values[2]);
        for (int v = 0; v < 3; ++v) {
            out.positions.emplace_back(values[3 + v * 3], values[4 + v * 3], values[5 + v * 3]);
            out.normals.push_back(n);
        }
    }
    return out;
}

Geometry *stepBlockGeometry()
{
    const StlTriangles stl =
        readBinaryStl(fenrik::test::testDataPath(QStringLiteral("render/step_block.stl")));
    std::vector<std::uint32_t> indices(stl.positions.size());
    // Corners stay unshared, so each keeps its own facet's normal.
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint32_t>(i);
    auto *geometry = new Geometry;
    geometry->position.setData(stl.positions);
    geometry->normal.setData(stl.normals);
    geometry->indices.setData(indices);
    return geometry;
}
