#include "CustomStrategies.h"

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

bool PCBStrategy::prepareGeneration(ISchemeContext *context, DesignAreaController *)
{
    if (context)
        context->leavePcbWorkflowPage();
    return true;
}

bool PCBStrategy::commitPaths(const QList<Paths *> &, DesignAreaController *)
{
    return false;
}

void PCBStrategy::abortGeneration(ISchemeContext *context, DesignAreaController *)
{
    if (context)
        context->reenterPcbWorkflowPage();
}
