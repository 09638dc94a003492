#pragma once

// Layer entries the program draws itself on a board, beside the imported files: the
// registration pins (kind 1, Top face), the Top outline (kind 2) and the Bottom outline
// (kind 3, Bottom face). They are told apart by a mesh name prefix, titled alike, and counted
// by a generation that grows with each change so views know to refresh. The pins can stand as
// circles the user moves, read back into positions. Each call works on the project it is
// given; those that change what is saved mark that project modified. GUI thread only.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class Graphics;
class Mesh;
class ProjectData;
class ProjectManager;
class Scene;

// "pcb-derived-<kind>:"
std::string pcbDerivedPrefix(int kind);
// The first entry of that kind over all faces, or null (always for kind 0).
Graphics *findPcbDerivedGraphics(const ProjectData &project, int kind);
// Makes or updates the entry of the kind with these mesh names; nothing for a project that
// has no board or without the side's face.
void registerPcbDerivedGraphics(ProjectManager &project, int kind,
                                const std::vector<std::string> &meshNames);
// Gives the entry the current title unless the user named it; true when it changed.
bool refreshPcbDerivedGraphicsName(Graphics &entry, int kind);
void removePcbDerivedGraphics(ProjectData &project, int kind);
void setPcbDerivedGroupVisible(const ProjectData &project, int kind, bool shown);
std::int64_t derivedPcbLayerGeneration();

// The registration pins as movable circles under the Top node.
bool isEditablePinLayout(const ProjectData &project);
bool buildEditableRegistrationPins(ProjectManager &project, Scene *scene);
void revertRegistrationPinsToLayout(ProjectData &project, Scene *scene);
// The positions from the circles as they now lie; true when the pin settings changed.
bool syncRegistrationPinPositions(ProjectManager &project, Scene *scene);
Mesh *findEditablePinGroup(const ProjectData &project, Scene *scene);
void setEditablePinsInteractive(const ProjectData &project, Scene *scene, bool shown,
                                bool selectable);
