#include "mesh/StlFile.h"

#include <geometry/FinitePoint.h>
#include <geometry/mesh/MeshFileBounds.h>
#include <platform/FileUtil.h>

#include <QCoreApplication>
#include <QFile>

#include <glm/geometric.hpp>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr long long kStlHeaderBytes = 84;

// "%f" without the locale: Qt sets the C locale from the environment, and a
// decimal comma would make the file unreadable elsewhere.
void appendFixed(QByteArray &out, float value)
{
    char buffer[64];
    const auto done =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out.append(buffer, static_cast<int>(done.ptr - buffer));
}

void appendTriple(QByteArray &out, const char *prefix, const glm::vec3 &v)
{
    out.append(prefix);
    appendFixed(out, v.x);
    out.append(' ');
    appendFixed(out, v.y);
    out.append(' ');
    appendFixed(out, v.z);
    out.append('\n');
}

// The facet's normal from its corner order; zero for a facet without area.
glm::vec3 cornerNormal(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    const glm::vec3 n = glm::cross(b - a, c - b);
    const float length = glm::length(n);
    if (!(length > 0.0f && std::isfinite(length)))
        return glm::vec3(0.0f);
    // Adding zero turns a negative zero into a plain one: an axis-aligned facet's normal
    // reads 0.000000, not -0.000000.
    return n / length + glm::vec3(0.0f);
}

} // namespace

StlReadFailure loadStl(const QString &path, MeshData &mesh)
{
    mesh = MeshData();
    const QByteArray name = QFile::encodeName(path);
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(name.constData(), "rb"),
                                                                &std::fclose);
    if (!file)
        return StlReadFailure::Unreadable;
    long long size = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0)
        size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return StlReadFailure::Unreadable;
    if (size > kMaxModelFileBytes)
        return StlReadFailure::TooLarge;
    const StlReadFailure why = readStl(file.get(), size, mesh);
    if (why != StlReadFailure::None) {
        mesh = MeshData();
        return why;
    }
    // Only a binary file may be empty: a text one without a facet is no mesh.
    if (mesh.indices.empty() && size != kStlHeaderBytes)
        return StlReadFailure::NotStl;
    return StlReadFailure::None;
}

bool writeAsciiStl(const MeshData &mesh, const QString &path, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (mesh.isLines())
        return fail(QCoreApplication::translate("StlFile", "A line mesh has no facets to write."));
    const std::size_t corners = mesh.indices.empty() ? mesh.positions.size() : mesh.indices.size();
    if (corners % 3 != 0)
        return fail(
            QCoreApplication::translate("StlFile", "The mesh ends in an incomplete triangle."));
    const auto corner = [&mesh](std::size_t k) {
        return mesh.indices.empty() ? k : static_cast<std::size_t>(mesh.indices[k]);
    };
    for (std::size_t k = 0; k < corners; ++k) {
        if (corner(k) >= mesh.positions.size())
            return fail(QCoreApplication::translate(
                "StlFile", "The mesh refers to a vertex it does not have."));
    }
    for (const glm::vec3 &p : mesh.positions) {
        if (!geometry::isFinitePoint(p))
            return fail(QCoreApplication::translate(
                "StlFile", "The mesh has a coordinate that is not a finite number."));
    }
    // Lower-case keywords are what other readers look for; every facet normal comes from the
    // corner order, so stored vertex normals (smooth shading) never tilt a facet.
    QByteArray text("solid mesh\n");
    for (std::size_t k = 0; k < corners; k += 3) {
        const glm::vec3 &a = mesh.positions[corner(k)];
        const glm::vec3 &b = mesh.positions[corner(k + 1)];
        const glm::vec3 &c = mesh.positions[corner(k + 2)];
        const glm::vec3 n = cornerNormal(a, b, c);
        appendTriple(text, "   facet normal ", n);
        text.append("      outer loop\n");
        appendTriple(text, "         vertex ", a);
        appendTriple(text, "         vertex ", b);
        appendTriple(text, "         vertex ", c);
        text.append("      endloop\n");
        text.append("   endfacet\n");
    }
    text.append("endsolid mesh\n");
    QString why;
    if (!writeFileWhole(path, text, &why, kOwnerOnly))
        return fail(why);
    return true;
}
