/*
 * Runs the workbench's toolpath trials on a selection of meshes through a ToolpathBuilder. The
 * contour tests come from one fixed table, whose entries contourTestParams turns into parameters
 * and runContourTest executes; the offset, ring and region trials pass their values straight to
 * the builder. Apart from that table nothing is stored here, and only addDrillMarker touches the
 * scene.
 */
#include "internal/ToolpathTestActions.h"

#include <geometry/Box3.h>
#include <preview/ToolpathBuilder.h>
#include <render/primitives/DrillGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/Scene.h>
#include <toolpath/path/PathHelper.h>

#include <memory>

namespace workbench {

namespace {

constexpr float kSupportY = 22.0f;
constexpr float kSupportRadius = 4.0f;
constexpr float kInsideEndDepth = 20.0f;
constexpr std::uint32_t kOffsetRings = 200;

} // namespace

const std::vector<ContourTest> &contourTests()
{
    static const std::vector<ContourTest> tests = {
        {"OneWay", toolpath::OneWay, 0.0f},
        {"TwoWay", toolpath::TwoWay, 0.0f},
        {"OnPath Inside", toolpath::OnPathInside, 25.0f},
        {"OnPath Outside", toolpath::OnPathOutside, 25.0f},
        {"Offset", toolpath::Offset, 0.0f},
    };
    return tests;
}

toolpath::PathGenParams contourTestParams(const ContourTest &test)
{
    toolpath::PathGenParams params;
    params.pathKind = test.pathKind;
    // OnPathInside alone gets the end depth of 20; the other kinds keep the value that
    // PathGenParams starts with.
    if (test.pathKind == toolpath::OnPathInside)
        params.endDepth = kInsideEndDepth;
    return params;
}

void runContourTest(preview::ToolpathBuilder &builder, const std::vector<Mesh *> &selection,
                    const ContourTest &test)
{
    if (selection.empty())
        return;
    toolpath::PathGenParams params = contourTestParams(test);
    const std::shared_ptr<toolpath::PathHelper> supports = builder.ownedPathWork();
    // Old support points go before the new one is added, so repeated runs do not pile them up, and
    // both steps come before the generation that follows.
    toolpath::SupportPathProcessor::clearOwned(supports);
    toolpath::SupportPathProcessor::addSupportPoint(supports, test.supportX, kSupportY, 0.0f, kSupportRadius);
    builder.setInputMeshes(selection);
    std::int32_t result = 0;
    builder.generateForWorkArea(params, result, false, false);
}

Mesh *addDrillMarker(Scene &scene, const std::vector<Mesh *> &selection)
{
    Box3 box;
    for (Mesh *mesh : selection) {
        if (!mesh)
            continue;
        mesh->updateBoundingBox();
        box.unionWith(mesh->worldBox);
    }
    auto material = new MeshBasicMaterial(glm::vec3(1.0f, 0.0f, 0.0f));
    auto marker = std::make_unique<Mesh>(new DrillGeometry(), material, MeshKind::Ordinary);
    // Until release() the unique_ptr owns the marker, so a refused attach destroys it and the
    // caller gets null. Afterwards the scene holds it and the returned pointer is only a handle.
    if (!scene.attachToAxisNode(marker.get()))
        return nullptr;
    Mesh *placed = marker.release();
    // With nothing selected, or only null entries, the box stays empty and the pivot falls back to
    // the origin.
    placed->setPivot(box.isEmpty() ? glm::vec3(0.0f) : box.center());
    return placed;
}

toolpath::PathGenParams offsetTestParams(float offset)
{
    toolpath::PathGenParams params;
    params.pathKind = toolpath::Offset;
    params.offset = offset;
    return params;
}

void runRingPreview(preview::ToolpathBuilder &builder, float offset)
{
    builder.clipperTestPreview(offsetTestParams(offset));
}

void runClippedOffset(preview::ToolpathBuilder &builder, const std::vector<Mesh *> &selection,
                      float offset)
{
    builder.buildClippedGCodeMesh(selection, offsetTestParams(offset), kOffsetRings);
}

bool runRegionTest(preview::ToolpathBuilder &builder, const std::vector<Mesh *> &selection,
                   std::int32_t outerCount)
{
    // False means that testPreview was not called at all; its own outcome is not reported.
    if (selection.size() < 2)
        return false;
    builder.testPreview(selection, outerCount);
    return true;
}

bool runContourReset(preview::ToolpathBuilder &builder, const std::vector<Mesh *> &selection)
{
    if (selection.empty())
        return false;
    builder.resetContours(selection);
    return true;
}

} // namespace workbench
