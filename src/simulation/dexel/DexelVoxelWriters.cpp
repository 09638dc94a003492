#include "DexelVoxelRebuilder.h"

#include <platform/FileUtil.h>

#include <QSaveFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

constexpr const char *kOpenFailed = "failed to open %1 file for writing: ";
constexpr const char *kWriteFailed = "failed to write %1 file: ";
constexpr const char *kTooManyTriangles = "too many triangles for a stl file: ";
constexpr char kStlHeader[] = "DexelVoxelRebuilder";

std::string message(const char *form, const char *kind, const std::string &path)
{
    return QString::fromLatin1(form).arg(QLatin1String(kind)).toStdString() + path;
}

// A result file written whole or not at all: the bytes go to a temporary file beside the
// target, owner-only from the start, which replaces the target once everything is on disk.
class ResultFile
{
public:
    ResultFile(const std::string &path, const char *kind)
        : m_file(QString::fromStdString(path)), m_path(path), m_kind(kind)
    {
        if (!m_file.open(QIODevice::WriteOnly) || !m_file.setPermissions(kOwnerOnly)) {
            m_file.cancelWriting();
            throw std::runtime_error(message(kOpenFailed, m_kind, m_path));
        }
    }
    ~ResultFile()
    {
        if (!m_committed)
            m_file.cancelWriting();
    }
    ResultFile(const ResultFile &) = delete;
    ResultFile &operator=(const ResultFile &) = delete;

    void write(const char *data, std::size_t size)
    {
        while (m_ok && size > 0) {
            const qint64 written = m_file.write(data, qint64(size));
            if (written <= 0) {
                m_ok = false;
                break;
            }
            data += written;
            size -= std::size_t(written);
        }
    }
    void write(const std::string &bytes) { write(bytes.data(), bytes.size()); }
    // Flush before commit: Qt 5's commit() ignores an error of the last flush (a full disk) and
    // would rename a truncated file into place.
    void commit()
    {
        if (!m_ok || !m_file.flush() || !m_file.commit())
            throw std::runtime_error(message(kWriteFailed, m_kind, m_path));
        m_committed = true;
    }

private:
    QSaveFile m_file;
    std::string m_path;
    const char *m_kind;
    bool m_ok = true;
    bool m_committed = false;
};

constexpr std::size_t kChunk = 1 << 20;

template <typename T> void put(std::string &out, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

} // namespace

void DexelVoxelRebuilder::writeObj(const std::string &path) const
{
    if (!hasMesh())
        return;
    ResultFile file(path, "obj");
    // The dot, whatever the user's locale: a decimal comma would make other coordinates. Every
    // digit a float holds: at six, the columns drawn apart a few hundred-thousandths of a
    // millimetre meet again and the surface is no longer closed.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(std::numeric_limits<float>::max_digits10);
    const auto drain = [&](bool always) {
        if (always || text.tellp() >= std::streamoff(kChunk)) {
            file.write(text.str());
            text.str({});
        }
    };
    for (const auto &v : mesh.vertices) {
        text << "v " << v[0] << ' ' << v[1] << ' ' << v[2] << '\n';
        drain(false);
    }
    const bool outlined = mesh.outlines.size() == mesh.quads.size();
    for (std::size_t i = 0; i < mesh.quads.size(); ++i) {
        text << 'f';
        if (outlined)
            for (std::int32_t index : mesh.outlines[i])
                text << ' ' << std::int64_t(index) + 1;
        else
            for (std::int32_t index : mesh.quads[i])
                text << ' ' << std::int64_t(index) + 1;
        text << '\n';
        drain(false);
    }
    drain(true);
    file.commit();
}

void DexelVoxelRebuilder::writeStl(const std::string &path) const
{
    if (!hasMesh())
        return;
    if (mesh.triangles.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error(kTooManyTriangles + std::to_string(mesh.triangles.size()));
    ResultFile file(path, "stl");
    std::string bytes(80, '\0');
    std::memcpy(bytes.data(), kStlHeader, sizeof(kStlHeader) - 1);
    put(bytes, static_cast<std::uint32_t>(mesh.triangles.size()));
    const auto &P = mesh.vertices;
    for (const auto &tri : mesh.triangles) {
        const auto &a = P[std::size_t(tri[0])], &b = P[std::size_t(tri[1])],
                   &c = P[std::size_t(tri[2])];
        // In double: the faces where columns were drawn apart are a few millionths of a
        // millimetre wide, and their normals must still come out right.
        const double e1[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
        const double e2[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
        const double m[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        const double s = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        float n[3] = {0.0f, 0.0f, 1.0f};
        if (s > 0)
            for (int k = 0; k < 3; ++k)
                n[k] = float(m[k] / s);
        for (float x : n)
            put(bytes, x);
        for (const auto *p : {&a, &b, &c})
            for (float x : *p)
                put(bytes, x);
        put(bytes, std::uint16_t(0));
        if (bytes.size() >= kChunk) {
            file.write(bytes);
            bytes.clear();
        }
    }
    file.write(bytes);
    file.commit();
}

void DexelVoxelRebuilder::writeVoxelRaw(const std::string &path) const
{
    if (voxelGrid.occupancy.empty())
        return;
    ResultFile file(path, "voxel raw");
    file.write(reinterpret_cast<const char *>(voxelGrid.occupancy.data()),
               voxelGrid.occupancy.size());
    file.commit();
}
