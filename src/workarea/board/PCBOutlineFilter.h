#pragma once

// The board outline of a side as closed contours in the scene, and the filter that takes
// those contours out of a layer's line meshes before the layer is machined, so the outline
// is cut once, by its own operation. What is left of a mesh becomes a hidden unsaved copy in
// world coordinates, kept per mesh and side and made again only when its content changes.
// GUI thread only.

#include <pcb/PcbOutlineContour.h>

#include <cstdint>
#include <string>
#include <vector>

class Mesh;
class ProjectData;
class ProjectManager;
class Scene;
struct PcbOutlineFallback;

// The line leaves of the fallback's mesh references, each once, in first-seen order.
std::vector<Mesh *> collectFallbackOutlineMeshes(const PcbOutlineFallback &fallback, Scene *scene);

// The outline of side 1 (Top) or 2 (Bottom): the outline side's fallback contours, carried
// over for the other side, else the mapped Outline layers' contours on the side.
std::vector<PcbOutlineContour> sideOutlineContours(ProjectManager &project, int side, Scene *scene);

// The id to machine for one line mesh: its own when no outline contour lies in it, else that
// of its filtered copy; empty with fullyRemoved set when it is all outline.
std::string outlineFilteredMeshName(Mesh *mesh, int side,
                                    const std::vector<PcbOutlineContour> &outline,
                                    bool &fullyRemoved, Scene *scene);

// Replaces the ids by those to machine on the side, each once; unchanged when the side has
// no outline.
void filterOutlineFromMachiningMeshes(ProjectManager &project, int side,
                                      std::vector<std::string> &meshIds, Scene *scene);

// "pcb-filtered:<top|bottom>:<signature>:<mesh id>", the id of a mesh's filtered copy on the
// side, named by what it keeps.
std::string pcbFilteredMeshId(const std::string &meshId, int side, std::uint64_t signature);
// After a project is opened: the cache forgets the scene it replaced.
void forgetOutlineFilterCopies();
// The mesh and side a filtered copy's id was made for; false for another id.
bool parsePcbFilteredMeshId(const std::string &id, std::string &source, int &side);
