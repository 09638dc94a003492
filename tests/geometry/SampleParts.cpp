/*
 * Loads an STL file whole and parses it from memory; an unopenable file and an unparsable one both
 * give an empty result, but the unparsable one also records a non-fatal test failure.
 */
#include "SampleParts.h"

#include <import/mesh/StlReader.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace GeometryTest {

std::optional<MeshData> readSamplePart(const char *path)
{
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    MeshData mesh;
    const StlReadFailure why =
        readStl(bytes.constData(), static_cast<std::size_t>(bytes.size()), mesh);
    if (why != StlReadFailure::None) {
        ADD_FAILURE() << path << " does not read as STL";
        return std::nullopt;
    }
    return mesh;
}

} // namespace GeometryTest
