#include "CustomStrategies.h"

#include "internal/Log.h"

#include <workarea/PCBLayerPlacement.h>

#include <QCoreApplication>

namespace {

const char *const kNoBoardToolpaths = QT_TRANSLATE_NOOP(
    "PCBStrategy",
    "Board toolpaths (isolation, board outline and drilling) cannot be generated in this "
    "version yet. The board, its layers and its alignment are kept in the project.");

} // namespace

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

void PCBStrategy::applyScheme(ISchemeContext *context, QList<QString> modelFiles)
{
    if (context)
        context->importModelFiles(modelFiles);
}

bool PCBStrategy::prepareGeneration(ISchemeContext *context, DesignAreaController *controller)
{
    if (context)
        context->leavePcbWorkflowPage();
    // The layers are cut from the sides they are mapped to.
    QString error;
    if (placeMappedPcbLayers(controller, &error))
        return true;
    qCWarning(lcScheme) << "PCB toolpath preparation failed:" << error;
    if (context)
        context->reenterPcbWorkflowPage();
    return false;
}

QList<Paths *> PCBStrategy::buildPaths(ISchemeContext *)
{
    // The user reads why Generate made nothing, not a bare failure.
    m_lastError = QCoreApplication::translate("PCBStrategy", kNoBoardToolpaths);
    return {};
}

// No board toolpath runs in this build yet: a record is refused and a commit fails, told in
// the log rather than passed off as done.
bool PCBStrategy::preparePath(Paths *, DesignAreaController *)
{
    qCWarning(lcScheme) << "PCB toolpath coordinate activation failed:"
                        << "no board toolpath execution";
    return false;
}

bool PCBStrategy::commitPaths(const QList<Paths *> &, DesignAreaController *)
{
    qCWarning(lcScheme) << "PCB toolpath coordinate commit failed:"
                        << "no board toolpath execution";
    return false;
}

void PCBStrategy::abortGeneration(ISchemeContext *context, DesignAreaController *)
{
    if (context)
        context->reenterPcbWorkflowPage();
}
