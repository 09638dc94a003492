/*
 * Judges a surface mesh by three separate routes: its triangles in memory, the bytes of a written
 * STL file, and the report of the admesh program. The two edge checks copy corner positions into
 * flat lists, sort them and walk runs of equal entries, so vertices stored twice at one position
 * count as one. The volume functions add signed tetrahedra or column heights in double, which lets
 * results from different routes be compared. admeshRepairs reads the map that admeshReport
 * returns. Trouble comes back as a value: a fault text, -1 or an empty map.
 */
#include "MeshChecks.h"

#include <QFile>
#include <QProcess>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <regex>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using Point = std::array<float, 3>;

std::string text(const Point &p)
{
    std::ostringstream out;
    out << '(' << p[0] << ", " << p[1] << ", " << p[2] << ')';
    return out.str();
}

} // namespace

// A mesh without triangles has no edges and passes as closed, so a caller that expects material
// should check the volume too.
std::string closedMeshFault(const SurfaceMesh &mesh)
{
    // A sorted list of directed edges rather than a map: a finished relief has millions, and
    // equal edges end up side by side, in the order a map would walk them.
    using Edge = std::pair<Point, Point>;
    std::vector<Edge> edges;
    edges.reserve(3 * mesh.triangles.size());
    for (const auto &t : mesh.triangles) {
        const Point a = mesh.vertices.at(std::size_t(t[0]));
        const Point b = mesh.vertices.at(std::size_t(t[1]));
        const Point c = mesh.vertices.at(std::size_t(t[2]));
        const double e1[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
        const double e2[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        // Only an exactly zero cross product counts: two corners at one position or three in a
        // line. A thin sliver with any area left passes.
        if (n[0] * n[0] + n[1] * n[1] + n[2] * n[2] == 0.0)
            return "degenerate triangle at " + text(a);
        edges.push_back({a, b});
        edges.push_back({b, c});
        edges.push_back({c, a});
    }
    std::sort(edges.begin(), edges.end());
    for (auto run = edges.begin(); run != edges.end();) {
        const Edge &edge = *run;
        const auto runEnd = std::upper_bound(run, edges.end(), edge);
        const auto count = runEnd - run;
        const Edge reversed{edge.second, edge.first};
        const auto back = std::equal_range(edges.begin(), edges.end(), reversed);
        // Neighbours of consistent winding store their shared edge as (a, b) and (b, a), so both
        // counts are 1. If one is flipped, (a, b) occurs twice and (b, a) not at all, and the edge
        // is reported as open. Four faces in two proper pairs give 2 and 2 and fall to the next
        // check.
        if (back.first == back.second || back.second - back.first != count)
            return "open edge " + text(edge.first) + " - " + text(edge.second);
        // Two faces on each edge, one each way: more, and a repair tool pairs them wrongly.
        if (count != 1)
            return "edge of " + std::to_string(2 * count) + " faces " + text(edge.first) + " - " +
                   text(edge.second);
        run = runEnd;
    }
    return {};
}

EdgeCounts edgeCounts(const SurfaceMesh &mesh)
{
    std::vector<Point> points;
    std::vector<std::pair<Point, Point>> edges;
    for (const auto &t : mesh.triangles)
        for (int k = 0; k < 3; ++k) {
            const Point a = mesh.vertices.at(std::size_t(t[std::size_t(k)]));
            const Point b = mesh.vertices.at(std::size_t(t[std::size_t((k + 1) % 3)]));
            points.push_back(a);
            // The smaller point goes first, so both directions of an edge become the same entry.
            // minmax returns references, which is why a and b are named locals; the pair copies
            // them.
            edges.push_back(std::minmax(a, b));
        }
    std::sort(points.begin(), points.end());
    std::sort(edges.begin(), edges.end());
    EdgeCounts out;
    // unique needs the sorted order. A box of 12 triangles lists 36 corners and 36 edge entries,
    // which shrink to 8 points and 18 edges: 8 - 18 + 12 = 2.
    out.vertices = std::size_t(std::unique(points.begin(), points.end()) - points.begin());
    out.faces = mesh.triangles.size();
    for (auto run = edges.begin(); run != edges.end();) {
        const auto runEnd = std::upper_bound(run, edges.end(), *run);
        const std::size_t faces = std::size_t(runEnd - run);
        ++out.edges;
        out.mostFacesOnAnEdge = std::max(out.mostFacesOnAnEdge, faces);
        out.edgesOfTwoFaces += faces == 2 ? 1 : 0;
        run = runEnd;
    }
    return out;
}

double enclosedVolume(const SurfaceMesh &mesh)
{
    // Each term is six times the signed volume of the tetrahedron from the origin to a triangle.
    // What lies outside the body cancels only if the mesh is closed; outward winding gives a
    // positive sum, inward a negative one.
    double sum = 0.0;
    for (const auto &t : mesh.triangles) {
        const auto &a = mesh.vertices[std::size_t(t[0])];
        const auto &b = mesh.vertices[std::size_t(t[1])];
        const auto &c = mesh.vertices[std::size_t(t[2])];
        sum += double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
               double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
               double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0]);
    }
    return sum / 6.0;
}

double columnVolume(const stocksim::CompressVolume &volume)
{
    double length = 0.0;
    for (const auto &c : volume.columns)
        for (int k = 0; k < c.segmentCount; ++k)
            length += double(c.segments[std::size_t(k)][1]) - c.segments[std::size_t(k)][0];
    // Heights are summed first and multiplied by the cell's area once: columns of 5, 3, 3 and 5 mm
    // at cell 1 mm make 16 mm^3.
    return length * double(volume.cellSize) * double(volume.cellSize);
}

std::map<std::string, double> admeshReport(const QString &stl)
{
    QProcess admesh;
    admesh.start(QStringLiteral("admesh"), {stl});
    // Waits without a time limit. If the program did not start, this returns at once and the
    // report stays empty.
    admesh.waitForFinished(-1);
    std::map<std::string, double> values;
    const std::string report = admesh.readAllStandardOutput().toStdString();
    const std::regex entry(R"(([A-Za-z][A-Za-z0-9 ]*[A-Za-z0-9])\s*:\s*(-?[0-9.]+))");
    // Only the first number after a colon is taken, and emplace keeps the first value of a
    // repeated label.
    for (auto it = std::sregex_iterator(report.begin(), report.end(), entry);
         it != std::sregex_iterator(); ++it)
        values.emplace((*it)[1].str(), std::stod((*it)[2].str()));
    return values;
}

double stlFileVolume(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    if (bytes.size() < 84)
        return -1;
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.constData() + 80, 4);
    // The product is formed in 64 bits because a large count times 50 would overflow 32. Bytes
    // after the last facet are allowed.
    if (std::uint64_t(bytes.size()) < 84 + 50 * std::uint64_t(count))
        return -1;
    double volume = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        float v[9];
        // Skips the facet's 12-byte normal. The corners of facet 1 start at byte 146, which is not
        // aligned for float, hence the copy.
        std::memcpy(v, bytes.constData() + 84 + 50 * std::size_t(i) + 12, sizeof v);
        const double a[3] = {v[0], v[1], v[2]}, b[3] = {v[3], v[4], v[5]},
                     c[3] = {v[6], v[7], v[8]};
        volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                   a[2] * (b[0] * c[1] - b[1] * c[0])) /
                  6.0;
    }
    return volume;
}

std::string admeshRepairs(const std::map<std::string, double> &report)
{
    std::string found;
    for (const char *label :
         {"Total disconnected facets", "Degenerate facets", "Edges fixed", "Facets removed",
          "Facets added", "Facets reversed", "Backwards edges", "Normals fixed"}) {
        const auto it = report.find(label);
        // A missing label counts as a finding, so the empty map of a failed run gives eight
        // "missing" entries instead of looking like a mesh without repairs.
        if (it == report.end() || it->second != 0.0)
            found += std::string(found.empty() ? "" : ", ") + label + " " +
                     (it == report.end() ? std::string("missing") : std::to_string(it->second));
    }
    return found;
}
