#pragma once

// Requests and scene objects for whole detections on rendered scenes.
#include "SyntheticScene.h"

#include <stockfinder/Scene.h>

#include <utility>
#include <vector>

namespace fenrik::sf::test {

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
