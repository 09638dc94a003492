// Hole sizes read from drill object names, the groups they fall into, the duplicate holes
// of two drill files holding the same holes (a real drill file of gerbv's examples read twice,
// its hit count taken from the reader), and the stored orders of features and groups.

#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbDrillOrderings.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbHoleGroups.h>

#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The expected result for one object name: type 1 is a round hole, 2 a slot, and 0 with size -1 a
// name that gives no hole size.
struct NameCase
{
    const char *name;
    int type;
    double size;
};

PcbGraphicsReference referenceOf(int graphicsId, const QStringList &meshes)
{
    PcbGraphicsReference r;
    r.graphicsId = graphicsId;
    r.meshUuids = meshes;
    // The state has to be set to Valid: a default reference is not valid, and a feature added with
    // one is left out of its group.
    r.referenceState = PcbReferenceState::Valid;
    return r;
}

// A closed polygon of n corners around (cx, cy) as separate segments.
PcbHoleMesh ring(const QString &name, double cx, double cy, double radius, int n = 12,
                 bool reversed = false)
{
    PcbHoleMesh mesh;
    mesh.name = name;
    mesh.lineSegments = true;
    QList<std::array<double, 3>> corners;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / n;
        corners.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a), 0.0});
    }
    // Each edge adds both its ends, so n corners give 2n points, and the modulo joins the last
    // corner to the first. With n = 12 that is 24 points.
    for (int i = 0; i < n; ++i) {
        const auto p = corners[i];
        const auto q = corners[(i + 1) % n];
        // Prepending p and then q mirrors the whole list: p0 q0 p1 q1 becomes q1 p1 q0 p0. Both
        // the order of the segments and the direction of each one are turned round, while the hole
        // stays the same.
        if (reversed) {
            mesh.worldPoints.prepend(p);
            mesh.worldPoints.prepend(q);
        } else {
            mesh.worldPoints << p << q;
        }
    }
    return mesh;
}

} // namespace

TEST(PcbHoleGroups, NamesGiveHoleSizes)
{
    // A name without a kind counts as a round hole, letter case and outer spaces do not matter,
    // and a space may stand before the unit. The size must be above 0 and at most 100, must carry
    // its unit and must end the name, so 100 passes while 100.5 and a trailing "--extra" do not.
    const NameCase cases[] = {
        {"J1--hole--0.80mm", 1, 0.8},
        {"slot--SLOT--1.2 mm", 2, 1.2},
        {"via--0.3mm", 1, 0.3},
        {"PAD--HOLE--0.6MM", 1, 0.6},
        {"  x--hole--100mm  ", 1, 100.0},
        {"x--hole--0mm", 0, -1.0},
        {"x--hole--100.5mm", 0, -1.0},
        {"x--slot--1.2", 0, -1.0},
        {"x--hole--1.2mm--extra", 0, -1.0},
        {"plain name", 0, -1.0},
        {"x-hole-0.8mm", 0, -1.0},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        const PcbHoleSize size = parseHoleSizeFromName(QString::fromUtf8(c.name));
        EXPECT_EQ(size.featureType, c.type);
        EXPECT_DOUBLE_EQ(size.sizeMm, c.size);
    }
}

TEST(PcbHoleGroups, SizesFallIntoTheirToolGroups)
{
    // Small round holes go to the nearest tenth, so 0.33 becomes 0.3. The limit lies just above
    // 0.6: 0.604 is still a rounded drill, 0.606 already a "corn" tool. From there the group is
    // the largest of 0.6, 1.0 and 1.5 that fits in the hole, so 1.49 takes 1.0 and 1.5 takes 1.5.
    // A slot keeps its own size, and sizes out of range or not a number get an empty key.
    const struct
    {
        int type;
        double size;
        const char *key;
        double nominal;
        bool rounded;
    } cases[] = {
        {1, 0.33, "drill-rounded-0.300", 0.3, true},
        {1, 0.6, "drill-rounded-0.600", 0.6, true},
        {1, 0.604, "drill-rounded-0.600", 0.6, true},
        {1, 0.606, "corn-0.600", 0.6, false},
        {1, 0.61, "corn-0.600", 0.6, false},
        {1, 0.95, "corn-0.600", 0.6, false},
        {1, 1.0, "corn-1.000", 1.0, false},
        {1, 1.49, "corn-1.000", 1.0, false},
        {1, 1.5, "corn-1.500", 1.5, false},
        {1, 3.2, "corn-1.500", 1.5, false},
        {1, 100.0, "corn-1.500", 1.5, false},
        {2, 0.8, "slot-0.800", 0.8, false},
        {1, 0.0, "", -1.0, false},
        {0, 1.0, "", -1.0, false},
        {1, 101.0, "", -1.0, false},
        {1, NAN, "", -1.0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        const PcbHoleGroupDraft d = PcbHoleGroupDraft::forHoleSize({c.type, c.size});
        EXPECT_EQ(d.groupKey.toStdString(), c.key);
        EXPECT_NEAR(d.nominalToolDiameterMm, c.nominal, 1e-12);
        EXPECT_EQ(d.roundedSmallHoleGroup, c.rounded);
        // A draft with an empty key must not claim to be a slot group, so the key is part of the
        // expectation.
        EXPECT_EQ(d.slotGroup, c.type == 2 && d.groupKey.size() > 0);
    }
}

TEST(PcbHoleGroups, FeaturesGatherByKeyAndDowelPinsKeepTheirSize)
{
    // Drafts stand in the order in which their groups first appear. The 1.1 and 1.2 holes share
    // corn-1.000 at index 0, the 0.3 hole opens index 1, the pin index 2 and the slot index 3.
    QList<PcbHoleGroupDraft> drafts;
    addHoleFeatureToGroups(drafts, {1, 1.1}, referenceOf(1, {"a"}));
    addHoleFeatureToGroups(drafts, {1, 0.3}, referenceOf(2, {"b"}));
    addHoleFeatureToGroups(drafts, {1, 1.2}, referenceOf(3, {"c"}));
    // By size alone a 3.0 hole would fall into corn-1.500. The last argument marks it as a dowel
    // pin, which goes to the registration group with 3.0 as its nominal diameter.
    addHoleFeatureToGroups(drafts, {1, 3.0}, referenceOf(4, {"d"}), true);
    // Not valid (no reference): the group stays, without the feature.
    addHoleFeatureToGroups(drafts, {2, 0.8}, PcbGraphicsReference());
    // Type 0 has no group key, so this call must not add a fifth draft.
    addHoleFeatureToGroups(drafts, {0, 1.0}, referenceOf(5, {"e"}));
    ASSERT_EQ(drafts.size(), 4);
    EXPECT_EQ(drafts[0].groupKey, "corn-1.000");
    EXPECT_EQ(drafts[0].features.size(), 2);
    // The feature keeps its measured 1.2, although its group's nominal diameter is 1.0.
    EXPECT_DOUBLE_EQ(drafts[0].features[1].featureSizeMm, 1.2);
    EXPECT_EQ(drafts[2].groupKey, kPcbRegistrationPinsGroupKey);
    EXPECT_DOUBLE_EQ(drafts[2].nominalToolDiameterMm, 3.0);
    EXPECT_FALSE(drafts[2].roundedSmallHoleGroup);
    EXPECT_EQ(drafts[3].groupKey, "slot-0.800");
    EXPECT_TRUE(drafts[3].features.isEmpty());
}

TEST(PcbHoleGroups, DraftsSortSmallHolesFirstThenBySize)
{
    QList<PcbHoleGroupDraft> drafts;
    // The 0.8 hole lands in corn-0.600, so it sorts by the nominal 0.6 and comes before the 0.9
    // slot. The two rounded drills come ahead of both, 0.3 before 0.5.
    for (const auto &[type, size] : {std::pair{1, 0.8}, {1, 0.3}, {2, 0.9}, {1, 0.5}})
        drafts << PcbHoleGroupDraft::forHoleSize({type, size});
    sortPcbHoleGroupDrafts(drafts);
    QStringList keys;
    for (const PcbHoleGroupDraft &d : drafts)
        keys << d.groupKey;
    EXPECT_EQ(keys, QStringList({"drill-rounded-0.300", "drill-rounded-0.500", "corn-0.600",
                                 "slot-0.900"}));
}

TEST(PcbHoleGroups, SignaturesMatchWhateverTheSegmentOrder)
{
    PcbDrillFeature f;
    f.featureType = PcbDrillFeatureType::RoundHole;
    f.featureSizeMm = 1.0;
    // All five rings are drawn around nearly the same centre: b is a with its segments reversed, c
    // is shifted by 0.00002 and d by 0.000004. The comparison has to absorb the shift of d but not
    // that of c.
    PcbHoleSignature a, b, c, d;
    ASSERT_TRUE(PcbHoleSignature::fromMesh(ring("a", 5, 5, 0.5), f, a));
    ASSERT_TRUE(PcbHoleSignature::fromMesh(ring("b", 5, 5, 0.5, 12, true), f, b));
    ASSERT_TRUE(PcbHoleSignature::fromMesh(ring("c", 5.00002, 5, 0.5), f, c));
    ASSERT_TRUE(PcbHoleSignature::fromMesh(ring("d", 5.000004, 5, 0.5), f, d));
    EXPECT_TRUE(PcbHoleSignature::matches(a, b));
    EXPECT_FALSE(PcbHoleSignature::matches(a, c));
    EXPECT_TRUE(PcbHoleSignature::matches(a, d));
    // Same outline, other feature type: the type takes part in the match, so a slot is never the
    // duplicate of a round hole drawn in the same place.
    PcbDrillFeature slot = f;
    slot.featureType = PcbDrillFeatureType::Slot;
    PcbHoleSignature s;
    ASSERT_TRUE(PcbHoleSignature::fromMesh(ring("s", 5, 5, 0.5), slot, s));
    EXPECT_FALSE(PcbHoleSignature::matches(a, s));

    // Three corners give six points. With one removed, the remaining five no longer pair up into
    // segments, and no signature is made.
    PcbHoleMesh bad = ring("x", 0, 0, 1, 3);
    bad.worldPoints.removeLast();
    PcbHoleSignature none;
    EXPECT_FALSE(PcbHoleSignature::fromMesh(bad, f, none));
    // Two corners give four points, which pair up correctly but only run along one edge and back.
    // That encloses nothing and is refused.
    bad = ring("x", 0, 0, 1, 2);
    EXPECT_FALSE(PcbHoleSignature::fromMesh(bad, f, none));
    bad = ring("x", 0, 0, 1, 3);
    bad.lineSegments = false;
    EXPECT_FALSE(PcbHoleSignature::fromMesh(bad, f, none));
    bad = ring("x", 0, 0, 1, 3);
    // One infinite coordinate is enough to refuse the mesh, even in z, where the rings are
    // otherwise flat.
    bad.worldPoints[1][2] = INFINITY;
    EXPECT_FALSE(PcbHoleSignature::fromMesh(bad, f, none));
}

TEST(PcbHoleGroups, DuplicatesAreDroppedOnceAndEmptyDraftsGo)
{
    QHash<QString, PcbHoleMesh> scene;
    scene["a1"] = ring("a1", 0, 0, 0.4);
    scene["a2"] = ring("a2", 0, 0, 0.4, 12, true); // the same hole again
    scene["b1"] = ring("b1", 3, 0, 0.4);
    scene["u"] = ring("u", 9, 9, 0.4);
    scene["u"].lineSegments = false; // cannot be signed: kept, never compared
    // An unknown id returns false and appends nothing, which is how the "missing" feature below
    // ends up without a mesh.
    const PcbHoleMeshResolver resolve = [&](const QString &id, QList<PcbHoleMesh> &out) {
        if (!scene.contains(id))
            return false;
        out << scene[id];
        return true;
    };
    QList<PcbHoleGroupDraft> drafts;
    // One feature with two meshes: the later a2 repeats only the first of them. This feature came
    // first, so it keeps both its meshes and the later one is dropped.
    addHoleFeatureToGroups(drafts, {1, 0.8}, referenceOf(1, {"a1", "b1"}));
    addHoleFeatureToGroups(drafts, {1, 0.8}, referenceOf(2, {"missing"}));
    addHoleFeatureToGroups(drafts, {1, 0.8}, referenceOf(3, {"u"}));
    addHoleFeatureToGroups(drafts, {1, 0.5}, referenceOf(4, {"a2"})); // other size: no match
    addHoleFeatureToGroups(drafts, {1, 0.8}, referenceOf(5, {"a2"})); // duplicate of a1
    // The result counts the removed round holes first and the removed slots second.
    const auto [roundCount, slotCount] = removeDuplicateHoles(drafts, resolve);
    EXPECT_EQ(roundCount, 1);
    EXPECT_EQ(slotCount, 0);
    ASSERT_EQ(drafts.size(), 2);
    // Left in the 0.8 group are features 1, 2 and 3. A feature whose mesh cannot be found or
    // signed cannot be shown to be a duplicate, so it stays.
    ASSERT_EQ(drafts[0].features.size(), 3);
    EXPECT_EQ(drafts[0].features[0].objectReference.meshUuids, QStringList({"a1", "b1"}));
    EXPECT_EQ(drafts[0].features[1].objectReference.graphicsId, 2);
    EXPECT_EQ(drafts[0].features[2].objectReference.graphicsId, 3);
    EXPECT_EQ(drafts[1].features.size(), 1);

    // A draft whose only hole was a duplicate goes: a dowel pin drawn over a drilled hole.
    QList<PcbHoleGroupDraft> again;
    addHoleFeatureToGroups(again, {1, 0.8}, referenceOf(1, {"a1"}));
    // The pin is in another group than the drilled hole, yet both are round and 0.8 wide, so they
    // are compared across groups. The earlier one wins, and the pin's draft is left empty.
    addHoleFeatureToGroups(again, {1, 0.8}, referenceOf(2, {"a2"}), true);
    // The slot stands at another place and has another type, so it is untouched and moves up to
    // index 1 once the pin's draft is gone.
    addHoleFeatureToGroups(again, {2, 0.8}, referenceOf(3, {"b1"}));
    const auto counts = removeDuplicateHoles(again, resolve);
    EXPECT_EQ(counts, std::make_pair(1, 0));
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[0].groupKey, "corn-0.600");
    EXPECT_EQ(again[1].groupKey, "slot-0.800");
}

TEST(PcbHoleGroups, ARealDrillFileReadTwiceCountsEveryHoleOfTheSecondCopy)
{
    const QString path =
        QStringLiteral("/usr/share/doc/gerbv/examples/hellboard/hellboard.plated-drill.cnc");
    if (!QFile::exists(path))
        GTEST_SKIP() << "gerbv's examples are not installed";
    QHash<QString, PcbHoleMesh> scene;
    QList<PcbHoleGroupDraft> drafts;
    // Holes per group key, counted from the first copy only. This is what has to remain after the
    // second copy has been removed.
    QHash<QString, int> keysOfOneCopy;
    int holesPerCopy = 0;
    for (int copy = 0; copy < 2; ++copy) {
        PcbFabricationFile file;
        ASSERT_TRUE(readPcbFabricationFile(file, path));
        const std::vector<FabricationShape> shapes = buildLayerShapes(file);
        holesPerCopy = static_cast<int>(shapes.size());
        for (int i = 0; i < holesPerCopy; ++i) {
            const FabricationShape &shape = shapes[static_cast<std::size_t>(i)];
            const QString id = QStringLiteral("c%1-%2").arg(copy).arg(i);
            PcbHoleMesh mesh;
            mesh.name = id;
            mesh.lineSegments = true;
            const std::size_t n = shape.points.size();
            // The outline is stored as corners, while a signature needs separate segments, so each
            // corner is paired with the next and the last with the first, as in ring().
            for (std::size_t k = 0; k < n; ++k) {
                const ShapePoint &p = shape.points[k];
                const ShapePoint &q = shape.points[(k + 1) % n];
                mesh.worldPoints.push_back({double(p.x), double(p.y), 0.0});
                mesh.worldPoints.push_back({double(q.x), double(q.y), 0.0});
            }
            scene[id] = mesh;
            // The half width is doubled and scaled by the layer's unit, because the name built
            // next states the size in millimetres.
            const double size = 2.0 * shape.halfWidth * file.layers.front().unitScale;
            const PcbHoleSize parsed =
                parseHoleSizeFromName(QStringLiteral("drill--hole--%1mm").arg(size, 0, 'f', 3));
            ASSERT_EQ(parsed.featureType, 1);
            // The copy can be read from the id: the first has 0 to 359, the second starts at
            // 100000. The check on the survivors below relies on this gap.
            addHoleFeatureToGroups(drafts, parsed, referenceOf(copy * 100000 + i, {id}));
            if (copy == 0)
                ++keysOfOneCopy[PcbHoleGroupDraft::forHoleSize(parsed).groupKey];
        }
    }
    // Fixes the number of holes read. Without it, a reader that returned no shapes would pass the
    // checks below, with 0 duplicates equal to 0 holes.
    ASSERT_EQ(holesPerCopy, 360);
    const auto [roundCount, slotCount] =
        removeDuplicateHoles(drafts, [&](const QString &id, auto &out) {
            out << scene.value(id);
            return scene.contains(id);
        });
    // The count equals a full copy only if every hole of the second finds its partner and no two
    // holes within the first copy match each other.
    EXPECT_EQ(roundCount, holesPerCopy);
    EXPECT_EQ(slotCount, 0);
    QHash<QString, int> kept;
    for (const PcbHoleGroupDraft &d : drafts)
        for (const PcbDrillFeature &f : d.features) {
            ++kept[d.groupKey];
            EXPECT_LT(f.objectReference.graphicsId, 100000) << "a hole of the second copy stayed";
        }
    // Comparing group by group also catches a hole that was removed from the wrong group while the
    // total stayed right.
    EXPECT_EQ(kept, keysOfOneCopy);
}

TEST(PcbDrillOrderings, FeaturesSortByReferenceText)
{
    QList<PcbDrillFeature> features;
    // Ids are compared as text, not as numbers: "-1" comes first, then "10" before "7" and "9".
    // The two features with id 7 are told apart by their meshes, "a" and "c" before "b".
    for (const auto &[id, meshes] : {std::pair{9, QStringList()},
                                     {10, QStringList()},
                                     {-1, QStringList({"m"})},
                                     {7, QStringList({"b"})},
                                     {7, QStringList({"a", "c"})}}) {
        PcbDrillFeature f;
        f.objectReference = referenceOf(id, meshes);
        features << f;
    }
    sortPcbDrillFeaturesByReference(features);
    QList<int> ids;
    for (const PcbDrillFeature &f : features)
        ids << f.objectReference.graphicsId;
    EXPECT_EQ(ids, QList<int>({-1, 10, 7, 7, 9}));
    EXPECT_EQ(features[2].objectReference.meshUuids, QStringList({"a", "c"}));
}

TEST(PcbDrillOrderings, GroupsSortBySideThenKey)
{
    QList<PcbDrillGroup> groups;
    // Unassigned comes before Top and Top before Bottom, whatever the key, so "q" leads and "a" is
    // last. Within Top the comparison is case-sensitive, which puts "B" before "b".
    for (const auto &[side, key] : {std::pair{PcbSide::Bottom, "a"},
                                    {PcbSide::Top, "z"},
                                    {PcbSide::Top, "b"},
                                    {PcbSide::Unassigned, "q"},
                                    {PcbSide::Top, "B"}}) {
        PcbDrillGroup g;
        g.executionSide = side;
        g.groupKey = QString::fromUtf8(key);
        groups << g;
    }
    sortPcbDrillGroups(groups);
    QStringList keys;
    for (const PcbDrillGroup &g : groups)
        keys << g.groupKey;
    EXPECT_EQ(keys, QStringList({"q", "B", "b", "z", "a"}));
}
