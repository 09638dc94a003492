#pragma once

#include <cam/Pocket3DGenerator.h>

#include <memory>
#include <vector>

class Mesh;
class Scene;

// The area slicer of the 3D pocket on the scene's side: the model meshes the pocket reads and
// the magenta contour previews of a model's outline. The pocket itself runs headless on a copy
// of the models (slicer/PocketSnapshot.h, cam/Pocket3DGenerator.h).
//
// Positions and heights are in the work frame, the frame of the scene's current coordinate
// node (the scene frame when there is none). The scene is not owned. GUI thread.
class AreaSlicer
{
public:
    explicit AreaSlicer(Scene *scene);
    AreaSlicer(const AreaSlicer &) = delete;
    AreaSlicer &operator=(const AreaSlicer &) = delete;

    // The model meshes (kind bit 1 or 1024, with a geometry) of the "Coordinate" layer and
    // their subtrees, in traversal order. Creates the layer, empty, when the scene has none.
    std::vector<Mesh *> collectModelMeshes();

    // Magenta "tempMeshFaceContour_<uuid>" previews of the target's outlines, attached under
    // the coordinate node (the scene owns them), and of the model meshes inside it (returned,
    // caller owns them). firstOnly draws the first outline alone.
    using MeshList = std::vector<std::unique_ptr<Mesh>>;
    struct PreviewMeshes
    {
        std::vector<Mesh *> attached;
        MeshList inner;
    };
    PreviewMeshes previewContours(std::vector<Mesh *> modelMeshes, Mesh *target);
    PreviewMeshes previewFirstContours(std::vector<Mesh *> modelMeshes, Mesh *target);

    // Result codes of a 3D pocket run (cam/Pocket3DGenerator.h) beside 0 and the toolpath
    // builder's kInvalidRequest, as the work area answers them.
    enum PocketResult : std::int32_t
    {
        kPocketDone = cam::kPocketDone,
        kNothingToMachine = cam::kPocketNothingToMachine,
        kOpenSection = cam::kPocketOpenSection,
        kNoSection = cam::kPocketNoSection,
        kNoPasses = cam::kPocketNoPasses,
        kRegionAboveStart = cam::kPocketRegionAboveStart,
        kEveryRegionSkipped = cam::kPocketEveryRegionSkipped,
        kNoHeightMapGenerator = cam::kPocketNoHeightMap,
        kPocketFailed = cam::kPocketFailed,
        kPocketStopped = cam::kPocketStopped,
    };

private:
    PreviewMeshes buildPreviewContours(std::vector<Mesh *> modelMeshes, Mesh *target,
                                       bool firstOnly);

    Scene *scene = nullptr;
};
