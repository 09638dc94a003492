/*
 * Turns a detailed detection into a flat result and that result into JSON. detectWorkpiece passes
 * the detailed scene to flatSceneResult, which filters each region through simpleRegion and files
 * the accepted ones under a category key. One rejected region turns the whole status into an
 * error, yet the accepted regions and the images are still returned. sceneResultJson only formats
 * what it is given and does not check it again.
 */
#include "Scene.h"

#include "internal/DetailedScene.h"
#include "internal/JsonText.h"

#include <cmath>

namespace fenrik::sf {

namespace {

constexpr char kNoVerifiedCoordinates[] = "A region has no verified mechanical coordinates";

// A measured region as the caller sees it; empty when it lacks verified machine and preview
// positions.
std::optional<SimpleRegion> simpleRegion(const RegionResult &r)
{
    // The height must have been measured, but the value handed on below is top_z_mm. The presence
    // test comes before the dereference.
    if (!r.measured_height_mm || !r.top_z_mm || !std::isfinite(*r.top_z_mm) || r.at_search_boundary || r.demo_only)
        return std::nullopt;
    SimpleRegion out;
    out.workpiece_id = r.workpiece_id;
    out.shape = r.shape;
    out.height_mm = *r.top_z_mm;
    // Number of points the shape must bring: four for a rectangle, one for a circle. A circle
    // without a diameter, or any other shape, is rejected.
    size_t points = 0;
    if (r.shape == Shape::Rectangle) {
        out.length_mm = r.length_mm;
        out.width_mm = r.width_mm;
        points = 4;
    } else if (r.shape == Shape::Circle && r.diameter_mm) {
        out.radius_mm = *r.diameter_mm * 0.5;
        points = 1;
    } else {
        return std::nullopt;
    }
    if (r.points.size() != points)
        return std::nullopt;
    // One incomplete point rejects the whole region, so a rectangle is never returned with fewer
    // than four points. Both views need a pixel.
    for (const ResultPoint &p : r.points) {
        if (!p.pixel[0] || !p.pixel[1] || !p.machine_xy_mm || !p.machine_z_mm)
            return std::nullopt;
        SimplePoint sp;
        sp.machine_mm = {p.machine_xy_mm->x, p.machine_xy_mm->y, *p.machine_z_mm};
        sp.pixel = {*p.pixel[0], *p.pixel[1]};
        // Presence alone is not enough: an optional can hold NaN or infinity, which JSON numbers
        // cannot express.
        for (double v : {sp.machine_mm.x, sp.machine_mm.y, sp.machine_mm.z, sp.pixel[0].x, sp.pixel[0].y,
                         sp.pixel[1].x, sp.pixel[1].y})
            if (!std::isfinite(v))
                return std::nullopt;
        out.points.push_back(sp);
    }
    return out;
}

} // namespace

// SceneRequest uses this as the default of its options, so a change here reaches each request that
// does not set its own.
Options sceneRequestOptions()
{
    Options o;
    o.geometric_small_clamps = true;
    o.min_texture_correlation = 0.2;
    return o;
}

// operator[] creates an empty list for each key, so a category without regions still appears in
// the JSON as an empty array.
SceneResult::SceneResult()
{
    for (const char *key : {category::kGrooveCircle, category::kGrooveRectangle, category::kNormal,
                            category::kProtrusionCircle, category::kProtrusionRectangle})
        categories[key];
}

SceneResult detectWorkpiece(const SceneRequest &request)
{
    return flatSceneResult(detectDetailedScene(request));
}

SceneResult flatSceneResult(const DetailedSceneResult &detailed)
{
    SceneResult result;
    for (size_t v = 0; v < 2; ++v) {
        result.images[v].base64 = detailed.images[v].base64;
        result.images[v].width_px = detailed.images[v].width_px;
        result.images[v].height_px = detailed.images[v].height_px;
    }
    // Starts from the detailed outcome and can only fall to false afterwards; no accepted region
    // sets it back.
    bool verified = detailed.status != 3 && detailed.unverified.empty();
    // With three workpieces of which one is rejected, two are listed and the status is still
    // "error".
    auto add = [&](const RegionResult &r, const char *key) {
        if (const std::optional<SimpleRegion> s = simpleRegion(r))
            result.categories[key].push_back(*s);
        else
            verified = false;
    };
    for (const RegionResult &r : detailed.workpieces)
        add(r, category::kNormal);
    // Shapes other than circles share the rectangle key, but simpleRegion accepts no third shape,
    // so only rectangles land there.
    for (const RegionResult &r : detailed.grooves)
        add(r, r.shape == Shape::Circle ? category::kGrooveCircle : category::kGrooveRectangle);
    for (const RegionResult &r : detailed.protrusions)
        add(r, r.shape == Shape::Circle ? category::kProtrusionCircle : category::kProtrusionRectangle);
    if (verified) {
        result.status = "ok";
        return result;
    }
    result.status = "error";
    result.error = detailed.message;
    // Joins the texts with a separator only after existing text: message "a" with regions "b" and
    // "c" gives "a; b; c".
    for (const RegionResult &r : detailed.unverified) {
        if (!result.error.empty())
            result.error += "; ";
        result.error += r.message;
    }
    // Reached when a region was rejected above but neither the scene nor an unverified region
    // supplied a text; an error status thus always has a reason.
    if (result.error.empty())
        result.error = kNoVerifiedCoordinates;
    return result;
}

std::string sceneResultJson(const SceneResult &result)
{
    using detail::json::number;
    using detail::json::string;
    std::string out = "{\"status\":" + string(result.status) + ",\"error\":" + string(result.error) + ",\"images\":[";
    bool first = true;
    // Views without data are left out, so the array may hold fewer than two images and its index
    // need not be the view number. That is also why the comma depends on a flag and not on the
    // index.
    for (const SimpleImage &image : result.images) {
        if (image.base64.empty())
            continue;
        if (!first)
            out += ',';
        first = false;
        out += "{\"width_px\":" + std::to_string(image.width_px) + ",\"height_px\":" + std::to_string(image.height_px)
            + ",\"base64\":" + string(image.base64) + '}';
    }
    out += ']';
    auto optional = [](const std::optional<double> &v) { return v ? number(*v) : std::string("null"); };
    // The map iterates in key order, so the categories come out alphabetically, whatever order
    // they were filled in.
    for (const auto &[key, regions] : result.categories) {
        out += ',' + string(key) + ":[";
        for (size_t i = 0; i < regions.size(); ++i) {
            const SimpleRegion &r = regions[i];
            if (i)
                out += ',';
            out += "{\"workpiece_id\":" + std::to_string(r.workpiece_id) + ",\"height_mm\":" + number(r.height_mm);
            // The shape is not written: a reader tells a circle by radius_mm. Rectangles always
            // carry both side fields, with null for an absent value.
            if (r.radius_mm)
                out += ",\"radius_mm\":" + number(*r.radius_mm);
            else
                out += ",\"length_mm\":" + optional(r.length_mm) + ",\"width_mm\":" + optional(r.width_mm);
            out += ",\"points\":[";
            for (size_t k = 0; k < r.points.size(); ++k) {
                const SimplePoint &p = r.points[k];
                if (k)
                    out += ',';
                out += "{\"machine_mm\":{\"x\":" + number(p.machine_mm.x) + ",\"y\":" + number(p.machine_mm.y)
                    + ",\"z\":" + number(p.machine_mm.z) + "},\"pixel\":[{\"x\":" + number(p.pixel[0].x)
                    + ",\"y\":" + number(p.pixel[0].y) + "},{\"x\":" + number(p.pixel[1].x)
                    + ",\"y\":" + number(p.pixel[1].y) + "}]}";
            }
            out += "]}";
        }
        out += ']';
    }
    out += '}';
    return out;
}

} // namespace fenrik::sf
