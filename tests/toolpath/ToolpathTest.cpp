// The toolpath value: move kinds, channels that are empty or one entry per point, equality.
#include <toolpath/Toolpath.h>

#include <gtest/gtest.h>

namespace {

using toolpath::MoveKind;
using toolpath::Toolpath;

TEST(MoveKind, OnlyCutsAndPlungesCut)
{
    const std::pair<MoveKind, bool> cases[] = {{MoveKind::Cut, true},
                                               {MoveKind::Plunge, true},
                                               {MoveKind::Rapid, false},
                                               {MoveKind::Retract, false},
                                               {MoveKind::LaserOff, false}};
    for (const auto &[kind, cutting] : cases) {
        EXPECT_EQ(toolpath::isCutting(kind), cutting) << int(kind);
        EXPECT_EQ(toolpath::isTravel(kind), !cutting) << int(kind);
    }
}

Toolpath threePoints()
{
    Toolpath t;
    t.append({0, 0, 5}, MoveKind::Rapid);
    t.append({0, 0, -1}, MoveKind::Plunge);
    t.append({10, 0, -1}, MoveKind::Cut);
    return t;
}

TEST(Toolpath, AppendAddsAPointAndItsKindOnly)
{
    Toolpath t = threePoints();
    t.retractBefore = {0, 0, 1};
    t.append({10, 0, 5}, MoveKind::Retract);
    EXPECT_EQ(t.size(), 4u);
    EXPECT_EQ(t.kinds.back(), MoveKind::Retract);
    EXPECT_EQ(t.retractBefore.size(), 3u) << "channels are the generator's to fill";
    EXPECT_FALSE(t.consistent());
    EXPECT_TRUE(Toolpath().empty());
}

TEST(Toolpath, ChannelsAreEmptyOrOneEntryPerPoint)
{
    struct Case
    {
        const char *name;
        void (*change)(Toolpath &);
        bool consistent;
    };
    const Case cases[] = {
        {"no channels", [](Toolpath &) {}, true},
        {"every channel full",
         [](Toolpath &t) {
             t.retractBefore.assign(3, 0);
             t.aAngles.assign(3, 1000);
             t.negativeRadius.assign(3, 0);
             t.knifeAngles.assign(3, 45.0);
             t.feedFactors.assign(3, 1.0);
             t.laserPower.assign(3, 0.5f);
         },
         true},
        {"a kind missing", [](Toolpath &t) { t.kinds.pop_back(); }, false},
        {"a kind too many", [](Toolpath &t) { t.kinds.push_back(MoveKind::Cut); }, false},
        {"short retract channel", [](Toolpath &t) { t.retractBefore.assign(2, 0); }, false},
        {"short A angles", [](Toolpath &t) { t.aAngles.assign(1, 0); }, false},
        {"short radius flags", [](Toolpath &t) { t.negativeRadius.assign(2, 1); }, false},
        {"short knife angles", [](Toolpath &t) { t.knifeAngles.assign(2, 0.0); }, false},
        {"long feed factors", [](Toolpath &t) { t.feedFactors.assign(4, 1.0); }, false},
        {"short laser power", [](Toolpath &t) { t.laserPower.assign(2, 1.0f); }, false},
    };
    for (const Case &c : cases) {
        Toolpath t = threePoints();
        c.change(t);
        EXPECT_EQ(t.consistent(), c.consistent) << c.name;
    }
}

TEST(Toolpath, EqualOnlyWithEveryChannelAndTheRotation)
{
    const Toolpath a = threePoints();
    Toolpath b = a;
    EXPECT_EQ(a, b);
    b.rotationAngle = 90.0;
    EXPECT_NE(a, b);
    b = a;
    b.kinds[2] = MoveKind::Plunge;
    EXPECT_NE(a, b);
    b = a;
    b.knifeAngles = {0.0, 0.0, 0.0};
    EXPECT_NE(a, b);
}

} // namespace
