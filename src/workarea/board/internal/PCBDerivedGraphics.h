#pragma once

// Layer entries the program draws itself on a board, beside the imported files: the
// registration pins (kind 1, Top face), the Top outline (kind 2) and the Bottom outline
// (kind 3, Bottom face). They are told apart by a mesh name prefix, titled alike, and counted
// by a generation that grows with each change so views know to refresh. The pins can stand as
// circles the user moves, read back into positions. GUI thread only.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class Graphics;
class Mesh;
class Scene;

// "pcb-derived-<kind>:"
std::string pcbDerivedPrefix(int kind);
// The first entry of that kind over all faces, or null (always for kind 0).
Graphics *findPcbDerivedGraphics(int kind);
// Makes or updates the entry of the kind with these mesh names; nothing for a project that
// has no board or without the side's face.
void registerPcbDerivedGraphics(int kind, const std::vector<std::string> &meshNames);
// Gives the entry the current title unless the user named it; true when it changed.
bool refreshPcbDerivedGraphicsName(Graphics &entry, int kind);
void removePcbDerivedGraphics(int kind);
void setPcbDerivedGroupVisible(int kind, bool shown);
std::int64_t derivedPcbLayerGeneration();

// The registration pins as movable circles under the Top node.
bool isEditablePinLayout();
bool buildEditableRegistrationPins(Scene *scene);
void revertRegistrationPinsToLayout(Scene *scene);
// The positions from the circles as they now lie; true when the pin settings changed.
bool syncRegistrationPinPositions(Scene *scene);
Mesh *findEditablePinGroup(Scene *scene);
void setEditablePinsInteractive(Scene *scene, bool shown, bool selectable);
