// The contours of a 3D milling scheme run: a contour record holds bodies, not outlines, so
// the run makes the outlines it cuts along, as hidden line meshes the record then owns.
#include "SchemePreparation.h"

#include "DesignAreaController.h"
#include "GenerationChecks.h"
#include "internal/Log.h"
#include "internal/SchemeChoice.h"

#include <preview/ToolpathBuilder.h>
#include <project/Paths.h>
#include <project/operation/Contour3DPath.h>
#include <render/primitives/Line3DGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/FeatureSummary.h>
#include <render/scene/Scene.h>

#include <glm/vec3.hpp>

#include <algorithm>
#include <map>
#include <utility>

namespace {

const char *const kNoSmallHoleContours = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "The small through-hole contours could not be generated. Please "
                            "return to Pocket Rough and check the model and hole selection.");
const char *const kSomeSmallHoleContours = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea", "Some small through-hole contours could not be generated. Please "
                            "return to Pocket Rough and check the model and hole selection.");

// The scheme's contour colour, #FF00D9.
const glm::vec3 kSchemeContourColour(1.0f, 0.0f, 217.0f / 255.0f);
constexpr std::int32_t kAllOutlines = 0;
constexpr std::int32_t kOuterOutline = 1;
constexpr std::int32_t kHoleOutlines = 2;
constexpr int kChosenContours = 1;
constexpr char kDrillMillingContourPrefix[] = "drillMillingHoleContour_";

// The outlines of the bodies along the coordinate node's z axis, at their bottom so the
// contour's depth reaches it, hidden; their ids.
std::vector<std::string> schemeOutlines(DesignAreaController &controller,
                                        const std::vector<std::string> &bodies,
                                        std::int32_t selectMode)
{
    std::vector<Mesh *> objects = controller.findMeshesByUuid(bodies);
    std::vector<std::string> ids;
    // Returning here keeps the path builder from being asked to project nothing.
    if (objects.empty())
        return ids;
    for (Mesh *mesh : controller.pathBuilder()->buildProjectedContourMesh(
             objects, kSchemeContourColour, false, selectMode)) {
        if (!mesh)
            continue;
        // The depth checks read the cached world box, which a new mesh has not made yet.
        mesh->updateMatrixWorld();
        mesh->worldBoundingBox();
        ids.push_back(mesh->id);
        controller.setMeshDisplayMode(mesh->id, false, 0);
    }
    return ids;
}

// One closed line mesh per hole the chosen faces belong to, at the hole's bottom, under the
// coordinate node; none when a hole is missing (the count differs from `expected`).
std::vector<std::string> drillMillingContours(DesignAreaController &controller,
                                              const FaceSelectionMap &faces, int expected)
{
    Scene *scene = controller.scene();
    std::vector<std::string> ids;
    if (!scene)
        return ids;
    features::FaceIdSet set;
    for (const auto &[name, list] : faces)
        set[name].assign(list.begin(), list.end());
    const std::vector<RecognisedHoleOutline> holes = recognizedFeatureList(scene, set);
    // The count is checked before a mesh is made. With 4 holes expected and 3 recognised, the
    // result is empty and the scene is unchanged.
    if (holes.empty() || static_cast<int>(holes.size()) != expected)
        return ids;
    for (const RecognisedHoleOutline &hole : holes) {
        std::vector<glm::vec3> lines;
        const std::size_t n = hole.points.size();
        // The modulo closes the outline: points 0, 1 and 2 give the segments 0-1, 1-2 and 2-0,
        // which is six vertices, since every segment stores both its ends.
        for (std::size_t i = 0; i < n; ++i) {
            const OutlinePoint &a = hole.points[i];
            const OutlinePoint &b = hole.points[(i + 1) % n];
            lines.emplace_back(a.x, a.y, a.z);
            lines.emplace_back(b.x, b.y, b.z);
        }
        auto *mesh = new Mesh(new Line3DGeometry(lines), new MeshBasicMaterial(glm::vec3(1.0f)),
                              MeshKind::Ordinary);
        mesh->kind = MeshKind::Shape;
        mesh->visible = true;
        mesh->name = kDrillMillingContourPrefix + mesh->id;
        // A mesh that could not be attached has no owner in the scene, so it is deleted here. The
        // shortfall then fails the count check after the loop.
        if (!scene->attachToAxisNode(mesh)) {
            delete mesh;
            continue;
        }
        // The world matrix must be current before the world box is made, because the mesh has only
        // now been placed under its parent node.
        mesh->updateMatrixWorld();
        mesh->updateBoundingBox();
        mesh->worldBoundingBox();
        ids.push_back(mesh->id);
    }
    // All holes or none: if one mesh could not be attached, those already in the scene are removed
    // again, so no partial set is returned.
    if (static_cast<int>(ids.size()) != expected) {
        controller.removeMeshesByUuid(ids);
        ids.clear();
    }
    return ids;
}

// Makes the key independent of order and repeats: b, a, a and a, b both become a, b and so share
// their outlines.
std::vector<std::string> sortedUnique(std::vector<std::string> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

} // namespace

SchemePreparation::SchemePreparation(DesignAreaController &controller, Generate generate)
    : m_controller(controller), m_generate(std::move(generate))
{
}

// Gives each record with the inner option its hole outlines and fixes them as its selection; other
// records are passed over. On false, failed and message describe the record that stopped the run.
// Records after it in the list may by then be changed or deleted, as the walk starts at the end.
bool SchemePreparation::prepareHoleContours(QList<Paths *> &records, const SchemeRunHooks &hooks,
                                            int &failed, QString &message)
{
    using Key = std::pair<int, std::vector<std::string>>;
    // Records of one item over the same bodies share the hole outlines, made once.
    std::map<Key, std::vector<std::string>> holes;
    // Kept apart from the other map because the key does not say which size of hole is meant.
    // Empty results are stored too, so a failed attempt is not repeated for the same key.
    std::map<Key, std::vector<std::string>> smallHoles;
    const auto keyOf = [&](const Contour3DPath &record) {
        // Without the index hook all records get -1, and sharing depends on the bodies alone.
        return Key(hooks.itemIndex ? hooks.itemIndex(&record) : -1,
                   sortedUnique(record.getModelMeshIds()));
    };
    // Going backwards keeps the indices still to be visited valid when a record is dropped:
    // removing index 3 of five moves 4 down to 3, while 2, 1 and 0 stay in place.
    for (int k = records.size() - 1; k >= 0; --k) {
        auto *record = dynamic_cast<Contour3DPath *>(records[k]);
        if (!record || !record->innerContourOnly)
            continue;
        const Key key = keyOf(*record);
        std::vector<std::string> contours;
        if (record->smallHoleInnerContourOnly) {
            auto it = smallHoles.find(key);
            // A hook that is not set counts as no contours, which ends the run below with a
            // message.
            if (it == smallHoles.end())
                it = smallHoles
                         .emplace(key, hooks.smallHoleContours ? hooks.smallHoleContours(key.second)
                                                               : std::vector<std::string>())
                         .first;
            contours = it->second;
        } else {
            auto it = holes.find(key);
            if (it == holes.end())
                it = holes.emplace(key, schemeOutlines(m_controller, key.second, kHoleOutlines))
                         .first;
            contours = it->second;
        }
        // The two kinds of hole part here: missing small-hole contours stop the whole run, while a
        // record without other hole outlines is just dropped.
        if (contours.empty()) {
            if (record->smallHoleInnerContourOnly) {
                failed = k;
                message = tr(kNoSmallHoleContours);
                return false;
            }
            qCDebug(lcWorkarea) << "Scheme item" << k << "has no hole contour; dropped";
            // The record leaves the list first, then its meshes leave the scene, and it is deleted
            // last because removing the meshes still needs it.
            records.removeAt(k);
            m_controller.removeOperationMeshes(record);
            delete record;
            continue;
        }
        record->setContourMeshIds(contours);
        // For small holes the select count is the number of holes expected. A count of 4 with 3
        // contours is refused, and so is a count of 0. The contours are already stored in the
        // record at this point, so it names them on a refusal too.
        if (record->smallHoleInnerContourOnly &&
            (record->getSelectObjCount() < 1 ||
             record->getSelectObjCount() != static_cast<int>(contours.size()))) {
            failed = k;
            message = tr(kSomeSmallHoleContours);
            return false;
        }
        record->setSelectedMeshes(contours);
        record->setSelectObjCount(static_cast<int>(contours.size()));
        record->setChooseType(workarea::kFixedByScheme);
    }
    return true;
}

// Settles which contours the record cuts along, places or removes its tabs, then starts the
// generation. A return before the generation starts does not call done, so the caller must act on
// the returned value as well.
std::int32_t SchemePreparation::generateContour3D(Paths &path,
                                                  std::function<void(std::int32_t)> done)
{
    auto *record = dynamic_cast<Contour3DPath *>(&path);
    if (!record)
        return GenerationChecks::kRefused;
    if (record->getContourMeshIds().empty() && record->getChooseType() == kChosenContours &&
        record->isShowStrategy2 && !record->outerContourOnly &&
        !record->getStepMeshFaceSelectionMap().empty()) {
        // Milling holes: the contours are the holes of the chosen faces, one per hole.
        const std::vector<std::string> rings = drillMillingContours(
            m_controller, record->getStepMeshFaceSelectionMap(), record->getSelectObjCount());
        if (rings.empty())
            return GenerationChecks::kRefused;
        // Contours and selection are set to the same rings, so the test below finds the selection
        // fixed and no body outlines are made.
        record->setContourMeshIds(rings);
        record->setSelectedMeshes(rings);
        record->setSelectObjCount(static_cast<int>(rings.size()));
    }
    const std::vector<std::string> before = record->getSelectedMeshes();
    const std::vector<std::string> fixed = record->getContourMeshIds();
    // The selection counts as fixed only if every selected id is one of the record's contours: r1
    // and r2 out of r1, r2 and r3 pass, r1 with a body id does not. The test for an empty
    // selection is needed because all_of is true for an empty range.
    const bool alongFixed = !before.empty() && !fixed.empty() &&
                            std::all_of(before.begin(), before.end(), [&](const std::string &id) {
                                return std::find(fixed.begin(), fixed.end(), id) != fixed.end();
                            });
    std::vector<std::string> contours = before;
    if (!alongFixed) {
        // The record's model ids are preferred; without them the selection itself is taken to be
        // the bodies.
        std::vector<std::string> bodies = record->getModelMeshIds();
        if (bodies.empty())
            bodies = before;
        contours = schemeOutlines(m_controller, bodies,
                                  record->outerContourOnly ? kOuterOutline : kAllOutlines);
        if (contours.empty())
            return DesignAreaController::kNothingGenerated;
        // Owned by the record from now on, so a failed run takes them away with it.
        record->setContourMeshIds(contours);
        record->setModelMeshIds(before);
        // Copied before the select count is overwritten below: one body with three outlines ends
        // with a model count of 1 and a select count of 3.
        record->setModelObjCount(record->getSelectObjCount());
    }
    m_controller.clearSelectionHighlight();
    record->setSelectedMeshes(contours);
    record->setSelectObjCount(static_cast<int>(contours.size()));
    record->setChooseType(workarea::kFixedByScheme);
    if (isTopClearancePocket(record)) {
        // The clearance leaves nothing standing to hold: it cuts no tabs.
        m_controller.tabs().removeTabMeshes(*record);
        record->setSupportMeshesUuid({});
        record->setSupportTabList({});
    } else {
        // The run's contours take the automatic tabs of the record's tab settings.
        m_controller.tabs().placeRecordTabs(record);
    }
    // The outlines show only while the record's own dialog edits them.
    DesignAreaController *controller = &m_controller;
    // The contour ids are copied because this may run after the function has returned. The
    // controller and the record are held as plain pointers, so both must live until the answer
    // comes. The dialog flag is read at that time, not now.
    const auto hideOutlines = [controller, record, contours](std::int32_t answer) {
        if (!record->appliedFromDialog && answer != DesignAreaController::kNothingGenerated)
            for (const std::string &id : contours)
                controller->setMeshDisplayMode(id, false, 0);
    };
    const std::int32_t started =
        m_generate(record, [hideOutlines, done = std::move(done)](std::int32_t answer) {
            // Hiding comes before done, because it still reads the record and the caller's
            // function may change things once it runs.
            hideOutlines(answer);
            if (done)
                done(answer);
        });
    // With a started job the hiding waits for the callback; any other answer is already known and
    // is handled at once. Here done can no longer be called, as it was moved into the callback.
    if (started != DesignAreaController::kJobStarted)
        hideOutlines(started);
    return started;
}
