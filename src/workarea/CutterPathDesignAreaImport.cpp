// The page's model import: the files ModelImportQueue has read get their models built and
// placed on the GUI thread; a board project's files go to its board workflow.

#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "board/PCBWorkflowController.h"
#include "internal/Log.h"
#include "internal/OffStockNotice.h"

#include <logging/DisplayText.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectManager.h>
#include <sections/SectionModals.h>
#include <widgets/MyMessageBox.h>

#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <render/view/ModelLoader.h>

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

const char *const kImportFailed = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Import Failed");
const char *const kNothingImported =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "No model could be imported from these files:\n%1");
const char *const kPcbImportTitle = QT_TRANSLATE_NOOP("CutterPathDesignArea", "PCB import");
const char *const kImportIncomplete =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Import Incomplete");
const char *const kPartsLeftOut =
    QT_TRANSLATE_NOOP("CutterPathDesignArea",
                      "These files were imported, but not everything in them could be drawn:\n%1");

// An import into a scene without coordinate nodes first gets the machine's,
// at the origin with the world axes, so the models have a node to go under.
// The node the models go under is flagged current when no node is: the pick
// pass draws only the models of a node not flagged, never its drawings.
void ensureAxisNode(Scene *scene)
{
    if (!scene->currentAxisNode() && scene->axisNodes().empty())
        scene->addAxisNode(glm::vec3(0.0f), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string());
    AxisNodeMesh *current = scene->currentAxisNode();
    const std::vector<AxisNodeMesh *> nodes = scene->axisNodes();
    if (current && std::none_of(nodes.begin(), nodes.end(),
                                [](const AxisNodeMesh *node) { return node->isCurrent(); }))
        current->setCurrent(true);
}

// The entries of the current design item and of the project's models that the file added
// beyond the counts before it.
OffStockNotice::ImportedFile enteredEntries(ProjectManager &manager, const QString &file,
                                            int graphicsBefore, std::size_t modelsBefore)
{
    OffStockNotice::ImportedFile entered;
    entered.file = file;
    const ProjectData &project = manager.projectData();
    if (const DesignItem *item = manager.currentDesignItem()) {
        const QList<Graphics *> graphics = item->getGraphicsList();
        for (int i = graphicsBefore; i < graphics.size(); ++i) {
            if (!graphics.at(i))
                continue;
            entered.type = graphics.at(i)->getType();
            for (const std::string &id : graphics.at(i)->getListMeshesUuids())
                entered.meshIds.push_back(id);
        }
    }
    for (std::size_t i = modelsBefore; i < project.lst3DModels.size(); ++i) {
        if (!project.lst3DModels[i])
            continue;
        entered.type = project.lst3DModels[i]->getType();
        for (const std::string &id : project.lst3DModels[i]->getListMeshesUuids())
            entered.meshIds.push_back(id);
    }
    return entered;
}

} // namespace

void CutterPathDesignArea::importModelFiles(const QStringList &files)
{
    // A board project's files are its board workflow's.
    if (m_project.projectData().emSchemeType == SchemePCB) {
        importPcbFiles(files);
        return;
    }
    if (m_view->app())
        importNow(files, false);
    else
        m_import->hold(files);
}

void CutterPathDesignArea::sltFilterStrings(const QStringList &fileList)
{
    if (fileList.isEmpty())
        return;
    importModelFiles(fileList);
    m_project.setProjectModified(true);
}

bool CutterPathDesignArea::importPcbFiles(const QStringList &files)
{
    PCBWorkflowController *pcb = boardController();
    if (!pcb || files.isEmpty())
        return false;
    ensureAxisNode(DesignAreaController::instance()->scene());
    ensureCurrentFace();
    const bool viewReady = m_view->app() != nullptr;
    if (viewReady)
        m_view->makeCurrent();
    const bool changed = pcb->importFiles(files);
    if (viewReady)
        m_view->doneCurrent();
    if (changed) {
        m_project.setProjectModified(true);
        m_view->frameModels();
    }
    // Everything the import has to tell, in one box. The messages are built as HTML with every
    // outside text escaped: shown as plain text, the user would read their markup.
    const QStringList messages = pcb->importMessages();
    if (!messages.isEmpty()) {
        const QString html = messages.join(QStringLiteral("<br>"));
        if (showWarning)
            showWarning(tr(kPcbImportTitle), html);
        else
            SectionModals::warnRichText(this, tr(kPcbImportTitle), html);
    }
    const QStringList imported = pcb->importedFiles();
    QStringList failed;
    for (const QString &file : files)
        if (!imported.contains(file))
            failed << file;
    emit sigModelsImported(imported, failed);
    return changed;
}

bool CutterPathDesignArea::isImporting() const
{
    return m_import->isImporting();
}

void CutterPathDesignArea::stopImport()
{
    m_import->stop();
}

QString CutterPathDesignArea::importFailureReason(const QString &file) const
{
    return m_import->failureReason(file);
}

void CutterPathDesignArea::importNow(const QStringList &files, bool warnOnFailure, bool chooseModel)
{
    if (!m_view->app() || files.isEmpty())
        return;
    m_import->enqueue({files, warnOnFailure, chooseModel});
}

void CutterPathDesignArea::placeImportedFiles(const ModelImportQueue::Request &request,
                                              std::vector<ImportResult> results,
                                              const QString &error)
{
    Application *app = m_view->app();
    QStringList imported;
    QStringList failedFiles;
    QStringList failed;
    // What the imported files lost on the way in, by file.
    QStringList leftOut;
    DesignAreaController *controller = DesignAreaController::instance();
    std::vector<OffStockNotice::ImportedFile> entered;
    if (app) {
        ensureAxisNode(app->scene);
        // What is imported is entered in the lists of the current face: a project without
        // faces gets the one its work origin stands for. Made before the models arrive, which
        // are then the node's last children.
        if (!results.empty())
            ensureCurrentFace();
        m_view->makeCurrent();
    }
    for (int i = 0; i < request.files.size(); ++i) {
        const QString &file = request.files.at(i);
        const auto at = static_cast<std::size_t>(i);
        std::vector<std::string> names;
        // Without a value the work itself failed: its text is the reason.
        QString reason = error;
        if (app && at < results.size()) {
            names = app->importModels(std::move(results[at]), false);
            reason = app->modelLoader->lastError;
        }
        if (names.empty()) {
            qCWarning(lcWorkarea).noquote() << "Model not imported:" << file << ":" << reason;
            const QString shown = DisplayText::safeName(file);
            failed << (reason.isEmpty() ? shown : shown + QStringLiteral(": ") + reason);
            failedFiles << file;
            m_import->noteFailure(file, reason);
        } else {
            controller->addProjectModelFile(file);
            ProjectManager *manager = &m_project;
            const DesignItem *item = manager->currentDesignItem();
            const int graphicsBefore = item ? item->getGraphicsList().size() : 0;
            const std::size_t modelsBefore = manager->projectData().lst3DModels.size();
            controller->enterImportedFile(file, controller->meshesJustImported(names));
            entered.push_back(enteredEntries(*manager, file, graphicsBefore, modelsBefore));
            imported << file;
            m_import->noteSuccess(file);
            const QStringList notes = app->modelLoader->lastNotes;
            if (!notes.isEmpty()) {
                qCInfo(lcWorkarea).noquote()
                    << "Imported with omissions:" << file << ":" << notes.join(QLatin1Char(' '));
                leftOut << DisplayText::safeName(QFileInfo(file).fileName()) +
                               QStringLiteral(":\n- ") + notes.join(QStringLiteral("\n- "));
            }
        }
    }
    if (app) {
        m_view->doneCurrent();
        // Placing the models onto the stock may have moved them out of the view's frame.
        if (!imported.isEmpty())
            m_view->frameModels();
    }
    m_offStock->tell(entered);
    if (request.chooseModel && !imported.isEmpty())
        chooseImportedModel();
    m_view->requestFrame();
    emit sigModelsImported(imported, failedFiles);
    // Files that import nothing are reported here only for the page's own
    // Import; what imported files left out is always told.
    const bool reportFailures = request.warnOnFailure && !failed.isEmpty();
    if (!reportFailures && leftOut.isEmpty())
        return;
    QStringList parts;
    if (reportFailures)
        parts << tr(kNothingImported).arg(failed.join(QLatin1Char('\n')));
    if (!leftOut.isEmpty())
        parts << tr(kPartsLeftOut).arg(leftOut.join(QStringLiteral("\n\n")));
    const QString title = reportFailures ? tr(kImportFailed) : tr(kImportIncomplete);
    const QString text = parts.join(QStringLiteral("\n\n"));
    if (showWarning)
        showWarning(title, text);
    else
        MyMessageBox::warning(this, title, text);
}
