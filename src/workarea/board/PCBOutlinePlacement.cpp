/*
 * Works out where geometry picked on one board side belongs on the other. placeContourOnSide goes
 * from the most exact way to the loosest: the transform between the two placements of a shared
 * outline, a move between the alignment datums, a move between the content centres of the sides,
 * and finally no move. mapSelectionToOtherPlacement answers a related question, which meshes of
 * the other placement correspond to the picked ones. World matrices are refreshed before they are
 * read, and the output parameters for matrices and centres are written only on success.
 */
#include "internal/PCBOutlinePlacement.h"

#include "internal/PCBAutoAlignment.h"
#include "internal/PCBLayerPlacement.h"
#include "internal/PCBOutlineContours.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat4x4.hpp>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace {

// Callers check this first because referenceOfSide takes each value other than 2 for the Top.
bool validSide(int side)
{
    return side == 1 || side == 2;
}

// Both references must be valid, since the functions below read one placement against the other.
bool isSharedOutline(const PcbSource &source)
{
    return source.sourceSide == PcbSourceSide::SharedMechanical &&
           source.layerType == PcbLayerType::Outline && source.objectReference.isValid() &&
           source.sharedBottomObjectReference.isValid();
}

const PcbGraphicsReference &referenceOfSide(const PcbSource &source, int side)
{
    return side == 2 ? source.sharedBottomObjectReference : source.objectReference;
}

// The mesh itself counts as well as its ancestors, so a picked leaf matches a reference that names
// its group. A null selection matches nothing.
bool isAtOrAbove(const Mesh *mesh, const Mesh *selected)
{
    for (const Mesh *up = selected; up; up = up->parent)
        if (up == mesh)
            return true;
    return false;
}

// glm stores matrices by column, so the translation lands in elements 12 to 14, where
// sharedOutlineSideTransform writes its own moves.
PcbPlacementMatrix toPlacement(const glm::mat4 &m)
{
    PcbPlacementMatrix out{};
    std::memcpy(out.data(), &m[0][0], sizeof(float) * 16);
    return out;
}

PcbPoint3 centreOf(const Box3 &box)
{
    const glm::vec3 c = box.center();
    return {c.x, c.y, c.z};
}

} // namespace

// With nothing selected the answer is true even without a scene. Otherwise one picked mesh at or
// below a referenced one is enough; the others are not required to be there.
bool referencesContainSelection(const QList<Graphics *> &graphics,
                                const std::vector<Mesh *> &selected, Scene *scene)
{
    if (selected.empty())
        return true;
    if (!scene)
        return false;
    for (const Graphics *entry : graphics) {
        if (!entry)
            continue;
        for (const std::string &id : entry->getListMeshesUuids()) {
            const Mesh *mesh = scene->findMeshRecursive(id);
            if (!mesh)
                continue;
            for (const Mesh *picked : selected)
                if (picked && isAtOrAbove(mesh, picked))
                    return true;
        }
    }
    return false;
}

// Derives one matrix from meshes paired by their position in the two lists. Each pair that holds a
// picked mesh must give the same matrix, and each picked mesh must lie in some pair.
bool placementTransformFromReferences(const PcbGraphicsReference &source,
                                      const PcbGraphicsReference &target,
                                      const std::vector<Mesh *> &selected, Scene *scene,
                                      PcbPlacementMatrix &matrix)
{
    // Pairing goes by index, so lists of different length cannot be matched.
    if (!scene || source.meshUuids.isEmpty() || source.meshUuids.size() != target.meshUuids.size())
        return false;
    std::set<const Mesh *> covered;
    bool have = false;
    PcbPlacementMatrix kept{};
    for (int i = 0; i < source.meshUuids.size(); ++i) {
        Mesh *s = scene->findMeshRecursive(source.meshUuids[i].toStdString());
        Mesh *t = scene->findMeshRecursive(target.meshUuids[i].toStdString());
        if (!s || !t)
            continue;
        bool counts = selected.empty();
        for (const Mesh *picked : selected)
            if (picked && isAtOrAbove(s, picked)) {
                counts = true;
                covered.insert(picked);
            }
        if (!counts)
            continue;
        updateWorldMatrixChain(s);
        updateWorldMatrixChain(t);
        const float det = glm::determinant(s->worldMatrix);
        // A nearly flat matrix has no usable inverse. A scale of 0.001 on each axis gives a
        // determinant of 1e-9 and is refused, while 0.01 gives 1e-6 and passes.
        if (!std::isfinite(det) || std::fabs(det) <= 1e-8f)
            return false;
        // The inverse takes a world point back into the source mesh's own frame, and the target
        // matrix puts it out again on the other side. With the source shifted by 10 in X and the
        // target by 25, the result shifts by 15.
        const PcbPlacementMatrix m = toPlacement(t->worldMatrix * glm::inverse(s->worldMatrix));
        // The caller gets a single matrix for the whole selection, so pairs that moved differently
        // make it fail.
        if (!isMatrixFinite(m) || (have && !matricesEqualWithin(m, kept, 0.0001)))
            return false;
        kept = m;
        have = true;
        // Without a selection the first usable pair decides and the rest are not compared.
        if (selected.empty())
            break;
    }
    if (!have)
        return false;
    // A selection that is only partly covered is refused, as the matrix would say nothing about
    // the remaining meshes.
    for (const Mesh *picked : selected)
        if (picked && !covered.count(picked))
            return false;
    matrix = kept;
    return true;
}

// For each shared outline the exact transform between paired meshes is tried first, then a move
// between bounding boxes. The first box move found is remembered and used when no shared outline
// contains the selection.
bool sharedOutlineSideTransform(const ProjectData &project, const std::vector<Mesh *> &selected,
                                int sourceSide, int targetSide, Scene *scene,
                                PcbPlacementMatrix &matrix)
{
    if (!scene || sourceSide == targetSide || !validSide(sourceSide) || !validSide(targetSide))
        return false;
    bool haveFallback = false;
    PcbPlacementMatrix fallback{};
    for (const PcbSource &source : project.pcbProject.sources) {
        if (!isSharedOutline(source))
            continue;
        if (placementTransformFromReferences(referenceOfSide(source, sourceSide),
                                             referenceOfSide(source, targetSide), selected, scene,
                                             matrix))
            return true;
        const QList<Graphics *> from = source.referencesForSide(project, sourceSide);
        const QList<Graphics *> to = source.referencesForSide(project, targetSide);
        Box3 a, b;
        if (!graphicsWorldBounds(from, scene, a) || !graphicsWorldBounds(to, scene, b))
            continue;
        // The Bottom copy lies where the outline lies, moved by what lined the sides up: a
        // move from box to box, never a turn, which would point an L the wrong way.
        PcbPlacementMatrix move = pcbIdentityPlacement();
        const PcbPoint3 was = centreOf(a), now = centreOf(b);
        // Only the translation is set on the identity. Centres at Y 40 and Y -40 give -80 in
        // element 13.
        for (std::size_t k = 0; k < 3; ++k)
            move[12 + k] = float(now[k] - was[k]);
        if (!isMatrixFinite(move))
            continue;
        // An empty selection passes this test, so the first source with measurable boxes then
        // decides.
        if (referencesContainSelection(from, selected, scene)) {
            matrix = move;
            return true;
        }
        if (!haveFallback) {
            fallback = move;
            haveFallback = true;
        }
    }
    if (haveFallback)
        matrix = fallback;
    return haveFallback;
}

// Finds the counterpart of each picked line by its place among the line leaves of a paired mesh.
// It is all or nothing: the result has the order of the selection, or stays empty.
bool mapSelectionToOtherPlacement(const ProjectData &project, const std::vector<Mesh *> &selected,
                                  int sourceSide, int targetSide, Scene *scene,
                                  std::vector<Mesh *> &mapped)
{
    mapped.clear();
    if (!scene || selected.empty() || sourceSide == targetSide || !validSide(sourceSide) ||
        !validSide(targetSide))
        return false;
    std::vector<Mesh *> counterparts(selected.size(), nullptr);
    std::set<const Mesh *> taken;
    for (std::size_t n = 0; n < selected.size(); ++n) {
        Mesh *picked = selected[n];
        if (!picked)
            return false;
        for (const PcbSource &source : project.pcbProject.sources) {
            if (!isSharedOutline(source))
                continue;
            const QStringList &a = referenceOfSide(source, sourceSide).meshUuids;
            const QStringList &b = referenceOfSide(source, targetSide).meshUuids;
            if (a.isEmpty() || a.size() != b.size())
                continue;
            for (int i = 0; i < a.size() && !counterparts[n]; ++i) {
                Mesh *s = scene->findMeshRecursive(a[i].toStdString());
                Mesh *t = scene->findMeshRecursive(b[i].toStdString());
                if (!s || !t || !isAtOrAbove(s, picked))
                    continue;
                std::vector<Mesh *> from, to;
                collectLineMeshes(s, from);
                collectLineMeshes(t, to);
                // The place in the list is the only link between the leaves, so it means something
                // only when both sides have equally many: the second of four maps to the second of
                // four.
                if (from.size() != to.size())
                    continue;
                for (std::size_t k = 0; k < from.size(); ++k) {
                    if (from[k] != picked)
                        continue;
                    Mesh *other = to[k];
                    // A counterpart can be given out once. Two picks leading to the same line, or
                    // the same mesh picked twice, end the whole call, as does a counterpart
                    // without vertices.
                    if (!other->geometry || other->geometry->position.values.empty() ||
                        !taken.insert(other).second)
                        return false;
                    counterparts[n] = other;
                    break;
                }
            }
            if (counterparts[n])
                break;
        }
        if (!counterparts[n])
            return false;
    }
    mapped = std::move(counterparts);
    return true;
}

bool sideContentCentre(const ProjectData &project, int side, Scene *scene, PcbPoint3 &centre)
{
    if (!scene)
        return false;
    // The design items are keyed 0 for Top and 1 for Bottom, while sides are counted 1 and 2.
    const auto found = project.designItems.find(side == 2 ? 1 : 0);
    if (found == project.designItems.end() || !found->second)
        return false;
    QList<Graphics *> excluded;
    // Silkscreen and ignored layers are left out of the box, so lettering reaching past the board
    // does not shift the centre.
    for (const PcbSource &source : project.pcbProject.sources)
        if (source.layerType == PcbLayerType::Silkscreen ||
            source.layerType == PcbLayerType::Ignore)
            excluded << source.referencesForSide(project, side);
    Box3 box;
    box.makeEmpty();
    std::set<std::string> seen;
    for (const Graphics *entry : found->second->getGraphicsList()) {
        // The const_cast serves the lookup in a list of non-const pointers; nothing is changed
        // through it.
        if (!entry || excluded.contains(const_cast<Graphics *>(entry)))
            continue;
        for (const std::string &id : entry->getListMeshesUuids()) {
            if (!seen.insert(id).second)
                continue;
            Mesh *mesh = scene->findMeshRecursive(id);
            if (!mesh)
                continue;
            // The parents are refreshed first, then everything below the mesh, and the box last,
            // because the box depends on all these matrices.
            updateWorldMatrixChain(mesh);
            mesh->traverse([](Mesh *below) { below->updateMatrixWorld(); });
            mesh->updateBoundingBox();
            box.unionWith(mesh->worldBoundingBox());
        }
    }
    if (box.isEmpty())
        return false;
    centre = centreOf(box);
    return true;
}

bool alignmentDatumCentres(const ProjectData &project, int sideA, int sideB, Scene *scene,
                           PcbPoint3 &centreA, PcbPoint3 &centreB)
{
    const PcbAutoAlignmentResult match = computePcbAutoAlignment(project, scene, nullptr);
    if (!match.success || !match.topDatum.valid || !match.bottomDatum.valid)
        return false;
    // The centre is the middle of the datum's extent: minX 10 and maxX 110 give 60. Only X and Y
    // are checked for being finite below, and placeContourOnSide takes only those two from here.
    auto centre = [&match](int side) {
        const PcbOutlineDatum &d = side == 2 ? match.bottomDatum : match.topDatum;
        return PcbPoint3{(d.minX + d.maxX) / 2.0, (d.minY + d.maxY) / 2.0, d.height};
    };
    const PcbPoint3 a = centre(sideA), b = centre(sideB);
    if (!std::isfinite(a[0]) || !std::isfinite(a[1]) || !std::isfinite(b[0]) ||
        !std::isfinite(b[1]))
        return false;
    centreA = a;
    centreB = b;
    return true;
}

// Moves the points in place and returns the height to use together with a signature naming the way
// taken. On the same side the points stay as they are.
PcbSidePlacement placeContourOnSide(const ProjectData &project, const std::vector<Mesh *> &selected,
                                    int sourceSide, int targetSide, double height,
                                    std::vector<PcbContourPoint> &points, Scene *scene)
{
    PcbSidePlacement placement;
    placement.z = float(height);
    // The height is read back from the float, so the calculation uses the value that is stored,
    // already rounded.
    const double h = placement.z;
    if (sourceSide == targetSide) {
        placement.transformSignature = QLatin1String(kPcbSameSideSignature);
        return placement;
    }
    PcbPlacementMatrix matrix = pcbIdentityPlacement();
    if (sharedOutlineSideTransform(project, selected, sourceSide, targetSide, scene, matrix)) {
        const float z = pcbTransformContour(matrix, h, points);
        // With no points there is nothing a height could come from, so the given one stays.
        if (!points.empty())
            placement.z = z;
        placement.transformSignature = QLatin1String(kPcbSharedOutlineSignature);
        // The matrix becomes part of the signature, so a different transform gives a different
        // text.
        appendMatrixText(placement.transformSignature, matrix);
        return placement;
    }
    const PcbContourPoint box = contourBoxCentre(points);
    const PcbPoint3 own{float(box.x), float(box.y), h};
    PcbPoint3 targetCentre{};
    // Measured before the datums are tried, because the datum way also takes its target height
    // from it.
    const bool haveTarget = sideContentCentre(project, targetSide, scene, targetCentre);
    PcbPoint3 datumSource{}, datumTarget{};
    const char *way = kPcbContentWay;
    // Both ends start at the contour's own box centre, which amounts to no move until a target is
    // found.
    PcbPoint3 from = own, to = own;
    if (alignmentDatumCentres(project, sourceSide, targetSide, scene, datumSource, datumTarget)) {
        way = kPcbDatumWay;
        // The datums give the move in X and Y: centres (60, 40) and (60, -40) shift the contour by
        // -80 in Y. The height comes from the target side's content when that is known.
        from = {datumSource[0], datumSource[1], h};
        to = {datumTarget[0], datumTarget[1], haveTarget ? targetCentre[2] : h};
    } else if (haveTarget) {
        to = targetCentre;
        PcbPoint3 sourceCentre{};
        // When the source side cannot be measured, the contour's own centre remains the start,
        // which puts the contour in the middle of the target's content.
        if (sideContentCentre(project, sourceSide, scene, sourceCentre))
            from = sourceCentre;
    }
    // The Bottom layers, mirrored about the line their frame is turned about, lie in the world
    // where they were drawn over the Top: a contour crossing over only moves, keeping its
    // handedness. With no target known nothing moves at all.
    pcbMoveContour(points, from, to, false);
    placement.z = float(to[2]);
    placement.transformSignature = pcbMoveSignature(way, from, to, false);
    return placement;
}
