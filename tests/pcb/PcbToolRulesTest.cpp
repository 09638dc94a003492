// The PCB reading of the tool library over a small fixture library: kinds by type and words,
// the recommended tools, hole matching as a table, rounding against decimal arithmetic done
// on the text, and the drill-tool order.

#include <pcb/PcbToolRules.h>

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Only a drill gets a drill diameter; other types carry 0 there. An empty name falls back to the
// id, so tests of name words then see the id.
Tool makeTool(const QString &id, int type, double diameter, const QString &name = QString())
{
    Tool tool;
    tool.setId(id);
    tool.setToolType(type);
    tool.setDiameter(diameter);
    tool.setDrillDiameter(type == PcbToolType::Drill ? diameter : 0.0);
    tool.setTipDiameter(0.0);
    tool.setToolName(name.isEmpty() ? id : name);
    return tool;
}

ToolGroup makeGroup(const QString &name, const QList<Tool> &tools)
{
    ToolGroup group;
    group.setName(name);
    group.setTools(tools);
    return group;
}

// The order of groups and tools matters, because the tests compare joined id lists. The custom
// group holds a V-bit with corn words in its name and a flat end mill with none, so type and words
// are tested apart.
PcbToolLibrary fixtureLibrary()
{
    PcbToolLibrary library;
    // The two engraving tools share type and diameter. Their names and tips are what differ, and
    // the kind tests expect each under one kind only.
    Tool engraving = makeTool("eng01", PcbToolType::Engraving, 3.175, "V 30 0.1");
    engraving.setTipDiameter(0.1);
    Tool mask = makeTool("mask", PcbToolType::Engraving, 3.175, "Big solder mask removal bit");
    library.officialGroups = {
        makeGroup("Drills", {makeTool("d0.4", PcbToolType::Drill, 0.4),
                             makeTool("d1.0", PcbToolType::Drill, 1.0),
                             makeTool("d1.02", PcbToolType::Drill, 1.02),
                             makeTool("d2.0", PcbToolType::Drill, 2.0)}),
        makeGroup("CORN BITS", {makeTool("c0.6", PcbToolType::FlatEnd, 0.6, "end mill 0.6"),
                                makeTool("c1.5", PcbToolType::FlatEnd, 1.5, "end mill 1.5")}),
        makeGroup("Engraving", {engraving, mask}),
    };
    library.customGroups = {
        makeGroup("Mine", {makeTool("c1.0", PcbToolType::FlatEnd, 1.0, "my corn mill 1.0"),
                           makeTool("vbit-corn", PcbToolType::VBit, 1.0, "Corn Mill V"),
                           makeTool("fe0.4", PcbToolType::FlatEnd, 0.4, "flat 0.4")}),
    };
    return library;
}

PcbDrillFeature feature(PcbDrillFeatureType type, double size)
{
    PcbDrillFeature f;
    f.featureType = type;
    f.featureSizeMm = size;
    // The id marks the feature as tied to a graphic; HoleMatchingTable shows that one with a
    // default reference matches no tool.
    f.objectReference.graphicsId = 3;
    return f;
}

} // namespace

TEST(PcbToolRules, KindsFollowTypeGroupAndNameWords)
{
    const PcbToolLibrary library = fixtureLibrary();
    // Joins the ids in the order they are collected, so each expectation checks the order as well
    // as the choice: official tools come before custom ones.
    const auto ids = [&](PcbToolKind kind) {
        QStringList out;
        for (const Tool &tool : collectPcbToolsOfKind(library.groups(), kind))
            out << tool.getId();
        return out.join(',');
    };
    // Group words match whole names in any case; tool names match by containment.
    EXPECT_EQ(ids(PcbToolKind::HoleCorn), "c0.6,c1.5,c1.0");
    // "vbit-corn" is missing although its name says corn mill, since its type is wrong, and
    // "fe0.4" is missing because neither its name nor its group has the words.
    EXPECT_EQ(ids(PcbToolKind::OutlineCorn), "c0.6,c1.5,c1.0");
    EXPECT_EQ(ids(PcbToolKind::CopperEngraving), "eng01");
    EXPECT_EQ(ids(PcbToolKind::SolderMask), "mask");
    EXPECT_EQ(ids(PcbToolKind::HoleDrill), "d0.4,d1.0,d1.02,d2.0");
    EXPECT_EQ(ids(PcbToolKind::DowelPinDrill), ids(PcbToolKind::HoleDrill));

    // An empty id rules a tool out even when its type fits the kind.
    Tool noId = makeTool("", PcbToolType::Drill, 1.0);
    EXPECT_FALSE(pcbToolMatchesKind(makeGroup("x", {}), noId, PcbToolKind::HoleDrill));
    EXPECT_TRUE(isCornToolGroup(QStringLiteral("玉米銑刀")));
    // As a group name this fails, while the tool "my corn mill 1.0" passes above on the same words
    // inside a longer name.
    EXPECT_FALSE(isCornToolGroup(QStringLiteral("My Corn Mill")));
    EXPECT_TRUE(namesSolderMaskTool(QStringLiteral("x 阻焊层去除刀 y")));
}

TEST(PcbToolRules, RecommendedToolsByKindAndDiameter)
{
    const PcbToolLibrary library = fixtureLibrary();
    // A diameter of 0 or below names no size, and the kind still gets a recommendation: the 1.0
    // corn mill here and the 2.0 drill for dowel pins.
    EXPECT_EQ(recommendedPcbToolId(library, PcbToolKind::HoleCorn, 0), "c1.0");
    EXPECT_EQ(recommendedPcbToolId(library, PcbToolKind::DowelPinDrill, -1), "d2.0");
    EXPECT_EQ(recommendedPcbToolId(library, PcbToolKind::SolderMask, 0), "mask");
    // 1.02005 is 0.00005 off the 1.02 drill and still finds it. 1.03 is 0.01 off and gets an empty
    // id, not the nearest drill.
    EXPECT_EQ(recommendedPcbToolId(library, PcbToolKind::HoleDrill, 1.02005), "d1.02");
    EXPECT_EQ(recommendedPcbToolId(library, PcbToolKind::HoleDrill, 1.03), "");

    Tool noDrillDiameter = makeTool("x", PcbToolType::Drill, 0.8);
    // With no drill diameter set, both lookups fall back to the tool's plain diameter of 0.8.
    noDrillDiameter.setDrillDiameter(0.0);
    EXPECT_DOUBLE_EQ(pcbKindDiameter(noDrillDiameter, PcbToolKind::HoleDrill), 0.8);
    EXPECT_DOUBLE_EQ(pcbCuttingDiameter(noDrillDiameter), 0.8);

    // The widest corn mill that fits the width is expected, with a little slack: 0.99 stays with
    // the 0.6 mill, while 0.999 already takes the 1.0 one. Below the smallest mill, at zero and
    // for NaN the id is empty.
    const struct
    {
        double width;
        const char *tool;
    } corn[] = {{0.55, ""},     {0.6, "c0.6"},  {0.99, "c0.6"}, {0.999, "c1.0"},
                {1.49, "c1.0"}, {1.5, "c1.5"},  {0.0, ""},      {std::nan(""), ""}};
    for (const auto &c : corn)
        EXPECT_EQ(recommendedCornToolIdForWidth(library, c.width), c.tool) << c.width;
}

TEST(PcbToolRules, HoleMatchingTable)
{
    const PcbToolLibrary library = fixtureLibrary();
    // The V-bit is exactly as wide as the 1.6 holes it is tried on, so its refusal comes from its
    // type and not its size.
    Tool vbit = makeTool("vb", PcbToolType::VBit, 1.6);
    Tool engraving = makeTool("en", PcbToolType::Engraving, 3.175);
    engraving.setTipDiameter(0.1);
    Tool ball = makeTool("bn", PcbToolType::BallNose, 1.0);
    using T = PcbDrillFeatureType;
    using M = PcbHoleToolMatch;
    // Each row gives one feature, one tool and the expected grade. Sizes of 1.02 show the grades
    // side by side: a 1.02 drill is exact, a 1.0 drill is rounded and a 1.0 mill fits, but a 1.05
    // mill is too wide.
    const struct
    {
        T type;
        double size;
        Tool tool;
        M expected;
    } cases[] = {
        // A 0.35 via rounds to a 0.4 drill and takes nothing else.
        {T::RoundHole, 0.35, makeTool("d", PcbToolType::Drill, 0.4), M::ExactDrill},
        {T::RoundHole, 0.35, makeTool("d", PcbToolType::Drill, 0.35), M::None},
        {T::RoundHole, 0.35, makeTool("f", PcbToolType::FlatEnd, 0.3), M::None},
        {T::RoundHole, 1.02, makeTool("d", PcbToolType::Drill, 1.02), M::ExactDrill},
        {T::RoundHole, 1.02, makeTool("f", PcbToolType::FlatEnd, 1.0), M::Mill},
        {T::RoundHole, 1.02, makeTool("d", PcbToolType::Drill, 1.0), M::RoundedDrill},
        {T::RoundHole, 1.02, makeTool("f", PcbToolType::FlatEnd, 1.05), M::None},
        // A 0.6 hole is small: only a 0.6 drill.
        {T::RoundHole, 0.6, makeTool("d", PcbToolType::Drill, 0.6), M::ExactDrill},
        {T::RoundHole, 0.6, makeTool("f", PcbToolType::FlatEnd, 0.4), M::None},
        {T::Slot, 1.6, makeTool("f", PcbToolType::FlatEnd, 1.0), M::Mill},
        {T::Slot, 1.6, makeTool("d", PcbToolType::Drill, 1.6), M::None},
        {T::Slot, 0.5, makeTool("f", PcbToolType::FlatEnd, 0.4), M::Mill},
        {T::Slot, 0.5, makeTool("d", PcbToolType::Drill, 0.5), M::None},
        // Tools that do not cut a straight wall to their diameter mill no hole.
        {T::RoundHole, 1.6, vbit, M::None},
        {T::RoundHole, 1.6, engraving, M::None},
        {T::Slot, 1.6, ball, M::None},
        {T::Unknown, 1.0, makeTool("d", PcbToolType::Drill, 1.0), M::None},
        {T::RoundHole, -1.0, makeTool("d", PcbToolType::Drill, 1.0), M::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.size << " "
                                        << c.tool.getToolType() << " " << c.tool.getDiameter());
        EXPECT_EQ(PcbToolCandidate::fromTool(c.tool).match(feature(c.type, c.size)), c.expected);
        // The yes-or-no answer must agree with the grade. This comparison relies on the order of
        // the enumerators, so a new grade has to be placed on the right side of RoundedDrill.
        EXPECT_EQ(matchesDrillFeature(c.tool, feature(c.type, c.size)),
                  c.expected >= M::RoundedDrill);
    }
    PcbDrillFeature unreferenced = feature(T::RoundHole, 1.0);
    // The size equals the drill's 1.0, so the cleared reference is the one reason for no match.
    unreferenced.objectReference = PcbGraphicsReference();
    EXPECT_EQ(PcbToolCandidate::fromToolId(library, "d1.0").match(unreferenced), M::None);
    EXPECT_FALSE(PcbToolCandidate::fromToolId(library, "gone").valid);
    EXPECT_FALSE(PcbToolCandidate::fromToolId(library, "").valid);
}

// Decimal rounding of the text of every value 0.001 ... 10.000, halves up, done on digits.
TEST(PcbToolRules, RoundingAgreesWithDecimalTextRounding)
{
    for (int thousandths = 1; thousandths <= 10000; ++thousandths) {
        const double x = QString::number(thousandths / 1000.0, 'f', 3).toDouble();
        // The expected value is worked out in integers, free of binary error: 1005 thousandths
        // give 100 + 1 = 101 hundredths, or 1.01, although the double nearest to 1.005 lies
        // slightly below it.
        const int hundredths = thousandths / 10 + (thousandths % 10 >= 5 ? 1 : 0);
        ASSERT_DOUBLE_EQ(roundToHundredth(x), hundredths / 100.0) << thousandths;
    }
    // 0.125 is exact in binary and so a true tie, which must go up to 0.13 and not to the even
    // 0.12.
    EXPECT_DOUBLE_EQ(roundToHundredth(0.125), 0.13);
    // NaN, negative and infinite input all come back as 0.
    EXPECT_EQ(roundToHundredth(std::nan("")), 0.0);
    EXPECT_EQ(roundToHundredth(-1.0), 0.0);
    EXPECT_EQ(roundToHundredth(std::numeric_limits<double>::infinity()), 0.0);
}

TEST(PcbToolRules, DrillToolOrderIsByDiameterThenClassWithUnknownLast)
{
    const PcbToolLibrary library = fixtureLibrary();
    QStringList ids{"gone", "c1.0", "d2.0", "fe0.4", "d1.0", "", "d0.4", "c0.6"};
    sortDrillToolIds(library, ids);
    // At 0.4 and at 1.0 the drill precedes the mill of the same diameter. The two ids the library
    // does not know go last, here in the order they were given.
    EXPECT_EQ(ids.join(','), "d0.4,fe0.4,c0.6,d1.0,c1.0,d2.0,gone,");
    EXPECT_TRUE(drillToolEntryLess(library, "d1.0", "c1.0"));
    // Both directions are checked, since a sort needs a strict order in which two entries never
    // each precede the other.
    EXPECT_FALSE(drillToolEntryLess(library, "c1.0", "d1.0"));
    EXPECT_TRUE(drillToolEntryLess(library, "d2.0", "gone"));
}

// Diameters a tolerance apart in a chain (1.0, 1.00008, 1.00016) must not make the order
// depend on where each id starts.
TEST(PcbToolRules, DrillToolOrderDoesNotDependOnInputOrder)
{
    PcbToolLibrary library;
    // b lies 0.00008 from both a and c, which are 0.00016 apart. An order that called near
    // diameters equal pair by pair would contradict itself on such a chain.
    library.officialGroups = {makeGroup(
        "g", {makeTool("a", PcbToolType::FlatEnd, 1.0), makeTool("b", PcbToolType::Drill, 1.00008),
              makeTool("c", PcbToolType::FlatEnd, 1.00016, "corn mill"),
              makeTool("d", PcbToolType::Drill, 1.00016)})};
    QStringList ids{"a", "b", "c", "d"};
    // next_permutation stops after the last arrangement in sorted order, so starting from the
    // sorted list is what makes the loop visit all 24.
    std::sort(ids.begin(), ids.end());
    QString first;
    do {
        QStringList sorted = ids;
        sortDrillToolIds(library, sorted);
        // The first result becomes the reference for the other arrangements.
        if (first.isEmpty())
            first = sorted.join(',');
        EXPECT_EQ(sorted.join(','), first) << ids.join(',').toStdString();
    } while (std::next_permutation(ids.begin(), ids.end()));
    // a stays ahead of b although b is a drill, because its diameter is smaller. Class decides
    // only between c and d, which are both 1.00016.
    EXPECT_EQ(first, "a,b,d,c");
}
