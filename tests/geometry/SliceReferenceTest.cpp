// The plane slicer on an installed sample part at 1 mm, against two independent references:
// the mesh volume by the divergence theorem and CGAL's own slicer of the same mesh, plane by
// plane. The part has unwelded seams that some planes cross, so the slicer's crack bridging
// takes part. Skipped when the part is not installed.

#include "GeometryTestSupport.h"

#include <geometry/Clipper.h>
#include <geometry/mesh/PlaneSlicing.h>
#include <import/mesh/StlReader.h>

#include <gtest/gtest.h>

#include <support/CgalSections.h>

#include <glm/geometric.hpp>

#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

const char *const kBearing = "/usr/share/opencascade/data/stl/bearing.stl";

using CgalLine = fenrik::test::CgalSections::Polyline;

// CGAL's polylines of one plane as loops: pieces that an unwelded seam leaves open are joined
// end to end across gaps below the crack width. False when a piece stays open.
bool cgalLoops(std::vector<CgalLine> lines, std::vector<CgalLine> &loops)
{
    constexpr double kCrack = 1.0 / 128.0;
    auto near = [](const fenrik::test::CgalSections::Point &a,
                   const fenrik::test::CgalSections::Point &b) {
        const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
        return dx * dx + dy * dy + dz * dz <= kCrack * kCrack;
    };
    std::vector<CgalLine> open;
    for (CgalLine &line : lines) {
        if (line.front() == line.back())
            loops.push_back(std::move(line));
        else
            open.push_back(std::move(line));
    }
    while (!open.empty()) {
        CgalLine loop = std::move(open.back());
        open.pop_back();
        for (bool joined = true; joined && !near(loop.front(), loop.back());) {
            joined = false;
            for (std::size_t k = 0; k < open.size() && !joined; ++k) {
                if (near(open[k].back(), loop.back()))
                    std::reverse(open[k].begin(), open[k].end());
                if (near(open[k].front(), loop.back())) {
                    loop.insert(loop.end(), open[k].begin(), open[k].end());
                    open.erase(open.begin() + static_cast<long>(k));
                    joined = true;
                }
            }
        }
        if (!near(loop.front(), loop.back()))
            return false;
        loop.push_back(loop.front());
        loops.push_back(std::move(loop));
    }
    return true;
}

// Even-odd area of closed polylines, whatever their orientation.
double evenOddArea(const Clip::PathsD &loops)
{
    Clip::ClipperD clipper(6);
    clipper.AddSubject(loops);
    Clip::PathsD region;
    clipper.Execute(Clip::ClipType::Union, Clip::FillRule::EvenOdd, region);
    double area = 0.0;
    for (const Clip::PathD &path : region)
        area += Clip::Area(path);
    return area;
}

TEST(PlaneSlicing, BearingAtOneMillimetreMatchesVolumeAndCgalSlices)
{
    QFile file(QString::fromUtf8(kBearing));
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << kBearing << " is not installed";
    const QByteArray bytes = file.readAll();
    MeshData mesh;
    ASSERT_EQ(readStl(bytes.constData(), static_cast<std::size_t>(bytes.size()), mesh),
              StlReadFailure::None);

    std::vector<glm::vec3> soup;
    std::vector<std::array<float, 3>> corners;
    double volume = 0.0;
    float zMin = INFINITY, zMax = -INFINITY;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const glm::dvec3 a(mesh.positions[mesh.indices[i]]);
        const glm::dvec3 b(mesh.positions[mesh.indices[i + 1]]);
        const glm::dvec3 c(mesh.positions[mesh.indices[i + 2]]);
        volume += glm::dot(a, glm::cross(b, c)) / 6.0;
        for (int k = 0; k < 3; ++k) {
            soup.push_back(mesh.positions[mesh.indices[i + static_cast<std::size_t>(k)]]);
            corners.push_back({soup.back().x, soup.back().y, soup.back().z});
            zMin = std::min(zMin, soup.back().z);
            zMax = std::max(zMax, soup.back().z);
        }
    }
    ASSERT_GT(volume, 0.0);
    // Corners welded by exact position; CGAL splits corners where two sheets touch. The sample
    // has unwelded seams, so the mesh need not be closed.
    const fenrik::test::CgalSections cgalSlicer(corners);

    // 1 mm slabs from the bottom, each cut at its middle (the last one may be thinner).
    std::vector<float> planes;
    std::vector<double> thickness;
    for (double lo = zMin; lo < zMax; lo += 1.0) {
        const double hi = std::min<double>(lo + 1.0, zMax);
        planes.push_back(static_cast<float>((lo + hi) / 2.0));
        thickness.push_back(hi - lo);
    }
    ASSERT_GT(planes.size(), 10u);
    std::vector<std::vector<SlicePolygon>> polygons(planes.size());
    sliceTrianglesAtPlanes(soup, planes, 0.0f, polygons);

    double sliced = 0.0;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        SCOPED_TRACE("plane " + std::to_string(planes[i]));
        Clip::PathsD ours;
        for (const SlicePolygon &p : polygons[i]) {
            ASSERT_TRUE(p.isClosed());
            // Outer loops counter-clockwise, holes clockwise.
            Clip::PathD path;
            for (std::size_t k = 0; k + 1 < p.points.size(); ++k)
                path.push_back({p.points[k].x, p.points[k].y});
            EXPECT_EQ(Clip::Area(path) > 0.0, p.outer);
            ours.push_back(std::move(path));
        }
        EXPECT_EQ(GeometryTest::invalidReason(ours), "");
        const double area = GeometryTest::nestedArea(ours);
        sliced += area * thickness[i];

        std::vector<CgalLine> loops;
        std::vector<CgalLine> lines = cgalSlicer(0, 0, 1, -static_cast<double>(planes[i]));
        ASSERT_TRUE(cgalLoops(std::move(lines), loops)) << "CGAL's cut has a gap";
        Clip::PathsD theirs;
        for (const CgalLine &loop : loops) {
            ASSERT_GE(loop.size(), 4u);
            Clip::PathD path;
            for (std::size_t k = 0; k + 1 < loop.size(); ++k)
                path.push_back({loop[k][0], loop[k][1]});
            theirs.push_back(std::move(path));
        }
        const double reference = evenOddArea(theirs);
        EXPECT_NEAR(area, reference, 0.005 * reference);
    }
    EXPECT_NEAR(sliced, volume, 0.02 * volume);
}

} // namespace
