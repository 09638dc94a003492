/*
 * Copies the cutting values a tool holds for one material into the tool's current settings;
 * without an entry for that material the tool stays unchanged.
 */
#include "ToolDefaults.h"

void applyLibraryToolDefaults(Tool &tool, const QString &materialId)
{
    const QList<ToolMaterialProperty> params = tool.getMaterialParams();
    for (const ToolMaterialProperty &entry : params) {
        if (entry.materialId != materialId)
            continue;
        tool.setFeedrate(entry.feedRate);
        tool.setPlungeFeedrate(entry.plungeFeedRate);
        tool.setSpindleSpeed(entry.spindleSpeed);
        tool.setStepDown(entry.stepDown);
        tool.setStepOver(entry.stepOverPercent);
        tool.setStepOverMM(entry.stepOver);
        tool.setCoolant(entry.coolant);
        tool.setMaterialName(entry.materialSubcategoryName);
        tool.setMaterialPropertyId(entry.propertiesId);
        // The first match wins, so later entries with the same id are ignored.
        return;
    }
}
