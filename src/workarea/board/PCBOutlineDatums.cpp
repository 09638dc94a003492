/*
 * Finds the closed loops in the line meshes a graphics reference names and turns them into board
 * outline datums. referenceContourDatums is the common entry: it snapshots the meshes, looks the
 * snapshot up among the kept loops and walks it when there is no match. outlineDatumCandidates and
 * matchOutlineDatums build on it to pair the Top with the Bottom, and findPcbOutline to choose one
 * outline for the board. The kept loops are shared by all callers through one function-local
 * static, which forgetReferenceLoops empties.
 */
#include "internal/PCBOutlineDatums.h"

#include <pcb/RecentResults.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>

#include <QCoreApplication>

#include <set>
#include <string>

namespace {

// These three texts are only marked for translation here. findPcbOutline looks them up at run time
// under the same context name, so the context must stay equal in both places.
const char *const kFindMapped =
    QT_TRANSLATE_NOOP("PcbOutlineDatums", "Using mapped PCB Outline: %1");
const char *const kFindInferred = QT_TRANSLATE_NOOP(
    "PcbOutlineDatums",
    "No Outline layer is mapped. Using the largest closed contour from %1 (inferred).");
const char *const kFindNone = QT_TRANSLATE_NOOP(
    "PcbOutlineDatums",
    "No mapped Outline or usable closed contour was found. Registration pins are unavailable.");

// One mesh a reference walks, as its loops are made from: its vertex pairs and the world
// matrix that places them (none for anything but separate lines).
struct DatumObject
{
    std::string id;
    std::vector<glm::vec3> points;
    glm::mat4 world{1.0f};

    // The id and the matrix are compared before the points, so a differing mesh is mostly told
    // apart without going through a long vertex list.
    bool operator==(const DatumObject &other) const
    {
        return id == other.id && sameBits(world, other.world) && sameBits(points, other.points);
    }
};

// A mesh that is not separate lines still yields an entry, with its id and no points. It gives no
// segments to the walk but remains part of the key the loops are kept by.
DatumObject datumObject(Mesh *mesh)
{
    DatumObject object;
    object.id = mesh->id;
    if (!mesh->geometry || mesh->geometry->drawMode != kDrawLines)
        return object;
    const std::vector<glm::vec3> &p = mesh->geometry->position.values;
    // An odd count would leave the last vertex without a partner, so the whole mesh is passed over
    // rather than paired wrongly.
    if (p.size() < 2 || p.size() % 2 != 0)
        return object;
    // The matrix has to be brought up to date before it is copied: it both places the segments and
    // forms part of the key, so a stale one would match loops kept for the old position.
    updateWorldMatrixChain(mesh);
    object.points = p;
    object.world = mesh->worldMatrix;
    return object;
}

// The object's vertex pairs in world coordinates.
std::vector<PcbWorldSegment> worldSegments(const DatumObject &object)
{
    std::vector<PcbWorldSegment> out;
    const std::vector<glm::vec3> &p = object.points;
    const glm::mat4 &m = object.world;
    // Vertices 0 and 1 make the first segment, 2 and 3 the second. Testing k + 1 against the size
    // also holds for an empty list, where size() - 1 would wrap around.
    for (std::size_t k = 0; k + 1 < p.size(); k += 2) {
        const glm::vec4 a = m * glm::vec4(p[k], 1.0f);
        const glm::vec4 b = m * glm::vec4(p[k + 1], 1.0f);
        out.push_back({a.x, a.y, a.z, b.x, b.y, b.z});
    }
    return out;
}

// The loops of a reference as last walked. Every alignment walks both sides' layers, copper
// included, twice when it moves the Bottom side and again on each Bottom page visit; a real
// board's copper is hundreds of thousands of segments. Held by the exact objects walked, so
// a moved side or a changed layer is walked anew. Each side's copper and outline are kept.
using DatumMemos = RecentResults<std::vector<DatumObject>, std::vector<PcbContourDatum>, 4>;

DatumMemos &datumMemos()
{
    static DatumMemos memos;
    return memos;
}

// Looks for loops in two ways: each object by itself as one closed polyline, then the segments of
// all objects together, so that a contour split over several meshes can still close. Both results
// go through the same PcbDistinctDatums.
std::vector<PcbContourDatum> walkedLoops(const std::vector<DatumObject> &objects)
{
    PcbDistinctDatums distinct;
    std::vector<PcbWorldSegment> soup;
    for (const DatumObject &object : objects) {
        const std::vector<PcbWorldSegment> segments = worldSegments(object);
        // The length is taken in XY and squared, so the limit is 0.001: a step of 0.002 gives 4e-6
        // and stays, one of 0.0005 gives 2.5e-7 and is dropped. A purely vertical segment has
        // length zero here and is dropped too. The polyline test below still gets the unfiltered
        // list.
        for (const PcbWorldSegment &s : segments)
            if ((s.x2 - s.x1) * (s.x2 - s.x1) + (s.y2 - s.y1) * (s.y2 - s.y1) > 1e-6)
                soup.push_back(s);
        distinct.append(closedPolylineDatum(segments, QString::fromStdString(object.id)));
    }
    for (const PcbContourDatum &loop : segmentSoupDatums(soup))
        distinct.append(loop);
    std::vector<PcbContourDatum> loops = distinct.take();
    // Callers depend on this order: findPcbOutline looks at the first loop alone, and
    // outlineDatumCandidates at the first few.
    sortContourDatums(loops);
    return loops;
}

// The source's own objectReference must be valid even when the chosen reference is another one,
// such as that of the other side.
bool usableSource(const PcbSource &source, const PcbGraphicsReference &chosen)
{
    const PcbParserStatus status = source.parserState.status;
    return source.layerType != PcbLayerType::Ignore && source.layerType != PcbLayerType::Drill &&
           source.sourceSide != PcbSourceSide::Unknown && status != PcbParserStatus::Unsupported &&
           status != PcbParserStatus::Error && source.objectReference.isValid() && chosen.isValid();
}

QString labelOf(const PcbSource &source)
{
    if (!source.originalFileName.isEmpty())
        return source.originalFileName;
    return source.displayName.isEmpty() ? source.sourceId : source.displayName;
}

} // namespace

std::vector<PcbContourDatum> referenceContourDatums(Scene *scene,
                                                    const PcbGraphicsReference &reference)
{
    if (!scene)
        return {};
    std::vector<DatumObject> objects;
    std::set<std::string> seen;
    for (const QString &uuid : reference.meshUuids) {
        Mesh *found = scene->findMeshRecursive(uuid.toStdString());
        if (!found)
            continue;
        found->traverse([&](Mesh *mesh) {
            // A reference may name both a group and a mesh below it. Counting by id keeps the
            // segments of such a mesh from entering the walk twice.
            if (seen.insert(mesh->id).second)
                objects.push_back(datumObject(mesh));
        });
    }
    // The snapshot is built on each call, so a match saves the walk but not the copying of the
    // points.
    if (const std::vector<PcbContourDatum> *kept = datumMemos().find(objects))
        return *kept;
    std::vector<PcbContourDatum> loops = walkedLoops(objects);
    return datumMemos().keep(std::move(objects), std::move(loops));
}

int pcbReferenceLoopWalks()
{
    return datumMemos().made();
}

void forgetReferenceLoops()
{
    datumMemos().clear();
}

std::size_t pcbReferenceLoopsKept()
{
    return datumMemos().size();
}

std::vector<PcbDatumCandidate> outlineDatumCandidates(Scene *scene, const QList<PcbSource> &sources,
                                                      PcbSide side, PcbBoardMode mode)
{
    std::vector<PcbDatumCandidate> candidates;
    for (const PcbSource &source : sources) {
        // A shared mechanical Outline counts for either side. For the rest the two enums are
        // compared as integers, so their Top and Bottom values must stay equal.
        const bool shared = source.sourceSide == PcbSourceSide::SharedMechanical &&
                            source.layerType == PcbLayerType::Outline;
        if (!shared && static_cast<int>(source.sourceSide) != static_cast<int>(side))
            continue;
        const PcbGraphicsReference &chosen =
            source.referenceForSide(mode, static_cast<int>(side));
        if (!usableSource(source, chosen))
            continue;
        const bool mapped = source.layerType == PcbLayerType::Outline;
        const std::vector<PcbContourDatum> loops = referenceContourDatums(scene, chosen);
        for (std::size_t i = 0; i < loops.size() && i < std::size_t(kPcbLoopsPerSource); ++i) {
            PcbDatumCandidate candidate;
            candidate.datum = outlineDatumFromContour(source, chosen, loops[i], !mapped);
            // This is the area of the bounding box, not of the loop: an L reaching over 100 by 80
            // counts as 8000.
            candidate.boxArea = (loops[i].maxX - loops[i].minX) * (loops[i].maxY - loops[i].minY);
            candidate.fromMappedOutline = mapped;
            candidates.push_back(candidate);
        }
    }
    sortDatumCandidates(candidates);
    return candidates;
}

PcbAutoAlignmentResult matchOutlineDatums(Scene *scene, const QList<PcbSource> &sources)
{
    if (!scene) {
        PcbAutoAlignmentResult refused;
        refused.message = pcbDatumNoSceneText();
        return refused;
    }
    return matchDatumCandidates(outlineDatumCandidates(scene, sources, PcbSide::Top),
                                outlineDatumCandidates(scene, sources, PcbSide::Bottom));
}

PcbOutlineDatum findPcbOutline(Scene *scene, const QList<PcbSource> &sources)
{
    PcbOutlineDatum result;
    if (!scene) {
        result.reason = pcbDatumNoSceneText();
        return result;
    }
    // The second pass runs only when no Outline layer gave a loop with a positive area. A mapped
    // outline of area 50 therefore wins over a copper contour of area 5000.
    for (const bool outlinesOnly : {true, false}) {
        const PcbSource *best = nullptr;
        PcbContourDatum bestLoop;
        for (const PcbSource &source : sources) {
            if ((outlinesOnly && source.layerType != PcbLayerType::Outline) ||
                !usableSource(source, source.objectReference))
                continue;
            const std::vector<PcbContourDatum> loops =
                referenceContourDatums(scene, source.objectReference);
            // The strict comparison keeps the earlier source when two loops have the same area.
            if (!loops.empty() && loops.front().area > 0.0 &&
                (!best || loops.front().area > bestLoop.area)) {
                // The pointer refers into the caller's list, which stays unchanged while it is
                // used below.
                best = &source;
                bestLoop = loops.front();
            }
        }
        if (!best)
            continue;
        result = outlineDatumFromContour(*best, best->objectReference, bestLoop, !outlinesOnly);
        result.reason = QCoreApplication::translate("PcbOutlineDatums",
                                                    outlinesOnly ? kFindMapped : kFindInferred)
                            .arg(labelOf(*best));
        return result;
    }
    result.reason = QCoreApplication::translate("PcbOutlineDatums", kFindNone);
    return result;
}
