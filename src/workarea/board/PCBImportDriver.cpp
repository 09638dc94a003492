/*
 * Brings Gerber, drill and zip files into a board project and keeps one source record for each.
 * importPcbFiles drops sources that lost their graphics, then sends each path either straight to
 * importPcbSourceFile or through importArchive, which does the same for every extracted member. A
 * file already known by name and content is not imported twice: restoreGerberSublayers puts back
 * sublayers that were deleted. Anything else is read by the scene host, and
 * createPcbSourceFromImport classifies and records it. PcbImportRun carries the outcome of all
 * files, so that the summaries are written once at the end.
 */
#include "internal/PCBImportDriver.h"

#include "PcbSceneHost.h"
#include "internal/PCBLayerVisibility.h"

#include <pcb/PcbFileClassification.h>
#include <pcb/PcbImportMessages.h>
#include <pcb/PcbZipArchive.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <import/ModelImport.h>
#include <platform/Job.h>
#include <render/primitives/Mesh.h>
#include "internal/PCBSceneMeshes.h"
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/ImportedMeshes.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace {

// Graphics entries of any other type are ignored when the list before an import is compared with
// the list after it.
constexpr int kDriverLayerGraphicsType = 2;

const char *const kDriverReadOnly =
    QT_TRANSLATE_NOOP("PCBWorkflowController", "This PCB project is read-only.");
const char *const kDriverRestoredTitle = QT_TRANSLATE_NOOP(
    "PCBWorkflowController", "Restored missing Gerber sublayers (existing layers were kept):");
const char *const kDriverSkippedTitle = QT_TRANSLATE_NOOP(
    "PCBWorkflowController", "Skipped duplicate files: already imported into this project.");
const char *const kDriverEmptyTitle =
    QT_TRANSLATE_NOOP("PCBWorkflowController", "Empty files: no drawable geometry was found.");
const char *const kDriverNoTempDir =
    QT_TRANSLATE_NOOP("PCBWorkflowController", "Cannot create the temporary extraction directory.");
const char *const kDriverMultipleIdentical = QT_TRANSLATE_NOOP(
    "PCBWorkflowController", "%1: Multiple identical sources; skipped without restoring layers.");
const char *const kDriverNotIdentified = QT_TRANSLATE_NOOP(
    "PCBWorkflowController",
    "The Gerber sublayers could not be identified safely; no layers were restored.");

// Written into the document as they stand: the mapping panel translates them when shown.
const char *const kDriverReasonConflict =
    "File extension and file name contain conflicting layer information.";
const char *const kDriverReasonReview =
    "Board side or layer type could not be determined from the file name.";
const char *const kDriverReasonKnown = "Recognized from the file extension or file name.";
const char *const kDriverReasonNoGeometry = "No PCB geometry was created for this file.";
const char *const kDriverReasonEmpty = "The PCB source is valid but contains no drawable geometry.";

QString driverText(const char *source)
{
    return QCoreApplication::translate("PCBWorkflowController", source);
}

bool isPcbProject(ProjectManager &project)
{
    return project.projectData().emSchemeType == SchemePCB;
}

// Only the two outer sides map to an execution side; shared mechanical files and unknown ones stay
// unassigned.
PcbSide executionSideForSourceSide(PcbSourceSide side)
{
    switch (side) {
    case PcbSourceSide::Top:
        return PcbSide::Top;
    case PcbSourceSide::Bottom:
        return PcbSide::Bottom;
    default:
        return PcbSide::Unassigned;
    }
}

// Paired with newLayerGraphicsSince: the entries an import made are found by comparing ids before
// and after, both taken from the current design item, which must therefore stay the same in
// between.
QSet<int> snapshotLayerGraphicsIds(ProjectManager &project)
{
    QSet<int> ids;
    if (DesignItem *item = project.currentDesignItem())
        for (const Graphics *entry : item->getGraphicsList())
            if (entry && entry->getType() == kDriverLayerGraphicsType)
                ids.insert(entry->getId());
    return ids;
}

QList<Graphics *> newLayerGraphicsSince(ProjectManager &project, const QSet<int> &before)
{
    QList<Graphics *> added;
    if (DesignItem *item = project.currentDesignItem())
        for (Graphics *entry : item->getGraphicsList())
            if (entry && entry->getType() == kDriverLayerGraphicsType &&
                !before.contains(entry->getId()))
                added << entry;
    return added;
}

// What one import call keeps.
struct PcbImportRun
{
    // The confirmation may be empty, which counts as a refusal. The three lists gather display
    // names over all files, archive members included, and changed turns true when a file altered
    // the project.
    ProjectManager *project = nullptr;
    PcbSceneHost *controller = nullptr;
    QStringList *messages = nullptr;
    PcbSameNameConfirmation confirm;
    bool changed = false;
    QStringList restored;
    QStringList skipped;
    QStringList empty;
};

const char *const kDriverChanged = QT_TRANSLATE_NOOP(
    "PCBWorkflowController", "The source file is unreadable or has changed since import; missing "
                             "layers were not restored.");
const char *const kDriverNoGerber = QT_TRANSLATE_NOOP(
    "PCBWorkflowController", "No Gerber geometry was found; missing layers were not restored.");
const char *const kDriverRegrouped = QT_TRANSLATE_NOOP(
    "PCBWorkflowController",
    "The existing Gerber layers have been regrouped; automatic restoration is unavailable.");
const char *const kDriverIdentity = QT_TRANSLATE_NOOP(
    "PCBWorkflowController",
    "The existing Gerber sublayer identity is missing or ambiguous; no layers were restored.");
const char *const kDriverPlacement =
    QT_TRANSLATE_NOOP("PCBWorkflowController",
                      "The placement of the existing Gerber layers could not be determined.");
const char *const kDriverCoordinates = QT_TRANSLATE_NOOP(
    "PCBWorkflowController",
    "The existing Gerber layers are in different coordinates; no layers were restored.");
const char *const kDriverNoLonger =
    QT_TRANSLATE_NOOP("PCBWorkflowController",
                      "This file no longer contains an originally imported Gerber sublayer.");

// 0 nothing to restore, 1 restored, 2 failed with *error. Every check comes before the first
// change: a failure leaves the scene, the project and the source as they were.
int restoreGerberSublayers(ProjectData &project, const QString &path, PcbSource *source,
                           PcbSceneHost *controller, QString *error, bool *changed)
{
    if (!source || source->sourceKind != QLatin1String("Gerber"))
        return 0;
    const QList<Graphics *> graphics =
        PcbProjectState::resolveReference(project, source->objectReference);
    Scene *scene = controller ? controller->scene() : nullptr;
    if (!scene || graphics.isEmpty())
        return 0;
    // Maps a role to its entry for each recorded sublayer that still has a mesh in the scene. A
    // recorded role missing from this map is one the user deleted.
    std::map<QString, Graphics *> present;
    for (const PcbImportedLayer &layer : source->importedLayers)
        for (Graphics *entry : graphics)
            for (const std::string &uuid : entry->getListMeshesUuids())
                if (layer.objectReference.meshUuids.contains(QString::fromStdString(uuid)) &&
                    scene->findMeshRecursive(uuid))
                    present[layer.role] = entry;
    // With "basic" and "pad" recorded and both found, 2 equals 2 and there is nothing to do; with
    // "pad" deleted, 1 differs from 2 and the work goes on. A source without recorded roles cannot
    // be judged here and goes on as well.
    if (!source->importedLayers.isEmpty() && int(present.size()) == source->importedLayers.size())
        return 0;

    const auto fail = [error](const char *why) {
        *error = driverText(why);
        return 2;
    };
    // The sublayers are read again from the file, so it must be the one first imported. A source
    // without a recorded hash cannot be compared and is let through.
    const QString hash = fileContentSha256(path);
    if (hash.isEmpty() ||
        (!source->importContentSha256.isEmpty() && source->importContentSha256 != hash))
        return fail(kDriverChanged);
    InlineJobContext context;
    ImportResult read = readModelFile(path.toStdWString(), 1, false, context);
    // The meshes read again belong to this list until they are attached, so each early return
    // below frees them.
    std::vector<std::unique_ptr<Mesh>> fresh;
    for (Mesh *mesh : buildImportedMeshes(read, nullptr))
        fresh.emplace_back(mesh);
    std::map<QString, Mesh *> freshRoles;
    for (const std::unique_ptr<Mesh> &mesh : fresh) {
        const QString role = sublayerRoleFromName(QString::fromStdString(mesh->name));
        // Every mesh must have a role of its own. As sublayerRoleFromName knows two roles, a third
        // mesh, an unnamed one or a second "pad" ends the restoration.
        if (role.isEmpty() || freshRoles.count(role))
            return fail(kDriverNotIdentified);
        // The world matrix has to be current, because its inverse is used below to find the
        // placement.
        mesh->updateMatrixWorld();
        freshRoles[role] = mesh.get();
    }
    if (freshRoles.empty())
        return fail(kDriverNoGerber);

    // The transform that takes the file's own coordinates to where the board now stands. It is
    // measured on the sublayers that survive, then applied to those that are missing.
    std::optional<glm::mat4> placement;
    DesignItem *anchorItem = nullptr;
    Mesh *anchorNode = nullptr;
    for (Graphics *entry : graphics) {
        // A sublayer is one entry with one mesh. More or fewer means the entries were regrouped,
        // and a role can no longer be tied to an entry.
        if (entry->getListMeshesUuids().size() != 1)
            return fail(kDriverRegrouped);
        Mesh *existing = scene->findMeshRecursive(entry->getListMeshesUuids().front());
        if (!existing)
            continue;
        QString role;
        for (const auto &[name, holder] : present)
            if (holder == entry)
                role = name;
        // A source without recorded roles gets them from names instead, first the mesh's and then
        // the entry's. Where roles were recorded, the names are not consulted.
        if (role.isEmpty() && source->importedLayers.isEmpty()) {
            role = sublayerRoleFromName(QString::fromStdString(existing->name));
            if (role.isEmpty())
                role = sublayerRoleFromName(entry->getName());
        }
        // The role must occur in the file and must not belong to another entry already; otherwise
        // two entries would claim the same sublayer.
        const auto held = present.find(role);
        if (!freshRoles.count(role) || (held != present.end() && held->second != entry))
            return fail(kDriverIdentity);
        workarea::refreshWorldFromRoot(existing);
        // Solves existing = taken * fresh for taken. If the file puts the mesh at x = 10 and the
        // scene shows it at x = 35, the translation is 25, and a missing sublayer has to move by
        // the same amount.
        const glm::mat4 taken = existing->worldMatrix * glm::inverse(freshRoles[role]->worldMatrix);
        bool finite = true;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                finite = finite && std::isfinite(taken[c][r]);
        // A matrix that is not finite or nearly flat gives no usable placement. The determinant
        // grows with the cube of a uniform scale: 0.01 gives 1e-6 and passes, 0.001 gives 1e-9 and
        // is refused.
        if (!finite || std::fabs(glm::determinant(taken)) < 1e-8f)
            return fail(kDriverPlacement);
        // All surviving sublayers must have moved together, to within 1e-6 in each matrix element.
        // If one was shifted on its own, it is undecided which of them a restored one should
        // follow.
        if (placement)
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    if (std::fabs(taken[c][r] - (*placement)[c][r]) > 1e-6f)
                        return fail(kDriverPlacement);
        placement = taken;
        // Roles found by name are noted too, so the loop that creates entries does not make them a
        // second time.
        present[role] = entry;
        DesignItem *holder = nullptr;
        for (const auto &item : project.designItems)
            if (item.second && item.second->getGraphicsList().contains(entry))
                holder = item.second.get();
        Mesh *node = workarea::pcbAxisNodeAbove(existing);
        // The surviving entries must share one design item and one axis node, since the restored
        // meshes and entries are added to a single one of each.
        if (!holder || !node || (anchorItem && holder != anchorItem) ||
            (anchorNode && node != anchorNode))
            return fail(kDriverCoordinates);
        anchorItem = holder;
        anchorNode = node;
    }
    // Reached with nothing set when none of the source's meshes is left in the scene: there is no
    // surviving sublayer to measure the placement on.
    if (!placement || !anchorItem || !anchorNode)
        return fail(kDriverPlacement);
    // Last check before the first change: a role recorded at import but absent from the file could
    // not be put back.
    for (const PcbImportedLayer &layer : source->importedLayers)
        if (!freshRoles.count(layer.role))
            return fail(kDriverNoLonger);

    workarea::refreshWorldFromRoot(anchorNode);
    const QColor colour = graphics.first()->getColor();
    QList<Graphics *> list = anchorItem->getGraphicsList();
    QList<Graphics *> all = graphics;
    int made = 0;
    // Only roles without a surviving entry are created; the other fresh meshes are freed with the
    // list. The new entries take the colour of the source's first entry.
    for (std::unique_ptr<Mesh> &mesh : fresh) {
        const QString role = sublayerRoleFromName(QString::fromStdString(mesh->name));
        if (present.count(role))
            continue;
        auto *entry = new Graphics;
        entry->setType(kDriverLayerGraphicsType);
        // The project's running counter supplies the id and moves on at once, so two sublayers
        // restored in one call get different ids.
        entry->setId(project.nGraphihcessMaxNum++);
        entry->setName(source->originalFileName + QStringLiteral("--") + role);
        entry->setListMeshesUuids({mesh->id});
        entry->setColor(colour);
        entry->setActiveState(false);
        entry->setShowState(true);
        // From here the axis node holds the mesh, not the list. Its target matrix is worked out
        // from the file's local matrix before it is attached and given the new one.
        Mesh *raw = mesh.release();
        const glm::mat4 world = *placement * raw->localMatrix;
        anchorNode->add(raw);
        raw->setMatrix(world, true);
        workarea::refreshWorldFromRoot(raw);
        raw->updateBoundingBox();
        controller->colorMeshesByUuid({raw->id}, colour);
        list << entry;
        all << entry;
        present[role] = entry;
        ++made;
    }
    anchorItem->setGraphicsList(list);
    // Rebuilt from the map rather than extended, so that a source which had no recorded roles has
    // them after this and the next import can use the quick comparison at the top.
    source->importedLayers.clear();
    for (const auto &[role, entry] : present) {
        PcbImportedLayer layer;
        layer.role = role;
        layer.objectReference.addGraphics({entry});
        source->importedLayers << layer;
    }
    source->importContentSha256 = hash;
    // Starts from a blank reference, so nothing of the former one remains, and then lists
    // surviving and new entries together.
    source->objectReference = PcbGraphicsReference();
    source->objectReference.addGraphics(all);
    *changed = true;
    // The project can change without a new sublayer: a source that lacked recorded roles but still
    // has all its layers only gets them written down. That returns 0, and the caller lists the
    // file as skipped.
    return made > 0 ? 1 : 0;
}

// Ends in one of three ways: a known file is restored or skipped, a file that shares only its name
// is imported after confirmation, and a new one is imported directly.
void importPcbSourceFile(PcbImportRun &run, const QString &path, const QString &sourceKey,
                         const QString &displayName)
{
    ProjectData &project = run.project->projectData();
    const QString hash = fileContentSha256(path);
    const QString name = QFileInfo(displayName).fileName();
    int identical = 0;
    int identicalSameKey = 0;
    PcbSource *identicalMatch = nullptr;
    const PcbSource *sameNameMatch = nullptr;
    int relation = 0;
    for (PcbSource &source : project.pcbProject.sources) {
        // File names are compared without folders or case. The same content under another name is
        // not a duplicate and becomes a source of its own.
        if (QFileInfo(source.originalFileName).fileName().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!hash.isEmpty() && !source.importContentSha256.isEmpty() &&
            hash == source.importContentSha256) {
            ++identical;
            // Among sources with equal content, one that also came from the same place takes
            // precedence; one from elsewhere is used only while nothing better has been found.
            if (source.originalFilePath.compare(sourceKey, Qt::CaseInsensitive) == 0) {
                ++identicalSameKey;
                identicalMatch = &source;
            } else if (!identicalMatch) {
                identicalMatch = &source;
            }
            continue;
        }
        // Relation 1 means both hashes are known and differ, 2 that the contents cannot be
        // compared. The first source with a 2 replaces a match with a 1; otherwise the earliest
        // match stays.
        const int own = !hash.isEmpty() && !source.importContentSha256.isEmpty() ? 1 : 2;
        if (!sameNameMatch || (relation == 1 && own == 2)) {
            sameNameMatch = &source;
            relation = own;
        }
    }
    if (identicalMatch) {
        // Two equal sources with exactly one from this place are decided by the place. With none
        // or both from there, the choice would be arbitrary and nothing is restored. A single
        // equal source is used wherever it came from.
        if (identical > 1 && identicalSameKey != 1) {
            addImportMessage(run.messages, driverText(kDriverMultipleIdentical).arg(displayName));
            return;
        }
        QString error;
        switch (restoreGerberSublayers(project, path, identicalMatch, run.controller, &error,
                                       &run.changed)) {
        case 1:
            run.restored << displayName;
            break;
        case 2:
            addImportMessage(run.messages, QStringLiteral("%1: %2").arg(displayName, error));
            break;
        default:
            run.skipped << displayName;
            break;
        }
        return;
    }
    // Without a callback, or when it declines, the file is left out and no message is added.
    if (sameNameMatch &&
        (!run.confirm || !run.confirm(sameNameMatch->originalFilePath, sourceKey, relation)))
        return;
    // Taken right before the import, because the new entries are recognized by not being in it.
    const QSet<int> before = snapshotLayerGraphicsIds(*run.project);
    QStringList notes;
    run.controller->importBoardFile(path, nullptr, &notes);
    const QList<Graphics *> added = newLayerGraphicsSince(*run.project, before);
    if (createPcbSourceFromImport(*run.project, path, added, sourceKey, displayName, hash,
                                  run.controller->scene())) {
        run.changed = true;
        // What the reader left out of the layer is told with the file, never only logged.
        for (const QString &note : notes)
            addImportMessage(run.messages, QStringLiteral("%1: %2").arg(displayName, note));
        // The record just made is the last in the list. Its parser status tells a valid file
        // without geometry from one that could not be read.
        if (project.pcbProject.sources.last().parserState.status == PcbParserStatus::Empty)
            run.empty << displayName;
    }
}

void importArchive(PcbImportRun &run, const QString &path)
{
    // The folder and the extracted files vanish when this function returns, so each member is
    // imported inside it and recorded under the entry's source key rather than its temporary path.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/FenrikPCB-XXXXXX"));
    QString error;
    if (!folder.isValid()) {
        error = driverText(kDriverNoTempDir);
    } else {
        std::vector<ZipExtractedEntry> entries;
        int nested = 0;
        QStringList textMembers;
        if (extractPcbZipArchive(path, folder.path(), entries, error, nested, textMembers)) {
            // Text members are not imported but reported among the empty files, each name once.
            for (const QString &member : textMembers)
                if (!run.empty.contains(member))
                    run.empty << member;
            for (const ZipExtractedEntry &entry : entries)
                importPcbSourceFile(run, entry.extractedPath, entry.sourceKey, entry.entryPath);
        }
    }
    if (!error.isEmpty())
        addImportMessage(run.messages,
                         QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), error));
}

} // namespace

// Takes the text after the last "--", or the whole name if there is none: "top.gbr--Pad" gives
// "pad", and "basic" gives "basic". Any other text gives a null string, which callers read as
// having no role.
QString sublayerRoleFromName(const QString &name)
{
    const int separator = name.lastIndexOf(QStringLiteral("--"));
    const QString role = (separator >= 0 ? name.mid(separator + 2) : name).trimmed().toLower();
    return role == QLatin1String("basic") || role == QLatin1String("pad") ? role : QString();
}

bool isValidEmptyFabricationFile(const QString &path)
{
    // A file over 64 * 1024 * 1024 = 67108864 bytes is refused before it is read, as is one that
    // cannot be opened.
    QFile file(path);
    // Read only what the reader itself would read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(64) << 20))
        return false;
    // Upper case lets the searches below accept commands written in either case.
    const QString content = QString::fromLatin1(file.readAll()).toUpper();
    if (content.trimmed().isEmpty())
        return false;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The content counts as well as the suffix: a drill file with an unusual suffix is recognized
    // by its M48 header.
    const bool drill = suffix == QLatin1String("drl") || suffix == QLatin1String("xln") ||
                       content.contains(QLatin1String("M48"));
    if (drill) {
        // Header and end mark must both be there; a file cut off before M30 is not taken for a
        // valid empty one.
        if (!content.contains(QLatin1String("M48")) || !content.contains(QLatin1String("M30")))
            return false;
        for (const QString &raw : content.split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char(';')))
                continue;
            // A coordinate means a hole or a move, so the file is not empty. It may open the line
            // or follow a command: "T1X100Y200" is caught by the second test, while the tool
            // definition "T1C0.8" passes.
            if (line.startsWith(QLatin1Char('X')) || line.startsWith(QLatin1Char('Y')))
                return false;
            if ((line.startsWith(QLatin1Char('G')) || line.startsWith(QLatin1Char('T'))) &&
                (line.contains(QLatin1Char('X')) || line.contains(QLatin1Char('Y'))))
                return false;
        }
        return true;
    }
    // A Gerber file counts as empty when it states its format and units, ends with M02, and has
    // neither a draw (D01) nor a flash (D03). Moves are allowed: "X0Y0D02*" leaves no mark on the
    // board.
    return content.contains(QLatin1String("%FS")) &&
           (content.contains(QLatin1String("%MO")) || content.contains(QLatin1String("G70*")) ||
            content.contains(QLatin1String("G71*"))) &&
           content.contains(QLatin1String("M02*")) && !content.contains(QLatin1String("D01*")) &&
           !content.contains(QLatin1String("D03*"));
}

bool createPcbSourceFromImport(ProjectManager &project, const QString &path,
                               const QList<Graphics *> &graphics, const QString &sourceKey,
                               const QString &displayName, const QString &hash, Scene *scene)
{
    PcbProjectState &document = project.projectData().pcbProject;
    // Nothing is recorded for a file that gave no graphics and has an unsupported suffix. With a
    // supported suffix it is recorded all the same, as Empty or Error, so that the user can see
    // it.
    if ((graphics.isEmpty() && !isSupportedPcbFileSuffix(path)) || document.preservedNewerSchema)
        return false;
    PcbSource source;
    source.sourceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    source.originalFileName = !displayName.isEmpty()                  ? displayName
                              : !QFileInfo(path).fileName().isEmpty() ? QFileInfo(path).fileName()
                                                                      : path;
    // An archive member passes its own key, since its path on disk is temporary; otherwise the
    // normalized path identifies the source in later imports.
    source.originalFilePath = sourceKey.isEmpty() ? normalizedFilePath(path) : sourceKey;
    source.displayName = source.originalFileName;

    const PcbFileClassification kind = classifyPcbFile(path);
    source.sourceSide = kind.sourceSide;
    source.executionSide = executionSideForSourceSide(kind.sourceSide);
    source.layerType = kind.layerType;
    source.classificationSource =
        kind.sourceSide != PcbSourceSide::Unknown || kind.layerType != PcbLayerType::Unknown
            ? PcbClassificationSource::FileName
            : PcbClassificationSource::Unknown;
    // A conflict always asks for review. Otherwise ignored files never do, while an unknown side
    // or type does, and so does a shared mechanical side combined with anything but drill or
    // outline: copper there needs review, a drill file does not.
    const bool review =
        kind.conflict ||
        (kind.layerType != PcbLayerType::Ignore &&
         (kind.sourceSide == PcbSourceSide::Unknown || kind.layerType == PcbLayerType::Unknown ||
          (kind.sourceSide == PcbSourceSide::SharedMechanical &&
           kind.layerType != PcbLayerType::Drill && kind.layerType != PcbLayerType::Outline)));
    source.mappingState = review ? QStringLiteral("NeedsReview") : QStringLiteral("AutoClassified");
    source.mappingReason = QLatin1String(kind.conflict ? kDriverReasonConflict
                                         : review      ? kDriverReasonReview
                                                       : kDriverReasonKnown);
    source.preserveImportMappingPosition = review;
    // Every type other than drill is stored as "Gerber", the kind restoreGerberSublayers insists
    // on.
    source.sourceKind = kind.layerType == PcbLayerType::Drill ? QStringLiteral("Excellon")
                                                              : QStringLiteral("Gerber");
    source.machiningEnabled = false;
    source.objectReference.addGraphics(graphics);
    if (!graphics.isEmpty() && scene) {
        // One role per entry of a single mesh: the sublayers a repeated import restores.
        for (Graphics *entry : graphics) {
            // Entries with several meshes, and those whose mesh has no known role, stay in the
            // source's reference but get no role of their own.
            if (entry->getListMeshesUuids().size() != 1)
                continue;
            const Mesh *mesh = scene->findMeshRecursive(entry->getListMeshesUuids().front());
            const QString role =
                mesh ? sublayerRoleFromName(QString::fromStdString(mesh->name)) : QString();
            if (role.isEmpty())
                continue;
            PcbImportedLayer layer;
            layer.role = role;
            layer.objectReference.addGraphics({entry});
            source.importedLayers << layer;
        }
    }
    // A null hash means the caller did not supply one, so it is computed here; an empty string
    // that is not null is kept as given.
    source.importContentSha256 = hash.isNull() ? fileContentSha256(path) : hash;
    // Graphics settle the state as Ready. Only without them is the file opened again to tell a
    // valid empty one from a failed import.
    if (!graphics.isEmpty()) {
        source.parserState.status = PcbParserStatus::Ready;
        source.parserState.capabilityVersion = QStringLiteral("legacy-import-v1");
    } else if (isValidEmptyFabricationFile(path)) {
        source.parserState.status = PcbParserStatus::Empty;
        source.parserState.capabilityVersion = QStringLiteral("empty-source-detection-v1");
        source.parserState.reason = QLatin1String(kDriverReasonEmpty);
        source.objectReference.referenceState = PcbReferenceState::Missing;
    } else {
        source.parserState.status = PcbParserStatus::Error;
        source.parserState.capabilityVersion = QStringLiteral("legacy-import-v1");
        source.parserState.reason = QLatin1String(kDriverReasonNoGeometry);
        source.objectReference.referenceState = PcbReferenceState::Missing;
        source.objectReference.reason = QLatin1String(kDriverReasonNoGeometry);
    }
    document.sources << source;
    document.refreshBoardMode();
    // Readiness is judged on the stored record, after the board mode was refreshed with it in the
    // list. The list holds a copy, so setting the flag on the local source at this point would
    // have no effect.
    PcbSource &stored = document.sources.last();
    stored.machiningEnabled = stored.isReadyForMachining();
    return true;
}

bool prunePcbSourcesWithoutGraphics(ProjectManager &manager, PcbSceneHost *controller)
{
    ProjectData &project = manager.projectData();
    if (!controller || !isPcbProject(manager) || project.pcbProject.preservedNewerSchema)
        return false;
    bool removed = false;
    // Walks a copy, because removePcbSource alters the project's own list. That call stands to the
    // left of the "or", so it runs for each orphaned source even after one was already removed.
    const QList<PcbSource> sources = project.pcbProject.sources;
    for (const PcbSource &source : sources) {
        if (source.objectReference.isValid() &&
            !PcbProjectState::resolveReference(project, source.objectReference).isEmpty())
            continue;
        // Nothing of it is left in the scene: the source goes with its strategy links.
        removed = removePcbSource(manager, source.sourceId, controller) || removed;
    }
    return removed;
}

bool importPcbFiles(ProjectManager &project, PcbSceneHost *controller, const QStringList &paths,
                    QStringList *messages, const PcbSameNameConfirmation &confirm)
{
    if (messages)
        messages->clear();
    if (!controller)
        return false;
    // Decides the route for all paths: outside a PCB project they go to importModel, no source is
    // recorded, and the result is false.
    const bool board = isPcbProject(project);
    if (board && project.projectData().pcbProject.preservedNewerSchema) {
        addImportMessage(messages, driverText(kDriverReadOnly));
        return false;
    }
    PcbImportRun run;
    run.project = &project;
    run.controller = controller;
    run.messages = messages;
    run.confirm = confirm;
    // Must precede the loop. A source whose layers were all deleted would otherwise still match by
    // content and make the file count as a skipped duplicate, when it should be imported afresh.
    run.changed = board && prunePcbSourcesWithoutGraphics(project, controller);
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!board)
            controller->importModel(path);
        else if (info.suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0)
            importArchive(run, path);
        else
            importPcbSourceFile(run, path, normalizedFilePath(path), info.fileName());
    }
    // Written after the loop, so the messages about single files come first and each summary
    // covers all paths and archives of the call.
    addImportMessageList(messages, driverText(kDriverRestoredTitle), run.restored);
    addImportMessageList(messages, driverText(kDriverSkippedTitle), run.skipped);
    addImportMessageList(messages, driverText(kDriverEmptyTitle), run.empty);
    return run.changed;
}
