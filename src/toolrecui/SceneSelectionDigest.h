#pragma once

// A digest of everything a hole analysis of some meshes reads: the scene's identity, the work
// coordinate node, the face-matching settings, the chosen ids, every model mesh of the
// coordinate layer (placement, geometry, face records) and the faces the project's 3D thread
// and drill operations take. Equal digests mean an earlier analysis may be reused; it is
// never stored. GUI thread.

#include <QString>

#include <string>
#include <vector>

class ProjectData;
class Scene;

// Lower-case hex SHA-256; empty without a scene, a current coordinate node, ids, a
// "Coordinate" layer, or when an id names no mesh. Null scene: the work area's.
QString sceneSelectionDigest(const ProjectData &project, const std::vector<std::string> &ids,
                             Scene *scene = nullptr);
