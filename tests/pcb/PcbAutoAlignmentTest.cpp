// The Bottom datum from the two sides' placements, held against glm's own inverse and
// product of the same matrices.

#include <pcb/PcbAutoAlignment.h>
#include <pcb/PcbAutoAlignmentFacts.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include <cstring>
#include <functional>

namespace {

// Checks how a Bottom datum is derived: the Top box is moved by the Bottom placement times the
// inverse of the Top placement, with glm computing the expected values separately. The first tests
// call that step directly with matrices packed by toArray. The next go through the facts gathered
// for each side, where importedSide gives a good starting state and each case spoils one or two
// fields. The last test gives the outline road and the placement road data with different answers,
// so the resulting box shows which road was taken.
PcbPlacementMatrix toArray(const glm::mat4 &m)
{
    PcbPlacementMatrix a{};
    // Copies glm's column-major order unchanged, so the translation sits in elements 12 to 14; the
    // comparison test below relies on that when it alters element 12.
    std::memcpy(a.data(), &m[0][0], sizeof(float) * 16);
    return a;
}

// The centre of this box is (9, 12), the point the first test carries through the matrices by
// hand.
PcbOutlineDatum boardBox()
{
    PcbOutlineDatum d;
    d.valid = true;
    d.minX = -12.0;
    d.minY = 4.0;
    d.maxX = 30.0;
    d.maxY = 20.0;
    return d;
}

TEST(PcbAutoAlignment, TheBottomDatumMovesAsTheBottomPlacementDoes)
{
    // A placement with a turn and a scale, and the Bottom moved from it in x, y and z.
    const glm::mat4 top = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), {3, -7, 1}),
                                                 0.4f, glm::vec3(0, 0, 1)),
                                     glm::vec3(1.5f, 1.5f, 1.0f));
    // The shift is multiplied on the left, so it acts after the turn and scale. Bottom times the
    // inverse of Top is then exactly the shift (5, -3, 2), whatever Top holds.
    const glm::mat4 bottom = glm::translate(glm::mat4(1.0f), {5, -3, 2}) * top;
    const double z = 0.8;
    const PcbAutoAlignmentResult r =
        pcbAlignmentFromPlacements(boardBox(), z, toArray(top), toArray(bottom));
    ASSERT_TRUE(r.success) << r.message.toStdString();
    EXPECT_TRUE(r.message.isEmpty());
    const glm::dvec4 c(9.0, 12.0, z, 1.0);
    // Worked in double so that the reference adds little rounding of its own; the 1e-4 below
    // leaves room for placements stored as floats.
    const glm::dvec4 moved = glm::dmat4(bottom) * glm::inverse(glm::dmat4(top)) * c;
    // The box moves as a whole by the shift of its centre and is not turned or resized: x from
    // -12..30 to -7..35, y from 4..20 to 1..17.
    EXPECT_NEAR(r.bottomDatum.minX, -12.0 + moved.x - c.x, 1e-4);
    EXPECT_NEAR(r.bottomDatum.maxX, 30.0 + moved.x - c.x, 1e-4);
    EXPECT_NEAR(r.bottomDatum.minY, 4.0 + moved.y - c.y, 1e-4);
    EXPECT_NEAR(r.bottomDatum.maxY, 20.0 + moved.y - c.y, 1e-4);
    // Holds the reference itself to the known shift, so a wrong matrix order in the expected value
    // would show here.
    EXPECT_NEAR(moved.x - c.x, 5.0, 1e-4);
    EXPECT_NEAR(moved.y - c.y, -3.0, 1e-4);
    EXPECT_TRUE(r.bottomDatum.valid);
    EXPECT_EQ(r.topDatum.minX, -12.0);

    // Unmoved: the Bottom datum is the Top one.
    const PcbAutoAlignmentResult same =
        pcbAlignmentFromPlacements(boardBox(), z, toArray(top), toArray(top));
    // Even equal placements pass through an inverse and a product, so the result is compared with
    // a small tolerance and not exactly.
    ASSERT_TRUE(same.success);
    EXPECT_NEAR(same.bottomDatum.minX, -12.0, 1e-5);
    EXPECT_NEAR(same.bottomDatum.maxY, 20.0, 1e-5);
}

TEST(PcbAutoAlignment, AMirroredOrSingularPlacementIsRefused)
{
    const glm::mat4 top(1.0f);
    const glm::mat4 mirrored = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
    const PcbAutoAlignmentResult r =
        pcbAlignmentFromPlacements(boardBox(), 0.0, toArray(top), toArray(mirrored));
    // The x axes are 1 and -1, so the sides differ by more than a shift and moving the box could
    // not line them up.
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, "Top and Bottom have different rotation or scale. Please align manually.");
    // Flat in z: same 2 x 2 on both sides, no inverse.
    const glm::mat4 flat = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, 0.0f));
    const PcbAutoAlignmentResult s =
        pcbAlignmentFromPlacements(boardBox(), 0.0, toArray(flat), toArray(flat));
    // The z scale of 0 makes the determinant 0. The sides agree with each other, so no text about
    // different rotation applies; the refusal shows only in `success` and the invalid datum, and
    // an empty message alone does not mean success.
    EXPECT_FALSE(s.success);
    EXPECT_TRUE(s.message.isEmpty());
    EXPECT_FALSE(s.bottomDatum.valid);
}

TEST(PcbAutoAlignment, PlacementsDifferBeyondATenThousandthOrWhenNotFinite)
{
    PcbPlacementMatrix a = toArray(glm::mat4(1.0f));
    PcbPlacementMatrix b = a;
    EXPECT_FALSE(pcbPlacementsDiffer(a, b));
    // Half of the 1e-4 tolerance still counts as equal, while 0.0002 below is twice the tolerance
    // and counts as different.
    b[12] = 0.00005f;
    EXPECT_FALSE(pcbPlacementsDiffer(a, b));
    b[12] = 0.0002f;
    EXPECT_TRUE(pcbPlacementsDiffer(a, b));
    // Starts again from equal matrices so that the NaN is the only difference. A NaN compares
    // false with everything, so a bare "difference greater than tolerance" would call these two
    // equal.
    b = a;
    b[5] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(pcbPlacementsDiffer(a, b));
}

// One side's layers as imported: grouped, one placement, the Top box spanning the board.
PcbSideLayerFacts importedSide(const glm::mat4 &placement)
{
    // Same x and y box as boardBox, with a z range centred on 0.8. `fromOriginal` and
    // `placementsDiffer` keep their defaults, which must stand for a side as imported, or the case
    // expected to succeed below would be refused.
    PcbSideLayerFacts side;
    side.hasLayers = true;
    side.boxValid = true;
    side.minX = -12.0;
    side.minY = 4.0;
    side.maxX = 30.0;
    side.maxY = 20.0;
    side.minZ = 0.0;
    side.maxZ = 1.6;
    side.placementFound = true;
    side.placement = toArray(placement);
    return side;
}

// The placement road's refusals, in the order the sides are read: the Top side's first.
TEST(PcbAutoAlignmentFacts, ThePlacementRoadRefusesTheFirstSideThatCannotBeRead)
{
    const char *const both =
        "Automatic alignment requires PCB objects on both sides. Please align manually.";
    const char *const original =
        "The original PCB reference is unavailable. Please align manually.";
    const char *const differ = "PCB layers on the same side have different placements or no "
                               "original geometry. Please align manually.";
    const struct
    {
        // `spoil` changes a fresh pair of good sides. A null `message` means the pair must still
        // succeed, which is different from an empty one.
        const char *what;
        std::function<void(PcbSideLayerFacts &, PcbSideLayerFacts &)> spoil;
        const char *message; // empty: refused without a message
    } cases[] = {
        {"no Top layers", [](auto &t, auto &) { t.hasLayers = false; }, both},
        {"no Bottom layers", [](auto &, auto &b) { b.hasLayers = false; }, both},
        {"an empty Top box", [](auto &t, auto &) { t.boxValid = false; }, ""},
        {"an empty Bottom box is no matter", [](auto &, auto &b) { b.boxValid = false; },
         nullptr},
        {"a Top layer not as imported", [](auto &t, auto &) { t.fromOriginal = false; }, original},
        {"Top not grouped before Bottom empty",
         [](auto &t, auto &b) {
             // Both sides are spoilt, and the Top's message must win: the Top is read to its end
             // before the Bottom's missing layers are noticed.
             t.fromOriginal = false;
             b.hasLayers = false;
         },
         original},
        {"Bottom placements differ", [](auto &, auto &b) { b.placementsDiffer = true; }, differ},
        {"no Top placement", [](auto &t, auto &) { t.placementFound = false; }, differ},
        {"Top differing wins over a Bottom not grouped",
         [](auto &t, auto &b) {
             // The same order with other faults: differing Top placements are reported before a
             // Bottom that is not as imported.
             t.placementsDiffer = true;
             b.fromOriginal = false;
         },
         differ},
    };
    const glm::mat4 top = glm::translate(glm::mat4(1.0f), {2, 1, 0});
    // Built on top of the Top placement, so Top's own (2, 1) cancels out and the boards lie (9,
    // -4) apart.
    const glm::mat4 bottom = glm::translate(glm::mat4(1.0f), {9, -4, 0}) * top;
    for (const auto &c : cases) {
        PcbSideLayerFacts t = importedSide(top);
        PcbSideLayerFacts b = importedSide(bottom);
        c.spoil(t, b);
        const PcbAutoAlignmentResult r = pcbAlignmentFromSideLayers(t, b);
        // The null pointer has to be dealt with first, as the comparison further down needs a real
        // string. The Bottom's box may be empty here because its datum is made from the Top box.
        if (!c.message) {
            ASSERT_TRUE(r.success) << c.what;
            // The Bottom board is the Top board moved as the Bottom placement is.
            EXPECT_NEAR(r.bottomDatum.minX - r.topDatum.minX, 9.0, 1e-4) << c.what;
            EXPECT_NEAR(r.bottomDatum.maxY - r.topDatum.maxY, -4.0, 1e-4) << c.what;
            continue;
        }
        EXPECT_FALSE(r.success) << c.what;
        EXPECT_EQ(r.message.toStdString(), c.message) << c.what;
    }
}

// A mapped Outline takes the outline road, matching the loops of both sides; anything else
// the placement road. Without a scene each road refuses its own way.
TEST(PcbAutoAlignmentFacts, AMappedOutlineMatchesLoopsAndOtherwiseThePlacementsDecide)
{
    PcbSource copper;
    copper.sourceId = QStringLiteral("copper");
    copper.layerType = PcbLayerType::Copper;
    copper.parserState.status = PcbParserStatus::Ready;
    copper.objectReference.graphicsId = 3;
    // A copy of the copper source, so it is Ready and has an object as well; only the id and the
    // layer type set it apart.
    PcbSource outline = copper;
    outline.sourceId = QStringLiteral("outline");
    outline.layerType = PcbLayerType::Outline;

    // Both roads could succeed with these facts, but with different results: the placements put
    // the Bottom minX at -12 + 1 = -11, the loops at 7.
    PcbAutoAlignmentFacts facts;
    facts.sceneAvailable = true;
    facts.topLayers = importedSide(glm::mat4(1.0f));
    facts.bottomLayers = importedSide(glm::translate(glm::mat4(1.0f), {1, 1, 0}));
    const auto loop = [](double minX, double minY, double w, double h) {
        PcbDatumCandidate c;
        c.datum.valid = true;
        c.datum.minX = minX;
        c.datum.minY = minY;
        c.datum.maxX = minX + w;
        c.datum.maxY = minY + h;
        c.boxArea = w * h;
        c.fromMappedOutline = true;
        return c;
    };
    facts.topCandidates = {loop(0, 0, 100, 80)};
    // Slightly larger than the Top loop, by 0.3 and 0.2, so the match is shown to accept sizes
    // that are close but not equal.
    facts.bottomCandidates = {loop(7, -4, 100.3, 80.2)};

    bool placement = false;
    PcbAutoAlignmentResult r = computePcbAutoAlignment({copper}, facts, &placement);
    EXPECT_TRUE(placement);
    ASSERT_TRUE(r.success) << r.message.toStdString();
    EXPECT_NEAR(r.bottomDatum.minX, -11.0, 1e-4) << "moved by the placements, not the loops";

    // Not Ready, or no object: not mapped.
    for (auto spoil : {std::function<void(PcbSource &)>(
                           [](PcbSource &s) { s.parserState.status = PcbParserStatus::Empty; }),
                       std::function<void(PcbSource &)>(
                           [](PcbSource &s) { s.objectReference = PcbGraphicsReference(); })}) {
        // Each round spoils its own copy, so one condition at a time is tested and the good
        // outline remains for the checks after the loop.
        PcbSource spoilt = outline;
        spoil(spoilt);
        EXPECT_FALSE(pcbHasMappedOutline({copper, spoilt}));
    }
    ASSERT_TRUE(pcbHasMappedOutline({copper, outline}));
    r = computePcbAutoAlignment({copper, outline}, facts, &placement);
    // The flag was left true by the earlier call, so this also shows that the outline road writes
    // false and does not leave the variable alone.
    EXPECT_FALSE(placement);
    ASSERT_TRUE(r.success) << r.message.toStdString();
    EXPECT_NEAR(r.bottomDatum.minX, 7.0, 1e-9) << "the Bottom loop itself";
    EXPECT_NEAR(r.topDatum.maxY, 80.0, 1e-9);
    // With an Outline mapped but no Bottom loop the result is a refusal. It does not fall back on
    // the placements, although they would still give an answer.
    facts.bottomCandidates.clear();
    EXPECT_FALSE(computePcbAutoAlignment({copper, outline}, facts, nullptr).success);

    // The layer facts stay filled in, so the missing scene alone decides. The outline road
    // explains itself with a message, while the placement road refuses with an empty one.
    facts.sceneAvailable = false;
    EXPECT_EQ(computePcbAutoAlignment({outline}, facts, nullptr).message, pcbDatumNoSceneText());
    const PcbAutoAlignmentResult none = computePcbAutoAlignment({copper}, facts, nullptr);
    EXPECT_FALSE(none.success);
    EXPECT_TRUE(none.message.isEmpty());
}

} // namespace
