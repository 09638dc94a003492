/*
 * Ray traces two views of a table with workpieces and writes calibration documents for the very
 * cameras it drew with, so pictures and calibration agree. renderScene flattens the objects into
 * boxes and cylinders, fetches the ray direction of each sample, and lets every ray keep its
 * nearest hit, coloured by noise fixed to the surface. The machine and pixel helpers compute
 * expected positions from the same setup. Coordinates are those of the board plane, with z = 0 on
 * it, so heights go through worldZ first. Rows are traced in parallel, with noise cells per thread
 * and ray directions shared under a lock.
 */
#include "SyntheticScene.h"

#include <cstring>
#include <nlohmann/json.hpp>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>

namespace fenrik::sf::test {

namespace {

constexpr double kPlaneHeightMm = 3.0; // the calibration board's plane above the table

// The table, height 0, lies at z = 3, and the top of an 8 mm clamp at z = -5: the higher a point,
// the smaller its z.
double worldZ(double heightMm)
{
    return kPlaneHeightMm - heightMm; // z points down into the table
}

// A fixed value for a lattice point and seed, so a surface looks alike in both views and in every
// run. The arithmetic is unsigned because wrapping is then defined, also for negative coordinates.
double hashNoise(int x, int y, unsigned seed)
{
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // k / 0xffffff is k's 24 bits repeated after the point; the first three repeats, summed,
    // round to the same double as the division for every k, without its cost.
    const double k = double(h & 0xffffff);
    // The ends of the range are reached: k = 0 gives -1 and k = 0xffffff gives 1.
    return (k * 0x1p-24 + k * 0x1p-48 + k * 0x1.000001p-72) * 2.0 - 1.0;
}

// std::floor as an int, without the library call, for the scenes' coordinates.
int floorInt(double x)
{
    // The conversion cuts towards zero, so negative fractions need one step down: -0.25 becomes 0,
    // which is greater than x, and the result is -1, while -2.0 stays -2. The value has to fit an
    // int.
    const int i = int(x);
    return double(i) > x ? i - 1 : i;
}

// The noise at a cell's four corners. Neighbouring rays mostly fall in the cell the last
// one did: its corners are kept, one cell for each octave.
struct Cell {
    int ix = 0;
    int iy = 0;
    unsigned seed = 0;
    // Needed because the zeros above are a real cell and seed: without the flag, the first lookup
    // there would take the unset corners for known ones.
    bool known = false;
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
};

// Blends the noise of the four corners around the point, so the result stays between -1 and 1. The
// cell only saves work; its position and seed are compared, so a stale one is refilled.
double valueNoise(double x, double y, unsigned seed, Cell &cell)
{
    const int ix = floorInt(x), iy = floorInt(y);
    double tx = x - double(ix), ty = y - double(iy);
    // Smooths the weight so that its slope is zero at both cell borders, which keeps creases from
    // showing along the lattice. A weight of 0.25 becomes 0.0625 * 2.5 = 0.15625.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    if (!cell.known || cell.ix != ix || cell.iy != iy || cell.seed != seed) {
        cell.a = hashNoise(ix, iy, seed);
        cell.b = hashNoise(ix + 1, iy, seed);
        cell.c = hashNoise(ix, iy + 1, seed);
        cell.d = hashNoise(ix + 1, iy + 1, seed);
        cell.ix = ix;
        cell.iy = iy;
        cell.seed = seed;
        cell.known = true;
    }
    const double a = cell.a, b = cell.b, c = cell.c, d = cell.d;
    return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
}

// Features from about 1 to 8 mm, the same on a surface point in every view.
double texture(double u, double v, unsigned seed)
{
    // Each worker thread keeps its own cells.
    thread_local std::array<Cell, 4> cells;
    // Periods of 8, 4, 2 and 1 mm: their reciprocals are exact.
    double sum = 0.0, amplitude = 0.5, frequency = 0.125;
    // The amplitudes are 0.5, 0.3, 0.18 and 0.108, so the sum stays within 1.088 on either side of
    // zero.
    for (int octave = 0; octave < 4; ++octave) {
        // A seed of its own for each octave keeps the octaves from repeating one pattern at
        // different scales.
        sum += amplitude * valueNoise(u * frequency, v * frequency, seed + unsigned(octave) * 101u,
                                      cells[size_t(octave)]);
        amplitude *= 0.6;
        frequency *= 2.0;
    }
    return sum;
}

// Depends on x and y alone, so a through pocket that shows the bed continues the pattern around
// the workpiece.
cv::Vec3d bedColour(const cv::Vec3d &w)
{
    const double n = texture(w[0], w[1], 999u);
    return {70.0 * (1.0 + 0.35 * n), 72.0 * (1.0 + 0.35 * n), 75.0 * (1.0 + 0.35 * n)};
}

// The nearest hit so far along one ray. The intersect functions leave it alone unless they find
// something nearer than t. The unit of t is the length of the ray's direction vector, so values
// compare only within one ray.
struct Hit {
    double t = std::numeric_limits<double>::infinity();
    cv::Vec3d colour;
};

// The result is not limited to 255; renderScene clamps when it writes the pixel.
cv::Vec3d shade(const cv::Scalar &colour, double factor)
{
    return {colour[0] * factor, colour[1] * factor, colour[2] * factor};
}

// Where a ray that entered a pocket's opening at tNear (box frame p + q t) ends: on the
// floor (or the bed, through), or on the first wall it meets.
bool intersectPocket(const SceneObject &o, const InnerFeature &f, const cv::Vec3d &p, const cv::Vec3d &q,
                     double tNear, const cv::Vec3d &C, const cv::Vec3d &d, Hit &hit)
{
    // The point where the ray crosses the top face, in the box frame. On or outside the outline
    // the function returns false and leaves the hit unchanged, so the caller can try the next
    // feature or paint the top.
    const cv::Vec3d l = p + q * tNear;
    const double fx = l[0] - f.offset_mm.x, fy = l[1] - f.offset_mm.y;
    if (f.round ? std::hypot(fx, fy) >= f.radius_mm
                : std::abs(fx) >= f.length_mm / 2 || std::abs(fy) >= f.width_mm / 2)
        return false;
    // A through pocket ends at the object's base and ignores its depth.
    const double floorHeight = f.through ? o.base_mm : o.height_mm - f.depth_mm;
    // q[2] is not zero here: the caller comes this way only when the ray entered through the z
    // faces, which a ray parallel to them cannot do.
    const double tFloor = (worldZ(floorHeight) - p[2]) / q[2];
    double tWall = std::numeric_limits<double>::infinity();
    const double px = p[0] - f.offset_mm.x, py = p[1] - f.offset_mm.y;
    if (f.round) {
        const double A = q[0] * q[0] + q[1] * q[1];
        const double B = 2 * (px * q[0] + py * q[1]);
        const double Cc = px * px + py * py - f.radius_mm * f.radius_mm;
        const double disc = B * B - 4 * A * Cc;
        // The ray starts inside the circle, so the larger root is where it leaves. A vertical ray
        // never meets the wall; tWall stays infinite and the floor is hit.
        if (A > 1e-15 && disc >= 0.0)
            tWall = (-B + std::sqrt(disc)) / (2 * A);
    } else {
        const double pl[2] = {px, py}, half[2] = {f.length_mm / 2, f.width_mm / 2};
        for (int k = 0; k < 2; ++k) {
            if (std::abs(q[k]) < 1e-15)
                continue;
            for (const double side : {-half[k], half[k]}) {
                const double tw = (side - pl[k]) / q[k];
                // Walls behind the entry point are left out, and the nearest of the others is
                // where the ray leaves the outline.
                if (tw > tNear && tw < tWall)
                    tWall = tw;
            }
        }
    }
    // Take a pocket 20 mm wide and 10 mm deep, entered at its centre. A ray that drifts 0.5 mm for
    // each mm of depth is 5 mm off centre at the floor and ends there; one that drifts 2 mm meets
    // the wall 5 mm down.
    if (tFloor <= tWall) {
        hit.t = tFloor;
        const cv::Vec3d wf = C + d * tFloor;
        hit.colour = f.through ? bedColour(wf)
                               : shade(o.colour, 0.8 * (1.0 + o.texture * texture(wf[0], wf[1], o.seed + 5)));
        return true;
    }
    hit.t = tWall;
    const cv::Vec3d ww = C + d * tWall;
    // Walls are the darkest faces, and the texture runs with depth and with x + y.
    hit.colour = shade(o.colour, 0.45 * (1.0 + o.texture * texture(ww[0] + ww[1], ww[2], o.seed + 9)));
    return true;
}

// A box's cosine and sine of its angle, found once a scene rather than once a ray.
struct Turn {
    double ca, sa;
};

Turn turn(const SceneObject &o)
{
    const double a = o.angle_deg * CV_PI / 180.0;
    return {std::cos(a), std::sin(a)};
}

// For each axis the ray is between the two faces for a stretch of t. The box is hit if the three
// stretches overlap, and the entry is the latest of the three starts. The hit changes only if that
// entry lies ahead of the camera and before the nearest hit so far.
void intersectBox(const SceneObject &o, const Turn &turn, const cv::Vec3d &C, const cv::Vec3d &d, Hit &hit)
{
    const double ca = turn.ca, sa = turn.sa;
    // Into the box frame.
    const double px = C[0] - o.center_mm.x, py = C[1] - o.center_mm.y;
    // Turning the ray by the negative angle makes the box axis-aligned. A rotation and a shift
    // leave t as it is, so values found here also hold for C + d * t.
    const cv::Vec3d p(ca * px + sa * py, -sa * px + ca * py, C[2]);
    const cv::Vec3d q(ca * d[0] + sa * d[1], -sa * d[0] + ca * d[1], d[2]);
    // With z pointing down, the top is the lower bound: a box from the table to 20 mm spans z from
    // -17 to 3.
    const double lo[3] = {-o.length_mm / 2, -o.width_mm / 2, worldZ(o.height_mm)};
    const double hi[3] = {o.length_mm / 2, o.width_mm / 2, worldZ(o.base_mm)};
    double tNear = -std::numeric_limits<double>::infinity(), tFar = std::numeric_limits<double>::infinity();
    int axis = -1;
    for (int k = 0; k < 3; ++k) {
        // A ray parallel to a pair of faces would divide by zero. It misses if it runs outside
        // them; otherwise this axis sets no limit.
        if (std::abs(q[k]) < 1e-15) {
            if (p[k] < lo[k] || p[k] > hi[k])
                return;
            continue;
        }
        double t0 = (lo[k] - p[k]) / q[k], t1 = (hi[k] - p[k]) / q[k];
        if (t0 > t1)
            std::swap(t0, t1);
        // The axis with the latest entry tells which face the ray came through: 0 and 1 are sides,
        // 2 is the top for a camera above the table.
        if (t0 > tNear) {
            tNear = t0;
            axis = k;
        }
        tFar = std::min(tFar, t1);
    }
    if (tNear > tFar || tNear <= 0.0 || tNear >= hit.t)
        return;
    const cv::Vec3d w = C + d * tNear;
    // Set before the pockets are tried; a pocket that takes the ray replaces it with the t of its
    // floor or wall.
    hit.t = tNear;
    if (axis == 2) {
        for (const InnerFeature &f : o.features)
            if (f.kind != InnerFeature::Kind::Boss && intersectPocket(o, f, p, q, tNear, C, d, hit))
                return;
        hit.colour = shade(o.colour, 1.0 + o.texture * texture(w[0], w[1], o.seed));
    } else {
        // Sides are textured by the distance along the face, in the box frame, and the depth, so
        // the pattern turns with the box. The two pairs of sides get different brightness, which
        // makes the edge between them visible.
        const cv::Vec3d l = p + q * tNear;
        const double along = axis == 0 ? l[1] : l[0];
        hit.colour = shade(o.colour, (axis == 0 ? 0.55 : 0.7) * (1.0 + o.texture * texture(along, w[2], o.seed + 17)));
    }
}

// The flat top is tried first, then the wall. A ray that lands on the top disc is done, since from
// above it cannot have met the wall earlier.
void intersectCylinder(const SceneObject &o, const cv::Vec3d &C, const cv::Vec3d &d, Hit &hit)
{
    const double zTop = worldZ(o.height_mm), zBottom = worldZ(o.base_mm);
    const double tTop = (zTop - C[2]) / d[2];
    if (tTop > 0.0 && tTop < hit.t) {
        const cv::Vec3d w = C + d * tTop;
        if (std::hypot(w[0] - o.center_mm.x, w[1] - o.center_mm.y) <= o.radius_mm) {
            hit.t = tTop;
            hit.colour = shade(o.colour, 1.0 + o.texture * texture(w[0], w[1], o.seed));
            return;
        }
    }
    const double px = C[0] - o.center_mm.x, py = C[1] - o.center_mm.y;
    const double A = d[0] * d[0] + d[1] * d[1];
    const double B = 2 * (px * d[0] + py * d[1]);
    const double Cc = px * px + py * py - o.radius_mm * o.radius_mm;
    const double disc = B * B - 4 * A * Cc;
    if (A < 1e-15 || disc < 0.0)
        return;
    // The smaller root is the side that faces the camera.
    const double t = (-B - std::sqrt(disc)) / (2 * A);
    if (t <= 0.0 || t >= hit.t)
        return;
    const cv::Vec3d w = C + d * t;
    // The equation describes an endless cylinder, so hits above the top or below the base are
    // dropped.
    if (w[2] < zTop || w[2] > zBottom)
        return;
    // Angle times radius is the arc length in mm, so the grain is as coarse as on flat faces: a
    // quarter turn at a radius of 20 mm is about 31.4 mm.
    const double angle = std::atan2(w[1] - o.center_mm.y, w[0] - o.center_mm.x);
    hit.t = t;
    hit.colour = shade(o.colour, 0.6 * (1.0 + o.texture * texture(angle * o.radius_mm, w[2], o.seed + 17)));
}


// The two views differ only in position. A world point X is R * X + t in camera coordinates, and
// centre is the camera's place in the world.
struct Camera {
    cv::Matx33d K;
    cv::Matx33d R;
    std::array<cv::Vec3d, 2> centre;
    std::array<cv::Vec3d, 2> t;
};

Camera camera(const SceneSetup &s)
{
    Camera c;
    // Pixel centres are at whole numbers, so the middle of 64 columns, 0 to 63, is 31.5.
    const double cx = (s.image_size.width - 1) / 2.0, cy = (s.image_size.height - 1) / 2.0;
    c.K = cv::Matx33d(s.focal_px, 0, cx, 0, s.focal_px, cy, 0, 0, 1);
    cv::Mat R;
    cv::Rodrigues(cv::Mat(s.camera_rotation), R);
    c.R = cv::Matx33d(R);
    const double shift = s.capture_y_mm[1] - s.capture_y_mm[0];
    c.centre[0] = cv::Vec3d(s.camera_xy_mm.x, s.camera_xy_mm.y, worldZ(s.camera_height_mm));
    // The table moves with the board: seen from the board, the camera moves the other way.
    c.centre[1] = c.centre[0] - cv::Vec3d(0.0, shift, 0.0);
    for (int v = 0; v < 2; ++v)
        c.t[size_t(v)] = -(c.R * c.centre[size_t(v)]);
    return c;
}

std::vector<double> matrixValues(const cv::Matx33d &m)
{
    return std::vector<double>(m.val, m.val + 9);
}

// The offset is given along the object's own turned axes: at 90 degrees an offset of (10, 0) moves
// the centre by 10 mm in y. The direction of turning has to match intersectBox, or bosses and
// expected corners would part from the drawn pockets.
cv::Point2d featureCentreMm(const SceneObject &o, const cv::Point2d &offset)
{
    const double a = o.angle_deg * CV_PI / 180.0;
    const cv::Point2d u(std::cos(a), std::sin(a)), w(-std::sin(a), std::cos(a));
    return o.center_mm + u * offset.x + w * offset.y;
}

// Everything the rays meet: bosses become boxes and cylinders standing on their workpiece,
// clamps boxes with a through slot, the single pocket of the older fields a feature.
std::vector<SceneObject> solids(const std::vector<SceneObject> &objects)
{
    std::vector<SceneObject> out;
    // A copy, because clamps and pocketed objects are changed below while the caller's setup stays
    // as given.
    for (SceneObject o : objects) {
        if (o.kind == SceneObject::Kind::Clamp) {
            o.kind = SceneObject::Kind::Box;
            InnerFeature slot;
            slot.length_mm = 40.0;
            slot.width_mm = 6.0;
            slot.through = true;
            o.features = {slot};
        }
        if (o.pocket_depth_mm > 0.0) {
            InnerFeature f;
            f.length_mm = o.pocket_length_mm;
            f.width_mm = o.pocket_width_mm;
            f.depth_mm = o.pocket_depth_mm;
            o.features.push_back(f);
        }
        for (const InnerFeature &f : o.features) {
            if (f.kind != InnerFeature::Kind::Boss)
                continue;
            // A boss starts at the top of its workpiece and its depth counts upwards: 5 mm on a 20
            // mm block spans heights 20 to 25.
            SceneObject b;
            b.kind = f.round ? SceneObject::Kind::Cylinder : SceneObject::Kind::Box;
            b.center_mm = featureCentreMm(o, f.offset_mm);
            b.angle_deg = o.angle_deg;
            b.length_mm = f.length_mm;
            b.width_mm = f.width_mm;
            b.radius_mm = f.radius_mm;
            b.base_mm = o.height_mm;
            b.height_mm = o.height_mm + f.depth_mm;
            // A freshly faced boss reflects more than the stock around it.
            b.colour = o.colour * 1.15;
            b.texture = o.texture;
            b.seed = o.seed + 31;
            out.push_back(b);
        }
        // The bosses remain in the feature list; intersectBox passes over them, so they are not
        // cut as pockets.
        out.push_back(o);
    }
    return out;
}

} // namespace

// The slot that solids cuts is 40 by 6 mm whatever the clamp's size, so it has to fit within these
// 64 by 20 mm.
SceneObject clamp(cv::Point2d centre, double angleDeg)
{
    SceneObject o;
    o.kind = SceneObject::Kind::Clamp;
    o.center_mm = centre;
    o.angle_deg = angleDeg;
    o.length_mm = 64.0;
    o.width_mm = 20.0;
    o.height_mm = 8.0;
    o.colour = cv::Scalar(165, 165, 160);
    o.texture = 0.25;
    o.seed = 77;
    return o;
}

// Builds a stand-alone shape with the object's angle and the feature's centre and size. Only
// length and width are used, so the corners mean something for rectangular features.
std::vector<cv::Point2d> machineCorners(const SceneSetup &setup, const SceneObject &o, const InnerFeature &f)
{
    SceneObject shape = o;
    shape.center_mm = featureCentreMm(o, f.offset_mm);
    shape.length_mm = f.length_mm;
    shape.width_mm = f.width_mm;
    return machineCorners(setup, shape);
}

cv::Point2d machineCentre(const SceneSetup &setup, const SceneObject &o, const InnerFeature &f)
{
    SceneObject shape = o;
    shape.center_mm = featureCentreMm(o, f.offset_mm);
    return machineCentre(setup, shape);
}

namespace {

// The undistorted direction of every sample of the image, for one camera: the same for every
// scene of that camera, and about as dear to find as the scene is to trace. A test program
// draws with a handful of cameras, taken in turn: each one's are kept, the oldest given up past
// about 64 MB.
std::shared_ptr<const std::vector<cv::Point2f>> undistortedSamples(const SceneSetup &s, const Camera &cam)
{
    // The fields beside the points are the key: everything the directions depend on. The camera's
    // rotation is not among them, as the directions are in the camera's own frame.
    struct Kept {
        cv::Size size;
        int ss = 0;
        cv::Matx33d K;
        std::array<double, 5> distortion{};
        std::shared_ptr<const std::vector<cv::Point2f>> points;
    };
    // 8388608 points of two floats, 8 bytes each, make the 64 MB.
    constexpr size_t kKeptPoints = size_t(8) << 20;
    static std::mutex guard;
    static std::deque<Kept> kept;
    // Must follow the same rule as in renderScene, which works out its indices from this count.
    const int ss = std::max(1, s.supersample);
    const cv::Size size = s.image_size;
    // Held while the points are computed as well, so a second thread that asks for the same camera
    // waits and finds them ready.
    const std::lock_guard<std::mutex> lock(guard);
    for (const Kept &k : kept)
        if (k.size == size && k.ss == ss && k.K == cam.K && k.distortion == s.distortion)
            return k.points;
    std::vector<cv::Point2f> rawPoints;
    rawPoints.reserve(size_t(size.area()) * size_t(ss * ss));
    // The order, by row, column, then sample row and sample column, is what renderScene's index
    // relies on. Samples spread evenly about the pixel centre: with 2 a side they lie at c - 0.25
    // and c + 0.25, with 1 at c itself.
    for (int r = 0; r < size.height; ++r)
        for (int c = 0; c < size.width; ++c)
            for (int i = 0; i < ss; ++i)
                for (int j = 0; j < ss; ++j)
                    rawPoints.emplace_back(float(c + (j + 0.5) / ss - 0.5), float(r + (i + 0.5) / ss - 0.5));
    auto normalised = std::make_shared<std::vector<cv::Point2f>>();
    const cv::Mat D(1, 5, CV_64F, const_cast<double *>(s.distortion.data()));
    // With no rotation and no new camera matrix, the results are normalised coordinates, x / z and
    // y / z.
    cv::undistortPoints(rawPoints, *normalised, cv::Mat(cam.K), D, cv::noArray(), cv::noArray(),
                        cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 1e-9));
    kept.push_back({size, ss, cam.K, s.distortion, std::move(normalised)});
    size_t points = 0;
    for (const Kept &k : kept)
        points += k.points->size();
    // The newest set stays even if it alone is over the limit. A renderer still using a dropped
    // set keeps it alive through its shared pointer.
    while (kept.size() > 1 && points > kKeptPoints) {
        points -= kept.front().points->size();
        kept.pop_front();
    }
    return kept.back().points;
}

} // namespace

RenderedScene renderScene(const SceneSetup &s)
{
    const std::vector<SceneObject> objects = solids(s.objects);
    std::vector<Turn> turns;
    for (const SceneObject &o : objects)
        turns.push_back(turn(o));
    const Camera cam = camera(s);
    // R turns world into camera coordinates, so its transpose, which is its inverse, turns the
    // rays back.
    const cv::Matx33d Rt = cam.R.t();
    const int ss = std::max(1, s.supersample);
    const cv::Size size = s.image_size;
    const std::shared_ptr<const std::vector<cv::Point2f>> samples = undistortedSamples(s, cam);
    const std::vector<cv::Point2f> &normalised = *samples;

    RenderedScene out;
    // One generator serves both views, so their noise differs yet repeats for a given seed. It is
    // drawn before the parallel loop; drawn inside, it would depend on the order of the threads.
    cv::RNG rng(s.noise_seed);
    for (int v = 0; v < 2; ++v) {
        const cv::Vec3d C = cam.centre[size_t(v)];
        cv::Mat image(size, CV_8UC3);
        cv::Mat noise(size, CV_64FC3, cv::Scalar::all(0));
        if (s.noise_sigma > 0.0)
            rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(s.noise_sigma));
        // Each task writes only the pixels of its own rows, so the image needs no lock.
        cv::parallel_for_(cv::Range(0, size.height), [&](const cv::Range &range) {
            for (int r = range.start; r < range.end; ++r) {
                for (int c = 0; c < size.width; ++c) {
                    cv::Vec3d sum(0, 0, 0);
                    for (int k = 0; k < ss * ss; ++k) {
                        const cv::Point2f &n = normalised[(size_t(r) * size_t(size.width) + size_t(c)) * size_t(ss * ss) + size_t(k)];
                        const cv::Vec3d d = Rt * cv::Vec3d(n.x, n.y, 1.0);
                        Hit hit;
                        // Starts from the bed, so an object must come nearer than it to be seen.
                        // The camera has to look down, with d[2] positive, for this t to lie ahead
                        // of it.
                        hit.t = (worldZ(0.0) - C[2]) / d[2];
                        const double bedT = hit.t;
                        for (size_t i = 0; i < objects.size(); ++i) {
                            const SceneObject &o = objects[i];
                            if (o.kind == SceneObject::Kind::Box)
                                intersectBox(o, turns[i], C, d, hit);
                            else
                                intersectCylinder(o, C, d, hit);
                        }
                        // The bed's texture only where no object came nearer: a nearer hit
                        // always sets another t and its own colour.
                        if (std::memcmp(&hit.t, &bedT, sizeof bedT) == 0)
                            hit.colour = bedColour(C + d * bedT);
                        sum += hit.colour;
                    }
                    // The mean of the samples; gain, offset and noise then apply once to the
                    // pixel, as in a sensor, and the cast rounds and clamps to 0 to 255.
                    sum *= 1.0 / (ss * ss);
                    const cv::Vec3d nz = noise.at<cv::Vec3d>(r, c);
                    for (int ch = 0; ch < 3; ++ch)
                        image.at<cv::Vec3b>(r, c)[ch] =
                            cv::saturate_cast<uchar>(sum[ch] * s.gain[size_t(v)] + s.offset[size_t(v)] + nz[ch]);
                }
            }
        });
        out.images[size_t(v)] = image;
    }

    nlohmann::json cameraDoc = {{"schema_version", 1},
                                {"demo_only", false},
                                {"hmirror", 0},
                                {"vflip", 0},
                                {"K", matrixValues(cam.K)},
                                {"image_width_px", size.width},
                                {"image_height_px", size.height},
                                {"D", std::vector<double>(s.distortion.begin(), s.distortion.end())}};
    nlohmann::json result = {{"schema_version", 1}, {"param_version", 4}, {"valid", true}, {"demo_only", false},
                             {"generation", 3}, {"machine_xy_matrix", matrixValues(s.machine_xy)}};
    for (int v = 0; v < 2; ++v) {
        const cv::Matx33d &R = cam.R;
        const cv::Vec3d &t = cam.t[size_t(v)];
        // On the board plane z is 0, so the third column of R drops out and K * M takes (x, y, 1)
        // to a pixel. The document holds the inverse, from undistorted pixel to board mm.
        const cv::Matx33d M(R(0, 0), R(0, 1), t[0], R(1, 0), R(1, 1), t[1], R(2, 0), R(2, 1), t[2]);
        result["homography_view" + std::to_string(v)] = matrixValues((cam.K * M).inv());
    }
    result["captures"] = nlohmann::json::array(
        {{{"capture_id", 0}, {"position", "view0"}, {"actual_table_y_mm", s.capture_y_mm[0]}},
         {{"capture_id", 1}, {"position", "view1"}, {"actual_table_y_mm", s.capture_y_mm[1]}}});
    // Equals the distance between the two capture positions, since the cameras differ only in y.
    result["measured_baseline_mm"] = cv::norm(cam.centre[1] - cam.centre[0]);
    out.camera_json = cameraDoc.dump();
    out.calibration_json = result.dump();
    return out;
}

// The corners go once round the outline, starting at the negative end of both length and width, so
// neighbours in the list share an edge.
std::vector<cv::Point2d> machineCorners(const SceneSetup &setup, const SceneObject &o)
{
    const double a = o.angle_deg * CV_PI / 180.0;
    const cv::Point2d u(std::cos(a), std::sin(a)), w(-std::sin(a), std::cos(a));
    std::vector<cv::Point2d> out;
    for (const auto &[su, sw] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
        const cv::Point2d p = o.center_mm + u * (su * o.length_mm / 2) + w * (sw * o.width_mm / 2);
        // The third component is not divided out, so machine_xy is taken as affine.
        const cv::Vec3d m = setup.machine_xy * cv::Vec3d(p.x, p.y, 1.0);
        out.emplace_back(m[0], m[1]);
    }
    return out;
}

cv::Point2d machineCentre(const SceneSetup &setup, const SceneObject &o)
{
    const cv::Vec3d m = setup.machine_xy * cv::Vec3d(o.center_mm.x, o.center_mm.y, 1.0);
    return {m[0], m[1]};
}

} // namespace fenrik::sf::test

namespace fenrik::sf::test {

// A plain pinhole projection without the lens distortion, so it gives undistorted pixels. The
// point must lie in front of the camera, as q[2] is the divisor. At a height of 3 mm, on the board
// plane, it undoes the homography written for the same view.
cv::Point2d imagePixel(const SceneSetup &setup, int view, const cv::Point2d &worldMm, double heightMm)
{
    const Camera cam = camera(setup);
    const cv::Vec3d q = cam.K * (cam.R * cv::Vec3d(worldMm.x, worldMm.y, worldZ(heightMm)) + cam.t[size_t(view)]);
    return {q[0] / q[2], q[1] / q[2]};
}

} // namespace fenrik::sf::test
