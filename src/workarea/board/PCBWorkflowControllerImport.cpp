// Fabrication files into a board project through the import driver, with the question the
// user is asked when a file of the same name is in the board already.

#include "PCBWorkflowController.h"

#include "PcbSceneHost.h"
#include "internal/PCBImportDriver.h"
#include "internal/BoardLog.h"
#include "internal/PCBSceneMeshes.h"
#include "internal/SceneNames.h"

#include <pcb/PcbFileClassification.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <widgets/MyMessageBox.h>

#include <glm/gtc/matrix_transform.hpp>

#include <QFileInfo>
#include <QPushButton>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

const char *const kDupImportTitle = QT_TRANSLATE_NOOP("PCBWorkflowController", "PCB import");
const char *const kDupDifferentContent =
    QT_TRANSLATE_NOOP("PCBWorkflowController",
                      "A file with the same name but different contents is already imported.");
const char *const kDupUnverified = QT_TRANSLATE_NOOP(
    "PCBWorkflowController",
    "A file with the same name is already imported. Its contents could not be verified.");
const char *const kDupExisting = QT_TRANSLATE_NOOP("PCBWorkflowController", "Existing file");
const char *const kDupIncoming = QT_TRANSLATE_NOOP("PCBWorkflowController", "Incoming file");
const char *const kDupKeepBoth = QT_TRANSLATE_NOOP("PCBWorkflowController", "Keep both");
const char *const kDupSkipNew = QT_TRANSLATE_NOOP("PCBWorkflowController", "Skip new file");

// Room (mm) kept round a board on a stock grown for it: the outline's cutter passes there.
constexpr double kBoardMargin = 5.0;
// A board this little (mm) beyond the stock's edge still lies on it.
constexpr float kOnStockTolerance = 0.001f;

Box3 unionOfWorldBoxes(const std::vector<Mesh *> &meshes)
{
    Box3 box = Box3::makeEmpty();
    for (Mesh *mesh : meshes) {
        const Box3 each = mesh->worldBoundingBox();
        if (each.isEmpty())
            continue;
        if (box.isEmpty())
            box = each;
        else
            box.unionWith(each);
    }
    return box;
}

void moveInWorld(const std::vector<Mesh *> &meshes, const glm::mat4 &shift)
{
    for (Mesh *mesh : meshes) {
        workarea::refreshWorldFromRoot(mesh);
        mesh->setMatrix(shift * mesh->worldMatrix, true);
        workarea::refreshSubtreeWorld(mesh);
        // Each mesh below keeps a box of its own, asked for by picks and framing.
        mesh->traverse([](Mesh *below) { below->updateBoundingBox(); });
    }
}

} // namespace

QString PCBWorkflowController::displayPathForSourceKey(const QString &key)
{
    const int bang = key.indexOf(QStringLiteral("!/"));
    if (key.startsWith(QLatin1String("zip:")) && bang > 4) {
        const QUrl archive(key.mid(4, bang - 4));
        if (archive.isValid() && archive.isLocalFile())
            return archive.toLocalFile() + QStringLiteral("!/") +
                   QUrl::fromPercentEncoding(key.mid(bang + 2).toUtf8());
    }
    return key;
}

bool PCBWorkflowController::askKeepDuplicate(const QString &existingPath,
                                             const QString &incomingPath, int match)
{
    if (confirmKeepDuplicate)
        return confirmKeepDuplicate(existingPath, incomingPath, match);
    MyMessageBox box(MyMessageBox::Warning, tr(kDupImportTitle),
                     match == 1 ? tr(kDupDifferentContent) : tr(kDupUnverified), 0, m_host,
                     Qt::WindowFlags(0x103));
    box.setTextFormat(Qt::RichText);
    box.setInformativeText(
        QStringLiteral("<p align='left'><b>%1</b><br>%2</p><p align='left'><b>%3</b><br>%4</p>")
            .arg(tr(kDupExisting).toHtmlEscaped(),
                 displayPathForSourceKey(existingPath).toHtmlEscaped(),
                 tr(kDupIncoming).toHtmlEscaped(),
                 displayPathForSourceKey(incomingPath).toHtmlEscaped()));
    QPushButton *keep = box.addTextButton(tr(kDupKeepBoth), MyMessageBox::AcceptRole);
    QPushButton *skip = box.addTextButton(tr(kDupSkipNew), MyMessageBox::RejectRole);
    skip->setDefault(true);
    box.setEscapeButton(skip);
    box.exec();
    return box.clickedButton() == keep;
}

bool PCBWorkflowController::importFiles(const QStringList &files)
{
    m_importMessages.clear();
    m_importedFiles.clear();
    ProjectData &project = m_project.projectData();
    QSet<QString> before;
    for (const PcbSource &source : project.pcbProject.sources)
        before.insert(source.sourceId);
    const bool changed =
        importPcbFiles(m_project, m_designArea, files, &m_importMessages,
                       [this](const QString &existing, const QString &incoming, int match) {
                           return askKeepDuplicate(existing, incoming, match);
                       });
    // A given path counts as imported when one of the new sources came from it.
    for (const QString &file : files) {
        const QString key = normalizedFilePath(file);
        const QString archive =
            QStringLiteral("zip:") +
            QString::fromLatin1(QUrl::fromLocalFile(key).toEncoded(QUrl::FullyEncoded));
        for (const PcbSource &source : project.pcbProject.sources) {
            if (before.contains(source.sourceId) || source.objectReference.meshUuids.isEmpty())
                continue;
            if (source.originalFilePath == key ||
                source.originalFilePath.startsWith(archive + QStringLiteral("!/"))) {
                m_importedFiles << file;
                break;
            }
        }
    }
    const bool placed = placeBoardOnStock(before);
    qCDebug(lcBoard).noquote() << "PCB import:" << files.size() << "paths,"
                               << project.pcbProject.sources.size() << "sources";
    refreshCurrentPage();
    if (changed || placed) {
        emit sigPCBDataChanged();
        emit sigViewUpdateRequested();
    }
    return changed || placed;
}

bool PCBWorkflowController::placeBoardOnStock(const QSet<QString> &sourcesBefore)
{
    Scene *scene = m_designArea ? m_designArea->scene() : nullptr;
    if (!scene || isDocumentReadOnly())
        return false;
    ProjectData &project = m_project.projectData();
    PcbProjectState &board = project.pcbProject;
    QList<Graphics *> fresh, all;
    for (const PcbSource &source : board.sources) {
        if (source.parserState.status == PcbParserStatus::Empty)
            continue;
        const QList<Graphics *> graphics =
            PcbProjectState::resolveReference(project, source.objectReference);
        all << graphics;
        if (!sourcesBefore.contains(source.sourceId))
            fresh << graphics;
    }
    const std::vector<Mesh *> freshRoots = workarea::pcbRootMeshes(scene, fresh);
    if (freshRoots.empty())
        return false;
    // The files read before were moved with the board; these come in at their own coordinates.
    const glm::mat4 earlier = workarea::pcbTransformMatrix(board.topFace.placementTransform);
    if (earlier != glm::mat4(1.0f))
        moveInWorld(freshRoots, earlier);
    const std::vector<Mesh *> roots = workarea::pcbRootMeshes(scene, all);
    // The Bottom layers are mirrored about the line the Bottom frame turns about, which lays
    // them where they were drawn: the board takes on the stock what its files cover.
    const auto boardExtent = [&roots] { return unionOfWorldBoxes(roots); };
    Box3 extent = boardExtent();
    if (extent.isEmpty())
        return earlier != glm::mat4(1.0f);

    const StockInfo stock = project.stStockInfo;
    const double length = double(extent.max.x - extent.min.x) + 2.0 * kBoardMargin;
    const double width = double(extent.max.y - extent.min.y) + 2.0 * kBoardMargin;
    // A board is cut from a flat blank: a round bar becomes a block as long and as wide as the
    // bar, grown where the board needs more.
    const bool roundBar = stock.StockShape == 0;
    const double stockWidth = roundBar ? stock.diameter : stock.width;
    if (roundBar || length > stock.length || width > stockWidth) {
        emit sigStockTooSmall(std::max(length, stock.length), std::max(width, stockWidth));
        // A grown stock moves its work origin, and the board on it, with its corner.
        extent = boardExtent();
    }

    Mesh *grid = scene->findMesh(workarea::scene::kStockGrid);
    const Box3 on = grid ? grid->worldBoundingBox() : Box3::makeEmpty();
    if (on.isEmpty())
        return earlier != glm::mat4(1.0f);
    const bool inside = extent.min.x >= on.min.x - kOnStockTolerance &&
                        extent.max.x <= on.max.x + kOnStockTolerance &&
                        extent.min.y >= on.min.y - kOnStockTolerance &&
                        extent.max.y <= on.max.y + kOnStockTolerance;
    if (inside)
        return earlier != glm::mat4(1.0f);
    const glm::vec3 middle = (on.min + on.max) * 0.5f, centre = (extent.min + extent.max) * 0.5f;
    const glm::mat4 shift =
        glm::translate(glm::mat4(1.0f), glm::vec3(middle.x - centre.x, middle.y - centre.y, 0.0f));
    moveInWorld(roots, shift);
    workarea::storePcbTransform(board.topFace.placementTransform, shift * earlier);
    qCDebug(lcBoard) << "Board moved onto the stock by" << middle.x - centre.x
                     << middle.y - centre.y;
    return true;
}
