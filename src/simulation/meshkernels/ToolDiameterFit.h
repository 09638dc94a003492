#pragma once

// Which tool diameters can machine a model: the model is sliced every millimetre and every
// slice's outline is closed morphologically with each candidate radius; a diameter survives
// when no closing merges separate outlines or changes the area by more than a tenth. Plain
// values in mm, any thread.

#include <geometry/ClipTypes.h>
#include <geometry/mesh/MeshSlicer.h>

#include <vector>

class JobContext;

namespace simulation {

// Whether offsetting paths by radius (outwards first, or inwards first) and back keeps their
// number of outlines and their area within a tenth.
bool radiusFitsRegion(const Clip::PathsD &paths, float radius, bool outwardFirst);

// The diameters of the list (in its order) that fit every horizontal slice of the mesh, 1 mm
// apart, in world coordinates; the work stops at the first slice that no diameter fits. An
// empty list or a mesh without triangles gives none; a mesh the planes miss keeps them all.
// flag false tests a closing (outwards first), as the tool choice does. With a context, it
// reports progress per slice and throws JobCancelled once cancelled.
std::vector<float> suitableToolDiameters(const SliceMesh &mesh, const std::vector<float> &diameters,
                                         bool flag, JobContext *context = nullptr);

// The candidates (in their order) whose value, taken as the radius itself, fits the union of
// the outlines: flag true tests a closing (outwards first). The outlines are plain 2D paths,
// e.g. the triangles of faces seen along the view; they are united on all cores. Outlines that
// bound no area give none. Coordinates that are not finite throw GeometryError.
std::vector<float> suitableToolDiametersOnFaces(const Clip::PathsD &outlines,
                                                const std::vector<float> &candidates, bool flag);

} // namespace simulation
