/*
 * Pins the V-carve option records, the limits derived from a tool request, and the text each
 * validator raises for a bad value. Most checks are table driven: a case starts from a fresh
 * default record, a small lambda alters one or two fields, and the validator runs on the result.
 * invalidArgumentText turns the outcome into a string, so accepted and refused options go through
 * the same comparison, with "" standing for accepted.
 */
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/vcarve/VCarveOptions.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

// Named: unity batches share one translation unit between the test files.
namespace vcarveoptionstest {

using toolpath::ChainOrderOptions;
using toolpath::MedialAxisOptions;

// A comparison with NaN is false, so a range test written as "value <= 0" alone would let it
// through; the NaN cases below hold the validators to refusing it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The message of the invalid-argument error fn raises, or "" when it raises none.
std::string invalidArgumentText(const std::function<void()> &fn)
{
    // Only ToolpathArgumentError is turned into text. An exception of another type leaves this
    // function and fails the running test, so a wrong error class cannot pass for a match.
    try {
        fn();
    } catch (const ToolpathArgumentError &e) {
        return e.what();
    }
    return {};
}

// Each field of the medial-axis record with its default and the driver's value; the fields
// are compared as doubles, the flags and the method widened.
struct MedialField
{
    const char *name;
    // A plain function pointer, so the lambda that fills it must capture nothing; the macro below
    // writes one per field and casts the result to double.
    double (*read)(const MedialAxisOptions &);
    double defaultValue;
    double driverValue;
};

// clang-format off
#define VCARVE_FIELD(field, byDefault, byDriver) \
    MedialField{#field, [](const MedialAxisOptions &o) { return static_cast<double>(o.field); }, \
                byDefault, byDriver}
// clang-format on

const std::vector<MedialField> &medialFields()
{
    // Built once, on the first call. The two columns differ in four rows only: line_step (0.25 and
    // 0.4), coverage_radius_tolerance (0.02 and 0.05), reserved_value_15 (0.02 and 0.15) and
    // reserved_flag_16 (0 and 1). A changed default or driver value has to be changed here as
    // well.
    static const std::vector<MedialField> fields = {
        VCARVE_FIELD(medial_axis_method, 0, 0),
        VCARVE_FIELD(line_step, 0.25, 0.4),
        VCARVE_FIELD(curve_step, 0.05, 0.05),
        VCARVE_FIELD(prune_arc_spurs, 1, 1),
        VCARVE_FIELD(point_tolerance, 1e-7, 1e-7),
        VCARVE_FIELD(min_path_length, 1e-5, 1e-5),
        VCARVE_FIELD(collinear_angle_degrees, 5.0, 5.0),
        VCARVE_FIELD(arc_fitting, 1, 1),
        VCARVE_FIELD(arc_fitting_length, 10.0, 10.0),
        VCARVE_FIELD(arc_fitting_tolerance, 0.15, 0.15),
        VCARVE_FIELD(arc_fitting_turn_angle, 30.0, 30.0),
        VCARVE_FIELD(integer_scale, 1000.0, 1000.0),
        VCARVE_FIELD(reserved_flag_13, 0, 0),
        VCARVE_FIELD(coverage_radius_tolerance, 0.02, 0.05),
        VCARVE_FIELD(reserved_value_15, 0.02, 0.15),
        VCARVE_FIELD(reserved_flag_16, 0, 1),
    };
    return fields;
}

#undef VCARVE_FIELD

TEST(VCarveOptions, DefaultRecordAndDriverHoldTheirColumns)
{
    const MedialAxisOptions byDefault;
    const MedialAxisOptions byDriver = toolpath::vcarveMedialAxisOptions();
    for (const MedialField &f : medialFields()) {
        // Exact comparison works because both sides come from the same double literal. A field
        // narrowed to float would fail here, as 0.4f widened is not 0.4.
        EXPECT_EQ(f.read(byDefault), f.defaultValue) << f.name;
        EXPECT_EQ(f.read(byDriver), f.driverValue) << f.name;
    }

    const ChainOrderOptions c = toolpath::vcarveChainOrderOptions();
    EXPECT_EQ(c.node_merge_tolerance, 0.08);
    EXPECT_EQ(c.radius_reverse_margin, 0.02);
    EXPECT_EQ(c.ordering_distance_tolerance, 5.0);
    EXPECT_EQ(c.reserved_4, 1.0);
    EXPECT_EQ(c.reserved_5, 2.0);
    // The driver's own records have to pass every validator used in these tests, so a tightened
    // range that shuts them out shows up here.
    EXPECT_NO_THROW(toolpath::validateSegmentVoronoiOptions(byDriver));
    EXPECT_NO_THROW(toolpath::validateOcctMedialAxisOptions(byDriver));
    EXPECT_NO_THROW(toolpath::validateChainOrderOptions(c));
}

TEST(VCarveOptions, LimitsComeFromTheVBitRequest)
{
    toolpath::PathGenParams vbit;
    vbit.toolAngle = 60.0f;
    vbit.startDepth = 0.1f;
    vbit.stepDown = 0.4f;
    vbit.finishStepDown = 2.5f;
    vbit.enableLastLayer = true;
    vbit.tipRadius = 0.2f;
    toolpath::VCarveLimits limits = toolpath::vcarveLimits(vbit);
    EXPECT_EQ(limits.included_angle_degrees, 60.0);
    // Widened from single precision, not re-rounded to the decimal value.
    EXPECT_EQ(limits.top_depth, static_cast<double>(0.1f));
    EXPECT_EQ(limits.step_down, static_cast<double>(0.4f));
    // With the last layer enabled, finishStepDown becomes the depth limit. Both 2.5 and the angle
    // 60 are exact in single precision, so plain literals match them without a cast.
    EXPECT_EQ(limits.depth_limit, 2.5);
    // The flat tip touches the walls while the cone is still its radius away.
    EXPECT_EQ(limits.radius_offset, static_cast<double>(0.2f));
    EXPECT_EQ(limits.epsilon, 1e-6);
    EXPECT_EQ(limits.reserved_count, 10000);

    // finishStepDown still holds 2.5 here, so this shows that the flag alone decides whether it
    // counts.
    vbit.enableLastLayer = false;
    limits = toolpath::vcarveLimits(vbit);
    EXPECT_EQ(limits.depth_limit, toolpath::kNoDepthLimit);
    EXPECT_EQ(limits.depth_limit, 1000000.0);
}

struct VoronoiOptionCase
{
    const char *name;
    // Applied to a default record, so a case names just the fields it is about and the others stay
    // valid.
    std::function<void(MedialAxisOptions &)> change;
    const char *message; // "" when the options must pass
};

TEST(VCarveOptions, SegmentVoronoiChecksEachFieldWithItsMessage)
{
    using namespace toolpath::VCarveMessages;
    // The rows mark the ends of each range: line step finite and above 0, collinear angle 0 to 90
    // with both ends allowed, turn angle below 90 with 90 itself refused, arc length above 0,
    // while coverage and arc tolerance may be 0.
    const std::vector<VoronoiOptionCase> cases = {
        {"line step 0", [](MedialAxisOptions &o) { o.line_step = 0.0; }, kLineStep},
        {"line step negative", [](MedialAxisOptions &o) { o.line_step = -1.0; }, kLineStep},
        {"line step infinite", [](MedialAxisOptions &o) { o.line_step = kInf; }, kLineStep},
        {"line step NaN", [](MedialAxisOptions &o) { o.line_step = kNaN; }, kLineStep},
        {"line step before scale",
         [](MedialAxisOptions &o) {
             // Two bad fields at once: the line step message must win, which fixes the order of
             // the checks.
             o.line_step = 0.0;
             o.integer_scale = kNaN;
         },
         kLineStep},
        {"scale NaN", [](MedialAxisOptions &o) { o.integer_scale = kNaN; }, kIntegerScale},
        {"scale 0", [](MedialAxisOptions &o) { o.integer_scale = 0.0; }, kIntegerScale},
        {"coverage negative", [](MedialAxisOptions &o) { o.coverage_radius_tolerance = -0.01; },
         kCoverageRadiusTolerance},
        {"coverage 0", [](MedialAxisOptions &o) { o.coverage_radius_tolerance = 0.0; }, ""},
        {"collinear 90", [](MedialAxisOptions &o) { o.collinear_angle_degrees = 90.0; }, ""},
        {"collinear 0", [](MedialAxisOptions &o) { o.collinear_angle_degrees = 0.0; }, ""},
        {"collinear 90.5", [](MedialAxisOptions &o) { o.collinear_angle_degrees = 90.5; },
         kCollinearAngle},
        {"collinear negative", [](MedialAxisOptions &o) { o.collinear_angle_degrees = -1.0; },
         kCollinearAngle},
        {"collinear NaN", [](MedialAxisOptions &o) { o.collinear_angle_degrees = kNaN; },
         kCollinearAngle},
        {"turn 95", [](MedialAxisOptions &o) { o.arc_fitting_turn_angle = 95.0; }, kArcFitting},
        {"turn 90", [](MedialAxisOptions &o) { o.arc_fitting_turn_angle = 90.0; }, kArcFitting},
        {"turn 95 without arcs",
         [](MedialAxisOptions &o) {
             // The same 95 is refused two rows up, where arc fitting keeps its default of on;
             // switched off, its settings are not looked at.
             o.arc_fitting = false;
             o.arc_fitting_turn_angle = 95.0;
         },
         ""},
        {"arc length 0", [](MedialAxisOptions &o) { o.arc_fitting_length = 0.0; }, kArcFitting},
        {"arc tolerance NaN", [](MedialAxisOptions &o) { o.arc_fitting_tolerance = kNaN; },
         kArcFitting},
        {"arc tolerance 0", [](MedialAxisOptions &o) { o.arc_fitting_tolerance = 0.0; }, ""},
        // Read only by the OpenCASCADE computation.
        {"curve step 0", [](MedialAxisOptions &o) { o.curve_step = 0.0; }, ""},
    };
    for (const VoronoiOptionCase &c : cases) {
        // A new record per case, so one case's bad value cannot cause the next one's message.
        MedialAxisOptions options;
        c.change(options);
        EXPECT_EQ(invalidArgumentText([&] { toolpath::validateSegmentVoronoiOptions(options); }),
                  c.message)
            << c.name;
    }
}

TEST(VCarveOptions, OcctChecksSamplingAndArcFittingWhateverArcFittingSays)
{
    // Every row expects the one shared message kOcctOptions, so the case name in the output is
    // what tells failures apart.
    const std::vector<std::pair<const char *, std::function<void(MedialAxisOptions &)>>> bad = {
        {"curve step 0", [](MedialAxisOptions &o) { o.curve_step = 0.0; }},
        {"turn 90 without arcs",
         [](MedialAxisOptions &o) {
             // Unlike the Voronoi validator, this one checks the turn angle even with arc fitting
             // off.
             o.arc_fitting = false;
             o.arc_fitting_turn_angle = 90.0;
         }},
        {"line step NaN", [](MedialAxisOptions &o) { o.line_step = kNaN; }},
        {"point tolerance negative", [](MedialAxisOptions &o) { o.point_tolerance = -1e-9; }},
        {"min length infinite", [](MedialAxisOptions &o) { o.min_path_length = kInf; }},
        {"arc length negative", [](MedialAxisOptions &o) { o.arc_fitting_length = -1.0; }},
        {"arc tolerance negative", [](MedialAxisOptions &o) { o.arc_fitting_tolerance = -1.0; }},
    };
    for (const auto &[name, change] : bad) {
        MedialAxisOptions options;
        change(options);
        EXPECT_EQ(invalidArgumentText([&] { toolpath::validateOcctMedialAxisOptions(options); }),
                  toolpath::VCarveMessages::kOcctOptions)
            << name;
    }
    // Fields of the Voronoi computation alone do not concern it.
    MedialAxisOptions options;
    // The Voronoi validator refuses both of these values, NaN as a scale and 120 as a collinear
    // angle.
    options.integer_scale = kNaN;
    options.collinear_angle_degrees = 120.0;
    // Zero is the lowest value allowed for these two lengths; the table above shows -1e-9 refused
    // for the point tolerance.
    options.point_tolerance = 0.0;
    options.min_path_length = 0.0;
    EXPECT_NO_THROW(toolpath::validateOcctMedialAxisOptions(options));
}

TEST(VCarveOptions, ChainOrderChecksTolerances)
{
    using namespace toolpath::VCarveMessages;
    // Starts from the driver's record and replaces two tolerances, so a message can only come from
    // those.
    const auto check = [](double merge, double ordering) {
        ChainOrderOptions options = toolpath::vcarveChainOrderOptions();
        options.node_merge_tolerance = merge;
        options.ordering_distance_tolerance = ordering;
        return invalidArgumentText([&] { toolpath::validateChainOrderOptions(options); });
    };
    EXPECT_EQ(check(0.0, 5.0), kNodeMergeTolerance);
    EXPECT_EQ(check(-0.1, 5.0), kNodeMergeTolerance);
    EXPECT_EQ(check(kNaN, 5.0), kNodeMergeTolerance);
    // Both values are bad and the merge tolerance is reported, so it is checked first.
    EXPECT_EQ(check(0.0, -1.0), kNodeMergeTolerance);
    EXPECT_EQ(check(0.08, -1.0), kOrderingDistanceTolerance);
    EXPECT_EQ(check(0.08, kInf), kOrderingDistanceTolerance);
    // Zero is allowed for the ordering distance, though not for the merge tolerance.
    EXPECT_EQ(check(0.08, 0.0), "");
}

} // namespace vcarveoptionstest
