#pragma once

// Face-numbered models for the recognition tests, from sampled surface patches, with their
// records made as the scene makes them (fitted from the triangles, then taken into the user
// frame) and viewed as ModelFaces.

#include "FacePatches.h"

#include <geometry/features/MeshFaceRecords.h>
#include <geometry/features/ModelFaces.h>
#include <geometry/features/UcsFaceRecords.h>

#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// A model's records in both frames and its view, made from patches.
struct PatchModel
{
    FacePatches parts;
    std::vector<FaceRecord> records;
    std::vector<std::vector<std::int32_t>> neighbours;
    std::vector<FaceRecord> ucs;
    features::ModelFaces model;
    glm::mat4 toUcs{1.0f};

    PatchModel() = default;
    PatchModel(const PatchModel &) = delete;
    PatchModel &operator=(const PatchModel &) = delete;

    // Fits the records of the patches made so far and takes them into the user frame of a
    // model placed at world.
    void finish(const std::string &id, const glm::mat4 &world)
    {
        EXPECT_TRUE(features::buildFaceRecordsFromMesh(parts.mesh, 0, records, neighbours));
        const features::UcsTransform t = features::makeUcsTransform(world, nullptr);
        toUcs = t.modelToUcs;
        ucs = features::userFaceRecords(t, records, neighbours, parts.mesh.positions,
                                        parts.mesh.faceIds);
        model.id = id;
        model.modelRecords = &records;
        model.ucsRecords = &ucs;
        model.ucsMatrix = t.modelToUcs;
        model.adjacency = &neighbours;
        model.positions = &parts.mesh.positions;
        model.indices = &parts.mesh.indices;
        model.faceIds = &parts.mesh.faceIds;
    }
};

// A flat disc of radius r round (cx, cy) at height z; its triangles face down unless flipped.
inline std::function<glm::dvec3(double, double)> discPatch(double r, double z, double cx,
                                                           double cy)
{
    return [=](double u, double v) {
        const double a = 2 * kPatchPi * u;
        return glm::dvec3(cx + v * r * std::cos(a), cy + v * r * std::sin(a), z);
    };
}

// Face 1, 2: the wall of a blind hole of radius 2 at the origin, 10 deep, face 3 its floor;
// face 4, 5: the wall of a through hole of radius 1 at x = 10, 6 deep.
struct TwoHoles : PatchModel
{
    explicit TwoHoles(const glm::mat4 &world)
    {
        parts.patch(cylinderPatch(2.0, 0.0, kPatchPi, 0.0, 10.0), 16, 2, true);
        parts.patch(cylinderPatch(2.0, kPatchPi, 2 * kPatchPi, 0.0, 10.0), 16, 2, true);
        parts.patch(discPatch(2.0, 0.0, 0.0, 0.0), 32, 2, true);
        parts.patch(cylinderPatch(1.0, 0.0, kPatchPi, 4.0, 10.0, 10.0), 16, 2, true);
        parts.patch(cylinderPatch(1.0, kPatchPi, 2 * kPatchPi, 4.0, 10.0, 10.0), 16, 2, true);
        finish("plate", world);
    }
};

// Face 1 the floor at z = 0 of a pocket `width` wide (along y) and 10 long, faces 2 to 5 its
// walls up to z = 5.
struct WalledPocket : PatchModel
{
    WalledPocket(double width, const glm::mat4 &world)
    {
        const double l = 10.0, h = 5.0;
        parts.patch([=](double u, double v) { return glm::dvec3(u * l, v * width, 0.0); }, 2, 2);
        parts.patch([=](double u, double v) { return glm::dvec3(u * l, 0.0, v * h); }, 2, 1);
        parts.patch([=](double u, double v) { return glm::dvec3(u * l, width, v * h); }, 2, 1);
        parts.patch([=](double u, double v) { return glm::dvec3(0.0, u * width, v * h); }, 2, 1);
        parts.patch([=](double u, double v) { return glm::dvec3(l, u * width, v * h); }, 2, 1);
        finish("pocket", world);
    }
};
