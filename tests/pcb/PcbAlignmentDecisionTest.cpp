// The automatic alignment's decision over a Top/Bottom datum pair: the size allowance, the
// refusals, the offset, its check and the accumulated face matrix. On a real board's outline
// (gerbv's examples, skipped where absent) and on an L-shaped board whose halves tell a
// mirror or a turn from a shift, the offset is checked against a least-squares rigid fit of
// the matching outline points, solved with Eigen's SVD.

#include <pcb/PcbAlignmentDecision.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbOutlineDatums.h>

#include <Eigen/Dense>

#include <gtest/gtest.h>

#include <QDir>

#include <cmath>

namespace {

// Compares the offset computed from the box centres of two outlines with one found independently
// from the outlines' points. Segments are built or read from a file, moved to make a Bottom side,
// and reduced by largestLoop and inputOf to the boxes and centres the decision takes. The same
// segments, through starts, feed fitRigid, so both answers come from one pair of outlines and must
// agree. Point pairs are matched by index, which holds because the Bottom copy keeps the order of
// the Top segments. The later tests feed hand-written numbers for refusals, matrix accumulation
// and the already-aligned check.
struct RigidFit
{
    Eigen::Matrix2d rotation;
    // Applied after the rotation: a point p goes to rotation * p + translation. It equals the
    // plain shift between the sides only while the rotation is the identity.
    Eigen::Vector2d translation;
};

// Kabsch: the rotation and translation taking `from` onto `to` with the least squared error.
RigidFit fitRigid(const std::vector<Eigen::Vector2d> &from, const std::vector<Eigen::Vector2d> &to)
{
    // Both lists must be equally long and not empty: `to` is indexed by the size of `from`, and
    // the centroids divide by that size.
    Eigen::Vector2d cf = Eigen::Vector2d::Zero(), ct = Eigen::Vector2d::Zero();
    for (size_t i = 0; i < from.size(); ++i) {
        cf += from[i];
        ct += to[i];
    }
    cf /= double(from.size());
    ct /= double(to.size());
    Eigen::Matrix2d h = Eigen::Matrix2d::Zero();
    // Centring first takes the shift out of the problem, so this 2 x 2 sum of outer products
    // depends on rotation alone.
    for (size_t i = 0; i < from.size(); ++i)
        h += (from[i] - cf) * (to[i] - ct).transpose();
    Eigen::JacobiSVD<Eigen::Matrix2d> svd(h, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix2d d = Eigen::Matrix2d::Identity();
    // Without this sign the best orthogonal matrix could be a reflection. A determinant of -1
    // flips the second axis, which belongs to the smaller singular value since Eigen sorts them in
    // decreasing order, so the flip costs the least error.
    d(1, 1) = (svd.matrixV() * svd.matrixU().transpose()).determinant() < 0 ? -1.0 : 1.0;
    RigidFit fit;
    fit.rotation = svd.matrixV() * d * svd.matrixU().transpose();
    fit.translation = ct - fit.rotation * cf;
    return fit;
}

// Takes the segments by value, so the caller's outline stays as it was and can serve as the Top
// side afterwards.
std::vector<PcbWorldSegment> shifted(std::vector<PcbWorldSegment> s, double dx, double dy)
{
    for (PcbWorldSegment &g : s) {
        g.x1 += dx;
        g.x2 += dx;
        g.y1 += dy;
        g.y2 += dy;
    }
    return s;
}

// One point per segment is enough on a closed outline, where each segment's end is the next one's
// start. The order is kept because fitRigid pairs points by index.
std::vector<Eigen::Vector2d> starts(const std::vector<PcbWorldSegment> &s)
{
    std::vector<Eigen::Vector2d> out;
    for (const PcbWorldSegment &g : s)
        out.emplace_back(g.x1, g.y1);
    return out;
}

// Centres are the middles of the boxes, not the means of the corners: for the L of lShape the box
// centre is (30, 22.5) while its corners average (26.67, 20).
PcbAutoAlignmentInput inputOf(const PcbContourDatum &top, const PcbContourDatum &bottom)
{
    PcbAutoAlignmentInput in;
    in.topValid = top.valid;
    in.bottomValid = bottom.valid;
    in.topCenterX = (top.minX + top.maxX) / 2;
    in.topCenterY = (top.minY + top.maxY) / 2;
    in.bottomCenterX = (bottom.minX + bottom.maxX) / 2;
    in.bottomCenterY = (bottom.minY + bottom.maxY) / 2;
    in.topWidth = top.maxX - top.minX;
    in.topHeight = top.maxY - top.minY;
    in.bottomWidth = bottom.maxX - bottom.minX;
    in.bottomHeight = bottom.maxY - bottom.minY;
    return in;
}

// Returns a default datum when no loop is found, so callers look at `valid` before trusting the
// box.
PcbContourDatum largestLoop(const std::vector<PcbWorldSegment> &segments)
{
    std::vector<PcbContourDatum> loops = segmentSoupDatums(segments);
    sortContourDatums(loops);
    return loops.empty() ? PcbContourDatum{} : loops.front();
}

// The offset the decision gives for a Bottom copy of the outline moved by (dx, dy), checked
// against the rigid fit of the copy's points back onto the Top ones; applying it leaves no
// residual.
void expectOffsetMatchesFit(const std::vector<PcbWorldSegment> &top, double dx, double dy)
{
    const std::vector<PcbWorldSegment> bottom = shifted(top, dx, dy);
    const PcbAutoAlignmentOutcome out =
        computeDatumAlignmentOffset(inputOf(largestLoop(top), largestLoop(bottom)));
    // A failed ASSERT leaves only this helper, and the calling test goes on with its next shift.
    // It also requires the helper to return void.
    ASSERT_TRUE(out.offsetValid) << out.message.toStdString();
    // Fitted from Bottom to Top, the direction in which the offset is applied: a copy moved by
    // (7.3, -4.1) must give (-7.3, 4.1).
    const RigidFit fit = fitRigid(starts(bottom), starts(top));
    EXPECT_NEAR((fit.rotation - Eigen::Matrix2d::Identity()).norm(), 0.0, 1e-9)
        << "the sides differ by a shift only";
    EXPECT_NEAR(out.offsetX, fit.translation.x(), 1e-6);
    EXPECT_NEAR(out.offsetY, fit.translation.y(), 1e-6);
    // Sends the moved copy through the loop search again, so the residual is measured on a freshly
    // found box rather than on the numbers the offset came from.
    const PcbContourDatum moved = largestLoop(shifted(bottom, out.offsetX, out.offsetY));
    const PcbContourDatum t = largestLoop(top);
    EXPECT_LE(pcbCentreResidual((t.minX + t.maxX) / 2, (t.minY + t.maxY) / 2,
                                (moved.minX + moved.maxX) / 2, (moved.minY + moved.maxY) / 2),
              1e-6);
}

// Six corners in a 60 x 45 box, with a 20 wide upright and a 15 high foot. The index modulo 6
// joins (0, 45) back to (0, 0), which closes the loop.
std::vector<PcbWorldSegment> lShape()
{
    const double p[][2] = {{0, 0}, {60, 0}, {60, 15}, {20, 15}, {20, 45}, {0, 45}};
    std::vector<PcbWorldSegment> out;
    for (int i = 0; i < 6; ++i) {
        const auto &a = p[i];
        const auto &b = p[(i + 1) % 6];
        out.push_back({a[0], a[1], 0, b[0], b[1], 0});
    }
    return out;
}

// The straight draws of a Gerber file, in millimetres.
std::vector<PcbWorldSegment> straightDraws(const QString &path)
{
    // A file that cannot be read gives an empty list, which the caller sees as an outline without
    // a valid loop.
    PcbFabricationFile file;
    std::vector<PcbWorldSegment> out;
    if (!readPcbFabricationFile(file, path))
        return out;
    for (const FabricationLayer &layer : file.layers) {
        // The current point starts again at the origin for each layer, so a position left by one
        // layer cannot start a segment in the next.
        double x = 0, y = 0;
        for (const FabricationCommand &c : layer.commands) {
            if (c.kind != CommandKind::Operation)
                continue;
            const double nx = c.x * layer.unitScale, ny = c.y * layer.unitScale;
            // Only linear D01 draws that really move become segments; one of zero length would add
            // an edge without a direction.
            if (c.dCode == 1 && c.interpolation == 1 && (nx != x || ny != y))
                out.push_back({x, y, 0, nx, ny, 0});
            // Updated after moves and arcs too, not just after kept draws, or the next straight
            // segment would start from an old position.
            x = nx;
            y = ny;
        }
    }
    return out;
}

TEST(PcbAlignmentDecision, OffsetOfAShiftedRealOutlineMatchesTheRigidFit)
{
    const QString path = QStringLiteral("/usr/share/doc/gerbv/examples/protel-pnp/SE_SG_IF_V2.GM1");
    if (!QFile::exists(path))
        GTEST_SKIP() << "gerbv's examples are not installed";
    const std::vector<PcbWorldSegment> outline = straightDraws(path);
    const PcbContourDatum loop = largestLoop(outline);
    // Must hold before the shifts are tried, since an invalid loop would make the decision refuse
    // and hide the real cause.
    ASSERT_TRUE(loop.valid) << "the board's outline closes";
    EXPECT_GT(loop.maxX - loop.minX, 10.0);
    expectOffsetMatchesFit(outline, 7.3, -4.1);
    expectOffsetMatchesFit(outline, -120.25, 33.5);
}

TEST(PcbAlignmentDecision, OffsetOfAShiftedLShapeMatchesTheRigidFit)
{
    expectOffsetMatchesFit(lShape(), 7.3, -4.1);
    expectOffsetMatchesFit(lShape(), 0.0, 0.0);

    // The check can fail: a Bottom L mirrored in X has the same box, so the box offset alone
    // says "shift", while the fit of matching corners finds no pure shift.
    std::vector<PcbWorldSegment> mirrored = lShape();
    for (PcbWorldSegment &g : mirrored) {
        g.x1 = 100 - g.x1;
        g.x2 = 100 - g.x2;
    }
    // Corners still match by index, but a mirror is no rotation: the best fit turns by about 127
    // degrees, giving a norm near 2.5, far above the 0.1 asked for.
    const RigidFit fit = fitRigid(starts(mirrored), starts(lShape()));
    EXPECT_GT((fit.rotation - Eigen::Matrix2d::Identity()).norm(), 0.1);
}

TEST(PcbAlignmentDecision, RefusesPairsThatCannotBeLinedUp)
{
    // `bx` is the Bottom centre's x, there so that a case can make it NaN. An `allowed` of 0 means
    // the allowance is not checked for that case.
    struct Case
    {
        const char *what;
        double tw, th, bw, bh;
        double bx;
        bool topValid;
        bool aligns;
        const char *messageStart;
        double allowed;
    };
    const double nan = std::nan("");
    // The allowance is 2 % of the largest side but at least 0.5 mm: 100.4 gives 2.008, so a
    // difference of 0.4 passes, while 20.6 gives only 0.412, is raised to 0.5, and a difference of
    // 0.6 is refused.
    const Case cases[] = {
        {"within 2 % of the larger box", 100, 80, 100.4, 80, 3, true, true, "Aligned automatically",
         2.008},
        {"half a millimetre for small boards", 20, 10, 20.6, 10, 3, true, false, "Top and Bottom",
         0.5},
        {"a missing Top datum", 20, 10, 20, 10, 3, false, false, "Automatic alignment requires", 0},
        {"an empty box", 20, 0, 20, 10, 3, true, false,
         "Automatic alignment found invalid PCB outline "
         "datum dimensions",
         0},
        {"a centre not finite", 20, 10, 20, 10, nan, true, false,
         "Automatic alignment found invalid "
         "PCB outline datum coordinates",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PcbAutoAlignmentInput in;
        in.topValid = c.topValid;
        in.bottomValid = true;
        in.topCenterX = 1;
        in.topCenterY = 2;
        in.bottomCenterX = c.bx;
        in.bottomCenterY = -1;
        in.topWidth = c.tw;
        in.topHeight = c.th;
        in.bottomWidth = c.bw;
        in.bottomHeight = c.bh;
        const PcbAutoAlignmentOutcome out = computeDatumAlignmentOffset(in);
        EXPECT_EQ(out.offsetValid, c.aligns);
        EXPECT_EQ(out.needsManualCorrection, !c.aligns);
        EXPECT_TRUE(out.message.startsWith(QLatin1String(c.messageStart)))
            << out.message.toStdString();
        if (c.allowed > 0)
            EXPECT_NEAR(out.allowedDifference, c.allowed, 1e-9);
        if (c.aligns) {
            // Top centre less Bottom centre: 1 - 3 = -2 in x and 2 - (-1) = 3 in y.
            EXPECT_DOUBLE_EQ(out.offsetX, -2.0);
            EXPECT_DOUBLE_EQ(out.offsetY, 3.0);
            EXPECT_EQ(out.message.toStdString(),
                      "Aligned automatically using side-specific mapped PCB outlines: X -2.000 "
                      "mm, Y 3.000 mm (tolerance 0.050 mm).");
        }
    }
    // The difference and allowance are named with three decimals.
    PcbAutoAlignmentInput in;
    in.topValid = in.bottomValid = true;
    in.topWidth = 20;
    in.topHeight = in.bottomHeight = 10;
    in.bottomWidth = 20.6;
    EXPECT_NE(computeDatumAlignmentOffset(in).message.indexOf("difference 0.600 mm, allowed "
                                                              "0.500 mm"),
              -1);
    // Equal sizes again, so the size refusal tested just above cannot take the place of the
    // wording for an inferred contour.
    in.bottomWidth = 20;
    in.bottomInferred = true;
    EXPECT_TRUE(computeDatumAlignmentOffset(in).message.contains("inferred contour"));
}

TEST(PcbAlignmentDecision, AcceptedTranslationsAccumulateOntoTheFaceMatrix)
{
    // Unreadable matrices start from the identity.
    QList<double> m = pcbAccumulateTranslation({}, 7.3, -4.1);
    m = pcbAccumulateTranslation(m, -1.0, 0.5);
    ASSERT_EQ(m.size(), 16);
    // Copied into a matrix of its own: the temporary vector behind the Map is gone once this
    // statement ends. Both sides are column-major, with the translation in elements 12 to 14.
    const Eigen::Matrix4d got =
        Eigen::Map<const Eigen::Matrix4d>(std::vector<double>(m.begin(), m.end()).data());
    // Two pure translations give the same sum in either order, here (6.3, -3.6), so this part
    // cannot tell T x M from M x T; the turned matrix below does.
    Eigen::Affine3d expected(Eigen::Translation3d(-1.0, 0.5, 0) *
                             Eigen::Translation3d(7.3, -4.1, 0));
    EXPECT_NEAR((got - expected.matrix()).norm(), 0.0, 1e-12);

    // On a matrix that turns as well, T x M shifts only the translation column.
    Eigen::Affine3d turn =
        Eigen::Translation3d(2, 3, 0) * Eigen::AngleAxisd(0.3, Eigen::Vector3d::UnitZ());
    QList<double> turned;
    for (int i = 0; i < 16; ++i)
        turned << turn.matrix().data()[i];
    // The translation must go from (2, 3) to (3, 4). Multiplied the other way round, the step (1,
    // 1) would be turned by 0.3 radians first and end near (2.66, 4.25).
    const QList<double> out = pcbAccumulateTranslation(turned, 1, 1);
    const Eigen::Matrix4d product = (Eigen::Translation3d(1, 1, 0) * turn).matrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(out[i], product.data()[i], 1e-12) << i;
    QList<double> broken = turned;
    // One entry that is not finite discards the whole matrix: element 5 comes back as the
    // identity's 1, not as the turn's cos 0.3, about 0.955.
    broken[5] = std::nan("");
    EXPECT_DOUBLE_EQ(pcbAccumulateTranslation(broken, 0, 0)[5], 1.0);
}

TEST(PcbAlignmentDecision, AnAlignedPairHasNothingLeftToDo)
{
    QList<double> placement = pcbAccumulateTranslation({}, 10, 20);
    // The coordinates differ by 0.01 and 0.04, about 0.041 together: within 0.05 but not within
    // 1e-4.
    EXPECT_TRUE(pcbAlignmentAlreadyInPlace(placement, 10.01, 20, 10, 20.04, 0.05));
    EXPECT_FALSE(pcbAlignmentAlreadyInPlace(placement, 10.01, 20, 10, 20.04, 1e-4));
    EXPECT_FALSE(pcbAlignmentAlreadyInPlace(placement, 10, 20, 10.2, 20, 0.05));
    // Equal coordinates are not enough: without a readable placement the pair does not count as
    // aligned.
    EXPECT_FALSE(pcbAlignmentAlreadyInPlace({}, 10, 20, 10, 20, 0.05));
    EXPECT_TRUE(std::isinf(pcbCentreResidual(0, 0, std::nan(""), 0)))
        << "a lost centre never passes the check";
}

} // namespace
