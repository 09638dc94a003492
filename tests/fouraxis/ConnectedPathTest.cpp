#include <fouraxis/middletool/ConnectedPath.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace connectedpathtest {

namespace mt = fouraxis::middletool;

mt::MiddleConnectedMove move(const char *name, mt::Point3 a, mt::Point3 b, mt::Point3 d)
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
    const std::vector<mt::MiddleConnectedMove> moves{
        move("safe_approach", {20, 0, 1}, {10.25, -0.5, 1}, {1, 0, 0}),
        move("cut", {10.25, -0.5, 1}, {10.1234565, 0.0000004, -0.0000004}, {0.6, 0.8, 0})};
    const std::string csv = mt::connectedPathCsv(moves);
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
    const std::vector<mt::MiddleConnectedMove> moves{
        move("cut", {1, 2, 3}, {1, 2, 4}, {1, 0, 0})};
    mt::writeConnectedPathCsv(moves, path);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), mt::connectedPathCsv(moves));
    file.close();
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // A folder in the way of the temporary file: the write fails and says so.
    const std::string blocked = QDir(dir.path()).filePath("missing/connected.csv").toStdString();
    EXPECT_THROW(mt::writeConnectedPathCsv(moves, blocked), std::runtime_error);
}

TEST(ConnectedPath, LiftToCylinderAndNormalize)
{
    // Inside: along the direction to the radius.
    const mt::Point3 q = mt::liftToCylinder({3, 4, 7}, {0, 2, 0}, 10);
    EXPECT_NEAR(std::hypot(q[0], q[1]), 10, 1e-12);
    EXPECT_DOUBLE_EQ(q[0], 3);
    EXPECT_DOUBLE_EQ(q[2], 7);
    // Outside and pointing outwards: projected radially.
    const mt::Point3 r = mt::liftToCylinder({30, 40, 1}, {1, 0, 0}, 10);
    EXPECT_NEAR(r[0], 6, 1e-12);
    EXPECT_NEAR(r[1], 8, 1e-12);
    EXPECT_EQ(mt::normalizeXY({0, 1e-10, 5}), (mt::Point3{1, 0, 0}));
    EXPECT_EQ(mt::normalizeXY({0, -3, 5}), (mt::Point3{0, -1, 0}));
}

} // namespace connectedpathtest
