/*
 * Cuts copper loops at the board's edge and names the resulting meshes so that they can be made
 * again. A loop mesh is read as a ring, intersected with the slightly shrunken board, and each
 * piece becomes a loop mesh at the height of its source. The piece's id holds the side, the
 * piece's number and the source's id, which the two parsers read back when a project is reopened.
 * The counts of loops cut and left out go back to the caller, and the text at the end words them
 * for the user.
 */
#include "internal/PCBBoardCopperPieces.h"

#include "PCBBoardGeneration.h"
#include "internal/PCBLoopMeshes.h"

#include <pcb/PcbGapGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <QCoreApplication>
#include <QStringList>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <cstring>

#include <string>
#include <vector>

using workarea::boardmesh::addLoopMeshes;

namespace {

const char *const kClipIdMark = "pcb-clip:";

// "pcb-clip:<side>:<n>:<loop id>", the n-th piece of a copper loop within the side's board
// edge: made again from the loop and the edge after a reopening.
std::string clipPieceId(const std::string &loop, int side, std::size_t index)
{
    return std::string(kClipIdMark) + std::to_string(side) + ":" + std::to_string(index) + ":" +
           loop;
}

const char *const kCutIdMark = "pcb-cut:";

// "pcb-cut:<side>:<n>:<mesh id>", the n-th piece within the side's board edge of the mesh's
// copper loops that meet or surround the edge, clipped together.
std::string cutPieceId(const std::string &source, int side, std::size_t index)
{
    return std::string(kCutIdMark) + std::to_string(side) + ":" + std::to_string(index) + ":" +
           source;
}

// The side and the named mesh of an id "<mark><side>:<n>:<mesh id>".
bool parsePieceId(const char *mark, const std::string &id, std::string &loop, int &side)
{
    const std::size_t head = std::strlen(mark);
    // The shortest tail is five characters: side, colon, one digit, colon and one character of the
    // mesh id. "pcb-clip:2:0:ab" passes, with a mark of 9 characters and a size of 15 against the
    // 14 required, and gives side 2 and mesh "ab".
    if (id.rfind(mark, 0) != 0 || id.size() < head + 5 || (id[head] != '1' && id[head] != '2') ||
        id[head + 1] != ':')
        return false;
    const std::size_t end = id.find(':', head + 2);
    if (end == std::string::npos || end == head + 2 || end + 1 >= id.size())
        return false;
    for (std::size_t i = head + 2; i < end; ++i)
        if (id[i] < '0' || id[i] > '9')
            return false;
    side = id[head] - '0';
    // Everything after the second colon is the source's id, colons included, so the id of a
    // derived mesh can itself be nested here.
    loop = id.substr(end + 1);
    return true;
}

// A loop mesh's ring (its segments' starts) and height.
Clip::PathD loopRing(const Mesh *mesh, float *z = nullptr)
{
    Clip::PathD ring;
    if (!mesh || !mesh->geometry)
        return ring;
    const auto &values = mesh->geometry->position.values;
    // The positions come in pairs, a segment's start and end, and each end repeats the next start.
    // Taking every second value turns the 8 values of a four-sided loop into its 4 corners.
    for (std::size_t i = 0; i < values.size(); i += 2)
        ring.push_back({values[i].x, values[i].y});
    // The caller's height is left as it was when the mesh has no points.
    if (z && !values.empty())
        *z = values.front().z;
    return ring;
}

} // namespace

namespace workarea::boardmesh {

bool parseClipPieceId(const std::string &id, std::string &loop, int &side)
{
    return parsePieceId(kClipIdMark, id, loop, side);
}

bool parseCutPieceId(const std::string &id, std::string &source, int &side)
{
    return parsePieceId(kCutIdMark, id, source, side);
}

// Empty when the side has no edge loop or the first one has fewer than three points. Only the
// first loop bounds the copper.
Clip::PathsD copperBoard(ProjectManager &manager, int side, Scene *scene)
{
    const QStringList edge = boardEdgeMeshIds(manager, side, scene);
    if (edge.isEmpty())
        return {};
    const Clip::PathD ring = loopRing(scene->findMeshRecursive(edge.front().toStdString()));
    if (ring.size() < 3)
        return {};
    // The negative distance shrinks the ring by 0.001, so that copper cut here ends just inside
    // the edge loop and does not lie on it. The last argument keeps four decimals, fine enough for
    // that inset to survive rounding.
    return Clip::InflatePaths({ring}, -0.001, Clip::JoinType::Miter, Clip::EndType::Polygon, 2.0,
                              4);
}

std::vector<std::string> clipLoopToBoard(const Mesh *mesh, int side, const Clip::PathsD &board,
                                         Scene *scene)
{
    float z = 0.0f;
    const Clip::PathD ring = loopRing(mesh, &z);
    if (ring.size() < 3 || board.empty())
        return {};
    const Clip::PathsD pieces = Clip::Intersection({ring}, board, Clip::FillRule::EvenOdd, 4);
    const std::string loop = mesh->id;
    return addLoopMeshes(
        pieces, z, [&](std::size_t made) { return clipPieceId(loop, side, made); }, mesh->name,
        scene);
}

MeshOnBoard clipMeshLoopsToBoard(const std::string &source, const QStringList &loops, int side,
                                 const Clip::PathsD &board, Scene *scene)
{
    MeshOnBoard out;
    std::vector<std::string> wanted;
    wanted.reserve(std::size_t(loops.size()));
    for (const QString &id : loops)
        wanted.push_back(id.toStdString());
    // Read by position below: entry i belongs to loops[i] and is null when the scene has no such
    // mesh.
    const std::vector<Mesh *> meshes = scene->findMeshesRecursive(wanted);
    Clip::PathsD rings;
    float z = 0.0f;
    std::vector<int> ringOf;
    for (int i = 0; i < loops.size(); ++i) {
        const Mesh *mesh = meshes[std::size_t(i)];
        if (!mesh) {
            // A loop without a mesh cannot be clipped, and its id is passed on unchanged.
            out.ids << loops[i];
            continue;
        }
        // Only the first ring sets z, so the pieces all lie at the height of the first loop found.
        rings.push_back(loopRing(mesh, rings.empty() ? &z : nullptr));
        // Skipped loops shift the ring numbers. With loops 0, 1 and 2 and no mesh for 1, ringOf is
        // {0, 2}, and ring 1 leads back to loops[2].
        ringOf.push_back(i);
    }
    // The rings go in together, so that a hole and the copper around it are judged as one region.
    // Loops wholly inside keep their own meshes; only the clipped pieces need new ones.
    const PcbCopperOnBoard within = pcbCopperWithinBoard(board, rings);
    for (std::size_t k : within.inside)
        out.ids << loops[ringOf[k]];
    out.cut = within.cut;
    out.leftOut = within.leftOut;
    out.pieces = within.pieces;
    const std::string name =
        meshes.empty() || !meshes.front() ? std::string() : meshes.front()->name;
    for (const std::string &piece : addLoopMeshes(
             within.pieces, z, [&](std::size_t made) { return cutPieceId(source, side, made); },
             name, scene))
        out.ids << QString::fromStdString(piece);
    return out;
}

} // namespace workarea::boardmesh

QString pcbCopperClippedText(int pieces, int dropped)
{
    // Only the parts that happened, each in its own number.
    QStringList parts;
    if (pieces == 1)
        parts << QCoreApplication::translate("PCBWorkflowController",
                                             "one copper shape was cut at the edge");
    else if (pieces > 1)
        parts << QCoreApplication::translate("PCBWorkflowController",
                                             "%1 copper shapes were cut at the edge")
                     .arg(pieces);
    if (dropped == 1)
        parts << QCoreApplication::translate(
            "PCBWorkflowController", "one copper shape lying outside the board was left out");
    else if (dropped > 1)
        parts << QCoreApplication::translate(
                     "PCBWorkflowController",
                     "%1 copper shapes lying outside the board were left out")
                     .arg(dropped);
    // One piece cut and three dropped give two parts joined by "and"; a single part stands alone.
    // value(0) yields an empty string when both counts are zero, where indexing would fail.
    const QString what = parts.size() == 2
                             ? QCoreApplication::translate("PCBWorkflowController", "%1 and %2")
                                   .arg(parts[0], parts[1])
                             : parts.value(0);
    return QCoreApplication::translate("PCBWorkflowController",
                                       "Copper crosses the board edge: %1. Only the copper "
                                       "inside the board is machined.")
        .arg(what);
}
