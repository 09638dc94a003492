#pragma once

// Copper loops against a side's board edge: the loops wholly inside it kept, the others
// clipped to it into pieces, each a hidden loop mesh named after what it was cut from so that
// a reopened project makes it again. GUI thread only.

#include <geometry/Clipper.h>

#include <QStringList>

#include <string>
#include <vector>

class Mesh;
class ProjectData;
class ProjectManager;
class Scene;

namespace workarea::boardmesh {

// The loop and side of a piece of one copper loop alone, as projects saved before the loops
// were clipped together name it.
bool parseClipPieceId(const std::string &id, std::string &loop, int &side);
// The mesh and side of a piece of a mesh's copper loops clipped together.
bool parseCutPieceId(const std::string &id, std::string &source, int &side);

// The board a side's copper is pocketed within, kept a micrometre inside its edge so that
// copper clipped to it does not share the edge's line: empty without an edge.
Clip::PathsD copperBoard(ProjectManager &project, int side, Scene *scene);

// The pieces of a copper loop alone within the board, as loop meshes; their ids.
std::vector<std::string> clipLoopToBoard(const Mesh *mesh, int side, const Clip::PathsD &board,
                                         Scene *scene);

// The copper loops of one mesh against the side's board: the ids of those wholly inside it,
// then the pieces within it of the rest clipped together, as loop meshes; cut and leftOut
// count as pcbCopperWithinBoard does, and pieces gets the pieces' rings.
struct MeshOnBoard
{
    QStringList ids;
    int cut = 0;
    int leftOut = 0;
    Clip::PathsD pieces;
};

MeshOnBoard clipMeshLoopsToBoard(const std::string &source, const QStringList &loops, int side,
                                 const Clip::PathsD &board, Scene *scene);

} // namespace workarea::boardmesh
