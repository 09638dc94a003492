#include "internal/PCBLoopMeshes.h"

#include "PCBBoardGeneration.h"

#include "internal/PCBOutlineContours.h"

#include <pcb/PcbCopperContours.h>
#include <pcb/PcbGeneratedOutline.h>
#include <pcb/PcbOutlineCenterline.h>
#include <pcb/PcbOutlineContour.h>
#include <render/primitives/LineGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicLineMaterial.h>
#include <render/scene/Scene.h>

#include <QStringList>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <cstring>

#include <algorithm>
#include <functional>
#include <map>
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
            p.x < (loop[j].x - loop[i].x) * (p.y - loop[i].y) / (loop[j].y - loop[i].y) + loop[i].x)
            inside = !inside;
    return inside;
}

const char *const kCentreIdMark = "pcb-centre:";

// What each centreline was made between: made again only when a loop was.
std::map<std::string, std::pair<const Mesh *, const Mesh *>> &centreLines()
{
    static std::map<std::string, std::pair<const Mesh *, const Mesh *>> table;
    return table;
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

} // namespace

namespace workarea::boardmesh {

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

// The board's edge and what lies within it (cut-outs, and the inner edge of a drawn line):
// labels and drawings an outline layer holds beside the board are no cuts. With edgeOnly just
// the edge, the largest loop: a region bounded by it and nested loops inside would be taken
// even-odd, and copper inside a drawn line's inner edge would count as to be cleared.
QStringList boardLoopsOnly(const QStringList &ids, Scene *scene, bool edgeOnly)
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

void forgetLoopMeshes()
{
    splitMeshes().clear();
    centreLines().clear();
}

} // namespace workarea::boardmesh

using workarea::boardmesh::addLoopMeshes;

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
            if (!reconstructPcbContours(
                    xyz, world, copper ? PcbContourLayerKind::Copper : PcbContourLayerKind::Outline,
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

bool boardLoopContour(const Mesh *mesh, PcbOutlineContour &contour)
{
    PcbSelectedContour ring;
    if (!loopContour(mesh, ring))
        return false;
    contour = outlineContourOf(ring);
    return true;
}
