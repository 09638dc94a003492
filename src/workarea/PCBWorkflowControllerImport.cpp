// Fabrication files into a board project: each file's shapes become outline meshes of one
// layer entry in the current face, and a source of the board document names that entry with
// the side and layer type its name and content tell.

#include "PCBWorkflowController.h"

#include "DesignAreaController.h"
#include "internal/EntryPalette.h"
#include "internal/Log.h"

#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbFileClassification.h>
#include <pcb/PcbZipArchive.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <render/primitives/LineGeometry.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshInstanceLineMaterial.h>
#include <render/scene/Scene.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <exception>

namespace {

// The layer entries of fabrication files.
constexpr int kBoardGraphicType = 2;
const char *const kReasonConflict =
    "File extension and file name contain conflicting layer information.";
const char *const kReasonReview =
    "Board side or layer type could not be determined from the file name.";
const char *const kReasonKnown = "Recognized from the file extension or file name.";
const char *const kReasonNoGeometry = "No PCB geometry was created for this file.";

PcbSide executionSideFor(PcbSourceSide side)
{
    // Shared mechanical and unknown sides both end up unassigned.
    switch (side) {
    case PcbSourceSide::Top:
        return PcbSide::Top;
    case PcbSourceSide::Bottom:
        return PcbSide::Bottom;
    default:
        return PcbSide::Unassigned;
    }
}

// A board file brings thousands of outlines: drawn and picked one mesh each they stalled
// every frame. A layer's outlines go into meshes of up to this many outlines each.
constexpr std::size_t kOutlinesPerMesh = 4096;

// The closed outlines (and drill hits) of the shapes as one line mesh under the
// current frame; null when none of them has two points.
Mesh *outlinesMesh(Scene *scene, const std::vector<const FabricationShape *> &shapes,
                   const std::string &name)
{
    std::vector<std::vector<glm::vec2>> outlines;
    outlines.reserve(shapes.size());
    for (const FabricationShape *shape : shapes) {
        std::vector<glm::vec2> points;
        // One extra place for the closing point added below.
        points.reserve(shape->points.size() + 1);
        for (const ShapePoint &p : shape->points)
            points.emplace_back(p.x, p.y);
        if (points.size() < 2)
            continue;
        // An outline whose ends already meet is left alone; an open one of 3 points becomes 4, the
        // last equal to the first. A repeated closing point would add a segment of no length.
        if (points.front() != points.back())
            points.push_back(points.front());
        outlines.push_back(std::move(points));
    }
    if (outlines.empty())
        return nullptr;
    auto *line = new LineGeometry;
    line->setPolylines(outlines, 0.0f);
    // No mesh has taken the geometry yet, so it is deleted by hand here.
    if (line->position.values.size() < 2) {
        delete line;
        return nullptr;
    }
    auto *mesh = new Mesh(line, new MeshInstanceLineMaterial(glm::vec3(1.0f)), MeshKind::Shape);
    mesh->name = name + mesh->name;
    mesh->updateBoundingBox();
    // A mesh that finds no place in the scene is dropped, and the caller sees the same null as for
    // shapes without outlines.
    if (!scene->attachToAxisNode(mesh)) {
        delete mesh;
        return nullptr;
    }
    // Only after attaching, since the world matrix depends on the parent frame.
    mesh->updateMatrixWorld();
    return mesh;
}

// One file waiting to be read. For a plain file given and path are the same; two members of one
// archive share given but differ in path and sourceKey. given feeds the list of imported files,
// sourceKey the search for repeats, and displayName the entry and the messages.
struct ImportFile
{
    // The path the caller gave: the file itself or its archive.
    QString given;
    QString path;
    // Where the user took it from: the path, or the member of an archive.
    QString sourceKey;
    QString displayName;
};

} // namespace

bool PCBWorkflowController::importFiles(const QStringList &files)
{
    // Emptied before the first check, so a refused call does not show the lists of the call
    // before.
    m_importProblems.clear();
    m_importedFiles.clear();
    m_importSkipped.clear();
    ProjectData &project = ProjectManager::instance()->projectData();
    DesignItem *item = ProjectManager::instance()->currentDesignItem();
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    // Nothing has been touched at this point, so a refusal leaves the project as it was.
    if (!item || !scene || !scene->currentAxisNode() || project.pcbProject.preservedNewerSchema)
        return false;

    // Archives are unpacked first; their members live only for the import.
    std::vector<ImportFile> queue;
    // QTemporaryDir removes its folder when destroyed. Each folder that fed the queue must
    // therefore be held until the loop over the queue has read its files.
    std::vector<std::unique_ptr<QTemporaryDir>> unpacked;
    for (const QString &path : files) {
        const QFileInfo info(path);
        // An empty file holds no board: nothing to read and nothing to tell.
        if (info.isFile() && info.size() == 0)
            continue;
        if (info.suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) != 0) {
            queue.push_back({path, path, normalizedFilePath(path), info.fileName()});
            continue;
        }
        auto folder = std::make_unique<QTemporaryDir>();
        std::vector<ZipExtractedEntry> entries;
        QString error;
        int nested = 0;
        QStringList texts;
        if (!folder->isValid() ||
            !extractPcbZipArchive(path, folder->path(), entries, error, nested, texts)) {
            // The folder is still owned by the local pointer here and goes away with it; entries
            // unpacked before the error never reach the queue.
            m_importProblems << QStringLiteral("%1: %2").arg(info.fileName(), error);
            continue;
        }
        for (const ZipExtractedEntry &entry : entries)
            queue.push_back({path, entry.extractedPath, entry.sourceKey,
                             QFileInfo(entry.entryPath).fileName()});
        unpacked.push_back(std::move(folder));
    }

    bool changed = false;
    // A working copy: new entries gather here and reach the item with setGraphicsList after the
    // loop.
    QList<Graphics *> layers = item->getGraphicsList();
    for (const ImportFile &file : queue) {
        if (!isSupportedPcbFileSuffix(file.path)) {
            m_importProblems << file.displayName;
            continue;
        }
        // The same content from the same place is in the board already.
        const QString hash = fileContentSha256(file.path);
        // Both the place and the content must match, so an edited file at the same path is
        // imported again. An empty hash never counts as a match. Sources are appended inside this
        // loop, so a file listed twice in one call is skipped the second time.
        const bool repeat =
            std::any_of(project.pcbProject.sources.begin(), project.pcbProject.sources.end(),
                        [&](const PcbSource &known) {
                            return known.originalFilePath == file.sourceKey &&
                                   known.importContentSha256 == hash && !hash.isEmpty();
                        });
        if (repeat) {
            m_importSkipped << file.displayName;
            continue;
        }
        PcbFabricationFile read;
        PcbReadReport report;
        std::vector<FabricationShape> shapes;
        // An exception from one file must not end the import of the others. shapes is then still
        // empty, and the file goes on to receive a source with an error state.
        try {
            if (readPcbFabricationFile(read, file.path, {}, &report))
                shapes = buildLayerShapes(read);
        } catch (const std::exception &error) {
            report.declined = pcbReadErrorText(error);
        }
        const std::string prefix = file.displayName.toStdString() + "--";
        std::vector<std::string> meshIds;
        // Holds pointers into shapes, which must not grow or move until the last flush.
        std::vector<const FabricationShape *> batch;
        // A batch without a drawable outline gives no mesh and no id. The batch is cleared either
        // way, ready for the next shapes.
        const auto flush = [&]() {
            if (Mesh *mesh = outlinesMesh(scene, batch, prefix))
                meshIds.push_back(mesh->id);
            batch.clear();
        };
        for (const FabricationShape &shape : shapes) {
            if (shape.clear)
                continue;
            batch.push_back(&shape);
            // With 10000 shapes to draw, this flushes at 4096 and 8192, and the call after the
            // loop takes the last 1808: three meshes.
            if (batch.size() == kOutlinesPerMesh)
                flush();
        }
        if (!batch.empty())
            flush();
        // A reason is reported only when nothing could be drawn; a file that gave some meshes
        // counts as imported.
        if (meshIds.empty() && !report.declined.isEmpty())
            m_importProblems << QStringLiteral("%1: %2").arg(file.displayName, report.declined);

        // Made for files without geometry too, so that they are still listed in the board document
        // with their error.
        PcbSource source;
        source.sourceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        source.originalFileName = file.displayName;
        source.displayName = file.displayName;
        source.originalFilePath = file.sourceKey;
        const PcbFileClassification kind = classifyPcbFile(file.path);
        source.sourceSide = kind.sourceSide;
        source.layerType = kind.layerType;
        source.executionSide = executionSideFor(kind.sourceSide);
        source.sourceKind = kind.layerType == PcbLayerType::Drill ? QStringLiteral("Excellon")
                                                                  : QStringLiteral("Gerber");
        // Knowing either the side or the type is enough to credit the file name.
        source.classificationSource =
            kind.sourceSide != PcbSourceSide::Unknown || kind.layerType != PcbLayerType::Unknown
                ? PcbClassificationSource::FileName
                : PcbClassificationSource::Unknown;
        // Apart from the conflict flag this is the rule of pcbMappingNeedsReview, and the two must
        // stay in step, or a fresh import and a later check would disagree. Copper of unknown side
        // needs review; an ignored file does not, unless its name and extension conflict.
        const bool review =
            kind.conflict ||
            (kind.layerType != PcbLayerType::Ignore &&
             (kind.sourceSide == PcbSourceSide::Unknown ||
              kind.layerType == PcbLayerType::Unknown ||
              (kind.sourceSide == PcbSourceSide::SharedMechanical &&
               kind.layerType != PcbLayerType::Drill && kind.layerType != PcbLayerType::Outline)));
        source.mappingState =
            review ? QStringLiteral("NeedsReview") : QStringLiteral("AutoClassified");
        // A conflict is named ahead of the general review reason, since review is true for it as
        // well.
        source.mappingReason = QLatin1String(kind.conflict ? kReasonConflict
                                             : review      ? kReasonReview
                                                           : kReasonKnown);
        source.preserveImportMappingPosition = review;
        source.importContentSha256 = hash;
        source.parserState.capabilityVersion = QStringLiteral("legacy-import-v1");
        if (!meshIds.empty()) {
            auto *entry = new Graphics;
            // The number is taken only for a file that gave meshes: with the counter at 7 the
            // entry becomes 7 and the next one 8.
            const int id = project.nGraphihcessMaxNum++;
            entry->setId(id);
            entry->setType(kBoardGraphicType);
            entry->setName(file.displayName);
            entry->setShowState(true);
            entry->setListMeshesUuids(meshIds);
            const QColor colour = workarea::entryPaletteColour(id);
            // The entry and its meshes get the same colour, so the list and the view agree.
            entry->setColor(colour);
            m_designArea->colorMeshesByUuid(meshIds, colour);
            layers << entry;
            source.objectReference.graphicsId = id;
            for (const std::string &mesh : meshIds)
                source.objectReference.meshUuids << QString::fromStdString(mesh);
            source.objectReference.referenceState = PcbReferenceState::Valid;
            source.parserState.status = PcbParserStatus::Ready;
            // An archive with five layers is listed once, under the path the caller gave.
            if (!m_importedFiles.contains(file.given))
                m_importedFiles << file.given;
        } else {
            source.parserState.status = PcbParserStatus::Error;
            source.parserState.reason = QLatin1String(kReasonNoGeometry);
            source.objectReference.reason = QLatin1String(kReasonNoGeometry);
        }
        project.pcbProject.sources << source;
        project.pcbProject.refreshBoardMode();
        // The list holds a copy of source, so the flag has to be set on the stored element. It
        // comes last because readiness is judged from the finished source.
        PcbSource &stored = project.pcbProject.sources.last();
        stored.machiningEnabled = stored.isReadyForMachining();
        changed = true;
        qCDebug(lcWorkarea).noquote() << "PCB file imported:" << file.displayName
                                      << shapes.size() << "shapes in" << meshIds.size()
                                      << "meshes";
    }
    item->setGraphicsList(layers);
    // Skipped or unsupported files alone leave the page and the view as they are.
    if (changed) {
        // A board page on show takes the new files in.
        refreshCurrentPage();
        emit sigViewUpdateRequested();
    }
    return changed;
}
