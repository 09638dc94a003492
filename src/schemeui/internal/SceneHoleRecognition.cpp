/*
 * Turns a selection of meshes into one HoleRecognition. The solids are grouped under their root
 * models, and the holes of each solid are measured from its face records in user coordinates;
 * blind pockets are added from the floor faces. The rims of through holes collected on the way are
 * then matched with the model's projected contour, through callbacks that the toolpath builder
 * calls for the outlines it finds. Holes that share a wall with the faces of the project's 3D
 * thread and drill operations count as claimed: their identities are listed and their outlines are
 * left out.
 */
#include "SceneHoleRecognition.h"
#include "RootModel.h"

#include <geometry/features/UcsFaceRecords.h>
#include <preview/ProjectedContours.h>
#include <preview/ToolpathBuilder.h>
#include <project/ProjectData.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/PocketFloors.h>
#include <render/scene/Scene.h>
#include <toolrec/FaceSelectionOps.h>
#include <toolrec/HoleOutline.h>
#include <toolrecui/SceneMeasures.h>

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace schemeui_internal {

namespace {

// A match from findMesh wins over one from the recursive search. The result is null when neither
// finds the id.
Mesh *meshOf(Scene *scene, const QByteArray &id)
{
    const std::string name = id.toStdString();
    Mesh *m = scene->findMesh(name);
    return m ? m : scene->findMeshRecursive(name);
}

// The XY of the wall faces' vertices in user coordinates.
std::vector<glm::dvec2> wallPointsXY(Mesh *mesh, Scene *scene, const std::vector<int> &walls)
{
    std::vector<glm::dvec2> out;
    if (!mesh->geometry)
        return out;
    const Geometry &g = *mesh->geometry;
    const std::vector<glm::vec3> &positions = g.position.values;
    const std::vector<float> &faces = g.face_id.values;
    // Positions and face ids are read with the same index, so arrays of different length give no
    // points rather than mismatched ones.
    if (faces.size() != positions.size())
        return out;
    const std::set<int> wanted(walls.begin(), walls.end());
    const glm::mat4 toUcs = currentUcsTransform(mesh, scene).modelToUcs;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // The face id is stored per vertex as a float; rounding recovers the integer, so 6.9999
        // still matches wall 7.
        if (!wanted.count(int(std::lround(faces[i]))))
            continue;
        const glm::vec4 p = toUcs * glm::vec4(positions[i], 1.0f);
        out.emplace_back(p.x, p.y);
    }
    return out;
}

// The result is 0 both for a wall that reaches down to 0 and for no matching record; found tells
// the two apart. The first match replaces the initial 0, so walls with zMin 5 and 3 give 3.
double lowestWallZ(const std::vector<FaceRecord> &records, const std::vector<int> &walls,
                   bool &found)
{
    found = false;
    double z = 0.0;
    for (const FaceRecord &r : records)
        if (std::find(walls.begin(), walls.end(), r.faceId) != walls.end()) {
            z = found ? std::min(z, r.zMin) : r.zMin;
            found = true;
        }
    return z;
}

// Ids of 0 or below name no usable face and are dropped before the list goes to the pocket floor
// search.
std::vector<int> allFaceIds(const std::vector<FaceRecord> &records)
{
    std::vector<int> ids;
    for (const FaceRecord &r : records)
        if (r.faceId > 0)
            ids.push_back(r.faceId);
    return ids;
}

} // namespace

// Orders the points by angle round their mean: (1,0), (0,1), (-1,0), (0,-1) come out as (0,-1),
// (1,0), (0,1), (-1,0). The ring is left open, the first point not being repeated at the end.
OutlinePoints holeRimOutline(const std::vector<glm::dvec2> &wallPoints)
{
    OutlinePoints out;
    std::vector<glm::dvec2> points;
    // Non-finite points must go before the mean is taken: a single NaN would spread to the centre
    // and leave the sort without a valid order.
    for (const glm::dvec2 &p : wallPoints)
        if (std::isfinite(p.x) && std::isfinite(p.y))
            points.push_back(p);
    if (points.size() < 3)
        return out;
    glm::dvec2 centre(0.0);
    for (const glm::dvec2 &p : points)
        centre += p;
    centre /= double(points.size());
    std::sort(points.begin(), points.end(), [&](const glm::dvec2 &a, const glm::dvec2 &b) {
        return std::atan2(a.y - centre.y, a.x - centre.x) <
               std::atan2(b.y - centre.y, b.x - centre.x);
    });
    for (const glm::dvec2 &p : points) {
        // A wall's top and bottom rims share their XY: one point each.
        bool repeated = false;
        // The comparison runs over every point kept so far, so a repeat is found even when the
        // sort has put another point between the two.
        for (const QPointF &q : out)
            if (std::hypot(q.x() - p.x, q.y() - p.y) < 1e-6) {
                repeated = true;
                break;
            }
        if (!repeated)
            out.emplace_back(p.x, p.y);
    }
    // The count is tested again because repeats may have gone: four wall points at two XY
    // positions pass the first test but leave two points here, which enclose nothing.
    if (out.size() < 3)
        out.clear();
    return out;
}

// One shared face is enough. A hole of group 4 with walls 7 and 8 is claimed when the chosen faces
// are 8 and 20.
std::vector<std::int32_t> claimedHoleGroups(const std::vector<MeasuredHole> &holes,
                                            const std::vector<int> &chosenFaces)
{
    std::vector<std::int32_t> out;
    const std::set<int> chosen(chosenFaces.begin(), chosenFaces.end());
    for (const MeasuredHole &h : holes) {
        // A group of 0 or below identifies no hole, so it is not reported even if its walls are
        // chosen.
        if (h.holeGroup <= 0)
            continue;
        const bool taken = std::any_of(h.wallFaces.begin(), h.wallFaces.end(),
                                       [&](int id) { return chosen.count(id) > 0; });
        // Several measured holes may carry the same group; it is listed once, at its first place.
        if (taken && std::find(out.begin(), out.end(), h.holeGroup) == out.end())
            out.push_back(h.holeGroup);
    }
    return out;
}

// The faces of both operation kinds end up in one map keyed by mesh id, so recognise needs a
// single lookup for each solid and does not learn which operation took a hole.
FaceSelectionMap claimedOperationFaces(const ProjectData &project)
{
    FaceSelectionMap out;
    for (const auto &entry : project.cnc3DScheme.lstThread3DScheme)
        FaceSelection::merge(out, entry.stepmesh_face_selection_map);
    for (const auto &entry : project.cnc3DScheme.lstDrill3DScheme)
        FaceSelection::merge(out, entry.stepmesh_face_selection_map);
    return out;
}

// Plain measuring is left to SceneHoleSource; claims, rims and outlines come from recognise.
std::vector<MeasuredHole> SceneHoleRecognitionSource::holes(const QList<QByteArray> &ids) const
{
    return SceneHoleSource(m_scene).holes(ids);
}

// Fails only without a scene, and out has been emptied by then. A selection that yields no usable
// model still returns true, with empty lists.
bool SceneHoleRecognitionSource::recognise(const QList<QByteArray> &meshIds,
                                           HoleRecognition &out) const
{
    out = HoleRecognition();
    if (!m_scene)
        return false;
    const FaceSelectionMap claimedFaces = claimedOperationFaces(m_project);

    // The selected solids grouped by their root model, in order of first appearance.
    std::vector<Mesh *> roots;
    std::map<Mesh *, std::vector<Mesh *>> solidsOf;
    for (const QByteArray &id : meshIds) {
        Mesh *mesh = meshOf(m_scene, id);
        Mesh *root = rootModelOf(mesh);
        // A hidden or unnamed root drops out together with its selected solids.
        if (!root || !root->isVisible() || root->name.empty())
            continue;
        // The map is ordered by pointer value, which can differ from run to run; the separate list
        // keeps the order of the selection, and so that of the results.
        if (!solidsOf.count(root))
            roots.push_back(root);
        std::vector<Mesh *> &solids = solidsOf[root];
        if (std::find(solids.begin(), solids.end(), mesh) == solids.end())
            solids.push_back(mesh);
    }

    // Where each mesh's outline points lie, for the faces along an outline.
    std::map<QString, std::vector<Mesh *>> solidsOfModel;
    for (Mesh *root : roots) {
        const QString model = QString::fromStdString(root->id);
        std::vector<RecognisedOutline> recognised;
        std::vector<Mesh *> &modelSolids = solidsOfModel[model];
        for (Mesh *mesh : solidsOf[root]) {
            // The records have to exist before they can be brought into user coordinates, hence
            // the order of the two calls. If either fails, the solid gives no holes, pockets or
            // rims.
            if (!ensureFaceRecords(mesh, m_scene) || !updateMeshUcsFaces(mesh, m_scene))
                continue;
            modelSolids.push_back(mesh);
            const QString name = QString::fromStdString(mesh->id);
            out.ownerOf[name] = model;
            const auto chosen = claimedFaces.find(mesh->id);
            const std::vector<MeasuredHole> measured =
                HoleFeatureAnalysis::holesOfRecords(name, mesh->ucsFaceRecords);
            // The claimed faces are found by mesh id; a mesh that no operation touches has no
            // claimed groups.
            const std::vector<std::int32_t> claimed =
                chosen == claimedFaces.end() ? std::vector<std::int32_t>()
                                             : claimedHoleGroups(measured, chosen->second);
            for (const MeasuredHole &h : measured) {
                const bool isClaimed =
                    std::find(claimed.begin(), claimed.end(), h.holeGroup) != claimed.end();
                if (isClaimed)
                    out.claimedIdentities.emplace_back(name, h.holeGroup);
                CircularHoleRecord c;
                c.meshName = name;
                c.holeId = h.holeGroup;
                c.diameter = h.diameter;
                c.depth = h.depth;
                c.blind = h.blind;
                c.wallFaces = h.wallFaces;
                c.floorFaces = h.floorFaces;
                // The axis comes from the first hole face of the group. Its point may be
                // non-finite, so axisValid has to be tested before the axis is used.
                for (const FaceRecord &r : mesh->ucsFaceRecords)
                    if (r.isHoleFace && r.holeGroup == h.holeGroup) {
                        c.axisValid = std::isfinite(r.axisPoint.x) && std::isfinite(r.axisPoint.y);
                        c.axis = QPointF(r.axisPoint.x, r.axisPoint.y);
                        break;
                    }
                // Only through holes get a rim for the contour matching below; a blind hole is
                // recorded without an outline.
                if (!h.blind) {
                    c.outline = holeRimOutline(wallPointsXY(mesh, m_scene, h.wallFaces));
                    RecognisedOutline ro =
                        HoleOutlines::recognisedOutline(name, h.holeGroup, isClaimed, c.outline);
                    // levelValid is set by the same call and stays false when no face record
                    // matches the walls.
                    ro.level = lowestWallZ(mesh->ucsFaceRecords, h.wallFaces, ro.levelValid);
                    recognised.push_back(ro);
                }
                out.circularHoles.push_back(std::move(c));
            }
            // Blind pockets closed all round by walls, other than the floors of round holes.
            for (const PocketFloor &f :
                 pocketFloors(mesh, m_scene, allFaceIds(mesh->ucsFaceRecords), true)) {
                // The first floor face serves as the pocket's id, so a floor without a positive
                // one cannot be recorded.
                if (f.isHoleBottom || f.firstFaceId <= 0)
                    continue;
                SpecialBlindHoleRecord s;
                s.meshName = QString::fromStdString(f.meshName);
                s.id = f.firstFaceId;
                s.diameter = f.width;
                s.depth = f.depth;
                s.wallFaces.assign(f.wallFaceIds.begin(), f.wallFaceIds.end());
                s.floorFaces.assign(f.faceIds.begin(), f.faceIds.end());
                // The floor may name a mesh other than the solid being measured; emplace adds its
                // owner if there is none and leaves an existing entry alone.
                out.ownerOf.emplace(s.meshName, model);
                out.specialBlindHoles.push_back(std::move(s));
            }
        }

        // The outlines of the model's projected contour, matched with the recognised rims.
        preview::ToolpathBuilder builder(m_scene);
        preview::HoleContourRequest request;
        request.createMeshes = false;
        // The callbacks below ask about the same outline by its index. This cache matches an
        // outline once and gives them all the same answer; the references handed out stay valid
        // because std::map does not move its elements when others are added.
        std::map<int, std::pair<HoleOutline, bool>> described;
        const auto describe =
            [&](int j, const preview::ProjectedOutline &points) -> std::pair<HoleOutline, bool> & {
            auto it = described.find(j);
            if (it != described.end())
                return it->second;
            HoleOutline o;
            o.objectName = model;
            o.outlineIndex = j;
            for (const glm::dvec2 &p : points)
                o.outline.emplace_back(p.x, p.y);
            bool claimed = false;
            HoleOutlines::describeOutline(o, recognised, claimed);
            // An outline matched to a feature is not optional: featureId 12 gives 0, while
            // featureId 0 gives 1.
            o.optional = o.featureId > 0 ? 0 : 1;
            return described.emplace(j, std::make_pair(o, claimed)).first->second;
        };
        // z is written only when the level is known; otherwise the false result tells the builder
        // that no height was supplied.
        request.outlineHeight = [&](int j, const preview::ProjectedOutline &points, double &z) {
            const HoleOutline &o = describe(j, points).first;
            if (o.levelKnown)
                z = o.level;
            return o.levelKnown;
        };
        request.acceptOutline = [&](int j, const preview::ProjectedOutline &points) {
            const auto &[o, claimed] = describe(j, points);
            return HoleOutlines::selectsWithoutFilter(o, claimed);
        };
        request.onOutline = [&](int j, const preview::ProjectedOutline &points, Mesh *display,
                                bool selected) {
            auto &[o, claimed] = describe(j, points);
            if (claimed)
                return;
            // The display mesh and the selected state go into a copy, so the cached description
            // stays as the matching left it.
            HoleOutline record = o;
            record.displayMesh = display;
            record.selected = selected;
            out.outlines.push_back(std::move(record));
        };
        // The callbacks refer to locals of this loop pass, such as described and recognised, so
        // they may run only during this call.
        builder.buildHoleContourMeshes(root, request);
    }

    // The walls standing inside the outline's box: the sides of the hole it shows.
    out.facesAlongOutline = [solidsOfModel](const HoleOutline &o) {
        // The map of solids is captured by value because this function is called after recognise
        // has returned. It still holds plain Mesh pointers, so the meshes must exist at that time,
        // and their face records are read as they are then.
        FaceSelectionMap faces;
        const auto it = solidsOfModel.find(o.objectName);
        if (it == solidsOfModel.end() || !o.throughCandidate)
            return faces;
        constexpr double kNear = 0.03;
        const auto &b = o.box;
        for (Mesh *mesh : it->second) {
            std::vector<int> hit;
            // The face must lie wholly within the box, give or take 0.03: for x from 10 to 20, a
            // wall from 9.98 to 20.02 counts and one starting at 9.9 does not. Faces no taller
            // than 0.03 are treated as flat and left out.
            for (const FaceRecord &r : mesh->ucsFaceRecords)
                if (r.faceId > 0 && r.boxValid && r.boxMax.z - r.boxMin.z > kNear &&
                    r.boxMin.x >= b[0] - kNear && r.boxMax.x <= b[1] + kNear &&
                    r.boxMin.y >= b[2] - kNear && r.boxMax.y <= b[3] + kNear)
                    hit.push_back(r.faceId);
            if (!hit.empty())
                faces[mesh->id] = hit;
        }
        return faces;
    };
    return true;
}

} // namespace schemeui_internal
