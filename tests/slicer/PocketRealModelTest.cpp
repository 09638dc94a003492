// The 3D pocket's section rings of installed sample parts against the mesh geometry's
// plane slices of the same parts.
//
// Where nothing above a height overhangs the section there (the part narrows upward), the
// footprint of the surface above that height is exactly the plane section: every point of the
// section sees the surface straight above it, and no surface above reaches outside it. The
// pocket gets that surface as a mesh and makes its section rings; they must enclose the area
// of the plane slice.

#include "SlicerScene.h"

#include <geometry/mesh/MeshData.h>
#include <geometry/mesh/PlaneSlicing.h>
#include <import/mesh/StlReader.h>

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>

namespace areaslicer {

using glm::vec3;

// The triangles of the soup clipped to z >= h, as a soup again (a clipped triangle is a
// polygon of up to four corners, fanned).
std::vector<vec3> clipAbove(const std::vector<vec3> &soup, float h)
{
    std::vector<vec3> out;
    for (std::size_t t = 0; t + 2 < soup.size(); t += 3) {
        std::vector<vec3> polygon;
        for (int i = 0; i < 3; ++i) {
            const vec3 &a = soup[t + i];
            const vec3 &b = soup[t + (i + 1) % 3];
            if (a.z >= h)
                polygon.push_back(a);
            if ((a.z >= h) != (b.z >= h)) {
                const float s = (h - a.z) / (b.z - a.z);
                vec3 cut = a + (b - a) * s;
                cut.z = h;
                polygon.push_back(cut);
            }
        }
        for (std::size_t i = 1; i + 1 < polygon.size(); ++i)
            out.insert(out.end(), {polygon[0], polygon[i], polygon[i + 1]});
    }
    return out;
}

double sliceArea(const std::vector<vec3> &soup, float h)
{
    std::vector<std::vector<SlicePolygon>> polygons(1);
    sliceTrianglesAtPlanes(soup, {h}, 0.0f, polygons);
    double sum = 0.0;
    for (const SlicePolygon &p : polygons[0]) {
        if (!p.isClosed())
            continue;
        for (std::size_t i = 0; i + 1 < p.points.size(); ++i)
            sum += static_cast<double>(p.points[i].x) * p.points[i + 1].y -
                   static_cast<double>(p.points[i + 1].x) * p.points[i].y;
    }
    return sum * 0.5;
}

// Sample parts of occt-misc and the heights (as fractions of the part's height range) where
// nothing above overhangs the section: the bearing narrows upward all along, the video part
// below its top lugs, the propeller above its blades.
struct SamplePart
{
    const char *file;
    std::vector<float> fractions;
};

TEST_F(AreaSlicerTest, SectionRegionsOfSamplePartsEqualTheirPlaneSlices)
{
    const SamplePart parts[] = {
        {"bearing.stl", {0.1037f, 0.3037f, 0.5037f, 0.9037f}},
        {"video_part.stl", {0.1037f, 0.5037f, 0.6037f, 0.8037f}},
        {"propeller.stl", {0.8037f, 0.9037f}},
    };
    int compared = 0;
    for (const SamplePart &part : parts) {
        QFile file(QString("/usr/share/opencascade/data/stl/") + part.file);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        SCOPED_TRACE(part.file);
        const QByteArray bytes = file.readAll();
        MeshData data;
        ASSERT_EQ(readStl(bytes.constData(), static_cast<std::size_t>(bytes.size()), data),
                  StlReadFailure::None);
        std::vector<vec3> soup;
        soup.reserve(data.indices.size());
        float zMin = INFINITY, zMax = -INFINITY;
        for (std::uint32_t index : data.indices) {
            soup.push_back(data.positions[index]);
            zMin = std::min(zMin, soup.back().z);
            zMax = std::max(zMax, soup.back().z);
        }
        for (float fraction : part.fractions) {
            const float h = zMin + (zMax - zMin) * fraction;
            SCOPED_TRACE(h);
            const double slice = sliceArea(soup, h);
            ASSERT_GT(slice, 0.0);

            Mesh *above = addModel(soupMesh(clipAbove(soup, h), {}, MeshKind::Ordinary));
            Taken t = take(scene, {above});
            cam::PocketSections pocket(t.scene);
            std::vector<FlaggedContour> regions;
            const std::vector<cam::SectionRing> sections =
                pocket.outlineRingsOnly({}, regions, t.at[0]);
            ASSERT_FALSE(sections.empty());
            EXPECT_FLOAT_EQ(pocket.regionBottom, h);
            double region = 0.0;
            for (const cam::SectionRing &section : sections) {
                EXPECT_TRUE(section.closed());
                region += ringArea(section.positions);
            }
            EXPECT_NEAR(region, slice, slice * 1e-3);
            node->remove(above);
            delete above;
            ++compared;
        }
    }
    if (compared == 0)
        GTEST_SKIP() << "no OpenCASCADE STL samples installed (package occt-misc)";
}

} // namespace areaslicer
