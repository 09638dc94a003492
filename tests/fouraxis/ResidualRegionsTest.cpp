#include <fouraxis/layers/internal/PlaneFrame.h>
#include <fouraxis/middle/ResidualRegions.h>
#include <fouraxis/job/StageRecords.h>

#include "FourAxisFixtures.h"

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <support/BoostRegions.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <omp.h>

#include <cmath>
#include <stdexcept>

namespace residualtest {

namespace bg = boost::geometry;
namespace bgref = fenrik::test::bgref;
using BPoint = bgref::Point;
using BPolygon = bgref::Polygon;
using BMulti = bgref::Region;

using fouraxis::CombinedMds;
using fouraxis::MdsPose;
using Plane = std::vector<std::array<double, 2>>;

// The job's frame: model X on the rotary axis, so a model point (x, y, z) plans at (y, z, x).
const fouraxis::PlanningTransform kAxisAlongX = {0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0};

Plane square(double h)
{
    return {{h, -h}, {h, h}, {-h, h}, {-h, -h}};
}

// A 20 mm square about the axis with a notch 6 mm wide cut 8 mm deep into its +x side: the
// notch's floor hides part of it from the axis.
Plane notched()
{
    return {{10, -10}, {10, -3}, {2, -3}, {2, 3}, {10, 3}, {10, 10}, {-10, 10}, {-10, -10}};
}

// Boundary A of one layer at model x = height: the plane points as model (height, u, v), the
// loop closed by its first pose.
fouraxis::MdsLayer layerOf(std::int32_t index, float height, const Plane &plane)
{
    fouraxis::MdsLayer layer;
    layer.layerIndex = index;
    layer.height = height;
    for (std::size_t i = 0; i <= plane.size(); ++i) {
        const auto &q = plane[i % plane.size()];
        MdsPose p;
        p.position = {height, float(q[0]), float(q[1])};
        p.direction = {0, float(q[0]), float(q[1])};
        layer.poseLoop.push_back(p);
    }
    return layer;
}

fouraxis::LayerContourMap slicesFor(const CombinedMds &mds)
{
    fouraxis::LayerContourMap out;
    for (const auto &l : mds.layers) {
        fouraxis::SectionLoop loop;
        for (const auto &p : l.poseLoop)
            loop.push_back(p.position);
        out[l.layerIndex] = {loop};
    }
    return out;
}

CombinedMds boundaryOf(const std::vector<Plane> &layers)
{
    CombinedMds mds;
    mds.completed = true;
    mds.sliceAxis = {1, 0, 0};
    for (std::size_t i = 0; i < layers.size(); ++i) {
        mds.layers.push_back(layerOf(std::int32_t(i), float(i) * 0.5f, layers[i]));
        mds.totalPoseCount += mds.layers.back().poseLoop.size();
    }
    return mds;
}

double netArea(const Clip::PathsD &paths)
{
    double a = 0;
    for (const auto &p : paths)
        a += fouraxis::layerclip::signedArea(p);
    return a;
}

// Boost.Geometry's answer for the same polygon: the union of the triangles from the axis to
// every edge, less the polygon.
double referenceRestArea(const Plane &plane)
{
    BPolygon material;
    for (const auto &q : plane)
        bg::append(material.outer(), BPoint(q[0], q[1]));
    bg::correct(material);
    BMulti fan;
    for (std::size_t i = 0; i < plane.size(); ++i) {
        const auto &a = plane[i], &b = plane[(i + 1) % plane.size()];
        BPolygon t;
        bg::append(t.outer(), BPoint(0, 0));
        bg::append(t.outer(), BPoint(a[0], a[1]));
        bg::append(t.outer(), BPoint(b[0], b[1]));
        bg::correct(t);
        if (bg::area(t) <= 1e-12)
            continue;
        BMulti grown;
        bgref::union_(fan, t, grown);
        fan = grown;
    }
    BMulti rest;
    bgref::difference(fan, material, rest);
    return bg::area(rest);
}

fouraxis::ResidualRegionSet regionsOf(const CombinedMds &boundary)
{
    const auto input = fouraxis::buildMiddleMdsInput(kAxisAlongX, 20, boundary, slicesFor(boundary),
                                                     {1, 0, 0}, 1.5f);
    return fouraxis::buildResidualRegions(input);
}

TEST(ResidualRegions, StarShapedBoundaryLeavesNoRest)
{
    const auto regions = regionsOf(boundaryOf({square(8), square(10)}));
    ASSERT_EQ(regions.size(), 2u);
    for (const auto &[index, layer] : regions) {
        EXPECT_TRUE(layer.valid);
        EXPECT_NEAR(netArea(layer.restRegions), 0, 1e-6) << index;
    }
    EXPECT_TRUE(fouraxis::layersWithRest(regions).empty());
}

// The notch's shadowed part is the rest, as Boost.Geometry computes it, and only that layer
// is selected.
TEST(ResidualRegions, ShadowedPocketIsTheRestAsBoostComputesIt)
{
    const auto regions = regionsOf(boundaryOf({square(10), notched(), square(9)}));
    const double ours = netArea(regions.at(1).restRegions);
    const double reference = referenceRestArea(notched());
    EXPECT_GT(reference, 1.0);
    EXPECT_NEAR(ours, reference, 1e-4);
    EXPECT_EQ(fouraxis::layersWithRest(regions), std::vector<std::int32_t>{1});

    // The comparison tells a slightly different pocket apart: a notch 0.2 mm shallower.
    Plane shallower = notched();
    shallower[2][0] = shallower[3][0] = 2.2;
    EXPECT_GT(std::fabs(referenceRestArea(shallower) - ours), 1e-2);
}

TEST(ResidualRegions, SameRegionsAtOneAndFourThreads)
{
    std::vector<Plane> layers;
    for (int i = 0; i < 12; ++i)
        layers.push_back(i % 2 ? notched() : square(9 + 0.1 * i));
    const CombinedMds boundary = boundaryOf(layers);
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    const auto one = regionsOf(boundary);
    omp_set_num_threads(4);
    const auto four = regionsOf(boundary);
    omp_set_num_threads(before);
    ASSERT_EQ(one.size(), four.size());
    for (const auto &[index, layer] : one) {
        const auto &other = four.at(index).restRegions;
        ASSERT_EQ(layer.restRegions.size(), other.size());
        for (std::size_t p = 0; p < other.size(); ++p) {
            ASSERT_EQ(layer.restRegions[p].size(), other[p].size());
            for (std::size_t k = 0; k < other[p].size(); ++k) {
                EXPECT_EQ(layer.restRegions[p][k].x, other[p][k].x);
                EXPECT_EQ(layer.restRegions[p][k].y, other[p][k].y);
            }
        }
    }
}

TEST(ResidualRegions, InputCarriesSlicesAndPosesInThePlanningFrame)
{
    const CombinedMds boundary = boundaryOf({square(5)});
    const auto input = fouraxis::buildMiddleMdsInput(kAxisAlongX, 20, boundary, slicesFor(boundary),
                                                     {1, 0, 0}, 1.5f);
    EXPECT_FLOAT_EQ(input.safeRadius, 20 + 1.5f + 0.002f);
    ASSERT_EQ(input.layers.size(), 1u);
    // Four edges: the closing repeat gives a zero-length edge, which is left out.
    ASSERT_EQ(input.layers[0].segmentLists.size(), 1u);
    EXPECT_EQ(input.layers[0].segmentLists[0].size(), 4u);
    const auto &s = input.layers[0].segmentLists[0][0];
    EXPECT_FLOAT_EQ(s.a[0], 5);
    EXPECT_FLOAT_EQ(s.a[1], -5);
    EXPECT_FLOAT_EQ(s.a[2], 0);
    EXPECT_FLOAT_EQ(s.mid[1], 0);
    ASSERT_EQ(input.poses.size(), 5u);
    EXPECT_FLOAT_EQ(input.poses[1].axis[0], float(std::sqrt(0.5)));
    EXPECT_FLOAT_EQ(input.poses[1].angle, float(3.14159265358979 / 4));
    EXPECT_EQ(input.poses[1].kind, 1);
    EXPECT_EQ(input.poses[1].source, -1);
}

TEST(ResidualRegions, LoopOfThreePosesAndItsRepeatIsEnough)
{
    const auto regions = regionsOf(boundaryOf({{{10, -10}, {0, 10}, {-10, -10}}}));
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_TRUE(regions.at(0).valid);
}

struct Refusal
{
    const char *name;
    std::function<void(CombinedMds &, fouraxis::LayerContourMap &)> spoil;
    const char *message;
};

class ResidualRefusals : public ::testing::TestWithParam<Refusal>
{
};

// Boundary A's checks and snapping, then the input and regions built from it.
TEST_P(ResidualRefusals, FailWithTheirMessage)
{
    CombinedMds boundary = boundaryOf({square(6), square(7)});
    fouraxis::LayerContourMap slices = slicesFor(boundary);
    GetParam().spoil(boundary, slices);
    try {
        fouraxis::snapBoundaryAToSlices(boundary, slices, {1, 0, 0});
        const auto input =
            fouraxis::buildMiddleMdsInput(kAxisAlongX, 20, boundary, slices, {1, 0, 0}, 1.5f);
        fouraxis::buildResidualRegions(input);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResidualRefusals,
    ::testing::Values(
        Refusal{"Empty",
                [](CombinedMds &b, fouraxis::LayerContourMap &) {
                    for (auto &l : b.layers)
                        l.poseLoop.clear();
                },
                "边界A（中刀不退刀组合MDS）为空"},
        Refusal{"NotCompleted",
                [](CombinedMds &b, fouraxis::LayerContourMap &) { b.completed = false; },
                "边界A（中刀不退刀组合MDS）为空"},
        Refusal{"NoSlice", [](CombinedMds &, fouraxis::LayerContourMap &s) { s.erase(1); },
                "中刀MDS缺少对应切片外轮廓：层 1"},
        Refusal{"OpenByTwoMicrons",
                [](CombinedMds &b, fouraxis::LayerContourMap &) {
                    b.layers[0].poseLoop.back().position[1] += 0.002f;
                },
                "边界A存在未闭合切片，停止残料边界计算"},
        Refusal{"ThreePoses",
                [](CombinedMds &b, fouraxis::LayerContourMap &) { b.layers[1].poseLoop.resize(3); },
                "边界A存在未闭合切片，停止残料边界计算"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ResidualRegions, InputAndRegionRefusals)
{
    CombinedMds boundary = boundaryOf({square(6)});
    auto slices = slicesFor(boundary);
    // Without poses enough for a layer the input has nothing.
    CombinedMds thin = boundary;
    thin.layers[0].poseLoop.resize(2);
    try {
        fouraxis::buildMiddleMdsInput(kAxisAlongX, 20, thin, slices, {1, 0, 0}, 1.5f);
        ADD_FAILURE();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "中刀MDS没有可用层");
    }
    // A layer without slices names its height.
    fouraxis::LayerContourMap none;
    try {
        fouraxis::buildMiddleMdsInput(kAxisAlongX, 20, boundary, none, {1, 0, 0}, 1.5f);
        ADD_FAILURE();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "中刀MDS缺少对应切片外轮廓：层 0，MDS高度 0 mm");
    }
    // Three poses without a repeat are too few points for a closed contour.
    CombinedMds three = boundaryOf({{{10, -10}, {0, 10}, {-10, -10}}});
    three.layers[0].poseLoop.pop_back();
    const auto input =
        fouraxis::buildMiddleMdsInput(kAxisAlongX, 20, three, slicesFor(three), {1, 0, 0}, 1.5f);
    try {
        fouraxis::buildResidualRegions(input);
        ADD_FAILURE();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "中刀MDS没有有效闭合轮廓：层 0");
    }
}

// Without detours boundary A is the backbone's own closed loop, snapped to its slice.
TEST(ResidualRegions, BoundaryAFromABackboneWithoutDetours)
{
    const CombinedMds loops = boundaryOf({notched()});
    CombinedMds backbone = loops;
    for (auto &l : backbone.layers) {
        l.pieces = {l.poseLoop};
        l.pieceTags = {0};
        l.pieceFlags = {false};
        l.poseLoop.clear();
    }
    CombinedMds safe = backbone;
    for (auto &l : safe.layers) {
        l.pieces.clear();
        l.pieceTags.clear();
        l.pieceFlags.clear();
    }
    const auto slices = slicesFor(loops);
    const CombinedMds boundary =
        fouraxis::spliceBoundaryA(backbone, safe, {}, {}, slices, {1, 0, 0}, 0.5f, 1.5f, 30);
    ASSERT_EQ(boundary.layers.size(), 1u);
    EXPECT_GE(boundary.layers[0].poseLoop.size(), 4u);
    const auto regions = fouraxis::buildResidualRegions(
        fouraxis::buildMiddleMdsInput(kAxisAlongX, 20, boundary, slices, {1, 0, 0}, 1.5f));
    EXPECT_NEAR(netArea(regions.at(0).restRegions), referenceRestArea(notched()), 1e-3);
}

TEST(ResidualRegions, StopsWhenTheJobIsCancelled)
{
    const CombinedMds boundary = boundaryOf({square(8), notched()});
    const auto input = fouraxis::buildMiddleMdsInput(kAxisAlongX, 20, boundary, slicesFor(boundary),
                                                     {1, 0, 0}, 1.5f);
    InlineJobContext job;
    job.cancelRequested = true;
    EXPECT_THROW(fouraxis::buildResidualRegions(input, &job), JobCancelled);
}

TEST(ResidualRegions, PlannerRecordForTheMiddleTool)
{
    const auto tool = tridexel::makeBallCutter(4, 40, 1);
    const auto p = fouraxis::middleResidualPlannerParams(tool, 0.25f, 0.1f, 35, 5, -3, {2, 0, 0});
    EXPECT_FALSE(p.isFinish());
    EXPECT_FLOAT_EQ(p.layer_height_mm, 0.25f);
    EXPECT_FLOAT_EQ(p.atomic_spacing_mm, 0.1f);
    EXPECT_FLOAT_EQ(p.tool_tip_radius_mm, 2);
    EXPECT_FLOAT_EQ(p.tool_shank_radius_mm, 2);
    EXPECT_FLOAT_EQ(p.tool_length_mm, 40);
    EXPECT_FLOAT_EQ(p.accessibility_length_mm, 35);
    EXPECT_FLOAT_EQ(p.min_mds_segment_length_mm, 5);
    EXPECT_EQ(p.min_mds_segment_atoms, 0u); // negative: off
    EXPECT_EQ(p.short_run_min_segments, 1u);
    EXPECT_FLOAT_EQ(p.short_run_max_length_mm, 4);
    EXPECT_EQ(p.orientation_samples, 2000);
    EXPECT_EQ(p.direction_smoothing_iterations, 200);
    EXPECT_FLOAT_EQ(p.requested_slice_direction[0], 1); // normalised
    EXPECT_EQ(p.connection_strategy,
              fouraxis::layerplanner::LayerConnectionStrategy::Path4dClosedContours);
    EXPECT_THROW(fouraxis::middleResidualPlannerParams(tool, 0.25f, 0.1f, 35, 5, 5, {0, 0, 0}),
                 std::invalid_argument);
}

TEST(ResidualRegions, SnappingPutsEveryPoseOnItsSlicePlane)
{
    CombinedMds boundary = boundaryOf({square(6)});
    auto slices = slicesFor(boundary);
    for (auto &p : slices[0][0])
        p[0] = 0.25f;
    boundary.layers[0].poseLoop[2].position[0] = 0.31f;
    fouraxis::snapBoundaryAToSlices(boundary, slices, {1, 0, 0});
    for (const auto &p : boundary.layers[0].poseLoop)
        EXPECT_FLOAT_EQ(p.position[0], 0.25f);
    EXPECT_FLOAT_EQ(boundary.layers[0].height, 0.25f);
}

} // namespace residualtest

namespace residual_from_slices {

// A square bar along X, sliced every 1.5 mm: the middle tool's boundary A closes round every
// slice on its plane, on the bar's outline, and leaves no rest on a convex section; a zero
// slice axis is refused.
TEST(ResidualRegions, BoundaryAOfASlicedBarRunsRoundItsOutline)
{
    std::vector<fouraxis::MeshTriangle> bar;
    const double lo[3] = {0, -4, -4}, hi[3] = {12, 4, 4};
    fouraxistest::addBox(bar, lo, hi);
    const fouraxis::SliceSet slices = fouraxis::sliceMeshAlongAxis(bar, {1, 0, 0}, 1.5f, 1e-5f);
    ASSERT_FALSE(slices.contours.empty());
    fouraxis::RestParams rest;
    rest.roughTool = fouraxis::makeToolShape(0, 6, 6, 30, 0);
    rest.middleTool = fouraxis::makeToolShape(1, 3, 3, 30, 0);
    const fouraxis::FinishParams finish;
    const fouraxis::CombinedMds boundary =
        fouraxis::runMiddleResidualMds(slices, finish, rest, 0.1f);
    std::size_t closed = 0;
    for (const fouraxis::MdsLayer &layer : boundary.layers) {
        if (layer.poseLoop.empty())
            continue;
        ++closed;
        const auto &section = slices.contours.at(layer.layerIndex);
        for (const fouraxis::MdsPose &p : layer.poseLoop) {
            EXPECT_NEAR(p.position[0], section.front().front()[0], 1e-4);
            // The contacts run round the bar's silhouette, which for a prism is its square.
            const double out = std::max(std::fabs(p.position[1]), std::fabs(p.position[2])) - 4;
            EXPECT_NEAR(out, 0.0, 1e-3) << layer.layerIndex;
        }
    }
    EXPECT_GE(closed, slices.contours.size() - 2);
    const auto regions = fouraxis::buildResidualRegions(fouraxis::buildMiddleMdsInput(
        residualtest::kAxisAlongX, 20, boundary, slices.contours, {1, 0, 0}, 1.5f));
    EXPECT_TRUE(fouraxis::layersWithRest(regions).empty());

    fouraxis::SliceSet flat = slices;
    flat.axis = {0, 0, 0};
    EXPECT_THROW(fouraxis::runMiddleResidualMds(flat, finish, rest, 0.1f), std::invalid_argument);
}

} // namespace residual_from_slices
