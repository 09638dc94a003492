// The workbench's picture tests and the left mouse button's modes.
#include "internal/WorkbenchMenus.h"

#include "DiagnosticWorkbench.h"
#include "internal/GpuBvhItems.h"
#include "internal/ImageTests.h"
#include "internal/WorkbenchSliceZ.h"

#include <render/primitives/MeshBasicMaterial.h>
#include <preview/HeightMapDiagnostics.h>
#include <render/primitives/AxisGeometry.h>
#include <render/primitives/AxisGeoMaterial.h>
#include <render/core/Texture.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/SceneBvh.h>
#include <render/view/Application.h>
#include <compute/bvh/Bvh.h>

#include <QImage>

#include <imgui.h>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <typeinfo>
#include <vector>

namespace workbench {

namespace {

// Builds the Image and LeftMouse menus and holds several of the commands they run. The picture
// commands read the first selected mesh's texture back into an OpenCV matrix, work on it there,
// and send the result to the texture or add it to the scene as line segments. The BVH functions
// build a tree over a mesh list, run one query through the OpenCL entry points and release them
// before returning. Some items act at once while the menu is being drawn; the others hand a
// callback to the action queue, and the callbacks here that need the scene fetch it when they run.
constexpr char kCylinderHeightmapFile[] = "cylinder_heightmap.bin";

// The first selected mesh's texture as RGBA rows (bottom row first), or an empty image when it
// has no textured basic material.
cv::Mat selectedTextureImage(Texture **texture)
{
    const std::vector<Mesh *> selected = selectedMeshes();
    auto *material = selected.empty() || !selected.front() ? nullptr
                                                           : dynamic_cast<MeshBasicMaterial *>(selected.front()->material);
    Texture *t = material ? material->texture() : nullptr;
    if (!t || t->width <= 0 || t->height <= 0)
        return {};
    std::vector<unsigned char> pixels = t->readPixels(4);
    // The matrix below takes a bare pointer and no length, so a short read has to be turned away
    // here. A 2 x 2 texture must give 16 bytes.
    if (pixels.size() != std::size_t(t->width) * std::size_t(t->height) * 4u)
        return {};
    // Written only on success, so a caller must test the returned image for empty before using the
    // pointer.
    if (texture)
        *texture = t;
    // The matrix only borrows the vector's memory, which is gone once this function returns; clone
    // gives the caller pixels of its own.
    return cv::Mat(t->height, t->width, CV_8UC4, pixels.data()).clone();
}

void greyImageCommand()
{
    Scene *s = scene();
    Texture *texture = nullptr;
    const cv::Mat rgba = s ? selectedTextureImage(&texture) : cv::Mat();
    if (rgba.empty())
        return;
    cv::Mat grey, out;
    cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);
    // Grey goes back to four channels because B, G, R, A is the byte order of Format_ARGB32 on a
    // little-endian machine. Alpha comes out as 255, so the texture's own transparency is not
    // kept.
    cv::cvtColor(grey, out, cv::COLOR_GRAY2BGRA);
    // Written into the workbench folder, top row first as image files are.
    const QImage picture = QImage(out.data, out.cols, out.rows, int(out.step), QImage::Format_ARGB32).mirrored();
    // An empty path skips only the file; the texture is still updated below.
    if (const std::string path = outputPath("testinvert.png"); !path.empty())
        picture.save(QString::fromStdString(path));
    cv::Mat upload;
    // The upload must have as many bytes per pixel as the texture. It is made from the unmirrored
    // matrix, so the rows keep the bottom-first order they were read in. Textures with neither 3
    // nor 4 channels are left as they are.
    const int code = texture->channels == 3 ? cv::COLOR_BGRA2RGB : cv::COLOR_BGRA2RGBA;
    cv::cvtColor(out, upload, code);
    if (texture->channels == 3 || texture->channels == 4)
        texture->update(upload.data);
    s->clearSelectionHighlight();
}

void imageContourCommand()
{
    Scene *s = scene();
    const cv::Mat rgba = s ? selectedTextureImage(nullptr) : cv::Mat();
    if (rgba.empty())
        return;
    cv::Mat grey, edges;
    cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);
    // A gradient above 50 starts an edge; one between 20 and 50 counts only where it connects to
    // such an edge.
    cv::Canny(grey, edges, 20, 50, 3, false);
    std::vector<std::vector<cv::Point>> contours;
    // Only outermost contours are kept, with every pixel of each, so successive points are
    // neighbouring pixels.
    cv::findContours(edges, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    const int w = rgba.cols, h = rgba.rows;
    // Lays the picture flat at y = 0.2 around the origin, 0.2 units per pixel, with image rows
    // running along Z. In an image 100 wide, column 60 lands at x = (60 - 50) * 0.2 = 2.
    const auto at = [&](const cv::Point &p) {
        return glm::vec3(float(p.x - w / 2) * 0.2f, 0.2f, float(p.y - h / 2) * 0.2f);
    };
    std::vector<glm::vec3> points;
    // Each step along a contour becomes its own pair of end points, so separate contours are not
    // joined to each other. Four contour points give three segments, or six entries; a single
    // point gives none.
    for (const std::vector<cv::Point> &contour : contours)
        for (std::size_t j = 1; j < contour.size(); ++j) {
            points.push_back(at(contour[j - 1]));
            points.push_back(at(contour[j]));
        }
    if (!points.empty()) {
        auto *material = new AxisGeoMaterial;
        material->name = "AxisMaterial";
        auto *mesh = new Mesh(new AxisGeometry(points, glm::vec3(0.9f, 0.2f, 0.6f)), material, MeshKind::Ordinary);
        s->addToLayer("image contour", mesh);
    }
    s->clearSelectionHighlight();
}

} // namespace

// Sends one ray straight down the Z axis from z = 100000. False means no tree could be built, and
// then neither distance nor side is written; true means the query ran, not that the ray hit
// something.
bool gpuBvhRayDistance(Scene &scene, const std::vector<Mesh *> &meshes, float &distance,
                       simulation::BVHImp::QueryPath *side)
{
    const auto bvh = buildMeshBvh(scene, meshes);
    if (!bvh)
        return false;
    bvh->initBvhOpenCl();
    const std::vector<simulation::BVHImp::RayInput> rays = {
        {0.0f, 0.0f, 100000.0f, 0.0f, 0.0f, -1.0f}};
    std::vector<float> result(1, 0.0f);
    const simulation::BVHImp::QueryPath answered = bvh->queryBvhArrayOpenCl(rays, result);
    if (side)
        *side = answered;
    bvh->releaseBvhOpenCl();
    distance = result.empty() ? 0.0f : result.front();
    return true;
}

// Returns kGpuDepthMapWidth * kGpuDepthMapHeight values, zero-filled before the query, or an empty
// vector when there is no tree. side may be null when the caller does not care which path
// answered.
std::vector<float> gpuBvhDepthMap(Scene &scene, const std::vector<Mesh *> &meshes,
                                  simulation::BVHImp::QueryPath *side)
{
    const auto bvh = buildMeshBvh(scene, meshes);
    if (!bvh)
        return {};
    bvh->initBvhOpenCl();
    std::vector<float> map(std::size_t(kGpuDepthMapWidth) * kGpuDepthMapHeight, 0.0f);
    const simulation::BVHImp::QueryPath answered =
        bvh->queryBvhMapOpenCl(kGpuDepthMapWidth, kGpuDepthMapHeight, map);
    if (side)
        *side = answered;
    bvh->releaseBvhOpenCl();
    return map;
}

void imageMenu(DiagnosticActionQueue &queue)
{
    // EndMenu may be called only after BeginMenu returned true, hence the early return.
    if (!ImGui::BeginMenu("Image"))
        return;
    if (ImGui::MenuItem("change image gray"))
        greyImageCommand();
    queued(queue, "generate image contour", nullptr, [] { imageContourCommand(); });
    queued(queue, "test image contour", nullptr, [] { runSmoothContourTest(); });
    queued(queue, "test potrace", nullptr, [] { runTraceTest(); });
    if (ImGui::MenuItem("test slice x"))
        sliceSelectionCommand(glm::vec3(1.0f, 0.0f, 0.0f), "test_slice_x");
    if (ImGui::MenuItem("test slice y"))
        sliceSelectionCommand(glm::vec3(0.0f, 1.0f, 0.0f), "test_slice_y");
    // One run at a time, as the window's export.
    if (ImGui::MenuItem("test slice z", nullptr, false,
                        settings().exportPanelProgram && !sliceZRunning()))
        startSliceZ();
    // The exception is caught here because letting it out would skip EndMenu and leave ImGui's
    // menu stack unbalanced.
    if (ImGui::MenuItem("get centerline") && !selectedMeshes().empty()) {
        try {
            selectionCentreLine(selectedMeshes());
        } catch (const std::exception &error) {
            std::printf("get centerline failed: %s\n", error.what());
        }
    }
    queued(queue, "test BVHZigzag", nullptr, [] {
        if (Scene *s = scene())
            preview::runBvhZigzagTest(*s, selectedMeshes(), gridBox());
    });
    queued(queue, "test fast bvh", nullptr, [] {
        if (Scene *s = scene(); s && !s->selection.empty())
            preview::runFastBvhTest(*s, selectedMeshes(), gridBox());
    });
    queued(queue, "test cpu bvh", nullptr, [] {
        Scene *s = scene();
        if (!s)
            return;
        const auto bvh = buildMeshBvh(*s, selectedMeshes());
        float distance = 0.0f;
        // Prints only when the raycast reports success, whereas the GPU item below prints whenever
        // its query ran.
        if (bvh && bvh->raycastBvhNearest(0.0f, 0.0f, 100000.0f, 0.0f, 0.0f, -1.0f, &distance))
            std::printf("test distance is %f\n", double(distance));
    });
    queued(queue, "test gpu bvh array", nullptr, [] {
        Scene *s = scene();
        float distance = 0.0f;
        if (s && gpuBvhRayDistance(*s, selectedMeshes(), distance))
            std::printf("test distance is %f\n", double(distance));
    });
    queued(queue, "test gpu bvh depthmap", nullptr, [] {
        if (Scene *s = scene())
            gpuBvhDepthMap(*s, selectedMeshes());
    });
    // The generator has no finishing passes over a mesh list to run.
    unavailable("test heightmap generation");
    queued(queue, "test cylinder heightmap", nullptr, [] {
        Scene *s = scene();
        const std::string path = outputPath(kCylinderHeightmapFile);
        std::string error;
        // Only a test that ran and failed is reported; a missing scene or an empty path ends
        // quietly.
        if (s && !path.empty() && !preview::runCylinderHeightmapTest(*s, selectedMeshes(), gridBox(), path, &error))
            std::cerr << "test cylinder heightmap: " << error << '\n';
    });
    // Nor height data and passes from a world triangle list.
    unavailable("test cylinder heightmap gpubvh");
    ImGui::EndMenu();
}

void leftMouseMenu()
{
    if (!ImGui::BeginMenu("LeftMouse"))
        return;
    // Without an application both items are drawn disabled, and a disabled item never returns
    // true, so the pointer is not null where it is used.
    Application *a = app();
    if (ImGui::MenuItem("Pick", nullptr, false, a != nullptr))
        a->leftButtonMode = 0;
    if (ImGui::MenuItem("Pan/Rotate(shift)", nullptr, false, a != nullptr))
        a->leftButtonMode = 1;
    ImGui::EndMenu();
}

} // namespace workbench
