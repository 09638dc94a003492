// Candidates and prepared pairs on rendered captures: the closed outlines of a box and a
// cylinder are found in both views with their shapes, matched across the views with
// 1-based ids, the same at any worker count; an empty table is an error only when a match
// is required.
#include "DrawnCanvas.h"
#include "SceneRequests.h"

#include <stockfinder/Detector.h>
#include <stockfinder/Error.h>
#include <stockfinder/Geometry.h>
#include <stockfinder/SourceProfile.h>
#include <stockfinder/internal/Candidates.h>
#include <stockfinder/internal/Ellipse.h>
#include <stockfinder/internal/MaskOps.h>
#include <stockfinder/internal/PreparedPair.h>

#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

namespace {

namespace detail = fenrik::sf::detail;
using fenrik::sf::Error;
using fenrik::sf::ErrorCode;
using fenrik::sf::Shape;
using fenrik::sf::test::SceneSetup;

struct ShapeCase {
    const char *name;
    std::vector<cv::Point> contour;
    Shape shape;
};

std::vector<cv::Point> circlePoints(cv::Point c, int r)
{
    std::vector<cv::Point> out;
    cv::ellipse2Poly(c, {r, r}, 0, 0, 360, 5, out);
    return out;
}

class ClassifyShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ClassifyShape, NamesTheOutline)
{
    EXPECT_EQ(detail::classifyShape(GetParam().contour), GetParam().shape);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClassifyShape,
    ::testing::Values(ShapeCase{"Rectangle", {{10, 10}, {110, 10}, {110, 60}, {10, 60}}, Shape::Rectangle},
                      ShapeCase{"TurnedRectangle", {{50, 10}, {130, 40}, {110, 90}, {30, 60}}, Shape::Rectangle},
                      ShapeCase{"Circle", circlePoints({100, 100}, 40), Shape::Circle},
                      ShapeCase{"Triangle", {{10, 10}, {110, 10}, {60, 90}}, Shape::Triangle},
                      ShapeCase{"LShape", {{0, 0}, {100, 0}, {100, 30}, {30, 30}, {30, 100}, {0, 100}}, Shape::Freeform},
                      ShapeCase{"Degenerate", {{0, 0}, {50, 0}, {50, 0}}, Shape::Freeform},
                      ShapeCase{"Empty", {}, Shape::Freeform}),
    [](const auto &p) { return std::string(p.param.name); });

struct Rendered {
    SceneSetup setup;
    fenrik::sf::test::RenderedScene scene;
    std::shared_ptr<const detail::Model> model;
};

Rendered rendered(std::vector<fenrik::sf::test::SceneObject> objects)
{
    Rendered r;
    r.setup.image_size = {800, 600};
    r.setup.focal_px = 950.0 * 800 / 1280;
    r.setup.supersample = 1;
    r.setup.objects = std::move(objects);
    r.scene = fenrik::sf::test::renderScene(r.setup);
    const fenrik::sf::Options o;
    r.model = fenrik::sf::Detector(detail::readSourceTexts(r.scene.camera_json, r.scene.calibration_json, o), o).model;
    return r;
}

const Rendered &boxAndCylinder()
{
    static const Rendered r = rendered({fenrik::sf::test::box({80, 50}, 60, 40, 10, 15),
                                        fenrik::sf::test::cylinder({170, 70}, 20, 20)});
    return r;
}

TEST(PreparedPair, FindsTheBoxAndTheCylinderInBothViews)
{
    const Rendered &r = boxAndCylinder();
    const fenrik::sf::PreparedPair pair = detail::preparePair(r.model, r.scene.images[0], r.scene.images[1], false);
    ASSERT_NE(pair.scene, nullptr);
    for (size_t v = 0; v < 2; ++v) {
        const auto &list = pair.candidates[v];
        ASSERT_EQ(list.size(), pair.scene->objects[v].size());
        bool rectangle = false, circle = false;
        for (size_t k = 0; k < list.size(); ++k) {
            EXPECT_EQ(list[k].id, int(k) + 1);
            rectangle = rectangle || list[k].shape == Shape::Rectangle;
            circle = circle || list[k].shape == Shape::Circle;
            ASSERT_EQ(list[k].raw_contour.size(), list[k].contour.size());
            // Image pixels, whole ones, inside the capture.
            for (const cv::Point2f &p : list[k].contour) {
                EXPECT_EQ(p.x, std::round(p.x));
                EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x < 800 && p.y < 600) << p;
            }
            if (k > 0) {
                EXPECT_GE(list[k - 1].area, list[k].area);
            }
        }
        EXPECT_TRUE(rectangle) << "view " << v;
        EXPECT_TRUE(circle) << "view " << v;
        EXPECT_TRUE(pair.fixtures[v].empty());
    }
    const cv::Mat copy = pair.undistortedImage(1);
    EXPECT_EQ(copy.size(), cv::Size(800, 600));
    EXPECT_NE(copy.data, pair.scene->images[1].data);
}

// Where view v sees a world point of the table plane (height 0) or of a top at height h.
cv::Point2d seen(const detail::Model &model, int view, const cv::Point2d &worldMm, double heightMm)
{
    return detail::project(detail::planeToImage(model, view, detail::signedZ(model, heightMm)), worldMm);
}

// The box's outline is its silhouette: its footprint on the bed and its top lie inside it
// and it hugs them. The cylinder's silhouette is no circle; its circle is the top's rim.
// Edge contours round a sharp corner off by a pixel or two (about 2 px/mm here), so up to
// 3 px inward at the points and 2 px outward along the outline; a fitted quad's corners
// a little more.
TEST(PreparedPair, OutlinesHoldTheRenderedObjectsInBothViews)
{
    const Rendered &r = boxAndCylinder();
    const auto pair = detail::preparePair(r.model, r.scene.images[0], r.scene.images[1], false);
    const auto &box = r.setup.objects[0];
    const auto &cyl = r.setup.objects[1];
    for (int v = 0; v < 2; ++v) {
        std::vector<cv::Point2f> boxPoints, cylPoints;
        const double a = box.angle_deg * M_PI / 180.0;
        const cv::Point2d u(std::cos(a), std::sin(a)), w(-u.y, u.x);
        for (double h : {0.0, box.height_mm})
            for (const auto &[su, sw] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
                boxPoints.emplace_back(seen(*r.model, v,
                                            box.center_mm + u * (su * box.length_mm / 2) + w * (sw * box.width_mm / 2),
                                            h));
        for (double h : {cyl.height_mm})
            for (int k = 0; k < 36; ++k)
                cylPoints.emplace_back(seen(*r.model, v,
                                            cyl.center_mm + cv::Point2d(std::cos(k * M_PI / 18), std::sin(k * M_PI / 18))
                                                                * cyl.radius_mm,
                                            h));
        for (const auto &[points, shape] : {std::pair{boxPoints, Shape::Rectangle}, {cylPoints, Shape::Circle}}) {
            std::vector<cv::Point2f> hull;
            cv::convexHull(points, hull);
            const fenrik::sf::Candidate *found = nullptr;
            for (const auto &c : pair.candidates[size_t(v)])
                if (c.shape == shape && cv::pointPolygonTest(c.contour, hull[0], false) >= -1.5)
                    found = &c;
            ASSERT_NE(found, nullptr) << "view " << v << " shape " << int(shape);
            for (const cv::Point2f &p : points)
                EXPECT_GE(cv::pointPolygonTest(found->contour, p, true), -3.0) << "view " << v << " " << p;
            const auto &outline = found->contour;
            if (outline.size() != 4) {
                for (const cv::Point2f &p : outline)
                    EXPECT_GE(cv::pointPolygonTest(hull, p, true), -2.0) << "view " << v << " " << p;
                continue;
            }
            // A four-corner outline lies along the silhouette's longest sides; where the
            // silhouette's corner is cut by a side face, the corner overshoots it a little.
            for (size_t k = 0; k < 4; ++k) {
                const cv::Point2f from = outline[k], to = outline[(k + 1) % 4];
                EXPECT_GE(cv::pointPolygonTest(hull, from, true), -3.5) << "view " << v << " corner " << from;
                for (float t = 0.2f; t < 0.85f; t += 0.1f)
                    EXPECT_GE(cv::pointPolygonTest(hull, from + t * (to - from), true), -2.0)
                        << "view " << v << " side " << from << " " << to << " at " << t;
            }
        }
    }
}

TEST(PreparedPair, IsTheSameAtAnyWorkerCount)
{
    const Rendered &r = boxAndCylinder();
    const auto all = detail::preparePair(r.model, r.scene.images[0], r.scene.images[1], false);
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const auto one = detail::preparePair(r.model, r.scene.images[0], r.scene.images[1], false);
    cv::setNumThreads(threads);
    for (size_t v = 0; v < 2; ++v) {
        ASSERT_EQ(all.candidates[v].size(), one.candidates[v].size());
        for (size_t k = 0; k < all.candidates[v].size(); ++k) {
            EXPECT_EQ(all.candidates[v][k].contour, one.candidates[v][k].contour);
            EXPECT_EQ(all.candidates[v][k].area, one.candidates[v][k].area);
        }
    }
}

TEST(PreparedPair, EmptyTableNeedsNoMatchOnlyWhenAllowed)
{
    const Rendered r = rendered({});
    const auto pair = detail::preparePair(r.model, r.scene.images[0], r.scene.images[1], true);
    ASSERT_NE(pair.scene, nullptr);
    EXPECT_TRUE(pair.candidates[0].empty());
    EXPECT_TRUE(pair.candidates[1].empty());
    EXPECT_TRUE(pair.fixtures[0].empty());
    try {
        detail::preparePair(r.model, r.scene.images[0], r.scene.images[1], false);
        FAIL() << "accepted";
    } catch (const Error &e) {
        EXPECT_EQ(e.code, ErrorCode::NotFound);
        EXPECT_STREQ(e.what(), "No corresponding closed geometric candidates");
    }
}

TEST(PreparedPair, RefusesABadViewAndAnEmptyPair)
{
    const Rendered &r = boxAndCylinder();
    cv::Mat half;
    cv::resize(r.scene.images[1], half, {400, 300});
    EXPECT_THROW(detail::preparePair(r.model, r.scene.images[0], half, true), Error);
    const fenrik::sf::PreparedPair none;
    for (int view : {-1, 0, 2}) {
        try {
            (view == 0 ? none : detail::preparePair(r.model, r.scene.images[0], r.scene.images[1], true))
                .undistortedImage(view);
            FAIL() << "view " << view;
        } catch (const Error &e) {
            EXPECT_EQ(e.code, ErrorCode::InvalidInput);
            EXPECT_STREQ(e.what(), "Invalid prepared pair or view");
        }
    }
}

// Detection on a drawn canvas seen straight on (the view's homography the identity): a
// coloured plate with a pocket and a smaller one with a bore, at the default 3 px/mm. The
// pocket is only 8 grey levels darker than its plate and the bore 7 and of another hue: too
// faint for the hole finder, left to the internal searches.
struct DrawnTable {
    detail::Model model;
    cv::Mat image;
    detail::View view;
    std::vector<cv::Point2f> plate, pocket, disc, bore;
};

const DrawnTable &drawnTable()
{
    static const DrawnTable t = [] {
        DrawnTable d;
        d.model = *boxAndCylinder().model;
        d.plate = detail::orderedCorners(cv::RotatedRect({220, 200}, {260, 170}, 6));
        d.pocket = detail::orderedCorners(cv::RotatedRect({190, 190}, {100, 60}, 6));
        d.disc = detail::orderedCorners(cv::RotatedRect({480, 230}, {150, 110}, -4));
        d.bore = detail::ellipsePolygon(cv::RotatedRect({480, 230}, {60, 60}, 0));
        d.image = fenrik::sf::test::drawnCanvas(
            {640, 420},
            [&](cv::Mat &big) {
                fenrik::sf::test::fillDrawn(big, d.plate, cv::Scalar(40, 130, 210));
                fenrik::sf::test::fillDrawn(big, d.pocket, cv::Scalar(40, 122, 200));
                fenrik::sf::test::fillDrawn(big, d.disc, cv::Scalar(200, 150, 60));
                fenrik::sf::test::fillDrawn(big, d.bore, cv::Scalar(115, 142, 84));
            },
            17);
        d.view.homography = cv::Matx33d::eye();
        d.view.size = d.image.size();
        d.view.mask = cv::Mat(d.image.size(), CV_8UC1, cv::Scalar(255));
        return d;
    }();
    return t;
}

std::vector<detail::Object> detectDrawn(const DrawnTable &t, int maxCandidates = 64)
{
    detail::Model model = t.model;
    model.options.max_candidates = maxCandidates;
    return detail::detect(model, t.image, t.view.mask, t.view);
}

// The candidate whose outline covers the polygon by an IoU above 0.9, or null.
const fenrik::sf::Candidate *covering(const std::vector<fenrik::sf::Candidate> &list,
                                      const std::vector<cv::Point2f> &polygon, cv::Size size)
{
    const cv::Mat truth = detail::polygonMask(size, polygon);
    for (const auto &c : list)
        if (detail::iou(detail::polygonMask(size, c.contour), truth) > 0.9)
            return &c;
    return nullptr;
}

TEST(DetectCandidates, PlatesCarryTheirPocketAndBore)
{
    const DrawnTable &t = drawnTable();
    const auto found = detectDrawn(t);
    std::vector<fenrik::sf::Candidate> top;
    for (const auto &o : found)
        top.push_back(o.candidate);
    const auto *plate = covering(top, t.plate, t.image.size());
    const auto *disc = covering(top, t.disc, t.image.size());
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(plate->shape, Shape::Rectangle);
    const auto *pocket = covering(plate->children, t.pocket, t.image.size());
    ASSERT_NE(pocket, nullptr);
    EXPECT_TRUE(pocket->inner);
    EXPECT_EQ(pocket->shape, Shape::Rectangle);
    const auto *bore = covering(disc->children, t.bore, t.image.size());
    ASSERT_NE(bore, nullptr);
    EXPECT_TRUE(bore->inner);
    EXPECT_EQ(bore->shape, Shape::Circle);
    // Each feature belongs to the one region that holds it.
    EXPECT_EQ(covering(plate->children, t.bore, t.image.size()), nullptr);
    EXPECT_EQ(covering(disc->children, t.pocket, t.image.size()), nullptr);
    for (size_t k = 1; k < found.size(); ++k)
        EXPECT_GE(found[k - 1].candidate.area, found[k].candidate.area);
}

TEST(DetectCandidates, KeepsOnlyTheLargestWhenCapped)
{
    const DrawnTable &t = drawnTable();
    const auto all = detectDrawn(t);
    const auto one = detectDrawn(t, 1);
    ASSERT_GE(all.size(), 2u);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].candidate.contour, all[0].candidate.contour);
    EXPECT_TRUE(detectDrawn(t, 0).empty());
}

TEST(DetectCandidates, IsTheSameAtAnyWorkerCount)
{
    const DrawnTable &t = drawnTable();
    const auto all = detectDrawn(t);
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const auto one = detectDrawn(t);
    cv::setNumThreads(threads);
    ASSERT_EQ(all.size(), one.size());
    for (size_t k = 0; k < all.size(); ++k) {
        EXPECT_EQ(all[k].candidate.contour, one[k].candidate.contour);
        EXPECT_EQ(all[k].candidate.area, one[k].candidate.area);
        ASSERT_EQ(all[k].candidate.children.size(), one[k].candidate.children.size());
        for (size_t c = 0; c < all[k].candidate.children.size(); ++c)
            EXPECT_EQ(all[k].candidate.children[c].contour, one[k].candidate.children[c].contour);
    }
}

// One pocket found twice fits to the same quad; a bore's edge loop and its bridged loop
// differ by a few pixels of radius. A bore on the pocket's floor is a region of its own.
TEST(DropRepeatedChildren, KeepsTheFirstOfEachRegionAndNestedSmallerOnes)
{
    const cv::Size size(300, 200);
    auto child = [&](std::vector<cv::Point2f> outline, Shape shape) {
        detail::Object c;
        c.contour = std::move(outline);
        c.mask = detail::polygonMask(size, c.contour);
        c.candidate.shape = shape;
        c.candidate.inner = true;
        return c;
    };
    auto circle = [](cv::Point2f centre, float r) {
        return detail::ellipsePolygon(cv::RotatedRect(centre, {2 * r, 2 * r}, 0));
    };
    const std::vector<cv::Point2f> pocket{{40, 40}, {140, 40}, {140, 110}, {40, 110}};
    detail::Object parent;
    parent.children = {child(pocket, Shape::Rectangle), child(circle({220, 100}, 26), Shape::Circle),
                       child(pocket, Shape::Rectangle), child(circle({220, 101}, 21), Shape::Circle),
                       child(circle({90, 75}, 15), Shape::Circle)};
    // The repeated pocket's own mask is the smaller one its search drew; only outlines count.
    parent.children[2].mask = detail::polygonMask(size, {{50, 50}, {130, 50}, {130, 100}, {50, 100}});
    detail::dropRepeatedChildren(size, parent);
    ASSERT_EQ(parent.children.size(), 3u);
    EXPECT_EQ(parent.children[0].contour, pocket);
    EXPECT_EQ(parent.children[1].contour, circle({220, 100}, 26));
    EXPECT_EQ(parent.children[2].contour, circle({90, 75}, 15));
}

} // namespace
