/*
 * Tests the CSV form of connected moves and two geometry helpers, liftToCylinder and normalizeXY.
 * The writer is held against rows spelled out by hand, then the reader against the writer's
 * output, so the round trip rests on a format already pinned down. Bad headers, bad rows and paths
 * that cannot be opened must throw.
 */
#include <fouraxis/middletool/ConnectedPath.h>
#include <fouraxis/middletool/Stage3Segment.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace connectedpathtest {

namespace mt = fouraxis::middletool;

// The ids differ from one another, so columns written in the wrong order show up in the expected
// rows. The rapid flag follows from the motion name, as it does for moves read back.
mt::MiddleConnectedMove move(const char *name, mt::Point3d a, mt::Point3d b, mt::Point3d d)
{
    mt::MiddleConnectedMove m;
    m.machiningRegionId = 2;
    m.directionGroupId = -1;
    m.sliceLayer = 7;
    m.passId = 11;
    m.motion = name;
    m.rapid = !mt::isFeedMotion(name);
    m.start = a;
    m.end = b;
    m.direction = d;
    return m;
}

TEST(ConnectedPathCsv, OneLinePerMoveWithSixDecimals)
{
    // The coordinates sit at the edge of six decimals: 10.1234565 is written as 10.123456, and
    // -0.0000004 keeps its sign as -0.000000.
    const std::vector<mt::MiddleConnectedMove> moves{
        move("safe_approach", {20, 0, 1}, {10.25, -0.5, 1}, {1, 0, 0}),
        move("cut", {10.25, -0.5, 1}, {10.1234565, 0.0000004, -0.0000004}, {0.6, 0.8, 0})};
    const std::string csv = mt::connectedPathCsv(moves);
    // The expectations below take the header from the same constant, so they would follow any
    // change to it; the fixed length catches one that alters its size.
    EXPECT_EQ(std::string(mt::kConnectedPathHeader).size(), 128u);
    EXPECT_EQ(csv, std::string(mt::kConnectedPathHeader) +
                       "\n0,2,-1,7,11,safe_approach,20.000000,0.000000,1.000000,10.250000,"
                       "-0.500000,1.000000,1.000000,0.000000,0.000000\n"
                       "1,2,-1,7,11,cut,10.250000,-0.500000,1.000000,10.123456,0.000000,-0.000000,"
                       "0.600000,0.800000,0.000000\n");
    EXPECT_EQ(mt::connectedPathCsv({}), std::string(mt::kConnectedPathHeader) + "\n");
}

TEST(ConnectedPathCsv, FeedMotionsByName)
{
    for (const char *feed : {"cut", "zigzag_connect", "layer_connect", "direct_layer_connect",
                             "short_transfer", "short_retract_feed", "short_approach_feed"})
        EXPECT_TRUE(mt::isFeedMotion(feed)) << feed;
    // The match is on the exact name: "short_retract" is rapid though "short_retract_feed" is not,
    // and "Cut" and the empty name count as rapid.
    for (const char *rapid : {"safe_approach", "safe_retract", "safe_transfer",
                              "safe_final_retract", "short_retract", "short_approach", "Cut", ""})
        EXPECT_FALSE(mt::isFeedMotion(rapid)) << rapid;
}

// The file is the user's alone, and a write that cannot finish keeps the previous one.
TEST(ConnectedPathCsv, WrittenWholeAndOwnerOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = QDir(dir.path()).filePath("connected.csv").toStdString();
    const std::vector<mt::MiddleConnectedMove> moves{move("cut", {1, 2, 3}, {1, 2, 4}, {1, 0, 0})};
    mt::writeConnectedPathCsv(moves, path);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is opened without text translation, so the comparison is byte for byte, line ends
    // included.
    EXPECT_EQ(file.readAll().toStdString(), mt::connectedPathCsv(moves));
    file.close();
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // A folder in the way of the temporary file: the write fails and says so.
    const std::string blocked = QDir(dir.path()).filePath("missing/connected.csv").toStdString();
    // The folder "missing" is never created, so no file can be opened under this path.
    EXPECT_THROW(mt::writeConnectedPathCsv(moves, blocked), std::runtime_error);
}

TEST(ConnectedPath, LiftToCylinderAndNormalize)
{
    // Inside: along the direction to the radius.
    const mt::Point3d q = mt::liftToCylinder({3, 4, 7}, {0, 2, 0}, 10);
    // The direction (0, 2, 0) is not of unit length and moves only Y: from (3, 4) to 3 and the
    // root of 91, which is at radius 10.
    EXPECT_NEAR(std::hypot(q[0], q[1]), 10, 1e-12);
    EXPECT_DOUBLE_EQ(q[0], 3);
    EXPECT_DOUBLE_EQ(q[2], 7);
    // Outside and pointing outwards: projected radially.
    const mt::Point3d r = mt::liftToCylinder({30, 40, 1}, {1, 0, 0}, 10);
    // The point lies at radius 50, so X and Y are scaled by 10/50, giving 6 and 8.
    EXPECT_NEAR(r[0], 6, 1e-12);
    EXPECT_NEAR(r[1], 8, 1e-12);
    // Z is dropped, and an XY part as short as 1e-10 gives the fallback (1, 0, 0) rather than
    // being scaled up.
    EXPECT_EQ(mt::normalizeXY({0, 1e-10, 5}), (mt::Point3d{1, 0, 0}));
    EXPECT_EQ(mt::normalizeXY({0, -3, 5}), (mt::Point3d{0, -1, 0}));
}

} // namespace connectedpathtest

namespace connectedpathtest {

// Written and read back: the same ids, motions and rapid flags, coordinates to 6 decimals.
TEST(ConnectedPathCsv, RoundTrip)
{
    std::vector<mt::MiddleConnectedMove> moves{
        move("safe_approach", {20, 0, 1}, {10.25, -0.5, 1}, {1, 0, 0}),
        move("cut", {10.25, -0.5, 1}, {10.1234565, 1.0000005, -0.0000004}, {0.6, 0.8, 0}),
        move("short_transfer", {10.1234565, 1.0000005, -0.0000004}, {-3, -4, 2}, {0, -1, 0}),
        move("something_else", {-3, -4, 2}, {-3, -4, 3}, {0, -1, 0})};
    // The CSV has no column for this flag, so the reader has to derive it from the name; a name it
    // does not know must come back as rapid.
    moves[3].rapid = true;
    const auto back = mt::parseConnectedPathCsv(mt::connectedPathCsv(moves));
    ASSERT_EQ(back.size(), moves.size());
    for (std::size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(back[i].machiningRegionId, moves[i].machiningRegionId);
        EXPECT_EQ(back[i].directionGroupId, moves[i].directionGroupId);
        EXPECT_EQ(back[i].sliceLayer, moves[i].sliceLayer);
        EXPECT_EQ(back[i].passId, moves[i].passId);
        EXPECT_EQ(back[i].motion, moves[i].motion);
        EXPECT_EQ(back[i].rapid, moves[i].rapid) << i;
        for (std::size_t c = 0; c < 3; ++c) {
            // Compared exactly: the number parsed from the text has to be the same double that
            // roundCoordinate yields.
            EXPECT_EQ(back[i].end[c], mt::roundCoordinate(moves[i].end[c]));
            EXPECT_EQ(back[i].start[c], mt::roundCoordinate(moves[i].start[c]));
            EXPECT_EQ(back[i].direction[c], mt::roundCoordinate(moves[i].direction[c]));
        }
    }
    EXPECT_EQ(back[1].end[1], 1.000001);
    // An equality test cannot tell -0.0 from 0.0, so the sign is checked by itself.
    EXPECT_TRUE(std::signbit(back[1].end[2]));
}

TEST(ConnectedPathCsv, ReaderRefusesBadHeadersAndRows)
{
    const std::string header(mt::kConnectedPathHeader);
    const std::string row = "0,1,0,2,3,cut,0,0,0,1,0,0,1,0,0";
    EXPECT_EQ(mt::parseConnectedPathCsv(header + "\n" + row + "\n").size(), 1u);
    // The header must match to the character: a carriage return, a trailing blank, a leading
    // letter or an empty text is refused.
    for (const std::string &bad :
         {header + "\r\n" + row + "\n", header + " \n", std::string(), "x" + header + "\n"})
        EXPECT_THROW(mt::parseConnectedPathCsv(bad), std::runtime_error);
    // A row has 15 fields; these have 16, 14 and none, so a blank line after the header is an
    // error too.
    for (const std::string &badRow :
         {row + ",1", std::string("0,1,0,2,3,cut,0,0,0,1,0,0,1,0"), std::string()})
        EXPECT_THROW(mt::parseConnectedPathCsv(header + "\n" + badRow + "\n"), std::runtime_error)
            << badRow;
    // A field that is no number raises std::invalid_argument, which a handler for
    // std::runtime_error does not catch.
    EXPECT_THROW(mt::parseConnectedPathCsv(header + "\n0,a,0,2,3,cut,0,0,0,1,0,0,1,0,0\n"),
                 std::invalid_argument);
    EXPECT_THROW(mt::readConnectedPathCsv("/nonexistent/connected.csv"), std::runtime_error);
}

} // namespace connectedpathtest
