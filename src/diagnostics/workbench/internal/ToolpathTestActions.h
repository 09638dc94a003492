#pragma once

#include <toolpath/fitting/PathGenParams.h>

#include <cstdint>
#include <vector>

class Mesh;
class Scene;

namespace preview {
class ToolpathBuilder;
}

// The developer actions of the workbench's "Contour" and "Clipper" menus: they run the
// toolpath builder on the selected meshes with fixed values and leave its previews in the
// scene. Their own results are dropped. GUI thread.
namespace workbench {

// One path-kind item of the "Contour" menu.
struct ContourTest
{
    const char *label;
    std::int32_t pathKind;
    float supportX;
};
const std::vector<ContourTest> &contourTests();
// The request of a "Contour" item: defaults, the item's kind; "OnPath Inside" cuts to 20.
toolpath::PathGenParams contourTestParams(const ContourTest &test);
// Generates the item over the selection after one support point at (supportX, 22);
// nothing for an empty selection.
void runContourTest(preview::ToolpathBuilder &builder, const std::vector<Mesh *> &selection,
                    const ContourTest &test);

// A red drill marker under the current coordinate node, pivoted at the centre of the
// selection's world box. Null when the scene takes none.
Mesh *addDrillMarker(Scene &scene, const std::vector<Mesh *> &selection);

// An offset request: kind Offset with the offset.
toolpath::PathGenParams offsetTestParams(float offset);
// "offset-1" and "offset+1": the builder's ring preview of its input meshes.
void runRingPreview(preview::ToolpathBuilder &builder, float offset);
// "test offset" and "test offset tiny": 200 rings of the offset over the selection.
void runClippedOffset(preview::ToolpathBuilder &builder, const std::vector<Mesh *> &selection,
                      float offset);
// "test union" (outerCount 0) and "test subtract" (1): needs two selected meshes; false, and
// nothing done, with fewer.
bool runRegionTest(preview::ToolpathBuilder &builder, const std::vector<Mesh *> &selection,
                   std::int32_t outerCount);
// "export Arc to pts": the builder's contours from the selection; false for none selected.
bool runContourReset(preview::ToolpathBuilder &builder, const std::vector<Mesh *> &selection);

} // namespace workbench
