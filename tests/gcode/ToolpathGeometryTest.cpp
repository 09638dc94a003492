// The writers' view of a toolpath value: it points into the value, and every list a writer reads
// must reach the last point.
#include "TestToolpaths.h"

#include <gcode/writer/GcodeWriter.h>
#include <gcode/writer/internal/ShortPrograms.h>

#include <toolpath/ToolpathError.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using gcodetest::TestPath;
using toolpath::Toolpath;

// Equal data pointers prove that the view copies none of these lists, so the toolpath must outlive
// it and a list must not change size while the view is in use. The A angles are empty because the
// path builder never fills them, and the view leaves them so.
TEST(ToolpathGeometry, PointsIntoTheToolpathItViews)
{
    TestPath t = gcodetest::pocketWithLiftsAndTabs();
    t.rotationAngle = 12.5;
    const gcode::ToolpathGeometry g(t);
    EXPECT_EQ(g.positions.data(), t.positions.data());
    EXPECT_EQ(g.positions.size(), t.positions.size());
    EXPECT_EQ(g.kinds.data(), t.kinds.data());
    EXPECT_EQ(g.retractBefore.data(), t.retractBefore.data());
    EXPECT_EQ(g.knifeAngles.data(), t.knifeAngles.data());
    EXPECT_TRUE(g.aAngles.empty());
    EXPECT_EQ(g.rotationAngle, 12.5);
}

// A path that every writer reads whole: segment pairs with all channels full.
TestPath everyChannel()
{
    // The builder has already filled kinds, retract markers and knife angles for the 182 segments,
    // 364 vertices. The rotary channels are added at the same length, with values that change
    // nothing, so that each shortening below has an entry to remove.
    TestPath t = gcodetest::arcsBothWays();
    const std::size_t n = t.size();
    t.aAngles.assign(n, 0);
    t.negativeRadius.assign(n, 0);
    t.feedFactors.assign(n, 1.0);
    return t;
}

// One case: a writer and the way to damage the path it reads. The functions below wrap the
// writers' differing calls into the one signature that write needs, so a single test body serves
// them all.
struct ShortList
{
    const char *name;
    std::function<std::string(gcode::GcodeWriter &, const gcode::ToolpathGeometry &)> write;
    void (*shorten)(Toolpath &);
};

void shortKinds(Toolpath &t)
{
    t.kinds.pop_back();
}
// The marked-point program reads the kinds of even points only.
void shortKindsByTwo(Toolpath &t)
{
    // The last of the 364 points has the odd index 363, so dropping one kind would go unnoticed.
    // Dropping two also takes the kind of point 362, which is read.
    t.kinds.resize(t.kinds.size() - 2);
}
void shortRetracts(Toolpath &t)
{
    t.retractBefore.pop_back();
}
void noRetracts(Toolpath &t)
{
    // For the milling writer an empty marker list is an error like a short one, unlike the rotary
    // writer's flags and factors, which may be empty.
    t.retractBefore.clear();
}
void shortKnifeAngles(Toolpath &t)
{
    t.knifeAngles.pop_back();
}
void shortAAngles(Toolpath &t)
{
    t.aAngles.pop_back();
}
void shortRadiusFlags(Toolpath &t)
{
    t.negativeRadius.pop_back();
}
void shortFeedFactors(Toolpath &t)
{
    t.feedFactors.pop_back();
}

std::string milling(gcode::GcodeWriter &w, const gcode::ToolpathGeometry &g)
{
    return w.writeMillingPath(g, gcodetest::millingParams(), false);
}
std::string drilling(gcode::GcodeWriter &w, const gcode::ToolpathGeometry &g)
{
    // Drilling goes through the same writer call as milling; the raw points flag alone selects it.
    toolpath::PathGenParams p = gcodetest::millingParams();
    p.writeRawPoints = true;
    return w.writeMillingPath(g, p, false);
}
std::string arcs(gcode::GcodeWriter &w, const gcode::ToolpathGeometry &g)
{
    return w.writeFullPathArcs(g, gcodetest::millingParams(), false);
}
std::string modal(gcode::GcodeWriter &w, const gcode::ToolpathGeometry &g)
{
    return w.writeModalPath(g, gcodetest::millingParams(), false);
}
std::string indexed(gcode::GcodeWriter &w, const gcode::ToolpathGeometry &g)
{
    return w.writeIndexedRotaryPath(g, gcodetest::millingParams(), false);
}
std::string knife(gcode::GcodeWriter &w, const gcode::ToolpathGeometry &g)
{
    return w.writeTangentialKnifePath(g, gcodetest::millingParams(), false);
}
std::string rotary(gcode::GcodeWriter &w, const gcode::ToolpathGeometry &g)
{
    return w.writeRotaryPath(g, gcodetest::millingParams());
}
std::string polyline(gcode::GcodeWriter &w, const gcode::ToolpathGeometry &g)
{
    return w.writeArcPath(g, gcodetest::millingParams(), false);
}
std::string markedPoints(gcode::GcodeWriter &, const gcode::ToolpathGeometry &g)
{
    return gcode::writeMarkedPointProgram(g, gcodetest::millingParams());
}

class ShortListEndsTheWriter : public testing::TestWithParam<ShortList>
{
};

// The full path is written first, so that a later error can only come from the shortening. The
// second write uses a fresh writer, free of state from the first, and takes a new view, because
// one made before the shortening could still hold the old length. Another exception type or
// another message also fails the test.
TEST_P(ShortListEndsTheWriter, WithTheIndexCheckError)
{
    TestPath t = everyChannel();
    gcode::GcodeWriter w;
    ASSERT_NO_THROW(GetParam().write(w, t.geometry())) << "the full path is written";
    GetParam().shorten(t);
    gcode::GcodeWriter fresh;
    try {
        GetParam().write(fresh, t.geometry());
        ADD_FAILURE() << "no error for a short list";
    } catch (const ToolpathError &error) {
        EXPECT_STREQ(error.what(), "invalid vector subscript");
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, ShortListEndsTheWriter,
                         testing::Values(ShortList{"MillingKinds", milling, shortKinds},
                                         ShortList{"MillingRetracts", milling, shortRetracts},
                                         ShortList{"MillingWithoutRetracts", milling, noRetracts},
                                         ShortList{"DrillingKinds", drilling, shortKinds},
                                         ShortList{"ArcKinds", arcs, shortKinds},
                                         ShortList{"ModalKinds", modal, shortKinds},
                                         ShortList{"ModalRetracts", modal, shortRetracts},
                                         ShortList{"FourAxisRetracts", indexed, shortRetracts},
                                         ShortList{"KnifeAngles", knife, shortKnifeAngles},
                                         ShortList{"KnifeKinds", knife, shortKinds},
                                         ShortList{"RotaryKinds", rotary, shortKinds},
                                         ShortList{"RotaryAngles", rotary, shortAAngles},
                                         ShortList{"RotaryRadiusFlags", rotary, shortRadiusFlags},
                                         ShortList{"RotaryFeedFactors", rotary, shortFeedFactors},
                                         ShortList{"ArcPolylineKinds", polyline, shortKinds},
                                         ShortList{"MarkedPointKinds", markedPoints,
                                                   shortKindsByTwo}),
                         [](const testing::TestParamInfo<ShortList> &caseInfo) {
                             // The name becomes part of the test's name, so GoogleTest needs it
                             // unique and made of letters, digits or underscores.
                             return std::string(caseInfo.param.name);
                         });

// Empty means default here, while a list one entry short is an error in the cases above. The full
// path holds flags of 0 and factors of 1.0, so equal text shows that these are the defaults. Each
// path gets its own writer, so neither output depends on the other.
TEST(ToolpathGeometry, RotaryWriterTakesEmptyFlagsAndFactorsAsDefaults)
{
    TestPath full = everyChannel();
    TestPath bare = full;
    bare.negativeRadius.clear();
    bare.feedFactors.clear();
    gcode::GcodeWriter a, b;
    EXPECT_EQ(b.writeRotaryPath(bare.geometry(), gcodetest::millingParams()),
              a.writeRotaryPath(full.geometry(), gcodetest::millingParams()));
}

} // namespace
