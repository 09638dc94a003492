#pragma once

// The loops of a board layer's line meshes, each a hidden closed line mesh of its own, and the
// middle of an edge drawn as a line: what the board's operations cut along and within.
// closedLoopMeshIds and boardLoopContour (PCBBoardGeneration.h) are made of these. GUI thread
// only.

#include <geometry/Clipper.h>

#include <QStringList>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class Scene;

namespace workarea::boardmesh {

// The loops as hidden loop meshes in the scene at height z, idOf naming the n-th one made;
// the ids of those added.
std::vector<std::string> addLoopMeshes(const Clip::PathsD &loops, float z,
                                       const std::function<std::string(std::size_t)> &idOf,
                                       const std::string &name, Scene *scene);

// The mesh a loop id was split from, and whether as copper.
bool parseLoopMeshId(const std::string &id, std::string &source, bool &copper);
// The outer and inner loop a centreline id was made between.
bool parseCentreMeshId(const std::string &id, std::string &outer, std::string &inner);
// The line midway between a drawn line's two edges, as a hidden loop of its own; empty when
// the two are no such pair.
std::string centreLineMesh(const std::string &outerId, const std::string &innerId, Scene *scene);

// The board's edge and what lies within it; with edgeOnly just the edge, the largest loop.
QStringList boardLoopsOnly(const QStringList &ids, Scene *scene, bool edgeOnly = false);
// An edge drawn as a line of some width as the line's middle; loops without a partner stay.
QStringList drawnLineCentres(const QStringList &ids, Scene *scene);

// The loop meshes made so far forgotten, as a reopened project needs.
void forgetLoopMeshes();

} // namespace workarea::boardmesh
