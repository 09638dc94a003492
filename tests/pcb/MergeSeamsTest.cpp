// A merged layer holds one ring per piece of copper: two rings that run against each other
// along an edge (exactly, or within a step or two of the boolean grid, which the copper mesh
// and its welding close up) are one piece split in two, which the drawn copper, its area,
// exports and the isolation rules' polygon counts all read as two. Checked on gerbv's real
// layers merged as one run, by clusters, and on cells small enough that cut lines fall
// across most pieces.

#include "PcbTestSupport.h"

#include <pcb/PcbFabricationReader.h>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Two steps of the boolean grid (2^14 a millimetre).
constexpr double kSeamReach = 2.0 / 16384.0;

struct Edge
{
    double ax, ay, bx, by;
    std::size_t ring;
};

std::int64_t cellKey(double x, double y)
{
    const auto c = [](double v) { return static_cast<std::int64_t>(std::floor(v / 1e-3)); };
    return c(x) * 4000003 + c(y);
}

// Edges of one ring with an edge of another ring running back along them, their ends within
// kSeamReach of its ends.
std::vector<Edge> seamEdges(const std::vector<FabricationShape> &shapes)
{
    std::vector<Edge> edges;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> byStart;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        const std::vector<ShapePoint> &p = shapes[s].points;
        for (std::size_t k = 0; k + 1 < p.size(); ++k) {
            const Edge e{p[k].x, p[k].y, p[k + 1].x, p[k + 1].y, s};
            if (std::hypot(e.bx - e.ax, e.by - e.ay) <= 2.0 * kSeamReach)
                continue;
            byStart[cellKey(e.ax, e.ay)].push_back(edges.size());
            edges.push_back(e);
        }
    }
    const auto near = [](double x0, double y0, double x1, double y1) {
        return std::hypot(x1 - x0, y1 - y0) <= kSeamReach;
    };
    std::vector<Edge> seams;
    for (const Edge &e : edges) {
        bool found = false;
        for (int dx = -1; dx <= 1 && !found; ++dx)
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                const auto at = byStart.find(cellKey(e.bx + dx * 1e-3, e.by + dy * 1e-3));
                if (at == byStart.end())
                    continue;
                for (std::size_t f : at->second) {
                    const Edge &o = edges[f];
                    if (o.ring != e.ring && near(o.ax, o.ay, e.bx, e.by) &&
                        near(o.bx, o.by, e.ax, e.ay)) {
                        found = true;
                        break;
                    }
                }
            }
        if (found)
            seams.push_back(e);
    }
    return seams;
}

std::vector<FabricationShape> shapes(const std::vector<std::vector<ShapePoint>> &rings)
{
    std::vector<FabricationShape> out;
    for (const std::vector<ShapePoint> &ring : rings) {
        out.emplace_back();
        out.back().points = ring;
        out.back().points.push_back(ring.front());
    }
    return out;
}

} // namespace

// The finder itself: squares sharing an edge, or one grid step apart along it, are seams;
// squares a tenth of a millimetre apart, or meeting at a corner, are not.
TEST(MergeSeams, FinderSeesRingsRunningBackAlongEachOther)
{
    const float step = 1.0f / 16384.0f;
    const auto square = [](float x, float y) {
        return std::vector<ShapePoint>{{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}};
    };
    EXPECT_EQ(seamEdges(shapes({square(0, 0), square(0, 1)})).size(), 2u);
    EXPECT_EQ(seamEdges(shapes({square(0, 0), square(0, 1 + step)})).size(), 2u);
    EXPECT_TRUE(seamEdges(shapes({square(0, 0), square(0, 1.1f)})).empty());
    EXPECT_TRUE(seamEdges(shapes({square(0, 0), square(1, 1)})).empty());
}

TEST(MergeSeams, RealLayersHoldNoRingsRunningBackAlongEachOther)
{
    int layers = 0;
    for (const char *name :
         {"ekf2/l1.grb", "dan/top.gbx", "protel-pnp/SE_SG_IF_V2.GTL",
          "protel-pnp/SE_SG_IF_V2.GBL", "eaglecad1/top-cop.gbx",
          "hellboard/hellboard.front.gbr"}) {
        const QString path = QStringLiteral("/usr/share/doc/gerbv/examples/") + name;
        PcbFabricationFile file;
        if (!QFileInfo::exists(path) || !readPcbFabricationFile(file, path))
            continue;
        ++layers;
        struct Way
        {
            const char *name;
            bool clusters;
            std::size_t cellPoints;
        };
        // The import's way; one run over the whole layer; small cells of one layer-wide
        // merge, whose cut lines run across most pieces.
        for (const Way &way : {Way{"default", true, 0}, Way{"whole", false, std::size_t(1) << 30},
                               Way{"small cells", false, 300}}) {
            SCOPED_TRACE(std::string(name) + ", " + way.name);
            GerberGeometryBuilder builder;
            builder.setMergeClusters(way.clusters);
            if (way.cellPoints > 0) {
                builder.setMergeSlabPoints(way.cellPoints);
                builder.setMergeTileCrossing(0.0);
            }
            const std::vector<Edge> seams = seamEdges(buildLayerShapes(file, builder));
            EXPECT_TRUE(seams.empty()) << seams.size() << " edges, the first from ("
                                       << (seams.empty() ? 0 : seams[0].ax) << ", "
                                       << (seams.empty() ? 0 : seams[0].ay) << ")";
        }
    }
    if (layers == 0)
        GTEST_SKIP() << "gerbv's examples are not installed";
}
