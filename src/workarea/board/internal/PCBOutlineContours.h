#pragma once

// The board-outline contours an outline fallback names, found in the scene: the line meshes
// of its references and one picked line mesh as one closed world contour. GUI thread only.

#include <pcb/PcbOutlineCenterline.h>
#include <pcb/PcbOutlineContour.h>

#include <vector>

class Mesh;
class ProjectData;
class Scene;
struct PcbOutlineFallback;

// A mesh of kind 2 with a geometry holding at least one vertex.
bool isPcbLineLeaf(const Mesh *mesh);

// The line leaves of the fallback's references, each once, in first-seen order: a
// reference's meshes by id, or, when none of them gives a leaf, those of the graphics with
// its graphicsId. Empty without a scene.
std::vector<Mesh *> resolveFallbackOutlineMeshes(const ProjectData &project,
                                                 const PcbOutlineFallback &fallback, Scene *scene);

// pcbClosedContourFromSegments over the mesh's segments in world coordinates, after its
// world matrices are brought up to date. Refuses anything but separate line segments.
bool extractSelectedContour(Mesh *mesh, PcbSelectedContour &contour, QString *message);

// The mesh and, when it is no line leaf, the line leaves below it, depth first.
void collectLineMeshes(Mesh *mesh, std::vector<Mesh *> &out);

// The separate segments of a line mesh (x, y, z per vertex) with its world matrix brought up
// to date; false for anything but line geometry.
bool lineMeshWorldSegments(Mesh *mesh, std::vector<float> &xyz, PcbPlacementMatrix &world);

// Every closed loop of a line mesh in world coordinates; empty for anything else.
std::vector<PcbOutlineContour> extractClosedContours(Mesh *mesh);

// The board outline found on the side's layer of the source: its largest lone contour, and
// the parallel partner of a double line. Nothing for a source not ready for machining.
PcbOutlineDetection detectOutlineContours(const ProjectData &project, int side,
                                          const QString &sourceId, Scene *scene);
