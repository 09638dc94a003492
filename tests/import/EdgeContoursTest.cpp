/*
 * Checks edge tracing on small pictures built in memory, where the right answer can be worked out
 * by hand. Images are row-major vectors of doubles, with pixel (x, y) at x + y * X. The tests go
 * upwards: single steps get hand-made gradient, link and sample arrays, then whole pipelines run
 * on steps, a disc and a flat QImage. Point lists share one layout throughout: flat coordinate
 * arrays cut into chains by a list of limits.
 */
#include <import/trace/EdgeChains.h>
#include <import/trace/SmoothContours.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Dark left of column `edge`, bright from it on.
std::vector<double> stepImage(int X, int Y, int edge)
{
    std::vector<double> image(static_cast<std::size_t>(X) * Y);
    // Rows are identical, so brightness changes only along x. With X = 20 and edge = 10, columns 0
    // to 9 hold 0 and columns 10 to 19 hold 255.
    for (int y = 0; y < Y; ++y)
        for (int x = 0; x < X; ++x)
            image[x + y * X] = x < edge ? 0.0 : 255.0;
    return image;
}

// Compares exactly with zero, so on a filtered impulse the count is the number of samples the
// kernel reached.
int nonZero(const std::vector<double> &v)
{
    int n = 0;
    for (double d : v)
        n += d != 0.0;
    return n;
}

} // namespace

TEST(EdgeChains, SmallImagesHaveNoChains)
{
    // The first two sizes do contain a step, at column 2 and column 20, so it is the side of 4
    // pixels that leaves no chains. At 1 x 1 the step is at column 0 and the picture is uniformly
    // bright.
    for (const auto &size : {std::pair<int, int>{4, 40}, {40, 4}, {1, 1}}) {
        const std::vector<double> image = stepImage(size.first, size.second, size.first / 2);
        const EdgeChainList chains = detectEdgeChains(image.data(), size.first, size.second);
        EXPECT_EQ(chains.chainCount(), 0);
        EXPECT_EQ(chains.pointCount(), 0);
    }
}

TEST(EdgeChains, VerticalStepGivesPointsBetweenTheColumns)
{
    const int X = 20, Y = 20;
    const std::vector<double> image = stepImage(X, Y, 10);
    const EdgeChainList chains = detectEdgeChains(image.data(), X, Y);
    ASSERT_EQ(chains.chainCount(), 1);
    // 16 points for 20 rows: four rows give no point.
    ASSERT_EQ(chains.pointCount(), Y - 4);
    for (int i = 0; i < chains.pointCount(); ++i) {
        // Pixel centres have whole coordinates, so the step between columns 9 and 10 lies at 9.5.
        EXPECT_DOUBLE_EQ(chains.x[i], 9.5);
        EXPECT_DOUBLE_EQ(chains.y[i], std::round(chains.y[i]));
        if (i > 0) {
            // The absolute value leaves open whether the chain runs up or down; it only has to
            // move one row at a time.
            EXPECT_DOUBLE_EQ(std::fabs(chains.y[i] - chains.y[i - 1]), 1.0);
        }
    }
}

TEST(EdgeChains, MaximumBothWaysWithEqualNeighboursIsVertical)
{
    const int X = 7, Y = 7, c = 3 + 3 * X;
    // Gx and Gy are equal everywhere, so the gradient direction favours neither axis and the
    // neighbours of c must decide.
    std::vector<double> modG(X * Y, 0.0), Gx(X * Y, 1.0), Gy(X * Y, 1.0);
    std::vector<double> Ex(X * Y), Ey(X * Y);
    modG[c] = 1.0;
    modG[c - 1] = 0.25; // L
    modG[c + 1] = 0.5;  // R
    modG[c - X] = 0.5;  // D
    modG[c + X] = 0.25; // U
    compute_edge_points(Ex.data(), Ey.data(), modG.data(), Gx.data(), Gy.data(), X, Y);
    EXPECT_DOUBLE_EQ(Ex[c], 3.0);
    // Here min(U, D) and min(L, R) are both 0.25, and the tie moves the point along y. The peak of
    // the parabola through D = 0.5, 1 and U = 0.25 is at 0.5 * (0.5 - 0.25) / (0.5 - 2 + 0.25) =
    // -0.1, hence 2.9.
    EXPECT_DOUBLE_EQ(Ey[c], 2.9);
    modG[c + X] = 0.3; // now min(U, D) > min(L, R): horizontal
    compute_edge_points(Ex.data(), Ey.data(), modG.data(), Gx.data(), Gy.data(), X, Y);
    // The same parabola along x, through L = 0.25, 1 and R = 0.5, peaks 0.1 towards the larger
    // neighbour R.
    EXPECT_DOUBLE_EQ(Ex[c], 3.1);
    EXPECT_DOUBLE_EQ(Ey[c], 3.0);
}

TEST(EdgeChains, BorderOfADiscIsAClosedChain)
{
    const int X = 40, Y = 40;
    std::vector<double> disc(X * Y);
    for (int y = 0; y < Y; ++y)
        for (int x = 0; x < X; ++x)
            disc[x + y * X] = std::hypot(x - 19.5, y - 19.5) < 10.0 ? 255.0 : 0.0;
    const std::vector<double> smooth = gaussian_filter(disc.data(), X, Y, 1.5);
    const EdgeChainList chains = detectEdgeChains(smooth.data(), X, Y);
    int closed = 0;
    for (int k = 0; k < chains.chainCount(); ++k) {
        // limits[k] is the first point of chain k and limits[k + 1] is one past its last, so the
        // list has one entry more than there are chains.
        const int first = chains.limits[k], last = chains.limits[k + 1] - 1;
        // A closed chain lists its starting point again at the end, so exact comparison is right
        // here. At least four entries are asked for, which is three different points and the
        // repeat.
        if (last - first >= 3 && chains.x[first] == chains.x[last] &&
            chains.y[first] == chains.y[last]) {
            ++closed;
            for (int i = first; i <= last; ++i)
                EXPECT_NEAR(std::hypot(chains.x[i] - 19.5, chains.y[i] - 19.5), 10.0, 1.0);
        }
    }
    EXPECT_EQ(closed, 1);
}

TEST(EdgeChains, UnlinkedEdgePointIsNotListed)
{
    const int X = 10, Y = 1;
    // -1 stands for "no edge point" in Ex and Ey and for "no link" in next and prev. With a single
    // row, the index is also the x coordinate.
    std::vector<double> Ex(X, -1.0), Ey(X, -1.0);
    std::vector<int> next(X, -1), prev(X, -1);
    Ex[5] = 5.2;
    Ey[5] = 0.0;
    Ex[1] = 1.0, Ey[1] = 0.0, Ex[2] = 2.0, Ey[2] = 0.0;
    // A link is stored in both directions: next of one point and prev of the other must agree.
    next[1] = 2;
    prev[2] = 1;
    const EdgeChainList chains = listChains(next.data(), prev.data(), Ex.data(), Ey.data(), X, Y);
    ASSERT_EQ(chains.chainCount(), 1);
    EXPECT_EQ(chains.x, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(chains.limits, (std::vector<int>{0, 2}));
}

struct ZigzagCase
{
    double cx;
    double dx;
    bool dropped;
};

class ChainZigzag : public ::testing::TestWithParam<ZigzagCase>
{
};

// Chain i, a, b, c, d on indices 0..4: b sits up off the line.
TEST_P(ChainZigzag, MiddlePointGoesOnlyWhenTheEndsAreClose)
{
    const ZigzagCase z = GetParam();
    const int X = 5, Y = 1;
    // b stays midway between a and c, so only the distance from a to c changes: 1 for cx = 2 and 2
    // for cx = 3.
    std::vector<double> Ex{0.0, 1.0, (1.0 + z.cx) / 2.0, z.cx, z.dx};
    std::vector<double> Ey{0.0, 0.0, 0.8, 0.0, 0.0};
    std::vector<int> next{1, 2, 3, 4, -1}, prev{-1, 0, 1, 2, 3};
    simplify_chains(next.data(), prev.data(), Ex.data(), Ey.data(), X, Y);
    // Dropping b takes four changes: a and c point at each other, and both links of b are cleared.
    EXPECT_EQ(next[1] == 3 && prev[3] == 1 && next[2] == -1 && prev[2] == -1, z.dropped);
    if (!z.dropped) {
        EXPECT_EQ(next, (std::vector<int>{1, 2, 3, 4, -1}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChainZigzag,
                         ::testing::Values(ZigzagCase{2.0, 3.0, true},
                                           ZigzagCase{3.0, 4.0, false}),
                         [](const ::testing::TestParamInfo<ZigzagCase> &c) {
                             return c.param.dropped ? std::string("EndsCloser") :
                                                      std::string("EndsTwoApart");
                         });

TEST(EdgeChains, GaussianReachFollowsSigma)
{
    const int X = 41;
    std::vector<double> impulse(X, 0.0);
    impulse[20] = 1.0;
    // The impulse sits 20 samples from either end, so the borders do not cut the kernel. 9
    // non-zero samples mean a reach of 4 to each side, and 13 below mean 6.
    EXPECT_EQ(nonZero(gaussian_filter(impulse.data(), X, 1, 1.0)), 9);
    EXPECT_EQ(nonZero(gaussian_filter(impulse.data(), X, 1, 1.7486)), 13);
    const std::vector<double> out = gaussian_filter(impulse.data(), X, 1, 1.0);
    double sum = 0.0;
    for (double v : out)
        sum += v;
    // The weights add up to 1, so filtering keeps the total brightness.
    EXPECT_NEAR(sum, 1.0, 1e-12);
}

TEST(EdgeChains, ProgrammingErrorsThrowInsteadOfEndingTheProgram)
{
    const std::vector<double> image(16, 0.0);
    // Written out with try and catch because the message is compared too; ADD_FAILURE reports the
    // case where nothing is thrown.
    try {
        detectEdgeChains(image.data(), 0, 5);
        ADD_FAILURE();
    } catch (const EdgeDetectionError &e) {
        EXPECT_STREQ(e.what(), "error: xmalloc: zero size");
    }
    EXPECT_THROW(gaussian_filter(image.data(), 4, 4, 0.0), EdgeDetectionError);
    EXPECT_THROW(gaussian_filter(nullptr, 4, 4, 1.0), EdgeDetectionError);
    // A 4 x 4 image has indices 0 to 15, so 16 is the first one out of range.
    EXPECT_THROW(chain(0, 16, image.data(), image.data(), image.data(), image.data(), 4, 4),
                 EdgeDetectionError);
}

TEST(SmoothContours, ErfApproximationIsCloseAndOdd)
{
    // 0.25 is exact in binary, so the loop really reaches both 0 and 3. At 0 the odd symmetry
    // below can only hold if the result is zero or next to it.
    for (double x = -3.0; x <= 3.0; x += 0.25) {
        EXPECT_NEAR(erfApprox(x), std::erf(x), 4e-4) << x;
        EXPECT_DOUBLE_EQ(erfApprox(-x), -erfApprox(x));
    }
}

TEST(SmoothContours, LineAndArcFits)
{
    const int X = 50, Y = 50;
    std::vector<double> x, y;
    for (int k = 0; k <= 10; ++k) {
        x.push_back(10.0 + k);
        y.push_back(20.0);
    }
    EdgePrimitive p;
    ASSERT_TRUE(fitChainPrimitive(p, x.data(), y.data(), 0, 10, 1.0, 2.0, X, Y));
    EXPECT_EQ(p.kind, EdgePrimitive::Kind::Line);
    EXPECT_DOUBLE_EQ(p.length, 10.0);
    // The box is the extent of the points widened by the margin of 2, with one more at the upper
    // end: 10 - 2 = 8 and 20 + 2 + 1 = 23.
    EXPECT_EQ(p.x0, 8);
    EXPECT_EQ(p.x1, 23);
    EXPECT_EQ(p.y0, 18);
    EXPECT_EQ(p.y1, 23);

    x.clear(), y.clear();
    for (int k = 0; k <= 8; ++k) {
        const double a = k * 0.1;
        x.push_back(25.0 + 10.0 * std::cos(a));
        y.push_back(25.0 + 10.0 * std::sin(a));
    }
    ASSERT_TRUE(fitChainPrimitive(p, x.data(), y.data(), 0, 8, 0.5, 2.0, X, Y));
    EXPECT_EQ(p.kind, EdgePrimitive::Kind::Arc);
    EXPECT_NEAR(p.radius, 10.0, 1e-9);
    EXPECT_NEAR(p.cx, 25.0, 1e-9);
    // The angle grows from 0 to 0.8 along the chain, which counts as orientation 1. The length is
    // radius times span, 10 * 0.8 = 8.
    EXPECT_EQ(p.orientation, 1);
    EXPECT_NEAR(p.span, 0.8, 1e-9);
    EXPECT_NEAR(p.length, 8.0, 1e-9);

    x = {3.0, 4.0, 3.0};
    y = {3.0, 5.0, 3.0};
    // First and last point coincide, so there is no chord to fit to and the call reports failure.
    EXPECT_FALSE(fitChainPrimitive(p, x.data(), y.data(), 0, 2, 0.5, 2.0, X, Y));
}

TEST(SmoothContours, SamplesOnTheLineAreSideTwo)
{
    const int X = 10, Y = 10;
    std::vector<double> x{2.0, 8.0}, y{5.0, 5.0};
    EdgePrimitive p;
    ASSERT_TRUE(fitChainPrimitive(p, x.data(), y.data(), 0, 1, 1.0, 1.0, X, Y));
    const std::vector<double> difference(X * Y, 1.0);
    const std::vector<RegionSample> samples = collectRegionSamples(p, 1.0, 0.0, difference.data(), X, Y);
    int onLine = 0;
    for (const RegionSample &s : samples) {
        // The line runs along row 5, so the distance of pixels on it is exactly zero and needs no
        // tolerance.
        if (s.distance == 0.0) {
            ++onLine;
            EXPECT_EQ(s.side, 2);
        }
    }
    // Columns 2 to 8 of row 5, both end pixels included.
    EXPECT_EQ(onLine, 7);
}

TEST(SmoothContours, TiedRanksAndBands)
{
    EdgePrimitive p;
    p.length = 10.0;
    std::vector<RegionSample> samples;
    for (int k = 0; k < 4; ++k) {
        samples.push_back({0.0, 0.7, 1});
        samples.push_back({0.0, 0.7, 2});
    }
    // The part of the result that does not depend on the samples: 6 + 0.665 + 2 + 0.602, about
    // 9.27. A call that considers no sample returns just this, as if p were 1.
    const double logNT = 1.5 * std::log10(100.0) * 2 + std::log10(4.6232) + 2.0 + std::log10(4.0);
    // All tied: no side ranks higher, p = 1/2.
    EXPECT_NEAR(logNfa(100, 100, p, 1.2, samples, 4, 0), std::log10(0.5) + logNT, 1e-12);
    // Outside the band nothing is considered.
    EXPECT_NEAR(logNfa(100, 100, p, 0.6, samples, 4, 0), logNT, 1e-12);
    // Side two clearly brighter: significant.
    std::vector<RegionSample> split;
    for (int k = 0; k < 400; ++k)
        split.push_back({k < 200 ? -1.0 : 1.0, 0.7, k < 200 ? 1 : 2});
    // Every value of side two outranks every value of side one. For a negative result log10(p) has
    // to fall below about -9.27, which eight samples could not achieve but 400 can.
    EXPECT_LT(logNfa(100, 100, p, 1.2, split, 4, 1), 0.0);
    // A distance of exactly q/2 is outside the band with the inner diameter.
    for (RegionSample &s : split)
        s.distance = 0.5;
    // With 1 as the last argument 0.7 was still counted above, while 0.5 is not, so the inner
    // limit itself is excluded.
    EXPECT_NEAR(logNfa(100, 100, p, 1.2, split, 4, 1), logNT, 1e-12);
}

TEST(SmoothContours, StraightStepComesOutAsOneCurveOnTheEdge)
{
    const int X = 60, Y = 60;
    const std::vector<double> image = stepImage(X, Y, 30);
    const EdgeChainList curves = detectSmoothContours(image.data(), X, Y, 0.8, 1.6, 1.4, 2.9, 1.2);
    ASSERT_EQ(curves.chainCount(), 1);
    EXPECT_GT(curves.pointCount(), 40);
    for (int i = 0; i < curves.pointCount(); ++i)
        EXPECT_NEAR(curves.x[i], 29.5, 0.01);
}

TEST(SmoothContours, FlatPictureHasNoContours)
{
    QImage grey(40, 30, QImage::Format_RGB888);
    grey.fill(Qt::gray);
    EXPECT_TRUE(smoothContoursOfImage(grey, 0.8, 1.6, 1.4, 2.9, 1.2).isEmpty());
    const QImage drawn = drawSmoothContours(grey, true, 0.8);
    EXPECT_EQ(drawn.size(), grey.size());
    // The drawing keeps the size of the RGB input but not its format.
    EXPECT_EQ(drawn.format(), QImage::Format_Grayscale8);
}

TEST(SmoothContours, CurvesCloseOnlyWhenTheirEndsAreNear)
{
    // Draws a U that is open at row 10 and looks at the pixel halfway between its ends. Both legs
    // are far from that pixel, so only a closing line can light it.
    const auto lit = [](double gap) {
        QPolygonF u;
        u << QPointF(10.0, 10.0) << QPointF(10.0, 60.0) << QPointF(10.0 + gap, 60.0)
          << QPointF(10.0 + gap, 10.0);
        const QImage drawn = drawContourCurves(QSize(80, 80), {u}, true);
        return qGray(drawn.pixel(static_cast<int>(10.0 + gap / 2.0), 10)) > 0;
    };
    EXPECT_TRUE(lit(49.9));
    // The limit is exclusive: ends exactly 50 apart stay open.
    EXPECT_FALSE(lit(50.0));
}
