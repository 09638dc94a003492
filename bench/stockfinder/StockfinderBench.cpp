// One detection on two 12-megapixel frames (4000 x 3000) of a rendered scene with three
// workpieces, with all OpenCV workers and with one; the results must be the same text, or
// the run ends with an error. The same scene again with a pocket, a bore and a boss in the
// workpieces and two clamps beside them, for the inner-region and fixture searches. Beside it
// the own bilinear colour warp and cv::warpPerspective on the same frame and homography. Quad
// fitting of six rectangles on one 1200 x 900 canvas, with the canvas gradients made once and
// made anew for every outline, and the frame-region search on that canvas with its largest
// opening by OpenCV and run by run. The surface texture of one frame, and of the part of it
// a detection reads. Then the height of one flat top on a 12-megapixel pair: one trial in
// its window and on whole images, and the whole search. The agreed top of a drawn 80 x 50 mm
// plate on the same pair, from both routines, at one and at all OpenCV workers, and its whole
// measurement at a given height and with the height searched. The consensus height search of
// that plate as an inner rectangle over the whole -20..100 mm range, beside the plain
// search's trials.
//
//   stockfinder_bench [benchmark flags]

#include "DrawnCanvas.h"
#include "SyntheticScene.h"

#include <stockfinder/Geometry.h>
#include <stockfinder/Scene.h>
#include <stockfinder/internal/Ellipse.h>
#include <stockfinder/internal/FrameRegions.h>
#include <stockfinder/internal/MaskOps.h>
#include <stockfinder/internal/QuadFit.h>
#include <stockfinder/internal/Texture.h>
#ifdef FENRIK_BENCH_HEIGHTS
#include "HeightFixture.h"

#include "DrawnPair.h"

#include <stockfinder/internal/Consensus.h>
#include <stockfinder/internal/ConsensusHeight.h>
#include <stockfinder/internal/HeightSampling.h>
#include <stockfinder/internal/Texture.h>
#include <stockfinder/internal/Measurement.h>
#endif

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

using fenrik::sf::test::SceneObject;
using fenrik::sf::test::SceneSetup;

struct Fixture {
    SceneSetup setup;
    fenrik::sf::SceneRequest request;
};

Fixture makeFixture(bool features)
{
    Fixture out;
    SceneSetup &s = out.setup;
    s.image_size = {4000, 3000};
    s.focal_px = 950.0 * 4000 / 1280;
    s.supersample = 1;
    s.noise_sigma = 2.0;
    auto box = [](cv::Point2d c, double l, double w, double a, double h) {
        SceneObject o;
        o.center_mm = c;
        o.length_mm = l;
        o.width_mm = w;
        o.angle_deg = a;
        o.height_mm = h;
        return o;
    };
    SceneObject cylinder;
    cylinder.kind = SceneObject::Kind::Cylinder;
    cylinder.center_mm = {170, 90};
    cylinder.radius_mm = 18;
    cylinder.height_mm = 22;
    s.objects = {box({60, 40}, 70, 40, 8, 20), box({150, 20}, 40, 30, -15, 12), cylinder};
    if (features) {
        using fenrik::sf::test::InnerFeature;
        InnerFeature pocket;
        pocket.offset_mm = {-15, 0};
        pocket.length_mm = 24;
        pocket.width_mm = 16;
        InnerFeature bore;
        bore.kind = InnerFeature::Kind::Bore;
        bore.round = true;
        bore.offset_mm = {17, 2};
        bore.radius_mm = 7;
        bore.through = true;
        InnerFeature boss;
        boss.kind = InnerFeature::Kind::Boss;
        boss.offset_mm = {0, 0};
        boss.length_mm = 18;
        boss.width_mm = 14;
        boss.depth_mm = 5;
        s.objects[0].features = {pocket, bore};
        s.objects[1].features = {boss};
        s.objects.push_back(fenrik::sf::test::clamp({60, 95}, 3));
        s.objects.push_back(fenrik::sf::test::clamp({215, 60}, 85));
    }
    const auto scene = fenrik::sf::test::renderScene(s);
    out.request.camera_json = scene.camera_json;
    out.request.calibration_json = scene.calibration_json;
    for (int v = 0; v < 2; ++v) {
        out.request.captures[size_t(v)].image = scene.images[size_t(v)];
        out.request.captures[size_t(v)].machine_y_mm = s.capture_y_mm[size_t(v)];
    }
    return out;
}

const Fixture &fixture()
{
    static const Fixture f = makeFixture(false);
    return f;
}

const Fixture &featureFixture()
{
    static const Fixture f = makeFixture(true);
    return f;
}

// Runs the detection at the benchmark's worker count (0: all) and checks the categories'
// sizes and that the text is the same at every worker count.
void detect(benchmark::State &state, const Fixture &f, const std::map<std::string, size_t> &expected,
            std::string &reference)
{
    const int previous = cv::getNumThreads();
    cv::setNumThreads(int(state.range(0)) == 0 ? -1 : int(state.range(0)));
    std::string text;
    for (auto _ : state) {
        const fenrik::sf::SceneResult r = fenrik::sf::detectWorkpiece(f.request);
        text = fenrik::sf::sceneResultJson(r);
        benchmark::DoNotOptimize(text);
    }
    cv::setNumThreads(previous);
    const fenrik::sf::SceneResult r = fenrik::sf::detectWorkpiece(f.request);
    if (r.status != "ok") {
        state.SkipWithError(("detection failed: " + r.error).c_str());
        return;
    }
    for (const auto &[key, count] : expected)
        if (r.categories.at(key).size() != count) {
            state.SkipWithError(("wrong number of regions in " + key).c_str());
            return;
        }
    if (reference.empty())
        reference = text;
    else if (reference != text)
        state.SkipWithError("the result depends on the worker count");
    state.counters["threads"] = double(state.range(0) == 0 ? cv::getNumThreads() : state.range(0));
}

void BM_DetectTwelveMegapixelPair(benchmark::State &state)
{
    static std::string reference;
    detect(state, fixture(), {{"normal", 3}}, reference);
}
BENCHMARK(BM_DetectTwelveMegapixelPair)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DetectFeaturesAndClamps(benchmark::State &state)
{
    static std::string reference;
    detect(state, featureFixture(),
           {{"normal", 3}, {"groove_rectangle", 1}, {"groove_circle", 1}, {"protrusion_rectangle", 1}}, reference);
}
BENCHMARK(BM_DetectFeaturesAndClamps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

cv::Matx33d benchHomography()
{
    return {0.9, 0.05, 30.0, -0.04, 0.95, 12.0, 1e-5, -2e-5, 1.0};
}

void BM_OwnColourWarp(benchmark::State &state)
{
    const cv::Mat &image = fixture().request.captures[0].image;
    for (auto _ : state)
        benchmark::DoNotOptimize(fenrik::sf::detail::warp(image, benchHomography(), image.size(), false));
}
BENCHMARK(BM_OwnColourWarp)->Unit(benchmark::kMillisecond);

void BM_OpenCvWarpPerspective(benchmark::State &state)
{
    const cv::Mat &image = fixture().request.captures[0].image;
    cv::Mat out;
    for (auto _ : state) {
        cv::warpPerspective(image, out, cv::Mat(benchHomography()), image.size(), cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar::all(0));
        benchmark::DoNotOptimize(out);
    }
    const cv::Mat own = fenrik::sf::detail::warp(image, benchHomography(), image.size(), false);
    const cv::Rect inner(100, 100, image.cols - 200, image.rows - 200);
    cv::Mat diff;
    cv::absdiff(own(inner), out(inner), diff);
    double maxDiff = 0.0;
    cv::minMaxLoc(diff.reshape(1), nullptr, &maxDiff);
    state.counters["max_diff_grey"] = maxDiff;
}
BENCHMARK(BM_OpenCvWarpPerspective)->Unit(benchmark::kMillisecond);

// The surface texture of one 12-megapixel frame; Arg: OpenCV workers, 0 for all.
void BM_SurfaceTexture(benchmark::State &state)
{
    const cv::Mat &image = fixture().request.captures[0].image;
    const int threads = cv::getNumThreads();
    if (state.range(0) > 0)
        cv::setNumThreads(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fenrik::sf::detail::texture(image));
    cv::setNumThreads(threads);
}
BENCHMARK(BM_SurfaceTexture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same over the part of the frame a detection of the scene reads: its three workpieces'
// boxes with the guard band; Arg: OpenCV workers, 0 for all.
void BM_SurfaceTextureOfObjects(benchmark::State &state)
{
    const cv::Mat &image = fixture().request.captures[0].image;
    const cv::Rect region(985, 815, 1880, 1246);
    const int threads = cv::getNumThreads();
    if (state.range(0) > 0)
        cv::setNumThreads(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(fenrik::sf::detail::texture(image, region));
    cv::setNumThreads(threads);
}
BENCHMARK(BM_SurfaceTextureOfObjects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A round pocket on a noisy 400 x 400 canvas from a seed 4 px off: the edge snap beside a
// direct fit to Canny points; centre_err_px is the distance from the true centre.
cv::Mat roundPocketCanvas()
{
    cv::Mat canvas(400, 400, CV_8UC3, cv::Scalar(150, 160, 170));
    cv::Mat noise(canvas.size(), CV_8UC3);
    cv::RNG(5).fill(noise, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(20));
    canvas += noise;
    cv::circle(canvas, {200, 200}, 60, cv::Scalar(40, 60, 120), cv::FILLED, cv::LINE_AA);
    return canvas;
}

void BM_SnapRoundOutline(benchmark::State &state)
{
    const cv::Mat canvas = roundPocketCanvas();
    const auto seed = fenrik::sf::detail::ellipsePolygon(cv::RotatedRect({204.f, 197.f}, {128.f, 124.f}, 0.f));
    std::vector<cv::Point2f> out;
    for (auto _ : state)
        benchmark::DoNotOptimize(out = fenrik::sf::detail::refineEllipse(canvas, seed, cv::Mat(), 12, true));
    const cv::RotatedRect e = out.empty() ? cv::RotatedRect() : cv::fitEllipse(out);
    state.counters["centre_err_px"] = cv::norm(cv::Point2f(e.center) - cv::Point2f(200, 200));
}
BENCHMARK(BM_SnapRoundOutline)->Unit(benchmark::kMillisecond);

void BM_FitEllipseDirectToCanny(benchmark::State &state)
{
    const cv::Mat canvas = roundPocketCanvas();
    cv::RotatedRect e;
    for (auto _ : state) {
        cv::Mat gray, edges;
        cv::cvtColor(canvas, gray, cv::COLOR_BGR2GRAY);
        cv::GaussianBlur(gray, gray, {5, 5}, 1.0);
        cv::Canny(gray, edges, 35, 90);
        std::vector<cv::Point> points;
        cv::findNonZero(edges, points);
        e = cv::fitEllipseDirect(points);
        benchmark::DoNotOptimize(e);
    }
    state.counters["centre_err_px"] = cv::norm(cv::Point2f(e.center) - cv::Point2f(200, 200));
}
BENCHMARK(BM_FitEllipseDirectToCanny)->Unit(benchmark::kMillisecond);

// Six turned rectangles on a 1200 x 900 canvas and their rough outlines.
struct QuadScene {
    cv::Mat canvas;
    std::vector<std::vector<cv::Point2f>> truth;
    std::vector<std::vector<cv::Point2f>> outlines;
};

const QuadScene &quadScene()
{
    static const QuadScene scene = [] {
        QuadScene q;
        for (int k = 0; k < 6; ++k) {
            const cv::RotatedRect r({200.0f + 380.0f * float(k % 3), 220.0f + 440.0f * float(k / 3)},
                                    {260.0f - 20.0f * float(k), 160.0f + 10.0f * float(k)}, -20.0f + 8.0f * float(k));
            q.truth.push_back(fenrik::sf::detail::orderedCorners(r));
            std::vector<cv::Point2f> rough;
            for (const cv::Point2f &p : q.truth.back())
                rough.push_back(p + cv::Point2f(2.5f, -2.0f));
            q.outlines.push_back(rough);
        }
        q.canvas = fenrik::sf::test::drawnCanvas(
            {1200, 900},
            [&](cv::Mat &big) {
                for (const auto &t : q.truth)
                    fenrik::sf::test::fillDrawn(big, t, cv::Scalar(190, 200, 210));
            },
            3);
        return q;
    }();
    return scene;
}

void countFitted(benchmark::State &state, const std::vector<std::vector<cv::Point2f>> &quads)
{
    const QuadScene &q = quadScene();
    double worst = 0.0;
    for (size_t k = 0; k < quads.size(); ++k)
        for (size_t c = 0; c < quads[k].size(); ++c)
            worst = std::max(worst, double(cv::norm(quads[k][c] - q.truth[k][c])));
    state.counters["fitted"] = double(std::count_if(quads.begin(), quads.end(), [](const auto &x) { return x.size() == 4; }));
    state.counters["worst_corner_px"] = worst;
}

void BM_FitQuadsSharedGradients(benchmark::State &state)
{
    const QuadScene &q = quadScene();
    std::vector<std::vector<cv::Point2f>> quads;
    for (auto _ : state) {
        quads.clear();
        const fenrik::sf::detail::QuadEdges edges = fenrik::sf::detail::quadEdges(q.canvas, cv::Mat());
        for (const auto &outline : q.outlines) {
            auto fitted = fenrik::sf::detail::fitImageQuads(edges, outline);
            quads.push_back(fitted.empty() ? std::vector<cv::Point2f>{} : fitted.front());
        }
        benchmark::DoNotOptimize(quads);
    }
    countFitted(state, quads);
}
BENCHMARK(BM_FitQuadsSharedGradients)->Unit(benchmark::kMillisecond);

void BM_FitQuadsGradientsPerOutline(benchmark::State &state)
{
    const QuadScene &q = quadScene();
    std::vector<std::vector<cv::Point2f>> quads;
    for (auto _ : state) {
        quads.clear();
        for (const auto &outline : q.outlines)
            quads.push_back(fenrik::sf::detail::fitImageQuad(q.canvas, outline, cv::Mat()));
        benchmark::DoNotOptimize(quads);
    }
    countFitted(state, quads);
}
BENCHMARK(BM_FitQuadsGradientsPerOutline)->Unit(benchmark::kMillisecond);

// The frame-region search of one view on the same canvas: three channels, four thresholds
// and three openings, every quad fit on the gradients made once.
void BM_FrameRegions(benchmark::State &state)
{
    const QuadScene &q = quadScene();
    const cv::Mat roi(q.canvas.size(), CV_8UC1, cv::Scalar(255));
    std::vector<fenrik::sf::detail::Object> found;
    for (auto _ : state) {
        found = fenrik::sf::detail::frameRegions(q.canvas, roi, 400.0, 1e6, cv::Mat(), cv::Mat());
        benchmark::DoNotOptimize(found);
    }
    state.counters["records"] = double(found.size());
}
BENCHMARK(BM_FrameRegions)->Unit(benchmark::kMillisecond);

// The largest elliptic opening of that search at the default 3 px/mm (79 px) on a canvas of
// the default board, by OpenCV (Arg 0) and run by run (Arg 1); the same pixels.
void BM_EllipticOpening(benchmark::State &state)
{
    cv::Mat mask(666, 915, CV_8UC1);
    cv::RNG rng(7);
    rng.fill(mask, cv::RNG::UNIFORM, 0, 256);
    mask = mask > 100;
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_ELLIPSE, {79, 79});
    cv::Mat out;
    for (auto _ : state) {
        if (state.range(0) == 0)
            cv::morphologyEx(mask, out, cv::MORPH_OPEN, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                             cv::morphologyDefaultBorderValue());
        else
            out = fenrik::sf::detail::openedByRows(mask, element);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_EllipticOpening)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

#ifdef FENRIK_BENCH_HEIGHTS
// The height of one flat top on a 12-megapixel pair: one trial as the search runs it
// (Arg 0), the same trial on whole-image masks (Arg 1), and the whole search at all
// workers and at one.
const fenrik::sf::test::HeightFixture &heightFixture()
{
    static const fenrik::sf::test::HeightFixture f(-20.0, 100.0, {4000, 3000});
    return f;
}

const fenrik::sf::test::TopFace &heightFace()
{
    static const fenrik::sf::test::TopFace face = heightFixture().face(18.0, 70.0, 45.0, 5u);
    return face;
}

void BM_HeightTrial(benchmark::State &state)
{
    const auto &f = heightFixture();
    const auto &face = heightFace();
    const auto &m = f.model();
    const cv::Matx33d H = fenrik::sf::detail::heightHomography(m, 18.0);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(
                fenrik::sf::detail::heightScore(m, face.regions[0], face.regions[1], face.textures, 18.0, 1.0));
        } else {
            cv::Mat a, b;
            cv::warpPerspective(face.regions[0].mask, a, cv::Mat(H), face.regions[1].mask.size(), cv::INTER_NEAREST);
            cv::erode(a, a, cv::Mat::ones(5, 5, CV_8U));
            cv::erode(face.regions[1].mask, b, cv::Mat::ones(5, 5, CV_8U));
            benchmark::DoNotOptimize(cv::countNonZero(a & b));
            benchmark::DoNotOptimize(fenrik::sf::detail::maskedCorrelation(
                face.textures, {face.regions[0].mask, face.regions[1].mask}, H));
        }
    }
}
BENCHMARK(BM_HeightTrial)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FindHeight(benchmark::State &state)
{
    const auto &face = heightFace();
    fenrik::sf::HeightSample best{};
    const int threads = cv::getNumThreads();
    if (state.range(0) > 0)
        cv::setNumThreads(int(state.range(0)));
    for (auto _ : state) {
        std::vector<fenrik::sf::HeightSample> samples;
        best = fenrik::sf::detail::findHeight(heightFixture().model(), face.regions[0], face.regions[1], face.textures,
                                              samples);
    }
    cv::setNumThreads(threads);
    if (std::abs(best.height - 18.0) > 0.2)
        state.SkipWithError("height off the truth");
    state.counters["height_mm"] = best.height;
}
// Arg: OpenCV workers, 0 for all.
BENCHMARK(BM_FindHeight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// A plate 18 mm high drawn on the height fixture's 12-megapixel pair.
const std::shared_ptr<fenrik::sf::detail::Scene> &plateScene()
{
    static const auto scene = [] {
        namespace test = fenrik::sf::test;
        const auto &m = heightFixture().model();
        const test::DrawnTop top{test::plate(test::middle(m), 80.0, 50.0), 18.0};
        return test::drawnScene(heightFixture().detector().model, {{top, top}}, false);
    }();
    return scene;
}

// Arg 0: top consensus, 1: frame consensus; second arg: OpenCV workers, 0 for all.
void BM_Consensus(benchmark::State &state)
{
    namespace detail = fenrik::sf::detail;
    const auto &scene = *plateScene();
    const double z = detail::signedZ(*scene.model, 18.0);
    const int threads = cv::getNumThreads();
    if (state.range(1) > 0)
        cv::setNumThreads(int(state.range(1)));
    detail::Consensus c;
    for (auto _ : state)
        c = state.range(0) == 0 ? detail::topConsensus(scene, scene.objects[0][0], scene.objects[1][0], z)
                                : detail::frameConsensus(scene, scene.objects[0][0], scene.objects[1][0], z);
    cv::setNumThreads(threads);
    const double length = std::max(c.rect.size.width, c.rect.size.height) * 0.25;
    if (std::abs(length - 80.0) > 1.0)
        state.SkipWithError("length off the truth");
    state.counters["length_mm"] = length;
}
BENCHMARK(BM_Consensus)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

void BM_MeasureGivenHeight(benchmark::State &state)
{
    fenrik::sf::PreparedPair pair;
    pair.scene = plateScene();
    fenrik::sf::MeasureRequest request;
    request.surface_height = 18.0;
    fenrik::sf::Measurement m;
    for (auto _ : state)
        m = heightFixture().detector().measure(pair, 1, request);
    if (std::abs(m.length - 80.0) > 1.0)
        state.SkipWithError("length off the truth");
    state.counters["width_mm"] = m.width;
}
BENCHMARK(BM_MeasureGivenHeight)->Unit(benchmark::kMillisecond);

// The same plate with its height searched.
void BM_MeasureSearchedHeight(benchmark::State &state)
{
    fenrik::sf::PreparedPair pair;
    pair.scene = plateScene();
    fenrik::sf::Measurement m;
    for (auto _ : state)
        m = heightFixture().detector().measure(pair, 1, {});
    if (std::abs(m.length - 80.0) > 1.0 || std::abs(m.height - 18.0) > 0.2)
        state.SkipWithError("length or height off the truth");
    state.counters["height_mm"] = m.height;
}
BENCHMARK(BM_MeasureSearchedHeight)->Unit(benchmark::kMillisecond);

// The fallback search: every trial an agreed outline, so this is the price of one region
// the plain search gave up on. Counters: trials stored and the height found.
void BM_ConsensusHeightSearch(benchmark::State &state)
{
    namespace detail = fenrik::sf::detail;
    const auto &scene = *plateScene();
    std::array<detail::Object, 2> o{scene.objects[0][0], scene.objects[1][0]};
    for (detail::Object &x : o)
        x.candidate.inner = true;
    const std::array<cv::Mat, 2> textures{detail::texture(scene.images[0]), detail::texture(scene.images[1])};
    fenrik::sf::HeightSample best{};
    std::vector<fenrik::sf::HeightSample> samples;
    for (auto _ : state) {
        samples.clear();
        detail::Consensus outline;
        if (!detail::consensusHeightSearch(scene, o[0], o[1], textures, best, samples, outline))
            state.SkipWithError("no height");
    }
    if (std::abs(best.height - 18.0) > 0.3)
        state.SkipWithError("height off the truth");
    state.counters["height_mm"] = best.height;
    state.counters["trials"] = double(samples.size());
}
BENCHMARK(BM_ConsensusHeightSearch)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

BENCHMARK_MAIN();
