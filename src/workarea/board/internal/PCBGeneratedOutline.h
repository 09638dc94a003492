#pragma once

// The outline object a board side gets from its outline fallback: a hidden line mesh in the
// unsaved layer, the single picked contour or the centreline between two, placed on the
// requested side and published as that side's derived outline layer. A process-wide registry
// keyed by fallback and side keeps what each object was built from, so an unchanged request
// finds the object it made before. The layers and the fallback state written are those of the
// project handed in, which is marked modified where they change. GUI thread only.

#include <pcb/PcbGeneratedOutline.h>

#include <QString>

#include <vector>

class Mesh;
class ProjectData;
class ProjectManager;
class Scene;

// Single or double line by the fallback's contour mode.
PcbOutlineBuildResult generateFallbackOutline(ProjectManager &project,
                                              const PcbOutlineFallback &fallback, int side,
                                              Scene *scene);
PcbOutlineBuildResult buildSingleLineOutline(ProjectManager &project,
                                             const PcbOutlineFallback &fallback, int side,
                                             Scene *scene);
PcbOutlineBuildResult buildCenterlineOutline(ProjectManager &project,
                                             const PcbOutlineFallback &fallback, int side,
                                             Scene *scene);

// Hides every generated outline and both derived outline layers, and shows again the picked
// contours a preview hid.
void hideGeneratedOutlines(const ProjectData &project, Scene *scene);
// Builds the side's outline and shows it alone; a single line drawn on its own contour hides
// that contour while shown.
void showFallbackOutlinePreview(ProjectManager &project, const PcbOutlineFallback &fallback,
                                int side, Scene *scene);
// Deletes the object of the key and forgets it; a contour it hid is shown again.
void removeGeneratedOutline(const QString &key, Scene *scene);
// Every object of the fallback ("fallbackId|" keys).
void discardGeneratedOutline(const PcbOutlineFallback &fallback, Scene *scene);
// Every object of the side ("|side" keys) and the side's derived outline layer.
void removeGeneratedOutlineObjects(ProjectData &project, int side, Scene *scene);

// A generated outline recorded in the outline side's fallback state whose derived layer the
// user has deleted.
bool isGeneratedOutlineMissing(const ProjectData &project);
// The side's derived outline layer exists.
bool hasGeneratedOutlineObject(const ProjectData &project, int side);

// The unsaved objects after a project is opened: the registry forgets the scene it replaced,
// and the object of an id a saved operation or layer names is made again from its fallback
// (the id names the side and the fallback). False when the id is not such an object or it
// cannot be made as it was.
void forgetGeneratedOutlines();
bool restoreGeneratedOutline(ProjectManager &project, const std::string &id, Scene *scene);
