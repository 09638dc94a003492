#include "PCBBoardGeneration.h"

#include "../DesignAreaController.h"

#include "internal/PCBDerivedGraphics.h"
#include "internal/PCBGeneratedOutline.h"
#include "internal/PCBLayerGeometry.h"
#include "internal/PCBOutlineContours.h"
#include "PCBOutlineFilter.h"
#include "internal/PCBOutlineState.h"
#include "internal/PCBSlotCentreLine.h"
#include "PCBStrategySync.h"
#include "PCBWorkflowController.h"

#include <geometry/Clipper.h>
#include <pcb/PcbCopperClearance.h>
#include <pcb/PcbCopperContours.h>
#include <pcb/PcbGapGeometry.h>
#include <pcb/PcbGeneratedOutline.h>
#include <pcb/PcbOutlineCenterline.h>
#include <pcb/PcbOutlineContour.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/SupportTabInfo.h>
#include <project/ProjectData.h>
#include <render/primitives/LineGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicLineMaterial.h>
#include <render/scene/Scene.h>

#include <QCoreApplication>
#include <QStringList>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <cstring>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// What each board layer mesh was split into, and what it looked like then.
struct SplitMesh
{
    std::size_t vertices = 0;
    PcbPlacementMatrix world{};
    std::vector<std::string> loops;
};

std::map<std::string, SplitMesh> &splitMeshes()
{
    static std::map<std::string, SplitMesh> table;
    return table;
}

const glm::vec3 kLoopColour(0.1f, 0.6f, 1.0f);

const char *const kLoopIdMark = "pcb-loop:";

// "pcb-loop:<c|o>:<n>:<mesh id>", the mesh's n-th loop as copper or outline: made again from
// the same mesh after a reopening (loops are not saved) it is the one the operations name.
std::string loopMeshId(const std::string &source, bool copper, std::size_t index)
{
    return std::string(kLoopIdMark) + (copper ? "c:" : "o:") + std::to_string(index) + ":" + source;
}

bool parseLoopMeshId(const std::string &id, std::string &source, bool &copper)
{
    const std::size_t head = std::strlen(kLoopIdMark);
    if (id.rfind(kLoopIdMark, 0) != 0 || id.size() < head + 2 || id[head + 1] != ':' ||
        (id[head] != 'c' && id[head] != 'o'))
        return false;
    copper = id[head] == 'c';
    const std::size_t end = id.find(':', head + 2);
    if (end == std::string::npos || end == head + 2 || end + 1 >= id.size())
        return false;
    for (std::size_t i = head + 2; i < end; ++i)
        if (id[i] < '0' || id[i] > '9')
            return false;
    source = id.substr(end + 1);
    return true;
}

// A hidden closed line mesh of the loop at height z, not yet in the scene; null when the loop
// gives no segments.
Mesh *makeLoopMesh(const Clip::PathD &loop, float z, const std::string &id, const std::string &name)
{
    std::vector<PcbContourPoint> points;
    points.reserve(loop.size());
    for (const Clip::PointD &p : loop)
        points.push_back({p.x, p.y});
    std::vector<float> xyz;
    if (!pcbOutlineSegmentVertices(points, z, xyz))
        return nullptr;
    std::vector<glm::vec3> positions;
    positions.reserve(xyz.size() / 3);
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3)
        positions.emplace_back(xyz[i], xyz[i + 1], xyz[i + 2]);
    auto *geometry = new LineGeometry;
    geometry->position.setData(positions);
    auto *mesh = new Mesh(geometry, new MeshBasicLineMaterial(kLoopColour), MeshKind::Shape);
    mesh->id = id;
    mesh->name = name;
    mesh->pickable = false;
    mesh->setVisible(false);
    return mesh;
}

std::string addLoopMesh(const Clip::PathD &loop, float z, const std::string &id,
                        const std::string &name, Scene *scene)
{
    Mesh *mesh = makeLoopMesh(loop, z, id, name);
    if (!mesh)
        return {};
    if (Mesh *stale = scene->findMeshRecursive(id))
        scene->removeMesh(stale);
    if (!scene->addUnsaved(mesh)) {
        delete mesh;
        return {};
    }
    return mesh->id;
}

// The loops as meshes in the scene, with one walk of it for the stale meshes of their ids and
// one for the adding (a board's copper is thousands of loops); the ids of those added.
std::vector<std::string> addLoopMeshes(const Clip::PathsD &loops, float z,
                                       const std::function<std::string(std::size_t)> &idOf,
                                       const std::string &name, Scene *scene)
{
    std::vector<Mesh *> meshes;
    std::vector<std::string> ids;
    for (const Clip::PathD &loop : loops) {
        Mesh *mesh = makeLoopMesh(loop, z, idOf(meshes.size()), name);
        if (!mesh)
            continue;
        meshes.push_back(mesh);
        ids.push_back(mesh->id);
    }
    for (Mesh *stale : scene->findMeshesRecursive(ids))
        if (stale)
            scene->removeMesh(stale);
    const std::vector<bool> added = scene->addUnsavedAll(meshes);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        if (added[i])
            out.push_back(ids[i]);
        else
            delete meshes[i];
    }
    return out;
}

bool loopsStillThere(const SplitMesh &split, Scene *scene)
{
    for (const Mesh *mesh : scene->findMeshesRecursive(split.loops))
        if (!mesh)
            return false;
    return true;
}

std::vector<glm::vec2> loopPoints(const std::string &id, Scene *scene)
{
    std::vector<glm::vec2> points;
    if (const Mesh *mesh = scene->findMeshRecursive(id); mesh && mesh->geometry)
        for (const glm::vec3 &p : mesh->geometry->position.values)
            points.emplace_back(p.x, p.y);
    return points;
}

double loopArea(const std::vector<glm::vec2> &points)
{
    double twice = 0.0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        twice += double(points[i].x) * points[i + 1].y - double(points[i + 1].x) * points[i].y;
    return std::fabs(twice) / 2.0;
}

bool insideLoop(const glm::vec2 &p, const std::vector<glm::vec2> &loop)
{
    bool inside = false;
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
        if ((loop[i].y > p.y) != (loop[j].y > p.y) &&
            p.x < (loop[j].x - loop[i].x) * (p.y - loop[i].y) / (loop[j].y - loop[i].y) +
                      loop[i].x)
            inside = !inside;
    return inside;
}

// The board's edge and what lies within it (cut-outs, and the inner edge of a drawn line):
// labels and drawings an outline layer holds beside the board are no cuts. With edgeOnly just
// the edge, the largest loop: a region bounded by it and nested loops inside would be taken
// even-odd, and copper inside a drawn line's inner edge would count as to be cleared.
QStringList boardLoopsOnly(const QStringList &ids, Scene *scene, bool edgeOnly = false)
{
    std::vector<std::vector<glm::vec2>> loops;
    std::size_t largest = 0;
    double largestArea = -1.0;
    for (const QString &id : ids) {
        loops.push_back(loopPoints(id.toStdString(), scene));
        const double area = loopArea(loops.back());
        if (area > largestArea) {
            largestArea = area;
            largest = loops.size() - 1;
        }
    }
    QStringList kept;
    for (std::size_t i = 0; i < loops.size(); ++i)
        if (i == largest ||
            (!edgeOnly && !loops[i].empty() && insideLoop(loops[i].front(), loops[largest])))
            kept << ids[int(i)];
    return kept;
}

const char *const kCentreIdMark = "pcb-centre:";

// What each centreline was made between: made again only when a loop was.
std::map<std::string, std::pair<const Mesh *, const Mesh *>> &centreLines()
{
    static std::map<std::string, std::pair<const Mesh *, const Mesh *>> table;
    return table;
}

// "pcb-centre:<outer loop id>|<inner loop id>"; loop ids hold no '|'.
bool parseCentreMeshId(const std::string &id, std::string &outer, std::string &inner)
{
    if (id.rfind(kCentreIdMark, 0) != 0)
        return false;
    const std::size_t head = std::strlen(kCentreIdMark);
    const std::size_t bar = id.find('|', head);
    if (bar == std::string::npos || bar == head || bar + 1 >= id.size())
        return false;
    outer = id.substr(head, bar - head);
    inner = id.substr(bar + 1);
    return true;
}

// A loop mesh as the contour it was made from: its segments' starts, in order (the loops lie
// at the top of the scene, placed by nothing). The picked-contour reader would weld a corner's
// short chords away.
bool loopContour(const Mesh *mesh, PcbSelectedContour &contour)
{
    if (!mesh || !mesh->geometry)
        return false;
    const std::vector<glm::vec3> &values = mesh->geometry->position.values;
    contour = PcbSelectedContour();
    for (std::size_t i = 0; i + 1 < values.size(); i += 2)
        contour.points.push_back({values[i].x, values[i].y});
    if (contour.points.size() < 3)
        return false;
    contour.z = values.front().z;
    double twice = 0.0;
    for (std::size_t i = 0; i < contour.points.size(); ++i) {
        const PcbContourPoint &a = contour.points[i];
        const PcbContourPoint &b = contour.points[(i + 1) % contour.points.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    contour.signedArea = twice / 2.0;
    return true;
}

PcbOutlineContour outlineContourOf(const PcbSelectedContour &selected)
{
    PcbOutlineContour contour;
    contour.points = selected.points;
    computeContourMetrics(contour);
    return contour;
}

// The line midway between a drawn line's two edges, as a hidden loop of its own; empty when
// the two are no such pair.
std::string centreLineMesh(const std::string &outerId, const std::string &innerId, Scene *scene)
{
    Mesh *outer = scene->findMeshRecursive(outerId);
    Mesh *inner = scene->findMeshRecursive(innerId);
    if (!outer || !inner)
        return {};
    const std::string id = kCentreIdMark + outerId + "|" + innerId;
    const auto known = centreLines().find(id);
    if (known != centreLines().end() && known->second.first == outer &&
        known->second.second == inner && scene->findMeshRecursive(id))
        return id;
    PcbSelectedContour first, second;
    PcbCenterline centre;
    if (!loopContour(outer, first) || !loopContour(inner, second) ||
        !pcbCenterlineBetween(first, second, centre, nullptr))
        return {};
    Clip::PathD loop;
    for (const PcbContourPoint &p : centre.points)
        loop.push_back({p.x, p.y});
    const std::string made =
        addLoopMesh(loop, float(centre.outer == 0 ? first.z : second.z), id, outer->name, scene);
    if (!made.empty())
        centreLines()[id] = {outer, inner};
    return made;
}

// A board edge drawn as a line of some width comes as the line's two edges, a cut's width
// apart: the board's edge is the line's middle, cut once (as a double-line outline is).
// Loops without a partner stay as they are.
QStringList drawnLineCentres(const QStringList &ids, Scene *scene)
{
    if (ids.size() < 2)
        return ids;
    struct Loop
    {
        PcbSelectedContour selected;
        PcbOutlineContour contour;
        bool read = false;
        int partner = -1;
        bool inner = false;
    };
    std::vector<Loop> loops(std::size_t(ids.size()));
    std::vector<int> bySize;
    for (int i = 0; i < ids.size(); ++i) {
        Loop &loop = loops[std::size_t(i)];
        loop.read = loopContour(scene->findMeshRecursive(ids[i].toStdString()), loop.selected);
        if (loop.read) {
            loop.contour = outlineContourOf(loop.selected);
                bySize.push_back(i);
        }
    }
    std::sort(bySize.begin(), bySize.end(), [&loops](int a, int b) {
        return std::fabs(loops[std::size_t(a)].contour.signedArea) >
               std::fabs(loops[std::size_t(b)].contour.signedArea);
    });
    for (std::size_t k = 0; k < bySize.size(); ++k) {
        Loop &outer = loops[std::size_t(bySize[k])];
        if (outer.partner >= 0)
            continue;
        const PcbOutlineContour &o = outer.contour;
        // Only loops whose box lies as near as a partner's can: the pair test is quadratic.
        const double reach = 0.05 * std::min(o.maxX - o.minX, o.maxY - o.minY) + 0.01;
        for (std::size_t m = k + 1; m < bySize.size(); ++m) {
            Loop &candidate = loops[std::size_t(bySize[m])];
            const PcbOutlineContour &c = candidate.contour;
            if (candidate.partner >= 0 || std::fabs(c.minX - o.minX) > reach ||
                std::fabs(c.minY - o.minY) > reach || std::fabs(c.maxX - o.maxX) > reach ||
                std::fabs(c.maxY - o.maxY) > reach || !isParallelContourPair(o, c))
                continue;
            outer.partner = bySize[m];
            candidate.partner = bySize[k];
            candidate.inner = true;
            break;
        }
    }
    QStringList out;
    for (int i = 0; i < ids.size(); ++i) {
        const Loop &loop = loops[std::size_t(i)];
        if (loop.partner < 0) {
            out << ids[i];
            continue;
        }
        if (loop.inner)
            continue;
        const std::string centre =
            centreLineMesh(ids[i].toStdString(), ids[loop.partner].toStdString(), scene);
        if (centre.empty())
            out << ids[i] << ids[loop.partner];
        else
            out << QString::fromStdString(centre);
    }
    return out;
}

} // namespace

QStringList closedLoopMeshIds(const QStringList &ids, bool copper, Scene *scene)
{
    if (!scene)
        return {};
    OrderedIdSet out;
    for (const QString &id : ids) {
        Mesh *mesh = scene->findMeshRecursive(id.toStdString());
        std::vector<float> xyz;
        PcbPlacementMatrix world{};
        if (!mesh || !lineMeshWorldSegments(mesh, xyz, world))
            continue;
        SplitMesh &split = splitMeshes()[(copper ? "c:" : "o:") + mesh->id];
        if (split.vertices != xyz.size() || split.world != world || split.loops.empty() ||
            !loopsStillThere(split, scene)) {
            for (Mesh *gone : scene->findMeshesRecursive(split.loops))
                if (gone)
                    scene->removeMesh(gone);
            split = SplitMesh{xyz.size(), world, {}};
            Clip::PathsD loops;
            if (!reconstructPcbContours(xyz, world,
                                        copper ? PcbContourLayerKind::Copper
                                               : PcbContourLayerKind::Outline,
                                        loops, nullptr))
                continue;
            // The layer lies flat: every loop at the height of its first vertex.
            const float z = xyz.size() >= 3 ? world[2] * xyz[0] + world[6] * xyz[1] +
                                                  world[10] * xyz[2] + world[14]
                                            : 0.0f;
            split.loops = addLoopMeshes(
                loops, z, [&](std::size_t made) { return loopMeshId(mesh->id, copper, made); },
                mesh->name, scene);
        }
        for (const std::string &loop : split.loops)
            out.appendUniqueId(QString::fromStdString(loop));
    }
    return out.ids();
}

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
    loop = id.substr(end + 1);
    return true;
}

// A piece of one copper loop alone, as projects saved before the loops were clipped together
// name it.
bool parseClipPieceId(const std::string &id, std::string &loop, int &side)
{
    return parsePieceId(kClipIdMark, id, loop, side);
}

bool parseCutPieceId(const std::string &id, std::string &source, int &side)
{
    return parsePieceId(kCutIdMark, id, source, side);
}

// A loop mesh's ring (its segments' starts) and height.
Clip::PathD loopRing(const Mesh *mesh, float *z = nullptr)
{
    Clip::PathD ring;
    if (!mesh || !mesh->geometry)
        return ring;
    const auto &values = mesh->geometry->position.values;
    for (std::size_t i = 0; i < values.size(); i += 2)
        ring.push_back({values[i].x, values[i].y});
    if (z && !values.empty())
        *z = values.front().z;
    return ring;
}

// The board a side's copper is pocketed within, kept a micrometre inside its edge so that
// copper clipped to it does not share the edge's line: empty without an edge.
Clip::PathsD copperBoard(const ProjectData &project, int side, Scene *scene)
{
    const QStringList edge = boardEdgeMeshIds(project, side, scene);
    if (edge.isEmpty())
        return {};
    const Clip::PathD ring = loopRing(scene->findMeshRecursive(edge.front().toStdString()));
    if (ring.size() < 3)
        return {};
    return Clip::InflatePaths({ring}, -0.001, Clip::JoinType::Miter, Clip::EndType::Polygon, 2.0,
                              4);
}

// The pieces of a copper loop alone within the board, as loop meshes; their ids.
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
        pieces, z, [&](std::size_t made) { return clipPieceId(loop, side, made); },
        mesh->name, scene);
}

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
                                 const Clip::PathsD &board, Scene *scene)
{
    MeshOnBoard out;
    std::vector<std::string> wanted;
    wanted.reserve(std::size_t(loops.size()));
    for (const QString &id : loops)
        wanted.push_back(id.toStdString());
    const std::vector<Mesh *> meshes = scene->findMeshesRecursive(wanted);
    Clip::PathsD rings;
    float z = 0.0f;
    std::vector<int> ringOf;
    for (int i = 0; i < loops.size(); ++i) {
        const Mesh *mesh = meshes[std::size_t(i)];
        if (!mesh) {
            out.ids << loops[i];
            continue;
        }
        rings.push_back(loopRing(mesh, rings.empty() ? &z : nullptr));
        ringOf.push_back(i);
    }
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

} // namespace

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
    const QString what =
        parts.size() == 2
            ? QCoreApplication::translate("PCBWorkflowController", "%1 and %2")
                  .arg(parts[0], parts[1])
            : parts.value(0);
    return QCoreApplication::translate("PCBWorkflowController",
                                       "Copper crosses the board edge: %1. Only the copper "
                                       "inside the board is machined.")
        .arg(what);
}

PcbSceneGeometry::PcbSceneGeometry(ProjectData &project, Scene *scene)
    : m_project(project), m_scene(scene)
{
}

bool PcbSceneGeometry::copperMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                                     QString *message)
{
    return copperMeshIdsOfStrategy(m_project, strategy, m_scene, ids, message);
}

bool PcbSceneGeometry::silkscreenMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                                         QString *message)
{
    return ::silkscreenMeshIds(m_project, strategy, m_scene, ids, message);
}

bool PcbSceneGeometry::solderMaskMeshIds(const PcbLayerStrategy &strategy, QStringList &ids,
                                         QString *message)
{
    if (!::solderMaskMeshIds(m_project, strategy, m_scene, ids, message))
        return false;
    ids = closedLoopMeshIds(ids, true, m_scene);
    return !ids.isEmpty();
}

QStringList PcbSceneGeometry::featureMeshIds(const QList<PcbGraphicsReference> &references,
                                             int *unresolved)
{
    return collectFeatureMeshIds(m_project, references, m_scene, unresolved);
}

QStringList PcbSceneGeometry::outlineFallbackMeshIds(const PcbOutlineFallback &fallback, int side,
                                                     QString *message)
{
    if (fallback.contourMode == PcbContourMode::Disabled)
        return {};
    const PcbOutlineBuildResult result =
        generateFallbackOutline(m_project, fallback, side, m_scene);
    if (result.ok && !result.objectId.isEmpty())
        return closedLoopMeshIds({result.objectId}, false, m_scene);
    setPcbMessage(message, result.message);
    return {};
}

QStringList PcbSceneGeometry::outlineSourceMeshIds(const PcbLayerStrategy &strategy, int side)
{
    return drawnLineCentres(
        boardLoopsOnly(closedLoopMeshIds(::outlineSourceMeshIds(m_project, strategy, side,
                                                                m_scene),
                                         false, m_scene),
                       m_scene),
        m_scene);
}

void PcbSceneGeometry::slotCentreLineMeshIds(const QStringList &ids, double width,
                                             QStringList &centres, QStringList &rest)
{
    centres.clear();
    rest.clear();
    for (const QString &id : ids) {
        // A slot's outline is one loop; anything else is left to the pocket.
        const QStringList loops = closedLoopMeshIds({id}, false, m_scene);
        const std::string centre =
            loops.size() == 1 ? pcbSlotCentreLineMesh(loops.front().toStdString(), width, m_scene)
                              : std::string();
        if (centre.empty())
            rest << id;
        else
            centres << QString::fromStdString(centre);
    }
}

QStringList PcbSceneGeometry::outlineMeshIdsForSide(int side)
{
    return boardEdgeMeshIds(m_project, side, m_scene);
}

bool PcbSceneGeometry::filterCopperMeshesForSide(int side, const QStringList &ids, QStringList &out,
                                                 QString *message)
{
    // Copper that runs along the board's edge keeps its whole closed loops: the pocket is
    // bounded by the outline anyway, and an opened loop cannot be pocketed around.
    QStringList kept;
    for (const QString &id : ids) {
        std::vector<std::string> one{id.toStdString()};
        filterOutlineFromMachiningMeshes(m_project, side, one, m_scene);
        if (!one.empty())
            kept << id;
    }
    const QStringList loops = closedLoopMeshIds(kept, true, m_scene);
    // The pocket is bounded by the board: copper beyond the edge is cut off there, or the
    // rings would cross the edge's and nothing could be pocketed.
    out.clear();
    const Clip::PathsD board = copperBoard(m_project, side, m_scene);
    if (board.empty()) {
        out = loops;
        return true;
    }
    // Each mesh's loops are one region, clipped together: the loops of different meshes are
    // no region together.
    std::vector<std::string> sources;
    std::map<std::string, QStringList> loopsOf;
    for (const QString &id : loops) {
        std::string source;
        bool copper = false;
        if (!parseLoopMeshId(id.toStdString(), source, copper))
            source = id.toStdString();
        QStringList &of = loopsOf[source];
        if (of.isEmpty())
            sources.push_back(source);
        of << id;
    }
    Clip::PathsD pieces;
    for (const std::string &source : sources) {
        const MeshOnBoard made =
            clipMeshLoopsToBoard(source, loopsOf[source], side, board, m_scene);
        out << made.ids;
        m_copperCut += made.cut;
        m_copperLeftOut += made.leftOut;
        pieces.insert(pieces.end(), made.pieces.begin(), made.pieces.end());
    }
    // Copper over the whole board leaves nothing around it to clear (the loops wholly inside
    // the board cannot cover it all).
    if (!pieces.empty() && !hasPositiveArea(pcbDifference(board, pieces))) {
        setPcbMessage(message, pcbNoClearanceRegionText(side));
        out.clear();
        return false;
    }
    return true;
}

PcbOutlineSideStatus PcbSceneGeometry::outlineStatusForSide(int side)
{
    PcbSceneOutlineServices services(m_project, m_scene);
    return pcbOutlineStatusForSide(m_project.pcbProject, side, services);
}

QStringList boardEdgeMeshIds(const ProjectData &project, int side, Scene *scene)
{
    const QStringList manual = manualOutlineMeshIds(project, side, scene);
    return boardLoopsOnly(
        closedLoopMeshIds(manual.isEmpty() ? outlineLayerMeshIds(project, side, scene) : manual,
                          false, scene),
        scene, true);
}

bool boardLoopContour(const Mesh *mesh, PcbOutlineContour &contour)
{
    PcbSelectedContour ring;
    if (!loopContour(mesh, ring))
        return false;
    contour = outlineContourOf(ring);
    return true;
}

QStringList manualOutlineMeshIds(const ProjectData &project, int side, Scene *scene)
{
    const PcbProjectState &state = project.pcbProject;
    const PcbOutlineFallback *first = findOutlineFallbackForOutlineSide(state);
    OrderedIdSet ids;
    if (!first)
        return {};
    for (const PcbOutlineFallback &fallback : state.outlineFallbacks) {
        if (fallback.side != first->side || !fallback.enabled ||
            fallback.contourMode == PcbContourMode::Disabled)
            continue;
        const PcbOutlineBuildResult result = generateFallbackOutline(project, fallback, side, scene);
        if (result.ok)
            ids.appendUniqueId(result.objectId);
    }
    return ids.ids();
}

QList<Paths *> buildBoardOperations(ProjectData &project, Scene *scene,
                                    PcbGenerationTables &tables, QString *message,
                                    const PcbToolLibrary *library)
{
    const PcbToolLibrary installed = library ? PcbToolLibrary() : pcbToolLibrarySnapshot();
    PcbSceneGeometry geometry(project, scene);
    PcbOperationInputs inputs;
    inputs.project = &project;
    inputs.library = library ? library : &installed;
    inputs.geometry = &geometry;
    QList<Paths *> records = buildPcbOperations(inputs, tables, message);
    if (!records.isEmpty() && (geometry.copperCut() > 0 || geometry.copperLeftOut() > 0))
        setPcbMessage(message,
                      pcbCopperClippedText(geometry.copperCut(), geometry.copperLeftOut()));
    return records;
}

void invalidateDrillOperations(ProjectData &project, int side, const QList<PcbDrillGroup> &groups,
                               DesignAreaController *controller)
{
    const auto item = project.designItems.find(side - 1);
    Scene *scene = controller ? controller->scene() : nullptr;
    if ((side != 1 && side != 2) || item == project.designItems.end() || !item->second || !scene)
        return;
    std::set<std::string> holes;
    const auto addSubtree = [&holes, scene](const std::string &name) {
        holes.insert(name);
        std::vector<const Mesh *> pending{scene->findMeshRecursive(name)};
        while (!pending.empty()) {
            const Mesh *mesh = pending.back();
            pending.pop_back();
            if (!mesh)
                continue;
            holes.insert(mesh->id);
            for (const Mesh *child : mesh->children)
                pending.push_back(child);
        }
    };
    for (const PcbDrillGroup &group : groups) {
        if (int(group.executionSide) != side || isRegistrationPinGroup(group))
            continue;
        for (const PcbDrillFeature &feature : group.features) {
            for (const QString &uuid : feature.objectReference.meshUuids)
                addSubtree(uuid.toStdString());
            if (feature.objectReference.graphicsId < 0)
                continue;
            for (const auto &entry : project.designItems)
                if (entry.second)
                    for (const Graphics *g : entry.second->getGraphicsList())
                        if (g && g->getId() == feature.objectReference.graphicsId)
                            for (const std::string &uuid : g->getListMeshesUuids())
                                addSubtree(uuid);
        }
    }
    for (Paths *operation : item->second->getPathList()) {
        const std::vector<std::string> selected = operation->getSelectedMeshes();
        if (std::none_of(selected.begin(), selected.end(),
                         [&holes](const std::string &id) { return holes.count(id) > 0; }))
            continue;
        operation->setPathState(0);
        for (const auto &entry : operation->getGcodeMeshUuidMap())
            controller->setMeshesDisplayMode(entry.second, false, 1);
    }
}

PcbDrillInvalidation sceneDrillInvalidation(ProjectData &project, DesignAreaController *controller)
{
    return [&project, controller](int side, const QList<PcbDrillGroup> &groups) {
        invalidateDrillOperations(project, side, groups, controller);
    };
}

namespace {

// Made again as it was made: the loops of a mesh, a mesh's filtered copy, a generated outline;
// what they were made of first. Saved files bound nothing here: the nesting of ids is.
bool restoreDerivedMesh(ProjectData &project, const std::string &id, Scene *scene, int depth)
{
    if (scene->findMeshRecursive(id))
        return true;
    if (depth > 4)
        return false;
    std::string source;
    bool copper = false;
    int side = 0;
    if (std::string loop; parseClipPieceId(id, loop, side)) {
        if (!restoreDerivedMesh(project, loop, scene, depth + 1))
            return false;
        clipLoopToBoard(scene->findMeshRecursive(loop), side, copperBoard(project, side, scene),
                        scene);
    } else if (parseCutPieceId(id, source, side)) {
        if (!restoreDerivedMesh(project, source, scene, depth + 1))
            return false;
        clipMeshLoopsToBoard(source,
                             closedLoopMeshIds({QString::fromStdString(source)}, true, scene), side,
                             copperBoard(project, side, scene), scene);
    } else if (parseLoopMeshId(id, source, copper)) {
        if (!restoreDerivedMesh(project, source, scene, depth + 1))
            return false;
        closedLoopMeshIds({QString::fromStdString(source)}, copper, scene);
    } else if (std::string inner; parseCentreMeshId(id, source, inner)) {
        if (!restoreDerivedMesh(project, source, scene, depth + 1) ||
            !restoreDerivedMesh(project, inner, scene, depth + 1))
            return false;
        centreLineMesh(source, inner, scene);
    } else if (parsePcbSlotCentreId(id, source)) {
        if (!restoreDerivedMesh(project, source, scene, depth + 1))
            return false;
        pcbSlotCentreLineMesh(source, 0.0, scene);
    } else if (parsePcbFilteredMeshId(id, source, side)) {
        if (!restoreDerivedMesh(project, source, scene, depth + 1))
            return false;
        std::vector<std::string> one{source};
        filterOutlineFromMachiningMeshes(project, side, one, scene);
    } else {
        return restoreGeneratedOutline(project, id, scene);
    }
    return scene->findMeshRecursive(id) != nullptr;
}

} // namespace

int restorePcbDerivedMeshes(ProjectData &project, DesignAreaController *controller)
{
    splitMeshes().clear();
    centreLines().clear();
    forgetOutlineFilterCopies();
    forgetGeneratedOutlines();
    Scene *scene = controller ? controller->scene() : nullptr;
    if (!scene)
        return 0;
    std::vector<std::string> wanted;
    std::vector<Contour2DPath *> contours;
    for (const auto &entry : project.designItems) {
        if (!entry.second)
            continue;
        for (Paths *operation : entry.second->getPathList()) {
            if (!operation)
                continue;
            // Boards saved before kept the defaults' rotary angle 0, a G92.4 in every program
            // a three-axis controller refuses.
            operation->setPathAngle(-1.0);
            for (const std::string &id : operation->getSelectedMeshes())
                wanted.push_back(id);
            if (operation->getType() == PathType::kContour2D)
                contours.push_back(static_cast<Contour2DPath *>(operation));
        }
        for (const Graphics *g : entry.second->getGraphicsList())
            if (g && (pcbDerivedKind(*g) == 2 || pcbDerivedKind(*g) == 3))
                for (const std::string &id : g->getListMeshesUuids())
                    wanted.push_back(id);
    }
    int missing = 0;
    for (const std::string &id : wanted)
        if (!restoreDerivedMesh(project, id, scene, 0))
            ++missing;
    // An outline's tabs hang under the loop they hold, and went with it: each again where the
    // record keeps it, hidden as the run left it.
    for (Contour2DPath *contour : contours) {
        std::vector<SupportTabInfo> remade;
        for (const SupportTabInfo &tab : contour->getSupportTabList()) {
            if (tab.idmesh.empty() || scene->findMeshRecursive(tab.idmesh))
                continue;
            Mesh *loop = scene->findMeshRecursive(tab.mesh_uuid);
            if (!loop)
                continue;
            loop->updateMatrixWorld();
            Mesh *marker = controller->attachTabMarker(
                loop, glm::vec3(tab.positionx, tab.positiony, tab.positionz), tab.length * 0.5f);
            marker->id = tab.idmesh;
            remade.push_back(tab);
        }
        controller->setTabMarkersVisible(remade, false);
    }
    return missing;
}
