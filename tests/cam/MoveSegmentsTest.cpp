// Long move lists merged and drawn in pieces on the shared workers: the same lists and
// segments as one walk from the start, wherever the pieces cut runs of repeated travels and
// the segments that leave the material.

#include <cam/MoveSegments.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace movesegments {

using gcode::kCutMoveKind;
using gcode::kRampStartMoveKind;
using gcode::kTravelMoveKind;
using toolpath::PathMove;
using toolpath::Toolpath;

// auxFlag and auxValue follow from aux: 7 gives 1 and 7, 14 gives 2 and 3. Moves alike in place
// and kind still differ.
PathMove move(double x, double y, double z, std::int32_t kind, std::uint64_t aux)
{
    PathMove m;
    m.x = x;
    m.y = y;
    m.z = z;
    m.kind = kind;
    m.aux = aux;
    m.auxFlag = std::uint8_t(aux % 3);
    m.auxValue = std::int32_t(aux % 11);
    return m;
}

// Moves over few places and kinds, so that travels repeat in runs of every length, cuts repeat
// a place without merging, and cuts leave the material for travels and ramps.
std::vector<PathMove> mixedMoves(std::size_t count, std::uint32_t seed)
{
    std::vector<PathMove> out;
    std::uint32_t state = seed;
    auto next = [&state] {
        // Unsigned arithmetic wraps, so a seed gives the same list on every run. The low eight
        // bits are dropped because they repeat within 256 draws.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const std::int32_t kinds[] = {kTravelMoveKind, kTravelMoveKind, kCutMoveKind,
                                  kRampStartMoveKind, 7};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t r = next();
        if (!out.empty() && r % 4 == 0) {
            // The place before once more, often as a travel.
            PathMove again = out.back();
            // Here r % 8 is 0 or 4: half the repeats become travels outright and the rest draw
            // from the table, so about seven in ten are travels.
            again.kind = r % 8 == 0 ? kTravelMoveKind : kinds[(r >> 4) % 5];
            // Every pass of the loop adds one move, so aux is also the move's index; auxFlag and
            // auxValue stay those of the copied move.
            again.aux = i;
            out.push_back(again);
            continue;
        }
        const double x = double(r % 3);
        const double y = double((r >> 3) % 2);
        const double z = (r >> 6) % 5 == 0 ? 5.0 : -0.5 * double((r >> 9) % 3);
        out.push_back(move(x, y, z, kinds[(r >> 12) % 5], i));
    }
    return out;
}

struct MovesCase
{
    std::string name;
    std::vector<PathMove> moves;
    // Whether some travels repeat, for the fixture to be one that merges.
    bool repeats = true;
};

std::vector<MovesCase> movesCases()
{
    std::vector<MovesCase> cases;
    cases.push_back({"mixed", mixedMoves(5000, 1)});
    // 4099 leaves a short last piece at every tested size above one, such as 3 moves after 64
    // pieces of 64.
    cases.push_back({"mixed, another draw", mixedMoves(4099, 77)});
    // With pieces of 64 the run spans five of them, so merging has to carry across several cuts;
    // pieces of 1000 take the list whole.
    std::vector<PathMove> travels(300, move(1, 2, 3, kTravelMoveKind, 0));
    for (std::size_t i = 0; i < travels.size(); ++i)
        travels[i].aux = i;
    cases.push_back({"one run of the same travel", travels});
    std::vector<PathMove> nan = mixedMoves(600, 5);
    // NaN never equals itself, so a plain comparison of places fails on these moves. They are five
    // apart, so no two are neighbours.
    for (std::size_t i = 0; i < nan.size(); i += 5)
        nan[i].y = std::numeric_limits<double>::quiet_NaN();
    cases.push_back({"places that are not numbers", nan});
    std::vector<PathMove> cuts;
    // x changes every three moves while z alternates: x = 1 holds a cut at -1, a travel at 2 and a
    // ramp start at -1. No two travels are neighbours, hence no repeats.
    for (std::size_t i = 0; i < 500; ++i)
        cuts.push_back(move(double(i / 3), 0, i % 2 ? -1.0 : 2.0,
                            i % 3 == 0 ? kCutMoveKind : (i % 3 == 1 ? kTravelMoveKind
                                                                     : kRampStartMoveKind),
                            i));
    cases.push_back({"cuts leaving for travels and ramps", cuts, false});
    cases.push_back(
        {"two moves", {move(0, 0, 0, kCutMoveKind, 1), move(1, 0, 0, kTravelMoveKind, 2)}, false});
    return cases;
}

// Two NaNs count as equal here, since == alone would fail a vertex that matches; 0 and -0 are
// equal too.
bool sameFloat(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool sameDouble(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// A failed ASSERT leaves this helper only, and the caller goes on. Sizes come first to keep the
// index within both lists.
void expectSameMoves(const std::vector<PathMove> &got, const std::vector<PathMove> &walked)
{
    ASSERT_EQ(got.size(), walked.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const PathMove &a = got[i];
        const PathMove &b = walked[i];
        ASSERT_TRUE(sameDouble(a.x, b.x) && sameDouble(a.y, b.y) && sameDouble(a.z, b.z) &&
                    a.kind == b.kind && a.aux == b.aux && a.auxFlag == b.auxFlag &&
                    a.auxValue == b.auxValue)
            << "move " << i << " aux " << a.aux << " where the walk has aux " << b.aux;
    }
}

void expectSameSegments(const Toolpath &got, const Toolpath &walked)
{
    ASSERT_EQ(got.positions.size(), walked.positions.size());
    ASSERT_EQ(got.kinds, walked.kinds);
    ASSERT_EQ(got.retractBefore, walked.retractBefore);
    for (std::size_t i = 0; i < got.positions.size(); ++i)
        ASSERT_TRUE(sameFloat(got.positions[i].x, walked.positions[i].x) &&
                    sameFloat(got.positions[i].y, walked.positions[i].y) &&
                    sameFloat(got.positions[i].z, walked.positions[i].z))
            << "vertex " << i;
    EXPECT_TRUE(got.aAngles.empty() && got.negativeRadius.empty());
}

TEST(MoveSegments, PiecesMergeAndDrawAsOneWalk)
{
    for (const MovesCase &c : movesCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<PathMove> walked = cam::mergeRepeatedTravels(c.moves, 0);
        // Without this a fixture that merges nothing would pass while testing no merge at all.
        if (c.repeats)
            ASSERT_LT(walked.size(), c.moves.size());
        const Toolpath drawn = cam::previewSegments(walked, 0);
        for (const std::size_t piece : {1u, 2u, 3u, 7u, 64u, 1000u}) {
            SCOPED_TRACE("pieces of " + std::to_string(piece));
            const std::vector<PathMove> merged = cam::mergeRepeatedTravels(c.moves, piece);
            expectSameMoves(merged, walked);
            // Both drawings start from the walked list, so a fault in merging does not show up
            // again as one in drawing.
            expectSameSegments(cam::previewSegments(walked, piece), drawn);
            std::vector<PathMove> given = c.moves;
            expectSameMoves(cam::mergeRepeatedTravels(std::move(given), piece), walked);
        }
        // Taken and walked in place.
        std::vector<PathMove> given = c.moves;
        expectSameMoves(cam::mergeRepeatedTravels(std::move(given), 0), walked);
    }
}

TEST(MoveSegments, TakenListWithoutRepeatsIsHandedBackUncopied)
{
    std::vector<PathMove> moves;
    // x rises with every move, so neighbouring travels, such as 1 and 2, never share a place and
    // nothing merges.
    for (std::size_t i = 0; i < 4000; ++i)
        moves.push_back(
            move(double(i), 0, i % 2 ? -1.0 : 2.0, i % 3 == 0 ? kCutMoveKind : kTravelMoveKind, i));
    const std::vector<PathMove> copy = moves;
    ASSERT_EQ(cam::mergeRepeatedTravels(copy, 0).size(), copy.size());
    for (const std::size_t piece : {7u, 1000u}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        std::vector<PathMove> given = copy;
        // Moving a vector hands over its buffer, so the same address at the end means the moves
        // were not copied into a new list.
        const PathMove *const held = given.data();
        const std::vector<PathMove> merged = cam::mergeRepeatedTravels(std::move(given), piece);
        EXPECT_EQ(merged.data(), held);
        expectSameMoves(merged, copy);
    }
}

} // namespace movesegments
