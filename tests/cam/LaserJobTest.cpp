// The laser image and the laser vector as headless jobs: a plate per picture at one pixel per
// line interval whose raster the writer reads bottom row first; progress forward; Stop seen
// inside a large picture's dithering and inside a long fill; refusals make nothing. The fill's
// burns are checked against Boost.Geometry's own point-in-polygon test. The vector job's
// groups: a ring of an outer outline and its holes, an island in a hole on its own, greedy
// order of groups and of the lone outlines of the line mode, and what cannot be filled.
#include <cam/LaserImageGenerator.h>
#include <cam/LaserRaster.h>
#include <cam/LaserVectorGenerator.h>

#include <gcode/export/ExportSnapshot.h>
#include <platform/Job.h>

#include <support/HeldCall.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/within.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace cam;
using toolpath::ImageEngravingSettings;
using toolpath::LaserOutlineData;
using toolpath::VectorEngravingSettings;

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;

// Records the progress and cancels once told to after that many reports.
class Counting : public JobContext
{
public:
    explicit Counting(int cancelAfter = -1) : m_cancelAfter(cancelAfter) {}
    bool cancelled() const override { return m_cancelAfter >= 0 && reports >= m_cancelAfter; }
    void progress(double fraction, const QString &) override
    {
        fractions.push_back(fraction);
        ++reports;
    }
    std::vector<double> fractions;
    int reports = 0;

private:
    int m_cancelAfter;
};

QImage gradient(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = (x * 255) / std::max(1, width - 1);
            picture.setPixelColor(x, y, QColor(v, (y * 255) / std::max(1, height - 1), v));
        }
    return picture;
}

LaserImageSource source(QImage picture, float w, float h, glm::vec3 centre = glm::vec3(0.0f))
{
    LaserImageSource s;
    s.picture = std::move(picture);
    s.width = w;
    s.height = h;
    s.centre = centre;
    return s;
}

ImageEngravingSettings imageSettings(float pitch, bool dither = true)
{
    ImageEngravingSettings s;
    s.speed = 1200.0f;
    s.laserPower = 60.0f;
    s.lineInterval = pitch;
    s.branches = dither;
    return s;
}

TEST(LaserImageJob, APlatePerPictureAtOnePixelPerLineInterval)
{
    LaserImageInput input;
    input.settings = imageSettings(0.25f);
    input.sources = {source(gradient(64, 32), 20.0f, 10.0f, {5, 7, 1}),
                     source(gradient(10, 10), 4.0f, 4.0f)};
    Counting job;
    const OperationResult made = generateLaserImage(input, job);
    ASSERT_EQ(made.code, kLaserImageDone);
    EXPECT_TRUE(made.passes.empty());
    ASSERT_EQ(made.plates.size(), 2u);
    ASSERT_EQ(made.passParams.size(), 2u);
    EXPECT_FALSE(made.empty());
    const LaserPlate &first = made.plates[0];
    EXPECT_EQ(first.picture.size(), QSize(80, 40));
    // The second corner is the top-left one, where the raster begins.
    EXPECT_NEAR(first.plane[1].x, -5.0f, 1e-4f);
    EXPECT_NEAR(first.plane[1].y, 12.0f, 1e-4f);
    EXPECT_NEAR(first.plane[3].x, 15.0f, 1e-4f);
    EXPECT_NEAR(first.plane[3].y, 2.0f, 1e-4f);
    EXPECT_EQ(made.plates[1].picture.size(), QSize(16, 16));
    EXPECT_GT(made.processingTime, 0.0);

    // The raster holds the picture's rows bottom first, every byte of each.
    ASSERT_NE(first.raster, nullptr);
    const gcode::ExportImage &raster = *first.raster;
    ASSERT_EQ(raster.width, 80);
    ASSERT_EQ(raster.height, 40);
    ASSERT_EQ(raster.bytesPerLine, 320);
    ASSERT_EQ(raster.pixels.size(), 320u * 40u);
    const QImage picture = first.picture.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < 40; ++y)
        ASSERT_EQ(0,
                  std::memcmp(raster.pixels.data() + y * 320, picture.constScanLine(39 - y), 320))
            << "row " << y;

    // Dithered: every pixel black or white.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            ASSERT_TRUE(c.red() == c.green() && c.green() == c.blue() &&
                        (c.red() == 0 || c.red() == 255))
                << x << "," << y;
        }

    ASSERT_FALSE(job.fractions.empty());
    for (std::size_t i = 1; i < job.fractions.size(); ++i)
        EXPECT_GE(job.fractions[i], job.fractions[i - 1]) << "report " << i;
    EXPECT_DOUBLE_EQ(job.fractions.back(), 1.0);
}

TEST(LaserImageJob, RefusalsMakeNoPlate)
{
    Counting job;
    LaserImageInput input;
    input.sources = {source(gradient(8, 8), 4.0f, 4.0f)};
    for (const float pitch : {0.0f, -1.0f, std::nanf("")}) {
        input.settings = imageSettings(pitch);
        const OperationResult made = generateLaserImage(input, job);
        EXPECT_EQ(made.code, kLaserImageInvalid) << pitch;
        EXPECT_TRUE(made.empty());
    }
    // A picture after a good one that gives no pixel: nothing of the run is kept.
    input.settings = imageSettings(0.5f);
    input.sources.push_back(source(QImage(), 4.0f, 4.0f));
    OperationResult made = generateLaserImage(input, job);
    EXPECT_EQ(made.code, kLaserImageNoPicture);
    EXPECT_TRUE(made.empty());
    input.sources.back() = source(gradient(8, 8), 0.1f, 0.1f);
    made = generateLaserImage(input, job);
    EXPECT_EQ(made.code, kLaserImageNoPicture) << "a picture below one pixel";
    EXPECT_TRUE(made.empty());
}

// Stop lands inside a large picture's work: the run ends long before its lines are done, and
// with no plate.
TEST(LaserImageJob, StopIsSeenInsideALargePicture)
{
    LaserImageInput input;
    input.settings = imageSettings(0.05f);
    input.sources = {source(gradient(300, 200), 60.0f, 40.0f)}; // 1200 x 800 pixels
    Counting job(5);
    EXPECT_THROW(generateLaserImage(input, job), JobCancelled);
    EXPECT_LE(job.reports, 6);
}

// A picture whose turn and resampling is one long call, held where it starts: a Stop raised
// meanwhile ends the run while the call still runs, and the run returns no plate.
TEST(LaserImageJob, StopEndsTheResamplingOfALargePictureWhileItRuns)
{
    LaserImageInput input;
    input.settings = imageSettings(0.04f);
    input.sources = {source(gradient(1200, 1200), 120.0f, 120.0f)}; // 3000 x 3000 pixels
    int returned = 0;
    fenrik::test::HeldCall held("laser picture turn");
    fenrik::test::StoppedRun run(held, [&input, &returned](JobContext &job) {
        generateLaserImage(input, job);
        ++returned;
    });
    ASSERT_TRUE(held.waitHeld());
    EXPECT_EQ(run.stopWhileHeld(), fenrik::test::RunEnd::Cancelled);
    EXPECT_EQ(returned, 0);
}

// A square outline as a line mesh: one position pair per side, from (x, y) counter-clockwise.
LaserOutlineData square(float x, float y, float size)
{
    const glm::vec3 a(x, y, 0), b(x + size, y, 0), c(x + size, y + size, 0), d(x, y + size, 0);
    LaserOutlineData o;
    o.positions = {a, b, b, c, c, d, d, a};
    o.worldBox = Box3::fromPoints(a, c);
    o.contourPoints = toolpath::laserContourPoints(o.positions, glm::mat4(1.0f));
    return o;
}

BPolygon squarePolygon(double x, double y, double size)
{
    BPolygon p;
    bg::append(p.outer(), BPoint(x, y));
    bg::append(p.outer(), BPoint(x, y + size));
    bg::append(p.outer(), BPoint(x + size, y + size));
    bg::append(p.outer(), BPoint(x + size, y));
    bg::append(p.outer(), BPoint(x, y));
    bg::correct(p);
    return p;
}

VectorEngravingSettings fill(float interval)
{
    VectorEngravingSettings s;
    s.laserMode = 1;
    s.speed = 600.0f;
    s.laserPower = 40.0f;
    s.lineInterval = interval;
    s.scanAngle = 30;
    return s;
}

TEST(LaserVectorJob, FillsBurnOnlyInsideTheRingOfEachGroup)
{
    LaserVectorInput input;
    input.settings = fill(0.5f);
    input.outlines = {square(0, 0, 10), square(3, 3, 4), square(20, 0, 6)};
    Counting job;
    const OperationResult made = generateLaserVector(input, job);
    ASSERT_EQ(made.code, toolpath::kLaserVectorDone);
    ASSERT_EQ(made.passes.size(), 1u);
    ASSERT_EQ(made.passes.at(0).size(), 2u) << "the ring with its hole, and the lone square";
    ASSERT_EQ(made.passParams.size(), 2u);
    EXPECT_GT(made.processingTime, 0.0);

    // The ring: inside the outer square, outside its hole (Boost's within, edges allowed).
    BPolygon ring = squarePolygon(-1e-3, -1e-3, 10.002);
    ring.inners().resize(1);
    const BPolygon hole = squarePolygon(3.001, 3.001, 3.998);
    ring.inners()[0] = hole.outer();
    std::reverse(ring.inners()[0].begin(), ring.inners()[0].end());
    bg::correct(ring);
    const BPolygon lone = squarePolygon(20 - 1e-3, -1e-3, 6.002);
    std::size_t burns = 0;
    for (std::size_t g = 0; g < 2; ++g) {
        const toolpath::Toolpath &path = *made.passes.at(0)[g];
        for (std::size_t i = 1; i < path.size(); ++i) {
            if (path.kinds[i] != toolpath::MoveKind::Cut)
                continue;
            ++burns;
            // Both ends and the middle of every burning move.
            for (const double t : {0.0, 0.5, 1.0}) {
                const glm::vec3 p =
                    path.positions[i - 1] * float(1 - t) + path.positions[i] * float(t);
                const BPoint q(p.x, p.y);
                ASSERT_TRUE(bg::within(q, ring) || bg::within(q, lone))
                    << "group " << g << " move " << i << " at " << p.x << "," << p.y;
            }
        }
    }
    EXPECT_GT(burns, 20u);
    ASSERT_FALSE(job.fractions.empty());
    EXPECT_DOUBLE_EQ(job.fractions.back(), 1.0);
}

TEST(LaserVectorJob, RefusalsMakeNothing)
{
    Counting job;
    LaserVectorInput input;
    input.settings = fill(0.5f);
    LaserOutlineData open = square(0, 0, 5);
    open.positions.back() = glm::vec3(0.0f, 0.01f, 0.0f);
    input.outlines = {open};
    OperationResult made = generateLaserVector(input, job);
    EXPECT_EQ(made.code, toolpath::kLaserVectorNotClosed);
    EXPECT_TRUE(made.empty());

    input.outlines.clear();
    made = generateLaserVector(input, job);
    EXPECT_EQ(made.code, toolpath::kLaserVectorNoGroup);
    EXPECT_TRUE(made.empty());

    // A fill step of zero would never end: refused after a good group, nothing kept.
    input.settings = fill(0.0f);
    input.outlines = {square(0, 0, 5), square(10, 0, 5)};
    made = generateLaserVector(input, job);
    EXPECT_EQ(made.code, toolpath::kLaserVectorInvalid);
    EXPECT_TRUE(made.empty());
}

// One fill so fine that it is a long call, held where it starts: a Stop raised meanwhile ends
// the run while the fill still runs, and the run returns no toolpath.
TEST(LaserVectorJob, StopEndsALongFillWhileItRuns)
{
    LaserVectorInput input;
    input.settings = fill(0.002f); // 100,000 lines
    input.outlines = {square(0, 0, 200)};
    int returned = 0;
    fenrik::test::HeldCall held("laser vector group");
    fenrik::test::StoppedRun run(held, [&input, &returned](JobContext &job) {
        generateLaserVector(input, job);
        ++returned;
    });
    ASSERT_TRUE(held.waitHeld());
    EXPECT_EQ(run.stopWhileHeld(), fenrik::test::RunEnd::Cancelled);
    EXPECT_EQ(returned, 0);
}

TEST(LaserVectorJob, StopBeforeAGroupEndsTheRun)
{
    LaserVectorInput input;
    input.settings = fill(0.5f);
    input.outlines = {square(0, 0, 5), square(10, 0, 5), square(20, 0, 5)};
    Counting job(1);
    EXPECT_THROW(generateLaserVector(input, job), JobCancelled);
    EXPECT_EQ(job.reports, 1);
}

// A fill at half a millimetre along x.
VectorEngravingSettings fillAlongX()
{
    VectorEngravingSettings s = fill(0.5f);
    s.scanAngle = 0;
    return s;
}

// The vector job over the outlines, run inline.
OperationResult run(std::vector<LaserOutlineData> outlines, const VectorEngravingSettings &s)
{
    LaserVectorInput input;
    input.settings = s;
    input.outlines = std::move(outlines);
    InlineJobContext job;
    return generateLaserVector(input, job);
}

const std::vector<std::shared_ptr<const toolpath::Toolpath>> &groupsOf(const OperationResult &made)
{
    static const std::vector<std::shared_ptr<const toolpath::Toolpath>> none;
    const auto layer = made.passes.find(0);
    return layer == made.passes.end() ? none : layer->second;
}

bool inside(glm::vec3 p, float x, float y, float size, float tolerance = 1e-3f)
{
    return p.x >= x - tolerance && p.x <= x + size + tolerance && p.y >= y - tolerance &&
           p.y <= y + size + tolerance;
}

TEST(LaserVectorGroups, TheHoleBelongsToItsOuterOutlinesGroup)
{
    const OperationResult made = run({square(0, 0, 10), square(3, 3, 4)}, fillAlongX());
    ASSERT_EQ(made.code, toolpath::kLaserVectorDone);
    ASSERT_EQ(groupsOf(made).size(), 1u);
    const toolpath::Toolpath &path = *groupsOf(made)[0];
    ASSERT_EQ(path.positions.size() % 2, 0u);
    std::size_t burning = 0;
    for (std::size_t k = 0; k + 1 < path.size(); k += 2) {
        if (path.kinds[k + 1] != toolpath::MoveKind::Cut)
            continue;
        const glm::vec3 a = path.positions[k], b = path.positions[k + 1];
        ++burning;
        EXPECT_TRUE(inside(a, 0, 0, 10) && inside(b, 0, 0, 10));
        // A burning segment never runs through the hole.
        const glm::vec3 mid = (a + b) * 0.5f;
        EXPECT_FALSE(inside(mid, 3, 3, 4, -1e-3f)) << mid.x << " " << mid.y;
    }
    EXPECT_GT(burning, 10u);
    ASSERT_EQ(made.passParams.size(), 1u);
    EXPECT_EQ(made.passParams[0].toolType, -1);
    EXPECT_FLOAT_EQ(made.passParams[0].spindleSpeed, 0.4f);
    EXPECT_GT(made.processingTime, 0.0);
}

TEST(LaserVectorGroups, IslandInAHoleIsAGroupOfItsOwn)
{
    const OperationResult made =
        run({square(0, 0, 10), square(2, 2, 6), square(4, 4, 2)}, fillAlongX());
    ASSERT_EQ(made.code, toolpath::kLaserVectorDone);
    EXPECT_EQ(groupsOf(made).size(), 2u);
}

TEST(LaserVectorGroups, DisjointGroupsGoInGreedyOrder)
{
    // Outline 0 stays first; outline 2 is nearer to it than outline 1.
    const OperationResult made =
        run({square(0, 0, 2), square(50, 0, 2), square(10, 0, 2)}, fillAlongX());
    ASSERT_EQ(made.code, toolpath::kLaserVectorDone);
    ASSERT_EQ(groupsOf(made).size(), 3u);
    auto firstBurnX = [](const toolpath::Toolpath &p) {
        for (std::size_t i = 0; i < p.size(); ++i)
            if (p.kinds[i] == toolpath::MoveKind::Cut)
                return p.positions[i].x;
        return -1.0f;
    };
    EXPECT_LT(firstBurnX(*groupsOf(made)[0]), 2.1f);
    EXPECT_GT(firstBurnX(*groupsOf(made)[1]), 9.9f);
    EXPECT_LT(firstBurnX(*groupsOf(made)[1]), 12.1f);
    EXPECT_GT(firstBurnX(*groupsOf(made)[2]), 49.9f);
}

TEST(LaserVectorGroups, LineModeFollowsEachOutlineFromTheNearestEnd)
{
    VectorEngravingSettings s = fillAlongX();
    s.laserMode = 0;
    // Outline 0 ends at (0, 0); outline 2 starts nearer to there than outline 1.
    const OperationResult made = run({square(0, 0, 2), square(30, 0, 2), square(-8, 0, 2)}, s);
    ASSERT_EQ(made.code, toolpath::kLaserVectorDone);
    ASSERT_EQ(groupsOf(made).size(), 3u);
    EXPECT_LT(groupsOf(made)[1]->positions.back().x, -5.0f);
    EXPECT_GT(groupsOf(made)[2]->positions.back().x, 29.0f);
    for (const auto &path : groupsOf(made)) {
        // An outline pass burns along the square's sides and nowhere else.
        for (std::size_t i = 0; i < path->size(); ++i)
            if (path->kinds[i] == toolpath::MoveKind::Cut) {
                const glm::vec3 p = path->positions[i];
                const float fx = std::fmod(std::fabs(p.x), 2.0f), fy = std::fmod(p.y, 2.0f);
                EXPECT_TRUE(fx < 1e-3f || fx > 2.0f - 1e-3f || fy < 1e-3f || fy > 2.0f - 1e-3f);
            }
    }
}

TEST(LaserVectorGroups, ClosedWithinAThousandthAndCrossingOutlinesHaveNoGroup)
{
    LaserOutlineData open = square(0, 0, 5);
    open.positions.back() = glm::vec3(0.0f, 0.002f, 0.0f);
    EXPECT_EQ(run({open}, fillAlongX()).code, toolpath::kLaserVectorNotClosed);
    LaserOutlineData nearlyClosed = square(0, 0, 5);
    nearlyClosed.positions.back() = glm::vec3(0.0f, 0.0005f, 0.0f);
    EXPECT_EQ(run({nearlyClosed}, fillAlongX()).code, toolpath::kLaserVectorDone);

    // Two rectangles crossing each other have no nesting to fill.
    LaserOutlineData wide = square(0, 0, 10);
    LaserOutlineData tall = square(3, -3, 4);
    for (glm::vec3 &p : tall.positions)
        p.y = p.y < 0.0f ? -3.0f : 13.0f;
    tall.worldBox = Box3::fromPoints(glm::vec3(3, -3, 0), glm::vec3(7, 13, 0));
    const OperationResult crossing = run({wide, tall}, fillAlongX());
    EXPECT_EQ(crossing.code, toolpath::kLaserVectorNoGroup);
    EXPECT_TRUE(crossing.empty());
}

} // namespace
