// Pairing a region of view 0 with the view-1 candidate at its certified height.
#include "DrawnPair.h"
#include "HeightFixture.h"

#include <stockfinder/Error.h>
#include <stockfinder/internal/Pairing.h>
#include <stockfinder/internal/Texture.h>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cctype>
#include <functional>
#include <locale>
#include <memory>

namespace {

using fenrik::sf::Error;
using fenrik::sf::ErrorCode;
using fenrik::sf::HeightSample;
using fenrik::sf::Options;
using fenrik::sf::Shape;
using fenrik::sf::detail::PairedHeight;
using fenrik::sf::detail::PairingRegion;
using fenrik::sf::test::HeightFixture;
using fenrik::sf::test::TopFace;

// The area is counted from the mask, and `inner` keeps its default. Tests that need another area
// or an inner region overwrite those fields afterwards, so area and mask can be made to disagree
// on purpose.
PairingRegion regionOf(const fenrik::sf::detail::HeightRegion &masks, Shape shape = Shape::Rectangle)
{
    PairingRegion r;
    r.shape = shape;
    r.masks = masks;
    r.area = cv::countNonZero(masks.mask);
    return r;
}

// The face is made on the first call and shared by the tests that use it, so they measure against
// the same masks and textures.
const TopFace &block()
{
    static const TopFace face = HeightFixture::shared().face(15.0, 60.0, 40.0, 21u);
    return face;
}

TEST(RegionPairing, FindsTheMatchingCandidateAtItsHeight)
{
    const TopFace &f = block();
    // In nominal size this face is 900 / 2400 = 0.375 of the block. That is above the 0.35 which
    // the refusal cases below still see compared, so the area ratio alone need not rule it out.
    const TopFace other = HeightFixture::shared().face(3.0, 30.0, 30.0, 22u);
    // A circle of the same place, a much smaller face, then the face itself.
    const std::vector<PairingRegion> candidates{regionOf(f.regions[1], Shape::Circle), regionOf(other.regions[1]),
                                                regionOf(f.regions[1])};
    const PairedHeight p = fenrik::sf::detail::pairedHeight(HeightFixture::shared().model(), regionOf(f.regions[0]),
                                                            candidates, f.textures, {});
    // The index is the position in the candidate list. The circle at 0 has the same masks as the
    // rectangle at 2, and a tie would keep the earlier one, so getting 2 shows that the shape has
    // to match.
    EXPECT_EQ(p.index, 2);
    EXPECT_NEAR(p.height_mm, 15.0, 0.15);
    EXPECT_GT(p.correlation, 0.8);
    EXPECT_LT(p.uncertainty_mm, 0.5);
    EXPECT_FALSE(p.at_search_boundary);
}

TEST(RegionPairing, EqualScoresKeepTheEarlierCandidateAndUsedOnesAreNotOffered)
{
    const TopFace &f = block();
    const std::vector<PairingRegion> twins{regionOf(f.regions[1]), regionOf(f.regions[1])};
    const auto &model = HeightFixture::shared().model();
    EXPECT_EQ(fenrik::sf::detail::pairedHeight(model, regionOf(f.regions[0]), twins, f.textures, {}).index, 0);
    // The set holds positions in the candidate list. With 0 taken the answer is 1, still counted
    // in the full list and not among the candidates left over.
    EXPECT_EQ(fenrik::sf::detail::pairedHeight(model, regionOf(f.regions[0]), twins, f.textures, {0}).index, 1);
}

struct PairingRefusalCase {
    const char *name;
    // Runs on a region and candidate that would pair as they stand, so what it changes is the sole
    // cause of the refusal.
    std::function<void(PairingRegion &region, std::vector<PairingRegion> &candidates, std::set<int> &used)> spoil;
    const char *message; // exact, or a prefix when ending in '='
};

class PairingRefusal : public ::testing::TestWithParam<PairingRefusalCase> {};

TEST_P(PairingRefusal, IsAVerificationFailureWithTheBestTrialWhenThereWasOne)
{
    const PairingRefusalCase &c = GetParam();
    const TopFace &f = block();
    PairingRegion region = regionOf(f.regions[0]);
    std::vector<PairingRegion> candidates{regionOf(f.regions[1])};
    std::set<int> used;
    c.spoil(region, candidates, used);
    try {
        fenrik::sf::detail::pairedHeight(HeightFixture::shared().model(), region, candidates, f.textures, used);
        // Reached only when no exception came. The handler takes only `Error`, so an exception of
        // another type is reported by the test framework instead of being checked here.
        FAIL() << "paired";
    } catch (const Error &e) {
        EXPECT_EQ(e.code, ErrorCode::VerificationFailed);
        const std::string m = c.message;
        // A message ending in '=' stops where the figures of the best trial begin, so only that
        // prefix is compared. The other messages must match in full, which also proves that no
        // trial was appended. A case's message must not be empty, because `back()` needs a
        // character.
        if (m.back() == '=') {
            EXPECT_EQ(std::string(e.what()).substr(0, m.size()), m);
        } else {
            EXPECT_EQ(e.what(), m);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PairingRefusal,
    ::testing::Values(
        PairingRefusalCase{"CoveredByItsChildren",
                    [](PairingRegion &r, std::vector<PairingRegion> &, std::set<int> &) {
                        // Taking the region's own mask away as its child leaves no pixels, so
                        // there is nothing to compare and the message names no trial.
                        r = fenrik::sf::detail::solidRegion(r, {r.masks.mask});
                    },
                    "No reliable paired height for this region"},
        PairingRefusalCase{"AreaRatioBelowAThird",
                    [](PairingRegion &r, std::vector<PairingRegion> &c, std::set<int> &) {
                        // 34 / 100 = 0.34 is turned away before any height is tried, hence the
                        // message without figures. The case with 35 shows the other side of the
                        // limit.
                        r.area = 100;
                        c[0].area = 34;
                    },
                    "No reliable paired height for this region"},
        PairingRefusalCase{"AlreadyPaired", [](PairingRegion &, std::vector<PairingRegion> &, std::set<int> &u) { u.insert(0); },
                    "No reliable paired height for this region"},
        PairingRefusalCase{"AreaRatioJustCompared",
                    [](PairingRegion &r, std::vector<PairingRegion> &c, std::set<int> &) {
                        // 35 / 100 = 0.35 passes the area check, which goes by the `area` field
                        // and not by the mask. The emptied masks then keep every trial from being
                        // accepted, so the refusal carries the figures of the best one.
                        r.area = 100;
                        c[0].area = 35;
                        c[0].masks.mask = cv::Mat::zeros(c[0].masks.mask.size(), CV_8UC1);
                        c[0].masks.half_mask = cv::Mat::zeros(c[0].masks.half_mask.size(), CV_8UC1);
                    },
                    "No reliable paired height for this region: height="}),
    [](const ::testing::TestParamInfo<PairingRefusalCase> &p) { return std::string(p.param.name); });

// A comma-decimal global locale, as a host program may set one.
struct CommaDecimals : std::numpunct<char> {
    // Only the decimal point changes. Digit grouping stays as in the base class, so a comma
    // between two digits in the message can only be a decimal comma.
    char do_decimal_point() const override { return ','; }
};

TEST(RegionPairing, BestTrialOfARefusalIsWrittenInTheClassicNumberFormat)
{
    // A face of its own, not the shared block, because its textures are blanked next. Flat
    // textures leave nothing to correlate, which forces a refusal that still has a trial to
    // report.
    TopFace f = HeightFixture::shared().face(15.0, 60.0, 40.0, 23u);
    for (cv::Mat &t : f.textures)
        t = cv::Mat::zeros(t.size(), t.type());
    // The new locale takes ownership of the facet, so it is not deleted here. The former global
    // locale is put back before the checks run, which keeps their own output out of the comma
    // format.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    std::string m;
    try {
        fenrik::sf::detail::pairedHeight(HeightFixture::shared().model(), regionOf(f.regions[0]),
                                         {regionOf(f.regions[1])}, f.textures, {});
    } catch (const Error &e) {
        m = e.what();
    }
    std::locale::global(previous);
    EXPECT_EQ(m.rfind("No reliable paired height for this region: height=", 0), 0u) << m;
    EXPECT_NE(m.find(", correlation=-1"), std::string::npos) << m;
    EXPECT_NE(m.find("0."), std::string::npos) << m; // the iou or overlap, with its point
    // The separators in the message are a comma and a space, so they pass; "0,85" would fail.
    // Writing the bound as `i + 1 < m.size()` keeps an empty message from wrapping the unsigned
    // size.
    for (size_t i = 1; i + 1 < m.size(); ++i)
        EXPECT_FALSE(m[i] == ',' && std::isdigit(static_cast<unsigned char>(m[i - 1]))
                     && std::isdigit(static_cast<unsigned char>(m[i + 1])))
            << m;
    // Scientific notation would turn a height of 15 into something like 1.5e+01.
    EXPECT_EQ(m.find("e+"), std::string::npos) << m;
}

TEST(RegionPairing, SmallInnerRegionsCorrelateOnTheirOwnMaskedTextures)
{
    const auto &model = HeightFixture::shared().model();
    // The first number is the side of a square face, the second the expected number of callback
    // calls. The 60 face is served by the textures passed in; the 14 face asks for masked ones,
    // two calls in all.
    for (const auto &[size, expectCalls] : {std::pair{60.0, 0}, {14.0, 2}}) {
        const TopFace f = HeightFixture::shared().face(15.0, size, size, 24u);
        PairingRegion a = regionOf(f.regions[0]), b = regionOf(f.regions[1]);
        a.inner = b.inner = true;
        int calls = 0;
        const auto masked = [&](int view, const cv::Mat &mask) {
            ++calls;
            // The comparison marks the pixels that differ, so zero means the callback got exactly
            // the region's own mask for that view. It hands back the ordinary texture, since only
            // the calls matter.
            EXPECT_EQ(cv::countNonZero(mask != f.regions[size_t(view)].mask), 0);
            return f.textures[size_t(view)];
        };
        try {
            fenrik::sf::detail::pairedHeight(model, a, {b}, f.textures, {}, masked);
        } catch (const Error &) {
            // A small face may fail to certify; only which textures it used matters here.
        }
        EXPECT_EQ(calls, expectCalls) << size;
    }
}

struct SpreadCase {
    const char *name;
    double bestScore;
    std::vector<std::pair<double, double>> trials; // height, score
    double uncertainty;
};

class HeightSpread : public ::testing::TestWithParam<SpreadCase> {};

// Lower scores are better. The result is half the span of heights covered by the best sample and
// the trials scoring close enough to it; the other sample fields are equal throughout, so only
// height and score decide.
TEST_P(HeightSpread, CountsTrialsWithinTheScoreTolerance)
{
    const SpreadCase &c = GetParam();
    const HeightSample best{10.0, c.bestScore, 0.9, 0.9, 0.8};
    std::vector<HeightSample> samples;
    for (const auto &[h, s] : c.trials)
        samples.push_back({h, s, 0.9, 0.9, 0.8});
    EXPECT_NEAR(fenrik::sf::detail::heightUncertainty(best, samples), c.uncertainty, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Tolerances, HeightSpread,
    ::testing::Values(SpreadCase{"LowScoreUsesATenth", 5.0, {{9.6, 5.09}, {10.6, 5.11}}, 0.2},
                      SpreadCase{"HighScoreUsesOnePercent", 20.0, {{9.6, 20.19}, {10.6, 20.21}}, 0.2},
                      SpreadCase{"BothSides", 20.0, {{9.2, 20.1}, {10.4, 20.15}}, 0.6},
                      SpreadCase{"NoneClose", 5.0, {{9.0, 6.0}}, 0.0}),
    [](const ::testing::TestParamInfo<SpreadCase> &p) { return std::string(p.param.name); });

TEST(RegionPairing, SearchBoundaryIsATenthFromEitherEnd)
{
    Options o;
    o.min_height_mm = -20.0;
    o.max_height_mm = 100.0;
    // The limit itself counts as boundary. In doubles -19.9 + 20 comes out slightly above 0.1, so
    // a check rewritten as a distance compared with 0.1 would miss this height.
    EXPECT_TRUE(fenrik::sf::detail::atSearchBoundary(-19.9, o));
    EXPECT_FALSE(fenrik::sf::detail::atSearchBoundary(-19.89, o));
    EXPECT_TRUE(fenrik::sf::detail::atSearchBoundary(99.95, o));
    EXPECT_FALSE(fenrik::sf::detail::atSearchBoundary(50.0, o));
}

} // namespace

// Pairing detection records: the solid top of a record and the consensus fallback of
// rectangular inner regions.
namespace {

namespace detail = fenrik::sf::detail;
namespace test = fenrik::sf::test;

struct RecordPair {
    std::shared_ptr<detail::Scene> scene;
    std::array<cv::Mat, 2> textures;
};

// The same top is given to both views, so a correct pairing must come back with `heightMm`. The
// textures are taken from the scene's own images and indexed by view.
RecordPair recordPair(double lengthMm, double widthMm, double heightMm)
{
    const auto &model = HeightFixture::shared().detector().model;
    const test::DrawnTop top{test::plate(test::middle(*model), lengthMm, widthMm), heightMm};
    RecordPair p;
    p.scene = test::drawnScene(model, {{top, top}}, false);
    for (size_t v = 0; v < 2; ++v)
        p.textures[v] = fenrik::sf::detail::texture(p.scene->images[v]);
    return p;
}

TEST(RecordPairing, SolidRegionDropsItsChildrensPixels)
{
    const RecordPair p = recordPair(60.0, 40.0, 15.0);
    detail::Object region = p.scene->objects[0][0];
    const double whole = region.candidate.area;
    detail::Object child;
    child.mask = cv::Mat::zeros(region.mask.size(), CV_8UC1);
    cv::rectangle(child.mask, cv::boundingRect(region.mask), cv::Scalar(255), cv::FILLED);
    child.mask(cv::Rect(0, 0, child.mask.cols / 2, child.mask.rows)) = 0; // the right half only
    region.children = {child};
    const detail::Object solid = detail::solidRegion(region);
    EXPECT_EQ(cv::countNonZero(solid.mask & child.mask), 0);
    EXPECT_EQ(solid.candidate.area, cv::countNonZero(solid.mask));
    // Together with the next check this needs the region to straddle the middle column of the
    // image: the child removes what lies to the right and something must remain on the left.
    EXPECT_LT(solid.candidate.area, whole);
    EXPECT_GT(solid.candidate.area, 0.0);
    EXPECT_EQ(solid.half_mask.size(), cv::Size(solid.mask.cols / 2, solid.mask.rows / 2));
    EXPECT_EQ(cv::countNonZero(region.mask), whole); // the record itself is left alone
    // Covered whole, it is never compared and the refusal carries no trial.
    region.children = {region};
    try {
        detail::pairedHeight(*p.scene, detail::solidRegion(region), p.scene->objects[1], p.textures, {});
        FAIL() << "paired";
    } catch (const Error &e) {
        EXPECT_EQ(e.code, ErrorCode::VerificationFailed);
        EXPECT_STREQ(e.what(), detail::kNoPairedHeight);
    }
}

struct FallbackCase {
    const char *name;
    bool inner;
    Shape shape;
    // `Consensus` means paired through the fallback, `Plain` paired without it, and `Refused` that
    // the search throws.
    enum Outcome { Consensus, Plain, Refused } outcome;
};

class ConsensusFallback : public ::testing::TestWithParam<FallbackCase> {};

// A narrow inner band whose core, where the plain search reads an inner region's texture,
// shows view 1 something else (a reflection, say): the plain search gives up on it, while
// the face of the outline both views agree on still correlates.
RecordPair spoiltCoreBand()
{
    RecordPair p = recordPair(60.0, 23.5, 15.0);
    const cv::Mat core = fenrik::sf::detail::erodeSquare(p.scene->objects[1][0].mask, 31);
    cv::Mat noise(p.textures[1].size(), p.textures[1].type());
    // A single-channel view of the same memory, so filling it fills `noise` with a separate draw
    // for each channel. The fixed seed gives the same noise on every run.
    cv::Mat values = noise.reshape(1);
    cv::RNG(5).fill(values, cv::RNG::NORMAL, 0.0, 8.0);
    // Only pixels inside the eroded core are overwritten. The rim of the band keeps its real
    // texture, and view 0 is not touched, so the two views disagree in the core alone.
    noise.copyTo(p.textures[1], core);
    return p;
}

TEST_P(ConsensusFallback, RescuesRectangularInnerRegionsOnly)
{
    // A top reads its whole mask, so the band unspoilt shows the plain search holding there.
    static const RecordPair spoilt = spoiltCoreBand();
    static const RecordPair band = recordPair(60.0, 23.5, 15.0);
    const FallbackCase &c = GetParam();
    const RecordPair &p = c.inner ? spoilt : band;
    // The records are copied before their flags are changed, because the static scenes serve every
    // case.
    std::array<detail::Object, 2> o{p.scene->objects[0][0], p.scene->objects[1][0]};
    for (detail::Object &x : o) {
        x.candidate.inner = c.inner;
        x.candidate.shape = c.shape;
    }
    if (c.outcome == FallbackCase::Consensus) {
        // The plain search alone, on the same masks, gives up on this band.
        const auto plain = [](const detail::Object &x) {
            PairingRegion r = regionOf({x.mask, x.half_mask, x.texture_mask}, x.candidate.shape);
            r.inner = x.candidate.inner;
            return r;
        };
        // This overload gets the model and bare regions instead of the scene. Its throw proves
        // that a pairing found below comes from the fallback and not from the plain search.
        EXPECT_THROW(detail::pairedHeight(*p.scene->model, plain(o[0]), {plain(o[1])}, p.textures, {}), Error);
    }
    try {
        const PairedHeight r = detail::pairedHeight(*p.scene, o[0], {o[1]}, p.textures, {});
        ASSERT_NE(c.outcome, FallbackCase::Refused) << "paired at " << r.height_mm;
        EXPECT_EQ(r.index, 0);
        EXPECT_NEAR(r.height_mm, 15.0, 0.25);
        // A top correlates over its whole mask, so the plain search holds.
        EXPECT_EQ(r.has_consensus, c.outcome == FallbackCase::Consensus);
        // The remaining checks read the consensus outline, which is filled only when the fallback
        // was used.
        if (!r.has_consensus)
            return;
        EXPECT_GE(r.correlation, HeightFixture::shared().model().options.min_texture_correlation);
        EXPECT_EQ(r.consensus.shape, Shape::Rectangle);
        // A rotated rectangle may carry its short side as width or as height, depending on its
        // angle, hence the minimum. Dividing by 4 turns it into millimetres: 94 / 4 = 23.5.
        const double shortSide = std::min(r.consensus.rect.size.width, r.consensus.rect.size.height) / 4.0;
        EXPECT_NEAR(shortSide, 23.5, 1.0);
        EXPECT_GE(r.uncertainty_mm, 0.0);
        EXPECT_LT(r.uncertainty_mm, 1.0);
    } catch (const Error &e) {
        // An error in a case that should pair fails here and shows its text.
        EXPECT_EQ(c.outcome, FallbackCase::Refused) << e.what();
        EXPECT_EQ(e.code, ErrorCode::VerificationFailed);
    }
}

INSTANTIATE_TEST_SUITE_P(Regions, ConsensusFallback,
                         ::testing::Values(FallbackCase{"InnerRectangle", true, Shape::Rectangle, FallbackCase::Consensus},
                                           FallbackCase{"TopRectangle", false, Shape::Rectangle, FallbackCase::Plain},
                                           FallbackCase{"InnerFreeform", true, Shape::Freeform, FallbackCase::Refused}),
                         [](const ::testing::TestParamInfo<FallbackCase> &p) { return std::string(p.param.name); });

// An inner rectangle too, but wider and with unspoilt textures. Being eligible for the fallback is
// not enough to use it: the plain search has to fail first.
TEST(RecordPairing, PlainSearchAcceptedKeepsNoConsensus)
{
    const RecordPair p = recordPair(60.0, 40.0, 15.0);
    std::array<detail::Object, 2> o{p.scene->objects[0][0], p.scene->objects[1][0]};
    for (detail::Object &x : o)
        x.candidate.inner = true;
    const PairedHeight r = detail::pairedHeight(*p.scene, o[0], {o[1]}, p.textures, {});
    EXPECT_FALSE(r.has_consensus);
    EXPECT_TRUE(r.consensus.mask.empty());
    EXPECT_NEAR(r.height_mm, 15.0, 0.25);
}

} // namespace
