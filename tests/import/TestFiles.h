#pragma once

// Files the import tests write into their temporary folder.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

#include <string>

// Writes content to name in dir; answers the path as the readers take it.
inline std::wstring writeTestFile(const QTemporaryDir &dir, const QString &name,
                                  const QByteArray &content)
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    return f.fileName().toStdWString();
}

// One facet of an STL file.
struct Facet
{
    glm::vec3 normal;
    glm::vec3 a, b, c;
};

// A binary STL of the facets, its header padded with blanks to 80 bytes.
inline QByteArray binaryStl(const std::vector<Facet> &facets,
                            const QByteArray &header = QByteArray())
{
    QByteArray out = header.left(80);
    out.append(QByteArray(80 - out.size(), ' '));
    const auto count = static_cast<std::uint32_t>(facets.size());
    out.append(reinterpret_cast<const char *>(&count), 4);
    for (const Facet &f : facets) {
        const float v[12] = {f.normal.x, f.normal.y, f.normal.z, f.a.x, f.a.y, f.a.z,
                             f.b.x,      f.b.y,      f.b.z,      f.c.x, f.c.y, f.c.z};
        out.append(reinterpret_cast<const char *>(v), sizeof v);
        out.append(2, '\0');
    }
    return out;
}
