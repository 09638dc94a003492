// Collision maps from the real worker: the Cache command's batches decoded as the milling
// library reads them, and the summary that closes them.
#include <shadehost/internal/CollisionCache.h>

#include <stocksim/worker_ipc/PacketCodec.h>
#include <stocksim/worker_ipc/PreviewRequests.h>
#include <stocksim/worker_ipc/WorkerConnection.h>

#include <support/TestData.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace stocksim::worker_ipc;

// Sends cache requests to a running worker process, decodes the binary batches it returns into
// height maps and compares their columns with independently computed ones. CacheWorker carries the
// exchange and gathers the batches, and decodeBatches rebuilds the maps from them. The expected
// values come from plain geometry for the cylinder and the shank, and from raySegments for the
// turned tool. Batches pile up in the worker object across calls, so a second request on the same
// worker needs them cleared first. The last test calls the grid and axis helpers directly, with no
// worker.
struct DecodedMap
{
    float angle = 0;
    qint64 width = 0;
    qint64 height = 0;
    float cell = 0;
    // The outer corner of the first cell, not its centre. The centre of cell x lies at minX + (x +
    // 0.5) * cell.
    float minX = 0;
    float minY = 0;
    // Row by row, so cell (x, y) is at y * width + x. Each column lists its filled stretches as
    // pairs of lower and upper z, and is empty where the ray meets nothing.
    std::vector<std::vector<std::pair<float, float>>> columns;
};

// The records of all batches, in order; every map complete.
std::vector<DecodedMap> decodeBatches(const std::vector<QByteArray> &batches)
{
    // Kept outside the batch loop because a map may continue in the next batch. Column and closing
    // records always refer to the last map opened, so a record of kind 1 has to come before them.
    std::vector<DecodedMap> maps;
    for (const QByteArray &batch : batches) {
        PacketReader reader(batch, QStringLiteral("test.batch"));
        QDataStream &in = reader.stream;
        while (!in.atEnd()) {
            qint8 kind = 0;
            qint32 index = 0;
            in >> kind >> index;
            if (kind == 1) {
                DecodedMap m;
                // Not used afterwards, but both maxima have to be read to bring the stream to the
                // count behind them.
                float maxX = 0;
                float maxY = 0;
                qint64 count = 0;
                in >> m.angle >> m.width >> m.height >> m.cell >> m.minX >> m.minY >> maxX >>
                    maxY >> count;
                EXPECT_EQ(index, qint32(maps.size()));
                EXPECT_EQ(count, m.width * m.height);
                maps.push_back(m);
            } else if (kind == 2) {
                qint64 first = 0;
                qint32 n = 0;
                qint32 bytes = 0;
                in >> first >> n >> bytes;
                QByteArray packed(bytes, '\0');
                // Takes the bytes as they are. The usual >> into a QByteArray would expect a
                // length in Qt's own format in front.
                in.readRawData(packed.data(), bytes);
                DecodedMap &m = maps.back();
                // Each block starts exactly where the previous one ended, so a gap, a repeat or a
                // swapped block shows here.
                EXPECT_EQ(first, qint64(m.columns.size()));
                int at = 0;
                for (qint32 c = 0; c < n; ++c) {
                    // One count byte, then 8 bytes for each segment: a column with two segments
                    // takes 17 bytes. The cast matters because char may be signed, and a count of
                    // 200 would otherwise turn negative.
                    const int segments = std::uint8_t(packed[at++]);
                    std::vector<std::pair<float, float>> column;
                    for (int s = 0; s < segments; ++s) {
                        float z[2];
                        // Behind the count byte the floats are generally not aligned, so they are
                        // copied out instead of being read through a pointer.
                        std::memcpy(z, packed.constData() + at, 8);
                        at += 8;
                        column.emplace_back(z[0], z[1]);
                    }
                    m.columns.push_back(column);
                }
                // The counts inside the block must use up its stated length exactly.
                EXPECT_EQ(at, bytes);
            } else {
                // Anything other than 1 or 2 has to be the closing record, which repeats the
                // number of columns sent for the map.
                EXPECT_EQ(kind, 3);
                qint64 count = 0;
                in >> count;
                EXPECT_EQ(count, qint64(maps.back().columns.size()));
            }
        }
        reader.finish();
    }
    return maps;
}

struct CacheWorker : WorkerConnection
{
    CacheWorker()
    {
        program = fenrik::test::builtFile(SHADEHOST);
        startPreviewWorker(*this, nullptr, nullptr);
    }
    // Each batch is stored as it arrives during the exchange, and the final reply becomes the
    // summary. Batches are appended, never reset here.
    CacheSummary cache(const CacheRequest &request)
    {
        return decodeCacheSummary(
            exchangeWorkerRequest(*this, qint32(WorkerCommand::Cache), encodeCacheRequest(request),
                                  120000, [&](const QByteArray &b) { batches.push_back(b); }),
            {});
    }
    // Gives the worker's error text, or "succeeded" when no error came, so a text search in the
    // caller fails visibly instead of passing. Exceptions not derived from std::runtime_error go
    // through to the test.
    std::string failure(const CacheRequest &request)
    {
        try {
            cache(request);
        } catch (const std::runtime_error &error) {
            return error.what();
        }
        return "succeeded";
    }
    std::vector<QByteArray> batches;
};

// The profile is a half outline, with the radius in xs and the position along the axis in ys. It
// runs (0,0), (3,0), (3,10), (0,10) and so closes on the axis at both ends: radius 3, length 10.
// The other tests start from this request and change single fields.
CacheRequest cylinder()
{
    CacheRequest r;
    r.toolNumber = 1;
    r.partName = QStringLiteral("cutting_tool");
    r.xs = {0, 3, 3, 0};
    r.ys = {0, 0, 10, 10};
    r.angles = {0, 90};
    r.radialSegments = 48;
    r.cellSize = 0.25f;
    return r;
}

TEST(CollisionCache, CylinderStandingAndLyingDown)
{
    CacheWorker worker;
    const CacheSummary summary = worker.cache(cylinder());
    const std::vector<DecodedMap> maps = decodeBatches(worker.batches);
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(summary.maps, 2);
    EXPECT_EQ(summary.status, QStringLiteral("ok"));
    // The cutting tool goes through the triangle mesh; a shank, further down, is counted as
    // analytic instead.
    EXPECT_EQ(summary.analyticMaps, 0);
    qint64 columns = 0;
    for (const DecodedMap &m : maps)
        columns += qint64(m.columns.size());
    EXPECT_EQ(summary.columns, columns);

    // Angle 0: standing along +Z, each column within 2.9 of the axis holds [0, 10].
    const DecodedMap &standing = maps[0];
    int inside = 0;
    for (qint64 y = 0; y < standing.height; ++y)
        for (qint64 x = 0; x < standing.width; ++x) {
            const float cx = standing.minX + (float(x) + 0.5f) * standing.cell;
            const float cy = standing.minY + (float(y) + 0.5f) * standing.cell;
            const auto &c = standing.columns[std::size_t(y * standing.width + x)];
            const float r = std::hypot(cx, cy);
            // The mesh has 48 flat sides, whose middles lie about 2.994 from the axis, so a centre
            // within 2.9 is surely inside. The ring from 2.9 to 3.1 is left unchecked because the
            // result there depends on the facets.
            if (r < 2.9f) {
                ASSERT_EQ(c.size(), 1u) << cx << "," << cy;
                EXPECT_NEAR(c[0].first, 0.0f, 1e-3);
                EXPECT_NEAR(c[0].second, 10.0f, 1e-3);
                ++inside;
            } else if (r > 3.1f) {
                EXPECT_TRUE(c.empty());
            }
        }
    // Keeps the loop from passing without having compared anything. A disc of radius 2.9 covers
    // about 26.4, which at 0.0625 per cell is roughly 420 columns.
    EXPECT_GT(inside, 300);

    // Angle 90: lying along +Y; the chord at x over the axis is the full diameter.
    const DecodedMap &lying = maps[1];
    // The cell that holds x = 0 and y = 5: over the axis and halfway along the tool, far from both
    // end faces.
    const qint64 mid = qint64(std::floor((0.0f - lying.minX) / lying.cell));
    const qint64 row = qint64(std::floor((5.0f - lying.minY) / lying.cell));
    const auto &c = lying.columns[std::size_t(row * lying.width + mid)];
    ASSERT_EQ(c.size(), 1u);
    // The tolerance covers two small losses. The cell centre can be up to 0.125 off the axis,
    // which shortens the chord to about 5.995, and the flat sides can bring it down to about
    // 5.987.
    EXPECT_NEAR(c[0].second - c[0].first, 6.0f, 0.05f);
}

// Where a ray up +Z at (x, y) meets every triangle of the mesh, tried one by one in double
// precision: the segments between entries and exits, or nothing when the ray passes so near an
// edge or a wall that rounding decides whether it meets the triangle.
bool raySegments(const collision_cache::RevolutionMesh &mesh, double x, double y,
                 std::vector<std::pair<float, float>> &segments)
{
    // The distance, in model units, within which a ray counts as too close to an edge.
    constexpr double kNear = 1e-3;
    std::vector<double> hits;
    for (const auto &t : mesh.triangles) {
        const auto &a = mesh.vertices[t[0]];
        const auto &b = mesh.vertices[t[1]];
        const auto &c = mesh.vertices[t[2]];
        const double abx = b[0] - a[0], aby = b[1] - a[1];
        const double acx = c[0] - a[0], acy = c[1] - a[1];
        // Twice the signed area of the triangle seen from above. The sign depends on the winding
        // and cancels in the divisions below, so triangles facing either way are treated alike.
        const double area = abx * acy - aby * acx;
        const double size = std::hypot(abx, aby) + std::hypot(acx, acy);
        const double px = x - a[0], py = y - a[1];
        // Measured against the squared size, so that small triangles are not mistaken for vertical
        // ones. Dividing by such an area would give meaningless weights.
        if (std::fabs(area) < 1e-6 * size * size) {
            // Seen edge on: a hit only on its line, and that too near to call.
            const double lo = std::min({0.0, abx, acx}) - kNear, hi = std::max({0.0, abx, acx}) + kNear;
            const double low = std::min({0.0, aby, acy}) - kNear, high = std::max({0.0, aby, acy}) + kNear;
            if (px >= lo && px <= hi && py >= low && py <= high)
                return false;
            continue;
        }
        // The weights of b and c at the point, with w left for a. For a = (0,0), b = (2,0), c =
        // (0,2) and the point (0.5, 0.5) the area is 4, u and v are 0.25 and w is 0.5. All three
        // are non-negative exactly when the point is inside.
        const double u = (px * acy - py * acx) / area;
        const double v = (abx * py - aby * px) / area;
        const double w = 1 - u - v;
        // Turns the distance into a weight: on a triangle of size 10, 0.001 becomes 0.0001.
        const double margin = kNear / size;
        // The smallest weight is close to zero near an edge, on either side of it. One such
        // triangle makes the whole column undecided, since a neighbour sharing the edge could be
        // counted twice or not at all.
        if (std::min({u, v, w}) > -margin && std::min({u, v, w}) < margin)
            return false;
        if (u >= 0 && v >= 0 && w >= 0)
            hits.push_back(a[2] + u * (b[2] - a[2]) + v * (c[2] - a[2]));
    }
    // Hits arrive in triangle order and must be sorted by height before pairing. Heights 0, 2, 5
    // and 9 give the segments [0, 2] and [5, 9].
    std::sort(hits.begin(), hits.end());
    segments.clear();
    for (std::size_t k = 0; k + 1 < hits.size(); k += 2)
        segments.emplace_back(float(hits[k]), float(hits[k + 1]));
    // An odd number leaves an entry without an exit, so the caller skips the column. No hits at
    // all is a valid answer: the column is expected to be empty.
    return hits.size() % 2 == 0;
}

// A ball-ended tool with a neck, standing and turned about the rotary axis: each column of
// every map holds what the ray through its centre meets trying every triangle of the mesh.
TEST(CollisionCache, TurnedMeshMapsHoldWhatEveryTriangleGives)
{
    CacheWorker worker;
    CacheRequest r = cylinder();
    r.xs.clear();
    r.ys.clear();
    // Nine points on a quarter circle of radius 3 around (0, 3), from the tip at (0, 0) to the
    // full radius at (3, 3).
    for (int k = 0; k <= 8; ++k) {
        const double a = k * 3.141592653589793 / 16;
        r.xs.push_back(float(3 * std::sin(a)));
        r.ys.push_back(float(3 - 3 * std::cos(a)));
    }
    // Straight up to 12, narrowing to radius 2 at 13, then the neck up to 20 and back to the axis
    // to close the profile.
    r.xs.insert(r.xs.end(), {3, 2, 2, 0});
    r.ys.insert(r.ys.end(), {12, 13, 20, 20});
    r.angles = {0, 23, 90, 137, 251};
    r.radialSegments = 24;
    r.cellSize = 0.1f;
    // Has to agree with the true passed to cacheToolDirection below, or the expected mesh would be
    // turned differently from the worker's.
    r.axisConvention = true;
    worker.cache(r);
    const std::vector<DecodedMap> maps = decodeBatches(worker.batches);
    ASSERT_EQ(maps.size(), r.angles.size());
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const DecodedMap &m = maps[i];
        SCOPED_TRACE(r.angles[i]);
        std::array<float, 3> dir = collision_cache::cacheToolDirection(r.angles[i], true);
        const float length = std::hypot(dir[0], dir[1], dir[2]);
        // Scales the direction to length 1 in place, before the mesh is built from it.
        for (float &d : dir)
            d /= length;
        // The expected mesh comes from the same builder function, so this test judges the
        // intersection of rays and triangles, not the shape of the mesh.
        const collision_cache::RevolutionMesh mesh =
            collision_cache::buildRevolutionMesh(r.xs, r.ys, r.radialSegments, dir);
        // Stops the test before the indexing below could run past the end.
        ASSERT_EQ(m.columns.size(), std::size_t(m.width * m.height));
        std::size_t met = 0;
        std::vector<std::pair<float, float>> expected;
        for (qint64 y = 0; y < m.height; ++y)
            for (qint64 x = 0; x < m.width; ++x) {
                const float cx = m.minX + (float(x) + 0.5f) * m.cell;
                const float cy = m.minY + (float(y) + 0.5f) * m.cell;
                if (!raySegments(mesh, cx, cy, expected))
                    continue;
                const auto &got = m.columns[std::size_t(y * m.width + x)];
                ASSERT_EQ(got.size(), expected.size()) << "column " << x << ", " << y;
                for (std::size_t s = 0; s < got.size(); ++s) {
                    EXPECT_NEAR(got[s].first, expected[s].first, 1e-3) << x << ", " << y;
                    EXPECT_NEAR(got[s].second, expected[s].second, 1e-3) << x << ", " << y;
                }
                // Only columns with material are counted, so a map of empty columns cannot satisfy
                // the check after the loops.
                met += expected.empty() ? 0 : 1;
            }
        // The tool is 6 mm across: a thousand and more of its columns meet it away from any
        // edge in every map.
        EXPECT_GT(met, 1000u);
    }
}

TEST(CollisionCache, SimpleHolderPartsAreIntersectedAsFrusta)
{
    CacheWorker worker;
    CacheRequest r = cylinder();
    r.partName = QStringLiteral("shank");
    // Two samples of equal radius that do not return to the axis: a plain piece of radius 2 from 0
    // to 5.
    r.xs = {2, 2};
    r.ys = {0, 5};
    r.angles = {0};
    const CacheSummary summary = worker.cache(r);
    EXPECT_EQ(summary.analyticMaps, 1);
    const std::vector<DecodedMap> maps = decodeBatches(worker.batches);
    ASSERT_EQ(maps.size(), 1u);
    const DecodedMap &m = maps[0];
    // The cell that holds the axis, where the ray runs the full length from 0 to 5.
    const qint64 x = qint64(std::floor(-m.minX / m.cell));
    const qint64 y = qint64(std::floor(-m.minY / m.cell));
    const auto &c = m.columns[std::size_t(y * m.width + x)];
    ASSERT_EQ(c.size(), 1u);
    EXPECT_NEAR(c[0].first, 0.0f, 1e-3);
    EXPECT_NEAR(c[0].second, 5.0f, 1e-3);

    // No angles: a summary of nothing, and no batch.
    worker.batches.clear();
    r.angles.clear();
    const CacheSummary empty = worker.cache(r);
    EXPECT_EQ(empty.maps, 0);
    EXPECT_EQ(empty.columns, 0);
    EXPECT_TRUE(worker.batches.empty());
}

TEST(CollisionCache, FailuresNameTheAngleOrTheProfile)
{
    {
        // Each failing request gets its own worker, so no case depends on how a worker goes on
        // after an error.
        CacheWorker worker;
        CacheRequest r = cylinder();
        r.cellSize = 0;
        const std::string text = worker.failure(r);
        // The text carries both the map's index and its angle; the first angle of the cylinder is
        // 0, hence both are 0.
        EXPECT_NE(text.find("cache angle failed map=0 angle=0: cellSize must be positive."),
                  std::string::npos)
            << text;
    }
    {
        CacheWorker worker;
        CacheRequest r = cylinder();
        r.xs = {1};
        r.ys = {1};
        EXPECT_NE(worker.failure(r).find(": xs must contain at least 2 samples."),
                  std::string::npos);
    }
    {
        CacheWorker worker;
        CacheRequest r = cylinder();
        // Three sides are the fewest that enclose a volume, so 2 is the nearest value to be
        // refused.
        r.radialSegments = 2;
        EXPECT_NE(worker.failure(r).find("radialSegments must be >= 3."), std::string::npos);
    }
}

TEST(CollisionCacheGrid, SizesAndAxes)
{
    const collision_cache::CacheGrid g =
        collision_cache::cacheGridFromBounds(-1, -2, 0, 1, 2, 5, 0.5f);
    // Two units in x at 0.5 per cell make 4 steps, and one more gives 5. Four units in y make 8
    // steps and give 9.
    EXPECT_EQ(g.width, 5);
    EXPECT_EQ(g.height, 9);
    // The z origin lies below the lowest bound, which is 0 here.
    EXPECT_EQ(g.originZ, -1.0f);
    // About 1e36 cells along each side fit no integer type, so the size has to be refused before
    // it is converted or allocated.
    EXPECT_THROW(collision_cache::cacheGridFromBounds(0, 0, 0, 1e30f, 1e30f, 1, 1e-6f),
                 std::length_error);
    const auto d = collision_cache::cacheToolDirection(90, true);
    EXPECT_NEAR(d[1], 0.0f, 1e-6);
    EXPECT_NEAR(d[2], -1.0f, 1e-6);
    // +Y onto +Z by the shortest arc.
    const auto R = collision_cache::toolAxisRotation({0, 0, 1});
    // Entries 3 to 5 are the image of +Y, here (0, 0, 1). The sign of the last one tells this turn
    // from the opposite one.
    EXPECT_NEAR(R[3], 0.0f, 1e-6);
    EXPECT_NEAR(R[4], 0.0f, 1e-6);
    EXPECT_NEAR(R[5], 1.0f, 1e-6);
}

} // namespace
