/*
 * Answers collision and distance queries against a triangle mesh with FCL. The constructor copies
 * the triangles into two trees, one for collisions and one for distances, and the const queries
 * only read them. The tool queries place round solids along the pose's axis, at heights measured
 * from its tip, and stop as soon as the answer is known. Points and poses must be in the mesh's
 * own frame, because both trees sit at the identity transform.
 */
#include "FclReference.h"
#include "FclRotation.h"

#include <fcl/fcl.h>

#include <algorithm>
#include <vector>

namespace fouraxistest {

// The part's tree of oriented boxes: with OBBRSS, FCL fitted each query shape's volume by an
// eigen decomposition, over half of an audit's time; the answer is the same either way.
struct FclReference::Private
{
    // Each collision object shares ownership of its model, and the queries go through the objects.
    std::shared_ptr<fcl::BVHModel<fcl::OBBd>> model;
    std::unique_ptr<fcl::CollisionObjectd> object;
    // FCL measures distances only on RSS-kind trees.
    std::shared_ptr<fcl::BVHModel<fcl::OBBRSSd>> distanceModel;
    std::unique_ptr<fcl::CollisionObjectd> distanceObject;
};

FclReference::FclReference(const fouraxis::MeshCollisionGeometry &geometry) : d(new Private)
{
    d->model = std::make_shared<fcl::BVHModel<fcl::OBBd>>();
    d->distanceModel = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
    d->model->beginModel();
    d->distanceModel->beginModel();
    for (const fouraxis::CollisionTriangle &t : geometry.triangles) {
        const fcl::Vector3d a(t.v[0][0], t.v[0][1], t.v[0][2]), b(t.v[1][0], t.v[1][1], t.v[1][2]),
            c(t.v[2][0], t.v[2][1], t.v[2][2]);
        d->model->addTriangle(a, b, c);
        d->distanceModel->addTriangle(a, b, c);
    }
    // endModel builds the tree from the triangles added so far, so it has to come before the
    // collision objects are made and queried.
    d->model->endModel();
    d->distanceModel->endModel();
    d->object = std::make_unique<fcl::CollisionObjectd>(d->model, fcl::Transform3d::Identity());
    d->distanceObject =
        std::make_unique<fcl::CollisionObjectd>(d->distanceModel, fcl::Transform3d::Identity());
}

// Defined here, where Private is complete; the unique_ptr could not delete it from the header's
// forward declaration.
FclReference::~FclReference() = default;

// Any turn about the axis itself is left to Eigen, which does not matter for solids that are round
// about it.
fcl::Matrix3d rotationFromZ(const fcl::Vector3d &unit)
{
    return Eigen::Quaterniond::FromTwoVectors(fcl::Vector3d::UnitZ(), unit).toRotationMatrix();
}

double FclReference::distanceTo(const std::array<double, 3> &point) const
{
    // A tiny sphere stands for the point, which shortens the distance by its radius of 1e-9.
    const auto dot = std::make_shared<fcl::Sphered>(1e-9);
    fcl::CollisionObjectd probe(
        dot, fcl::Transform3d(Eigen::Translation3d(fcl::Vector3d(point[0], point[1], point[2]))));
    fcl::DistanceRequestd request;
    fcl::DistanceResultd result;
    fcl::distance(d->distanceObject.get(), &probe, request, result);
    // FCL may report a negative distance for shapes in contact; the caller gets 0.
    return std::max(0.0, result.min_distance);
}

bool FclReference::collides(const fouraxis::ToolBody &tool, const fouraxis::PlanningToolPose &pose,
                            bool flutesOnly) const
{
    const fcl::Vector3d tip(pose.tip[0], pose.tip[1], pose.tip[2]);
    // Normalized because the heights below are multiplied by w: a longer axis would push the parts
    // up from the tip.
    const fcl::Vector3d w = fcl::Vector3d(pose.axis[0], pose.axis[1], pose.axis[2]).normalized();
    const fcl::Matrix3d rotation = rotationFromZ(w);
    const tridexel::CutterShape &s = tool.shape;
    const double r = s.tipDiameter / 2;
    const double L = s.cuttingLength;
    std::vector<std::pair<std::shared_ptr<fcl::CollisionGeometryd>, double>> parts;
    // FCL's cylinders stand centred on their origin; each part goes at its centre height.
    auto cylinder = [&parts](double radius, double from, double to) {
        // An empty span adds no part, as when a ball cutter's cutting length equals its radius.
        if (to > from)
            parts.emplace_back(std::make_shared<fcl::Cylinderd>(radius, to - from),
                               (from + to) / 2);
    };
    // A ball of radius 3 with cutting length 20 becomes a sphere centred at height 3 and a
    // cylinder from 3 to 20, centred at 11.5. Other kinds get one cylinder from the tip up.
    if (s.kind == tridexel::BallEnd) {
        parts.emplace_back(std::make_shared<fcl::Sphered>(r), r);
        cylinder(r, r, L);
    } else {
        cylinder(r, 0, L);
    }
    if (!flutesOnly) {
        cylinder(s.shankDiameter / 2, L, s.overallLength);
        // A zero diameter means no holder. Otherwise it starts where the shank ends: overall
        // length 60 and holder length 30 give a cylinder from 60 to 90.
        if (tool.holderDiameter > 0)
            cylinder(tool.holderDiameter / 2, s.overallLength, s.overallLength + tool.holderLength);
    }
    for (const auto &[shape, height] : parts) {
        fcl::Transform3d placed = fcl::Transform3d::Identity();
        placed.linear() = rotation;
        placed.translation() = tip + height * w;
        const fcl::CollisionObjectd part(shape, placed);
        fcl::CollisionRequestd request;
        fcl::CollisionResultd result;
        // The default request is enough for a yes or no, since it asks for no contact details.
        fcl::collide(&part, d->object.get(), request, result);
        if (result.isCollision())
            return true;
    }
    return false;
}

bool FclReference::collidesStack(const ToolStack &stack,
                                 const fouraxis::PlanningToolPose &pose) const
{
    const fcl::Vector3d tip(pose.tip[0], pose.tip[1], pose.tip[2]);
    const fcl::Vector3d w = fcl::Vector3d(pose.axis[0], pose.axis[1], pose.axis[2]).normalized();
    const fcl::Matrix3d rotation = rotationFromZ(w);
    const auto hits = [&](const std::shared_ptr<fcl::CollisionGeometryd> &shape, double height) {
        fcl::Transform3d placed = fcl::Transform3d::Identity();
        placed.linear() = rotation;
        placed.translation() = tip + height * w;
        const fcl::CollisionObjectd part(shape, placed);
        fcl::CollisionRequestd request;
        fcl::CollisionResultd result;
        fcl::collide(&part, d->object.get(), request, result);
        return result.isCollision();
    };
    // A miss of the bounding cylinder settles the whole stack. The bound runs from the tip to
    // boundLength and must enclose the ball and every cylinder, or real contacts are lost. A zero
    // radius skips this test.
    if (stack.boundRadius > 0 &&
        !hits(std::make_shared<fcl::Cylinderd>(stack.boundRadius, stack.boundLength),
              stack.boundLength / 2))
        return false;
    if (stack.ballRadius > 0 &&
        hits(std::make_shared<fcl::Sphered>(stack.ballRadius), stack.ballCentre))
        return true;
    // {2, 8, 3} is a cylinder of radius 3 and length 6, centred at height 5.
    for (const auto &c : stack.cylinders)
        if (c[1] > c[0] &&
            hits(std::make_shared<fcl::Cylinderd>(c[2], c[1] - c[0]), (c[0] + c[1]) / 2))
            return true;
    return false;
}

} // namespace fouraxistest
