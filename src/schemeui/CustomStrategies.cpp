/*
 * Sets up the project and the design area for custom 3D, custom 4D and board schemes. The two
 * custom strategies only talk to the context, while the board strategy also fills the project's
 * stock and drives one PcbGenerationContext through a toolpath run. buildPaths registers its
 * operations with that shared object, and preparePath, commitPaths and lookupToolpathExecution
 * turn to it for them later. Failures are logged, and those of preparing and building are also
 * kept in m_lastError.
 */
#include "internal/CustomStrategies.h"

#include "internal/Log.h"

#include <project/LibraryLists.h>
#include <project/ProjectDefaultConfig.h>
#include <workarea/DesignAreaController.h>
#include <workarea/board/PCBBoardGeneration.h>
#include <workarea/board/PCBGenerationContext.h>

#include <QFile>

// The flag given to enterCustomMode is all that sets this apart from the 4D variant. The mode is
// entered first, so the files are imported into it.
void Custom3DStrategy::applyScheme(ISchemeContext *context, QList<QString> modelFiles)
{
    if (!context)
        return;
    context->enterCustomMode(false);
    context->importModelFiles(modelFiles);
}

void Custom4DStrategy::applyScheme(ISchemeContext *context, QList<QString> modelFiles)
{
    if (!context)
        return;
    context->enterCustomMode(true);
    context->importModelFiles(modelFiles);
}

PCBStrategy::PCBStrategy(ProjectManager &project)
    : SchemeStrategy(project), m_generation(std::make_unique<PcbGenerationContext>(project))
{
}

PCBStrategy::~PCBStrategy() = default;

void PCBStrategy::applyScheme(ISchemeContext *context, QList<QString> modelFiles)
{
    // The board's own pages are the project's current ones: a reopened board comes back on
    // the page it was left on.
    project().b4DType = false;
    project().bCurSchemeWidget = true;
    // Done before the null check, so the project's stock is filled even when there is no context
    // to import into.
    loadInitialPcbStock(project().stStockInfo);
    if (!context)
        return;
    context->editCoordinate(true, false, 0);
    context->importModelFiles(modelFiles);
}

// Returns true only when the stock was written. A defaults file that exists, or a library without
// a usable entry, gives false and leaves the stock untouched.
bool PCBStrategy::loadInitialPcbStock(StockInfo &stock)
{
    // The user's own defaults for boards give the stock.
    const QString defaults = ProjectDefaultConfig::filePath(SchemePCB);
    if (!defaults.isEmpty() && QFile::exists(defaults))
        return false;
    const LibraryLists &library = LibraryLists::instance();
    // The first id is searched through the whole library before the second, so an entry of the
    // second id counts only when none of the first resolves.
    for (const char *id : {kInitialPcbStockId, kShippedPcbStockId})
        for (const MaterialStockSize &size : library.materialSpecs) {
            if (size.materialSpecId != QLatin1String(id))
                continue;
            const MaterialObject *material = nullptr;
            for (const MaterialObject &m : library.materials)
                if (m.materialId == size.materialObjId) {
                    material = &m;
                    break;
                }
            const MaterialInfo *category = nullptr;
            for (const MaterialInfo &c : library.materialCategories)
                if (material && c.id == material->materialInfoId) {
                    category = &c;
                    break;
                }
            // A size without its material or category is passed over, so the stock is never half
            // filled.
            if (!material || !category)
                continue;
            stock.StockShape = 1;
            stock.length = size.length;
            stock.width = size.width;
            stock.height = size.height;
            stock.diameter = size.diameter;
            stock.material = *category;
            stock.materialobj = *material;
            stock.materialspec = size;
            return true;
        }
    qCWarning(lcScheme) << "The material library has no initial board stock entry";
    return false;
}

// The workflow page is left before preparing and entered again on failure. After a success it
// stays left, and abortGeneration is the way back.
bool PCBStrategy::prepareGeneration(ISchemeContext *context, DesignAreaController *controller)
{
    if (!context)
        return false;
    context->leavePcbWorkflowPage();
    // The layers are cut from the sides they are mapped to.
    QString error;
    if (m_generation->prepare(controller, &error))
        return true;
    qCWarning(lcScheme) << "PCB toolpath preparation failed:" << error;
    m_lastError = error;
    context->reenterPcbWorkflowPage();
    return false;
}

QList<Paths *> PCBStrategy::buildPaths(ISchemeContext *)
{
    // Every enabled process of both sides, or nothing: the operations the last run left on
    // the sides stay until these are handed over.
    PcbGenerationTables tables;
    QString error;
    const QList<Paths *> paths =
        buildBoardOperations(manager(), DesignAreaController::instance()->scene(), tables, &error);
    // A path absent from the tables is registered with side 0 and category 0.
    for (const Paths *path : paths)
        m_generation->registerOperation(path, tables.sides.value(path, 0),
                                        tables.categories.value(path, 0));
    // With operations the message tells what the generation left out (copper beyond the edge).
    m_lastNotice = paths.isEmpty() ? QString() : error;
    // The same text is a notice beside finished paths and an error when there are none.
    if (paths.isEmpty()) {
        m_lastError = error;
        qCWarning(lcScheme) << "PCB toolpaths were not built:" << error;
    }
    return paths;
}

bool PCBStrategy::preparePath(Paths *path, DesignAreaController *controller)
{
    QString error;
    if (m_generation->activateCoordinateForOperation(path, controller, &error))
        return true;
    qCWarning(lcScheme) << "PCB toolpath coordinate activation failed:" << error;
    return false;
}

bool PCBStrategy::commitPaths(const QList<Paths *> &paths, DesignAreaController *controller)
{
    QString error;
    if (m_generation->commitExecutionCoordinates(paths, controller, &error))
        return true;
    qCWarning(lcScheme) << "PCB toolpath coordinate commit failed:" << error;
    return false;
}

// Finishing does not depend on the context; only the return to the page does.
void PCBStrategy::abortGeneration(ISchemeContext *context, DesignAreaController *controller)
{
    m_generation->finish(controller);
    if (context)
        context->reenterPcbWorkflowPage();
}

bool PCBStrategy::lookupToolpathExecution(const Paths *path, int &side, int &layerType) const
{
    return m_generation->classifyOperation(path, side, layerType);
}
