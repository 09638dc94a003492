// The full hole classification: outline geometry, face selections, the reconciliation of
// circular holes, special blind holes and contour outlines, and the small-hole operations
// made from the result, on hand-made recognitions and on a STEP plate built here.

#include "StepPlate.h"
#include "ToolrecFakes.h"

#include <toolrec/FaceSelectionOps.h>
#include <toolrec/HoleFeatureAnalysis.h>
#include <toolrec/HoleOutline.h>
#include <toolrec/SmallHoleOperations.h>

#include <geometry/mesh/FaceRecord.h>
#include <import/step/StepReader.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/scheme/Pocket3DScheme.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using toolrec_test::InstalledFakes;
using toolrec_test::makeTool;

namespace {

// Corners run counter-clockwise from the lower left and the first is not repeated, so the closing
// edge is implied. square(0, 0, 2) gives (-1,-1), (1,-1), (1,1), (-1,1).
OutlinePoints square(double cx, double cy, double side)
{
    const double h = side / 2;
    return {{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}};
}

// The vertices lie on the circle and the edges cut slightly inside it, by about 0.005 for d = 2
// and n = 32. With n divisible by 4 the extremes in x and y fall on vertices, so the polygon
// measures the full d across. The first point is not repeated at the end.
OutlinePoints circle(double cx, double cy, double d, int n = 32)
{
    OutlinePoints out;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n;
        out.emplace_back(cx + d / 2 * std::cos(a), cy + d / 2 * std::sin(a));
    }
    return out;
}

// Lets describeOutline derive the measured fields from the points. The list of recognised holes is
// empty, so no feature id can be matched here and pairing the outline with a hole is left to
// HoleFeatureAnalysis::build. The claimed flag is thrown away.
HoleOutline outlineOf(const QString &model, int index, const OutlinePoints &points)
{
    HoleOutline o;
    o.objectName = model;
    o.outlineIndex = index;
    o.outline = points;
    bool claimed = false;
    HoleOutlines::describeOutline(o, {}, claimed);
    return o;
}

// A hole with walls but no floor faces. Axis and outline share the centre (x, 0), so an outline
// made by circle() with the same numbers contains the axis and has exactly the same shape.
CircularHoleRecord throughHole(int id, double x, double d, std::vector<int> walls)
{
    CircularHoleRecord c;
    c.meshName = QStringLiteral("body");
    c.holeId = id;
    c.diameter = d;
    c.depth = 5;
    c.wallFaces = std::move(walls);
    c.axisValid = true;
    c.axis = QPointF(x, 0);
    c.outline = circle(x, 0, d);
    return c;
}

// Hole records are filed under a mesh name, outlines under an object name. This entry ties mesh
// body to object model, which is what lets an outline of the model be compared with a hole of the
// mesh.
HoleRecognition oneModel()
{
    HoleRecognition in;
    in.ownerOf[QStringLiteral("body")] = QStringLiteral("model");
    return in;
}

// Face selections are keyed by std::string while the hole records hold the mesh name as a QString.
// Both must spell the same name or the expected maps below cannot match.
const std::string kBody = "body";

} // namespace

TEST(HoleOutlines, PointInOutlineCountsTheEdgeAsInside)
{
    const OutlinePoints sq = square(0, 0, 2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The edges lie at -1 and 1. A point 5e-7 beyond an edge still counts as inside and one 1e-4
    // beyond does not, so the edge tolerance must stay between the two. A NaN coordinate has to
    // give false, although every ordered comparison with it fails.
    struct Row
    {
        double x, y;
        bool inside;
    } rows[] = {{0, 0, true},
                {0.99, 0.99, true},
                {1.0, 0.0, true},
                {1.0 + 5e-7, 0.3, true},
                {1.0 + 1e-4, 0.3, false},
                {-1, -1, true},
                {2, 0, false},
                {0, 1.5, false},
                {nan, 0, false}};
    for (const Row &r : rows)
        EXPECT_EQ(HoleOutlines::outlineContains(sq, r.x, r.y), r.inside) << r.x << "," << r.y;
    // Two points enclose no area, so the answer is false even though (0.5, 0.5) lies right on the
    // segment between them.
    EXPECT_FALSE(HoleOutlines::outlineContains({{0, 0}, {1, 1}}, 0.5, 0.5));
}

TEST(HoleOutlines, DistanceIsSymmetricHausdorffAndInfiniteWithoutAnEdge)
{
    EXPECT_NEAR(HoleOutlines::outlineDistance(square(0, 0, 2), square(0, 0, 2)), 0.0, 1e-12);
    // Shifting the square by 0.01 in x moves its left and right edges by that much, and no point
    // of either outline is farther than 0.01 from the other outline.
    EXPECT_NEAR(HoleOutlines::outlineDistance(square(0, 0, 2), square(0.01, 0, 2)), 0.01, 1e-12);
    // A point at a square's centre is 1 from its edges, while the corners are sqrt(2) from it.
    EXPECT_NEAR(HoleOutlines::outlineDistance(square(0, 0, 2), {{0, 0}, {0, 0}}), std::sqrt(2.0),
                1e-12);
    EXPECT_TRUE(std::isinf(HoleOutlines::outlineDistance({}, square(0, 0, 2))));
    // A single point forms no edge to measure against. The pair of equal points above does form
    // one, of zero length, and so gives a finite distance. Infinity fails every finite tolerance,
    // so an outline without edges cannot match by accident.
    EXPECT_TRUE(std::isinf(HoleOutlines::outlineDistance(square(0, 0, 2), {{0, 0}})));
}

TEST(HoleOutlines, OutlinesMatchRecognisedHolesWithinTheTolerance)
{
    const auto recognised = [](double x, double side) {
        return HoleOutlines::recognisedOutline("body", 7, false, square(x, 0, side));
    };
    // A shift of 0.019 matches and one of 0.03 does not. Side 4.03 moves each edge by 0.015 and
    // each corner by about 0.021, and is refused too. Two holes within the tolerance give no id
    // and set ambiguous, even though the first of them fits exactly: the nearest one is not
    // picked.
    struct Row
    {
        std::vector<RecognisedOutline> holes;
        int featureId;
        bool ambiguous;
    } rows[] = {
        {{recognised(0, 4)}, 7, false},
        {{recognised(0.019, 4)}, 7, false},
        {{recognised(0.03, 4)}, -1, false},
        {{recognised(0, 4.03)}, -1, false},
        {{recognised(0, 4), recognised(0.01, 4)}, -1, true},
        {{HoleOutlines::recognisedOutline("body", 7, false, {{0, 0}, {4, 4}})}, -1, false},
    };
    for (const Row &r : rows) {
        HoleOutline o;
        o.outline = square(0, 0, 4);
        // Starts as true so that the check below proves describeOutline writes the flag itself,
        // also in the rows where no hole matches.
        bool claimed = true;
        HoleOutlines::describeOutline(o, r.holes, claimed);
        EXPECT_EQ(o.featureId, r.featureId);
        EXPECT_EQ(o.ambiguous, r.ambiguous);
        EXPECT_FALSE(claimed);
        // The diameter of a square outline is its side, 4, and not its diagonal of about 5.66. It
        // comes from the outline's own points, so it is the same whether or not a hole was
        // matched.
        EXPECT_DOUBLE_EQ(o.diameter, 4.0);
        EXPECT_TRUE(o.throughCandidate);
    }
    // With the second argument false, a 3.2 wide outline is selected and a 3.189 wide one is not.
    // With it true, even the 3.2 one is left out.
    HoleOutline o = outlineOf("m", 0, square(0, 0, 3.2));
    EXPECT_TRUE(HoleOutlines::selectsWithoutFilter(o, false));
    EXPECT_FALSE(HoleOutlines::selectsWithoutFilter(o, true));
    EXPECT_FALSE(HoleOutlines::selectsWithoutFilter(outlineOf("m", 0, square(0, 0, 3.189)), false));
}

TEST(FaceSelectionOps, MergeNormaliseSubtractAndTests)
{
    FaceSelectionMap a{{"m", {5, 3}}, {"", {1}}};
    // Merging sorts the faces and removes repeats, so {5, 3} and {3, 1} become {1, 3, 5}. The
    // empty list for n creates no entry, while the unnamed entry already in the target is left
    // alone; removing that is the work of normalised.
    FaceSelection::merge(a, {{"m", {3, 1}}, {"n", {}}, {"k", {2}}});
    EXPECT_EQ(a, (FaceSelectionMap{{"m", {1, 3, 5}}, {"", {1}}, {"k", {2}}}));
    // Face ids start at 1, so 0 and -2 are dropped. Mesh e then has no faces left and goes as
    // well, as does the entry without a mesh name.
    EXPECT_EQ(FaceSelection::normalised({{"m", {4, 0, -2, 4, 1}}, {"e", {0}}, {"", {3}}}),
              (FaceSelectionMap{{"m", {1, 4}}}));
    FaceSelectionMap s{{"m", {9, 2, 5}}, {"k", {2}}};
    // A mesh that loses its last face stays in the map with an empty list unless the third
    // argument asks for its removal. Code that compares maps or counts their entries has to allow
    // for this.
    FaceSelection::subtract(s, {{"m", {5, 9}}, {"k", {2}}});
    EXPECT_EQ(s, (FaceSelectionMap{{"m", {2}}, {"k", {}}}));
    // Face 7 was not in k at all. The entry goes because its list is empty after the call, not
    // because this call emptied it.
    FaceSelection::subtract(s, {{"k", {7}}}, true);
    EXPECT_EQ(s, (FaceSelectionMap{{"m", {2}}}));
    EXPECT_FALSE(FaceSelection::hasFaces({{"", {1}}, {"m", {}}}));
    EXPECT_TRUE(FaceSelection::hasFaces({{"m", {1}}}));
    // An empty selection means no restriction, so every feature is contained. Once the selection
    // names any mesh, the feature needs the same mesh and at least one shared face; {4, 1} against
    // {1} is enough.
    EXPECT_TRUE(FaceSelection::containsFeature("x", {1}, {}));
    EXPECT_FALSE(FaceSelection::containsFeature("x", {1}, {{"m", {1}}}));
    EXPECT_TRUE(FaceSelection::containsFeature("m", {4, 1}, {{"m", {1}}}));
    EXPECT_FALSE(FaceSelection::containsFeature("m", {4}, {{"m", {1}}}));
}

TEST(HoleClassification, SizeEdgesTinyHolesAndClaims)
{
    HoleRecognition in = oneModel();
    // The diameters sit on both sides of the two size limits: 3.19 is large and 3.189 small, 0.1
    // is small and 0.0999 tiny. Holes 5 and 6 add a small and a large blind hole.
    struct Row
    {
        int id;
        double d;
        bool blind;
    } rows[] = {{1, 3.19, false},   {2, 3.189, false}, {3, 0.1, false},
                {4, 0.0999, false}, {5, 2.5, true},    {6, 4, true}};
    for (const Row &r : rows) {
        CircularHoleRecord c;
        c.meshName = "body";
        c.holeId = r.id;
        c.diameter = r.d;
        c.blind = r.blind;
        c.depth = 3;
        // Face numbers follow from the hole id, so the expected maps can be read back: hole 6 has
        // wall 60 and floor 61.
        c.wallFaces = {10 * r.id};
        if (r.blind)
            c.floorFaces = {10 * r.id + 1};
        in.circularHoles.push_back(c);
    }
    // Hole 5 is taken by a drill operation; an identity on a mesh outside the selection
    // is neither claimed nor missing.
    in.claimedIdentities = {{"body", 5}, {"elsewhere", 2}};
    const HoleFeatureAnalysis a = HoleFeatureAnalysis::build(in);

    // The claimed hole 5 is kept apart. The other five split into two large, two small and one
    // tiny hole, and the tiny one still counts in holes.
    ASSERT_EQ(a.holes.size(), 5u);
    ASSERT_EQ(a.claimedHoles.size(), 1u);
    EXPECT_EQ(a.claimedHoles[0].key, "Circular|body|5");
    EXPECT_EQ(a.missingClaimedCount, 0);
    ASSERT_EQ(a.largeHoles.size(), 2u);
    EXPECT_EQ(a.largeHoles[0].key, "Circular|body|1"); // 3.19 is large
    ASSERT_EQ(a.smallHoles.size(), 2u);
    EXPECT_EQ(a.smallHoles[0].key, "Circular|body|2");
    EXPECT_EQ(a.smallHoles[1].key, "Circular|body|3");
    EXPECT_EQ(a.tinyHoleFaces, (FaceSelectionMap{{kBody, {40}}}));
    EXPECT_EQ(a.tinyHoleWallFaces, (FaceSelectionMap{{kBody, {40}}}));
    // Claimed walls stay out of the hole faces, its floor is still a blind floor.
    EXPECT_EQ(a.holeFaces, (FaceSelectionMap{{kBody, {10, 20, 30, 40, 60, 61}}}));
    EXPECT_EQ(a.holeWallFaces, (FaceSelectionMap{{kBody, {10, 20, 30, 40, 60}}}));
    EXPECT_EQ(a.blindFloorFaces, (FaceSelectionMap{{kBody, {51, 61}}}));
    // Floor 51 is missing here because hole 5 is 2.5 wide, below the large limit, while floor 61
    // belongs to the 4 mm hole.
    EXPECT_EQ(a.largeBlindFloorFaces, (FaceSelectionMap{{kBody, {61}}}));
    EXPECT_TRUE(a.reliable);
    // Two small through holes, no outline for either.
    EXPECT_FALSE(a.smallCountsMatch);
    EXPECT_EQ(a.smallCountDifference, 2);

    // Roughing keeps the large blind floor, loses other floors and every hole face.
    EXPECT_EQ(HoleFeatureAnalysis::roughingFaces({{kBody, {51, 61, 70, 20}}}, 2, a),
              (FaceSelectionMap{{kBody, {70}}}));
    // Face 51 is the floor of a claimed hole, so it is in blindFloorFaces but not in holeFaces. It
    // is removed when the second argument is 2 and stays when it is 0.
    EXPECT_EQ(HoleFeatureAnalysis::roughingFaces({{kBody, {51, 70}}}, 0, a),
              (FaceSelectionMap{{kBody, {51, 70}}}));
    // Faces are matched per mesh: face 10 is a hole wall on body, but the face with the same
    // number on the other mesh stays.
    EXPECT_EQ(HoleFeatureAnalysis::withoutHoleFaces({{kBody, {10, 70}}, {"other", {10}}}, a),
              (FaceSelectionMap{{kBody, {70}}, {"other", {10}}}));

    // Mesh body is part of the recognition but has no hole 9, so this identity counts as missing,
    // unlike the one on the unselected mesh above.
    in.claimedIdentities = {{"body", 9}};
    EXPECT_EQ(HoleFeatureAnalysis::build(in).missingClaimedCount, 1);
}

TEST(HoleClassification, OutlinesResolveThroughHolesOrConflict)
{
    // Each conflict row breaks the pairing in its own way. Two outlines on one hole count as two
    // conflicts, one for each outline. Circles of 2.1 and 2 share a centre but lie about 0.05
    // apart, beyond the matching tolerance. An outline around a claimed hole is a conflict because
    // that hole is no longer open.
    struct Row
    {
        const char *what;
        std::vector<OutlinePoints> outlines;
        OutlinePoints holeOutline; // the recognised boundary of the through hole
        bool claimedHole;
        int conflicts;
        bool open;
    } rows[] = {
        {"one to one", {circle(0, 0, 2)}, circle(0, 0, 2), false, 0, true},
        {"two outlines, one hole",
         {circle(0, 0, 2), circle(0, 0, 2)},
         circle(0, 0, 2),
         false,
         2,
         true},
        {"shapes too far apart", {circle(0, 0, 2.1)}, circle(0, 0, 2), false, 1, true},
        {"claimed hole inside", {circle(0, 0, 2)}, circle(0, 0, 2), true, 1, false},
    };
    for (const Row &r : rows) {
        HoleRecognition in = oneModel();
        CircularHoleRecord c = throughHole(1, 0, 2, {11});
        c.outline = r.holeOutline;
        in.circularHoles.push_back(c);
        if (r.claimedHole)
            in.claimedIdentities = {{"body", 1}};
        // Numbers the outlines of the object from 0, so that each has its own index and the single
        // outline of the first row is expected as index 0.
        int index = 0;
        for (const OutlinePoints &o : r.outlines)
            in.outlines.push_back(outlineOf("model", index++, o));
        const HoleFeatureAnalysis a = HoleFeatureAnalysis::build(in);
        EXPECT_EQ(a.conflictCount, r.conflicts) << r.what;
        // One conflict is enough to make the whole analysis unreliable, and
        // createSmallHoleOperations then makes neither operation.
        EXPECT_EQ(a.reliable, r.conflicts == 0) << r.what;
        // Looks for the hole by key because openHoles must still hold it after a conflict between
        // outlines; only the claim in the last row takes it out.
        const bool open =
            std::any_of(a.openHoles.begin(), a.openHoles.end(),
                        [](const HoleFeature &h) { return h.key == "Circular|body|1"; });
        EXPECT_EQ(open, r.open) << r.what;
        if (r.conflicts == 0) {
            EXPECT_EQ(a.smallOutlineIndices, std::vector<int>{0}) << r.what;
            EXPECT_TRUE(a.smallCountsMatch) << r.what;
        } else {
            // An outline in conflict is not listed as small although its diameter is, so no
            // contour can be cut from a doubtful pairing.
            EXPECT_TRUE(a.smallOutlineIndices.empty()) << r.what;
        }
    }
}

TEST(HoleClassification, UnmatchedOutlinesBecomeSpecialThroughHoles)
{
    HoleRecognition in = oneModel();
    // There are no circular holes to pair with, so both outlines stay unmatched. Widths 2 and 5
    // put one in the small class and one in the large class.
    in.outlines = {outlineOf("model", 0, square(0, 0, 2)), outlineOf("model", 1, square(10, 0, 5))};
    int asked = 0;
    // The callback returns a face number made from the outline index, 100 for outline 0, which
    // shows whose faces arrive in the result. It counts its calls through a reference, so asked
    // has to live as long as the callback is used.
    in.facesAlongOutline = [&](const HoleOutline &o) {
        ++asked;
        return FaceSelectionMap{{kBody, {100 + o.outlineIndex}}};
    };
    const HoleFeatureAnalysis a = HoleFeatureAnalysis::build(in);
    ASSERT_EQ(a.smallHoles.size(), 1u);
    EXPECT_EQ(a.smallHoles[0].key, "SpecialThrough|model|0");
    EXPECT_EQ(a.smallHoles[0].facesByMesh, (FaceSelectionMap{{kBody, {100}}}));
    ASSERT_EQ(a.largeHoles.size(), 1u);
    EXPECT_EQ(a.largeHoles[0].key, "SpecialThrough|model|1");
    EXPECT_TRUE(a.largeHoles[0].facesByMesh.empty());
    // Faces are looked up for the small outline alone. The large hole therefore has an empty face
    // map, and its walls are absent from holeWallFaces below.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(a.smallOutlineIndices, std::vector<int>{0});
    EXPECT_EQ(a.largeOutlineIndices, std::vector<int>{1});
    EXPECT_TRUE(a.smallCountsMatch);
    EXPECT_EQ(a.holeWallFaces, (FaceSelectionMap{{kBody, {100}}}));
}

TEST(HoleClassification, BlindSmallHolesNeedTheirFloorsAndEqualKeysCountOnce)
{
    HoleRecognition in = oneModel();
    SpecialBlindHoleRecord s;
    s.meshName = "body";
    s.id = 3;
    s.diameter = 1.5;
    s.depth = 2;
    s.wallFaces = {30};
    in.specialBlindHoles = {s};
    HoleFeatureAnalysis a = HoleFeatureAnalysis::build(in);
    // A small blind hole without floor faces leaves nothing to machine a pocket on. It is counted
    // as unresolved, and that flag later stops the floor pocket.
    EXPECT_FALSE(a.smallBlindResolved);
    EXPECT_EQ(a.unresolvedSmallBlindCount, 1);
    EXPECT_TRUE(a.smallBlindFloorFaces.empty());

    s.floorFaces = {31};
    SpecialBlindHoleRecord repeat = s;
    repeat.diameter = 9; // the same key again: the first one wins
    in.specialBlindHoles = {s, repeat};
    a = HoleFeatureAnalysis::build(in);
    // Had the repeat been taken, its diameter of 9 would have replaced 1.5 and made the hole
    // large, leaving no small floor below.
    ASSERT_EQ(a.holes.size(), 1u);
    EXPECT_DOUBLE_EQ(a.holes[0].sizeDiameter, 1.5);
    EXPECT_TRUE(a.smallBlindResolved);
    EXPECT_EQ(a.smallBlindFloorFaces, (FaceSelectionMap{{kBody, {31}}}));
    // Blind holes have no outline to count against.
    EXPECT_TRUE(a.smallCountsMatch);
}

namespace {

// Sets the fields directly instead of going through build. reliable and smallBlindResolved keep
// their defaults, which must permit the operations; tests for the refusals switch them off by
// hand.
HoleFeatureAnalysis smallHoleAnalysis(bool blindFloors, bool through, bool countsMatch)
{
    HoleFeatureAnalysis a;
    if (blindFloors)
        a.smallBlindFloorFaces = {{kBody, {31, 32}}};
    // The same index is listed twice on purpose: the contour's object count is later expected to
    // be the length of this list, 2, and not the number of different outlines.
    if (through)
        a.smallOutlineIndices = {0, 0};
    a.smallCountsMatch = countsMatch;
    return a;
}

// The meshes m1 and m2 differ from the mesh in the floor map, so the tests can tell which source
// each operation took its meshes from. The count of 2 is the fallback when no group counter is
// given.
Pocket3DScheme pocketEntry(const QString &toolId)
{
    Pocket3DScheme e;
    e.smallHoleCutterID = toolId;
    e.lstSelectMashID = {"m1", "m2"};
    e.nSelectObjCount = 2;
    return e;
}

} // namespace

TEST(SmallHoleOperations, MadeOnlyWhereTheAnalysisAndTheToolAllow)
{
    InstalledFakes fakes;
    fakes.library.tools = {makeTool("sh1", 1, 1.0, 3.175, 1)};
    // The tool id is trimmed before the lookup, so one with spaces around it still works, while a
    // blank or unknown id stops both operations. Differing counts stop only the contour, because
    // the pocket depends on the floors and not on the outlines.
    struct Row
    {
        const char *what;
        QString toolId;
        HoleFeatureAnalysis analysis;
        bool pocket, contour;
    } rows[] = {
        {"both", " sh1 ", smallHoleAnalysis(true, true, true), true, true},
        {"white space id", "  ", smallHoleAnalysis(true, true, true), false, false},
        {"unknown tool", "nope", smallHoleAnalysis(true, true, true), false, false},
        {"blind only", "sh1", smallHoleAnalysis(true, false, true), true, false},
        {"counts differ", "sh1", smallHoleAnalysis(true, true, false), true, false},
        {"through only", "sh1", smallHoleAnalysis(false, true, true), false, true},
    };
    for (const Row &r : rows) {
        const SmallHoleOperations ops =
            createSmallHoleOperations(pocketEntry(r.toolId), r.analysis, "P-1", "C-1",
                                      [](const FaceSelectionMap &) { return 1; });
        EXPECT_EQ(bool(ops.pocket), r.pocket) << r.what;
        EXPECT_EQ(bool(ops.contour), r.contour) << r.what;
    }
    HoleFeatureAnalysis unreliable = smallHoleAnalysis(true, true, true);
    unreliable.reliable = false;
    const SmallHoleOperations none =
        createSmallHoleOperations(pocketEntry("sh1"), unreliable, "P", "C");
    EXPECT_FALSE(none.pocket || none.contour);
    // Through outlines are left out here, so the check is about the pocket alone: floor faces are
    // present, yet one unresolved blind hole is enough to refuse it.
    HoleFeatureAnalysis unresolved = smallHoleAnalysis(true, false, true);
    unresolved.smallBlindResolved = false;
    EXPECT_FALSE(createSmallHoleOperations(pocketEntry("sh1"), unresolved, "P", "C").pocket);
}

TEST(SmallHoleOperations, RecordsCarryTheToolTheFloorsAndTheOutlineCount)
{
    InstalledFakes fakes;
    fakes.library.tools = {makeTool("sh1", 1, 1.0, 3.175, 1)};
    const HoleFeatureAnalysis a = smallHoleAnalysis(true, true, true);
    // The counter returns 3, which differs from both the two floor faces and the entry's count of
    // 2, so the count checked below can have come from nowhere else.
    const SmallHoleOperations first = createSmallHoleOperations(
        pocketEntry("sh1"), a, "P-1", "C-1", [](const FaceSelectionMap &) { return 3; });
    ASSERT_TRUE(first.pocket && first.contour);
    const Pocket3DPath &p = *first.pocket;
    ASSERT_EQ(p.getTools().size(), 1);
    EXPECT_EQ(p.getTools()[0]->getId(), "sh1");
    EXPECT_TRUE(p.getPathName().endsWith("P-1"));
    EXPECT_EQ(p.getStepMeshFaceSelectionMap(), a.smallBlindFloorFaces);
    // The pocket selects the mesh that carries the floors, while the contour further down takes m1
    // and m2 from the entry.
    EXPECT_EQ(p.getSelectedMeshes(), std::vector<std::string>{kBody});
    EXPECT_EQ(p.getSelectObjCount(), 3);

    const Contour3DPath &c = *first.contour;
    EXPECT_EQ(c.getType(), 8);
    EXPECT_TRUE(c.innerContourOnly && c.smallHoleInnerContourOnly && c.selectModel);
    EXPECT_FALSE(c.outerContourOnly);
    EXPECT_EQ(c.getModelMeshIds(), (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(c.getModelObjCount(), 2);
    // One outline listed twice counts twice.
    EXPECT_EQ(c.getSelectObjCount(), 2);

    // The same entry and analysis are used again. Both operations must get new ids, otherwise the
    // second pair could not be told from the first.
    const SmallHoleOperations second =
        createSmallHoleOperations(pocketEntry("sh1"), a, "P-2", "C-2");
    ASSERT_TRUE(second.pocket && second.contour);
    EXPECT_NE(second.pocket->getId(), first.pocket->getId());
    EXPECT_NE(second.contour->getId(), first.contour->getId());
    // Without a group count the entry's count stays.
    EXPECT_EQ(second.pocket->getSelectObjCount(), 2);
}

TEST(SmallHoleOperations, BlindHolesOfARealPlateGetTheirFloorPocket)
{
    InstalledFakes fakes;
    fakes.library.tools = {makeTool("sh1", 1, 1.0, 3.175, 1)};
    QTemporaryDir dir;
    // Each hole is given as diameter and depth. The two small ones are blind and the 5 mm one,
    // with depth 0, goes through.
    const std::string path = writePlate(dir, {{2.0, 3}, {1.5, 2}, {5.0, 0}});
    std::vector<FaceRecord> records;
    std::vector<std::vector<std::int32_t>> neighbours;
    std::int32_t numbered = 0;
    ASSERT_TRUE(readStepFaceRecords(path, records, neighbours, numbered));
    // holesOfRecords turns the face records into measured holes under the mesh name plate, which
    // is the key the floor map is read with below.
    const HoleFeatureAnalysis a =
        HoleFeatureAnalysis::build(HoleFeatureAnalysis::holesOfRecords("plate", records));
    ASSERT_EQ(a.smallHoles.size(), 2u);
    ASSERT_EQ(a.largeHoles.size(), 1u);
    EXPECT_TRUE(a.smallBlindResolved);
    ASSERT_EQ(a.smallBlindFloorFaces.size(), 1u);
    const std::vector<int> &floors = a.smallBlindFloorFaces.at("plate");
    ASSERT_EQ(floors.size(), 2u);
    for (int id : floors) {
        const auto rec = std::find_if(records.begin(), records.end(),
                                      [&](const FaceRecord &r) { return r.faceId == id; });
        // Must stop the test here if the id is unknown, since the lines below dereference the
        // iterator.
        ASSERT_NE(rec, records.end());
        EXPECT_EQ(rec->surfaceKind, SurfaceKind::Plane);
        EXPECT_LT(rec->zMax, 4.0); // a hole floor, not the plate's top or bottom
        EXPECT_GT(rec->zMin, 1.0);
    }
    const SmallHoleOperations ops = createSmallHoleOperations(pocketEntry("sh1"), a, "P-1", "C-1");
    ASSERT_TRUE(ops.pocket);
    EXPECT_EQ(ops.pocket->getStepMeshFaceSelectionMap(), a.smallBlindFloorFaces);
    EXPECT_FALSE(ops.contour); // no small through hole
}

TEST(HoleSummaries, LargeHolesReportTheirSmallestSizeAndLargestKnownDepth)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An unknown value is left out of the figure but clears its flag. With depths 3 and 0 the
    // depth is 3 and depthValid is false; with sizes NaN and 6 the minimum is 6 and sizeValid is
    // false. An infinite depth counts as unknown too, which leaves 0.
    struct Row
    {
        const char *what;
        std::vector<std::pair<double, double>> holes; // size, depth
        double minSize, depth;
        bool sizeValid, depthValid;
    } rows[] = {
        {"recorded depths", {{4.0, 3.0}, {6.0, 5.0}}, 4.0, 5.0, true, true},
        {"a depth unknown", {{4.0, 3.0}, {6.0, 0.0}}, 4.0, 3.0, true, false},
        {"a size unknown", {{nan, 3.0}, {6.0, 5.0}}, 6.0, 5.0, false, true},
        {"an endless depth",
         {{4.0, std::numeric_limits<double>::infinity()}},
         4.0,
         0.0,
         true,
         false},
    };
    for (const Row &r : rows) {
        HoleFeatureAnalysis a;
        for (const auto &[size, depth] : r.holes) {
            HoleFeature h;
            h.sizeDiameter = size;
            h.depth = depth;
            a.largeHoles.push_back(h);
        }
        const HoleGroupSummary s = HoleFeatureAnalysis::summariseLargeHoles(a);
        EXPECT_TRUE(s.present) << r.what;
        EXPECT_DOUBLE_EQ(s.minSize, r.minSize) << r.what;
        EXPECT_DOUBLE_EQ(s.depth, r.depth) << r.what;
        EXPECT_EQ(s.sizeValid, r.sizeValid) << r.what;
        EXPECT_EQ(s.depthValid, r.depthValid) << r.what;
    }
    // With no large holes there is no unknown value either, so both flags stay true. Callers have
    // to look at present before they use the numbers.
    const HoleGroupSummary none = HoleFeatureAnalysis::summariseLargeHoles({});
    EXPECT_FALSE(none.present);
    EXPECT_TRUE(none.sizeValid && none.depthValid);

    // The pocket summary passes the hole walls on to the tool choice.
    HoleRecognition in = oneModel();
    in.circularHoles = {throughHole(1, 0, 2, {11, 12})};
    const PocketHoleSummary p = PocketHoleSummary::of(HoleFeatureAnalysis::build(in));
    EXPECT_EQ(p.holeWallFaces, (FaceSelectionMap{{kBody, {11, 12}}}));
}
