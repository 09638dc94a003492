/*
 * Carries a rendered scene into the request that a detection takes, and builds the objects such a
 * scene is made of. The object builders take and return by value, so calls nest: a box can go
 * through pocketed or with and come out with recesses. The preview decoder works the other way,
 * from the text of a result back to an image that a test can look at.
 */
#pragma once

// Requests and scene objects for whole detections on rendered scenes.
#include "SyntheticScene.h"

#include <stockfinder/Scene.h>

#include <opencv2/imgcodecs.hpp>

#include <cstring>

#include <utility>
#include <vector>

namespace fenrik::sf::test {

// The setup has to be the one the scene was rendered from: the machine Y values come from it,
// while the JSON texts already hold the same positions from the render.
inline SceneRequest requestFor(const SceneSetup &setup, const fenrik::sf::test::RenderedScene &scene)
{
    SceneRequest r;
    r.camera_json = scene.camera_json;
    r.calibration_json = scene.calibration_json;
    for (int v = 0; v < 2; ++v) {
        r.captures[size_t(v)].image = scene.images[size_t(v)];
        r.captures[size_t(v)].machine_y_mm = setup.capture_y_mm[size_t(v)];
    }
    return r;
}

// A preview's Base64 PNG decoded, empty when it does not decode.
inline cv::Mat decodePreview(const std::string &base64)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uchar> bytes;
    int bits = 0, value = 0;
    for (char ch : base64) {
        // strchr also finds the terminating null, so a zero character is ruled out first; it would
        // count as index 64.
        const char *at = ch ? std::strchr(alphabet, ch) : nullptr;
        if (ch == '=' || !at)
            break;
        // At most 6 bits wait from earlier characters, so 24 are plenty, and the mask keeps the
        // shift from overflowing.
        value = (value << 6 | int(at - alphabet)) & 0xffffff;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(uchar(value >> bits & 0xff));
        }
    }
    return bytes.empty() ? cv::Mat() : cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
}

inline SceneObject box(cv::Point2d c, double l, double w, double angle, double h)
{
    SceneObject o;
    o.center_mm = c;
    o.length_mm = l;
    o.width_mm = w;
    o.angle_deg = angle;
    o.height_mm = h;
    return o;
}

inline SceneObject pocketed(SceneObject o, double l, double w, double depth)
{
    o.pocket_length_mm = l;
    o.pocket_width_mm = w;
    o.pocket_depth_mm = depth;
    return o;
}

// Replaces the feature list; a pocket set through pocketed has its own fields and stays.
inline SceneObject with(SceneObject o, std::vector<InnerFeature> features)
{
    o.features = std::move(features);
    return o;
}

inline InnerFeature rectFeature(InnerFeature::Kind kind, cv::Point2d offset, double l, double w, double depth)
{
    InnerFeature f;
    f.kind = kind;
    f.offset_mm = offset;
    f.length_mm = l;
    f.width_mm = w;
    f.depth_mm = depth;
    return f;
}

// A through pocket is drawn down to the object's base, whatever its depth.
inline InnerFeature roundFeature(InnerFeature::Kind kind, cv::Point2d offset, double r, double depth, bool through = false)
{
    InnerFeature f;
    f.kind = kind;
    f.round = true;
    f.offset_mm = offset;
    f.radius_mm = r;
    f.depth_mm = depth;
    f.through = through;
    return f;
}

inline SceneObject cylinder(cv::Point2d c, double r, double h)
{
    SceneObject o;
    o.kind = SceneObject::Kind::Cylinder;
    o.center_mm = c;
    o.radius_mm = r;
    o.height_mm = h;
    o.colour = cv::Scalar(200, 170, 90);
    return o;
}

} // namespace fenrik::sf::test
