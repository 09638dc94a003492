// Copper and outline contours rebuilt from separate line segments: a fixture table of welds,
// branches and points, the union across objects, and gerbv's example copper layers drawn as
// the import draws them, against the rings' own areas from Boost.Geometry.

#include <geometry/Clipper.h>
#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbCopperContours.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbGapGeometry.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/ring.hpp>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>

namespace bg = boost::geometry;

namespace {

const PcbPlacementMatrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

using Pt = std::pair<double, double>;

// Each polyline closed and written as separate segments.
std::vector<float> segments(const std::vector<std::vector<Pt>> &polylines, bool close = true)
{
    std::vector<float> xyz;
    for (const auto &line : polylines)
        for (std::size_t i = 0; i + (close ? 0 : 1) < line.size(); ++i) {
            const Pt &a = line[i];
            const Pt &b = line[(i + 1) % line.size()];
            xyz.insert(xyz.end(), {float(a.first), float(a.second), 0.f, float(b.first),
                                   float(b.second), 0.f});
        }
    return xyz;
}

std::vector<Pt> square(double x, double y, double s)
{
    return {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
}

} // namespace

TEST(PcbCopperContours, FixtureTable)
{
    const QString closed = QStringLiteral("A PCB clearance analysis object does not contain a closed contour.");
    const QString open =
        QStringLiteral("PCB clearance analysis found an open or unpaired branched contour.");
    const QString unusable =
        QStringLiteral("A PCB clearance analysis object does not contain a usable contour.");
    std::vector<float> gap4 = segments({square(0, 0, 1)});
    gap4[0] += 0.004f; // the first corner drawn 0.004 off
    std::vector<float> gap10 = segments({square(0, 0, 1)});
    gap10[0] += 0.01f;
    // A ring of 200 sides drawn 0.001 apart at seven corners of eight, the segments starting
    // at the other corners listed last: their starts are met again among far more ends than
    // corners.
    std::vector<float> apartEnds;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 200; ++i) {
            if ((i % 8 == 0) != (pass == 1))
                continue;
            const double a = 2 * M_PI * i / 200, b = 2 * M_PI * (i + 1) / 200;
            const float off = i % 8 != 0 ? 0.001f : 0.f;
            apartEnds.insert(apartEnds.end(),
                             {float(10 * std::cos(a)) + off, float(10 * std::sin(a)), 0.f,
                              float(10 * std::cos(b)), float(10 * std::sin(b)), 0.f});
        }
    std::vector<float> dot;
    for (int i = 0; i < 4; ++i)
        dot.insert(dot.end(), {5.f, 5.f, 0.f, 5.001f, 5.002f, 0.f});
    const struct
    {
        const char *name;
        std::vector<float> xyz;
        PcbContourLayerKind kind;
        bool ok;
        std::size_t contours;
        QString message;
    } cases[] = {
        {"square", segments({square(0, 0, 1)}), PcbContourLayerKind::Copper, true, 1, {}},
        {"0.004 gap welds", gap4, PcbContourLayerKind::Copper, true, 1, {}},
        {"0.01 gap stays open", gap10, PcbContourLayerKind::Copper, false, 0, open},
        {"ends apart and met again out of order", apartEnds, PcbContourLayerKind::Copper, true, 1,
         {}},
        {"two segments", segments({{{0, 0}, {1, 0}, {1, 1}}}, false), PcbContourLayerKind::Copper,
         false, 0, closed},
        {"point-like copper", dot, PcbContourLayerKind::Copper, true, 0, {}},
        {"point-like outline", dot, PcbContourLayerKind::Outline, false, 0, unusable},
        {"squares touching at a corner", segments({square(0, 0, 1), square(1, 1, 1)}),
         PcbContourLayerKind::Copper, true, 2, {}},
        // Copper on both sides of the edge they share: one ring, not two that cross a pocket.
        {"squares sharing an edge", segments({square(0, 0, 1), square(1, 0, 1)}),
         PcbContourLayerKind::Copper, true, 1, {}},
        {"square drawn twice", segments({square(0, 0, 1), square(0, 0, 1)}),
         PcbContourLayerKind::Outline, true, 2, {}},
        {"a T branch", segments({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0.5, 0}, {0.5, -1}}}, false),
         PcbContourLayerKind::Copper, false, 0, open},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Clip::PathsD contours;
        QString message;
        EXPECT_EQ(reconstructPcbContours(c.xyz, kIdentity, c.kind, contours, &message), c.ok);
        if (c.ok)
            EXPECT_EQ(contours.size(), c.contours);
        EXPECT_EQ(message, c.message);
    }
}

TEST(PcbCopperContours, PlacedByTheWorldMatrix)
{
    PcbPlacementMatrix moved = kIdentity;
    moved[0] = -1.f; // mirrored in x
    moved[12] = 10.f;
    moved[13] = 2.f;
    Clip::PathsD contours;
    ASSERT_TRUE(reconstructPcbContours(segments({square(0, 0, 1)}), moved,
                                       PcbContourLayerKind::Copper, contours, nullptr));
    const PcbBounds b = PcbBounds::of(contours.at(0));
    EXPECT_DOUBLE_EQ(b.minX, 9.0);
    EXPECT_DOUBLE_EQ(b.maxX, 10.0);
    EXPECT_DOUBLE_EQ(b.minY, 2.0);
}

// A pad in two objects stays copper; a pad with a hole keeps it; a doubled square in one
// object cancels as the file's own even-odd drawing says.
TEST(PcbCopperContours, ObjectsUniteAndHolesStay)
{
    Clip::PathsD a, b, c;
    ASSERT_TRUE(reconstructPcbContours(segments({square(0, 0, 2)}), kIdentity,
                                       PcbContourLayerKind::Copper, a, nullptr));
    ASSERT_TRUE(reconstructPcbContours(segments({square(1, 0, 2), square(1.5, 0.5, 1)}),
                                       kIdentity, PcbContourLayerKind::Copper, b, nullptr));
    EXPECT_NEAR(netArea(pcbMergeObjectContours({a, b}).rings), 3 * 2 - 0.5, 1e-6);
    EXPECT_NEAR(netArea(pcbMergeObjectContours({a, a}).rings), 4.0, 1e-6);
    ASSERT_TRUE(reconstructPcbContours(segments({square(5, 5, 1), square(5, 5, 1)}), kIdentity,
                                       PcbContourLayerKind::Copper, c, nullptr));
    EXPECT_FALSE(hasPositiveArea(pcbMergeObjectContours({c}).rings));
}

// A real layer comes back as the region it draws: the even-odd area of the rebuilt contours
// equals that of the file's rings (Boost.Geometry's areas where rings do not touch, and the
// even-odd union of the rings as drawn).
TEST(PcbCopperContours, RealCopperLayersRebuildEveryRing)
{
    const char *files[] = {"eaglecad1/top-cop.gbx", "uwe/example.gbr", "ekf2/l1.grb"};
    int checked = 0;
    for (const char *name : files) {
        const QString path = QStringLiteral("/usr/share/doc/gerbv/examples/") + name;
        if (!QFileInfo::exists(path))
            continue;
        SCOPED_TRACE(name);
        PcbFabricationFile file;
        ASSERT_TRUE(readPcbFabricationFile(file, path));
        const std::vector<FabricationShape> shapes = buildLayerShapes(file);
        // As the import draws it: 4096 outlines to an object, each closed.
        std::vector<std::vector<float>> objects;
        std::vector<Clip::PathsD> drawn;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (i % 4096 == 0) {
                objects.emplace_back();
                drawn.emplace_back();
            }
            std::vector<Pt> ring;
            for (const ShapePoint &p : shapes[i].points) {
                if (!ring.empty() && ring.back() == Pt(p.x, p.y))
                    continue;
                ring.emplace_back(p.x, p.y);
            }
            if (ring.size() > 1 && ring.front() == ring.back())
                ring.pop_back();
            if (ring.size() < 3)
                continue;
            const std::vector<float> xyz = segments({ring});
            objects.back().insert(objects.back().end(), xyz.begin(), xyz.end());
            bg::model::ring<bg::model::d2::point_xy<double>> reference;
            Clip::PathD clipRing;
            for (const Pt &p : ring) {
                bg::append(reference, bg::model::d2::point_xy<double>(p.first, p.second));
                clipRing.push_back({p.first, p.second});
            }
            drawn.back().push_back(clipRing);
        }
        Clip::PathsD allDrawn, allRebuilt;
        for (std::size_t k = 0; k < objects.size(); ++k) {
            SCOPED_TRACE(k);
            Clip::PathsD contours;
            QString message;
            ASSERT_TRUE(reconstructPcbContours(objects[k], kIdentity, PcbContourLayerKind::Copper,
                                               contours, &message))
                << message.toStdString();
            // Welding moves points by up to 0.005 mm.
            const double expected = netArea(pcbUnion(drawn[k]));
            EXPECT_NEAR(netArea(pcbUnion(contours)), expected, 2e-4 * expected + 1e-3);
            allDrawn.insert(allDrawn.end(), drawn[k].begin(), drawn[k].end());
            allRebuilt.insert(allRebuilt.end(), contours.begin(), contours.end());
        }
        // The objects of one file are one drawing: a hole may sit in another object than the
        // copper around it.
        const double expected = netArea(pcbUnion(allDrawn));
        const Clip::PathsD merged = pcbMergeObjectContours({allRebuilt}).rings;
        EXPECT_NEAR(netArea(merged), expected, 2e-4 * expected);
        // Rings apart from each other, outer boundaries counter-clockwise and holes clockwise:
        // filled by winding they are the file's even-odd drawing, with nothing left over.
        const Clip::PathsD byWinding =
            Clip::Union(merged, Clip::FillRule::NonZero, kPcbClipPrecision);
        const Clip::PathsD asDrawn = pcbUnion(allRebuilt);
        EXPECT_LT(netArea(pcbDifference(byWinding, asDrawn)), 1e-6 * expected);
        EXPECT_LT(netArea(pcbDifference(asDrawn, byWinding)), 1e-6 * expected);
        EXPECT_NEAR(netArea(byWinding), netArea(merged), 1e-6 * expected);
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "gerbv's examples are not installed";
}
