#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AreaSlicer;
class DesignAreaController;
class Mesh;
namespace preview {
class FeatureQueries;
}

// The magenta contour previews the work area's generate-contour step shows of solid models and
// of the selection, face group by face group. GUI thread.
class ContourPreviews
{
public:
    // The controller outlives this; its scene, selection and builder are read at each call.
    explicit ContourPreviews(DesignAreaController &controller);

    // The positive ids of the model's selected faces without repeats, in the order first met,
    // then its picked face when that is positive and not listed yet. Empty for null.
    static std::vector<std::int32_t> distinctSelectedFaceIds(const Mesh *model);
    // The face groups a model is previewed by: one per thread feature of the model when one
    // of its selected faces is thread-marked (its face record has threadMark and a thread
    // group above 0) and the recognition lists non-empty features; else one per selected id.
    std::vector<std::vector<std::int32_t>> groupSelectedFacesByThread(Mesh *model);
    // The magenta contour previews of a solid model (kind 1024), once per face group when it
    // has several selected faces or a thread-marked one (the model's face selection being
    // each group in turn, and put back before the answer), else once as it is. Every answered
    // mesh hangs under the current coordinate node, which holds it; a preview the scene does
    // not take is deleted. Empty for a null model. GUI thread.
    // The outline and the model meshes standing inside it, on the view's slicer (the
    // controller's own when headless).
    std::vector<Mesh *> previewThreadGroupContours(Mesh *model);
    // The first outline alone, a new slicer for each group.
    std::vector<Mesh *> previewThreadGroupOutlines(Mesh *model);
    // The projected contours of the scene's selection at its bottom, all of them.
    std::vector<Mesh *> previewSelectionProjectedContour();
    // Where thread features and current world triangles come from; the face selection alone
    // (preview::FeatureQueries) when unset.
    std::shared_ptr<preview::FeatureQueries> contourFeatureQueries;
    // The slicer the work area's contour previews use: the 3D view's when this gives one,
    // else one of their own on the controller's scene.
    std::function<AreaSlicer *()> areaSlicerSource;

private:
    DesignAreaController &m_controller;
};
