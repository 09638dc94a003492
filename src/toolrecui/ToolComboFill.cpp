/*
 * Puts recommended tools into a combo and reads the combo's current tool back, so that the
 * caller's record and the display agree. The variants taking a whole result check it first and
 * pass its first entry to the variants taking an entry. The plain ones reset the tool when nothing
 * is usable, while the keeping ones hold on to a tool that has a name.
 */
#include "ToolComboFill.h"

#include <operations/CutterCmbWgt.h>

#include <QSignalBlocker>

namespace {

// Candidates alone are enough: the user can still pick one when no tool is identified.
bool usable(const RecommendedTool &entry)
{
    return toolIsIdentified(entry.tool) || !entry.candidates.isEmpty();
}

bool usable(const RecommendationResult &result)
{
    return result.isOk() && !result.tools.isEmpty();
}

void clearCombo(CutterCmbWgt *combo)
{
    combo->resetCutterList(noTool(), {});
}

} // namespace

bool toolIsIdentified(const Tool &tool)
{
    return !tool.getId().isEmpty() && !tool.getToolName().isEmpty();
}

bool toolHasName(const Tool &tool)
{
    return !tool.getToolName().isEmpty();
}

// Without a combo the tool stays untouched, even when the entry is usable.
void fillToolCombo(CutterCmbWgt *combo, const RecommendedTool &entry, Tool &tool)
{
    if (!combo)
        return;
    const QSignalBlocker quiet(combo);
    if (usable(entry)) {
        combo->resetCutterList(entry.tool, entry.candidates);
        // Read back from the combo because entry.tool may be unidentified when only the candidates
        // made the entry usable.
        tool = combo->currentCutter();
    } else {
        tool = Tool();
        clearCombo(combo);
    }
}

void fillToolComboFromResult(CutterCmbWgt *combo, const RecommendationResult &result, Tool &tool)
{
    if (!usable(result)) {
        tool = Tool();
        if (combo) {
            const QSignalBlocker quiet(combo);
            clearCombo(combo);
        }
        return;
    }
    fillToolCombo(combo, result.tools.first(), tool);
}

void fillToolComboKeepingTool(CutterCmbWgt *combo, const RecommendedTool &entry, Tool &tool)
{
    if (!combo)
        return;
    const QSignalBlocker quiet(combo);
    const bool entryUsable = usable(entry);
    if (entryUsable)
        combo->resetCutterList(entry.tool, entry.candidates);
    // A name is enough here, so a tool without an id is kept too.
    if (toolHasName(tool)) {
        // The item's own tool, with its own cutting data, takes the place of the listed one.
        combo->selectCutter(tool);
        tool = combo->currentCutter();
    } else if (entryUsable) {
        tool = combo->currentCutter();
    }
}

void fillToolComboFromResultKeepingTool(CutterCmbWgt *combo, const RecommendationResult &result,
                                        Tool &tool)
{
    // With nothing usable the combo's list is not replaced, and an unnamed tool keeps its value.
    if (!usable(result)) {
        if (combo && toolHasName(tool)) {
            const QSignalBlocker quiet(combo);
            combo->selectCutter(tool);
            tool = combo->currentCutter();
        }
        return;
    }
    fillToolComboKeepingTool(combo, result.tools.first(), tool);
}

void clearToolCombo(CutterCmbWgt *combo, Tool &tool)
{
    // Reset before the null check, so the record is cleared even without a combo.
    tool = Tool();
    if (combo) {
        const QSignalBlocker quiet(combo);
        clearCombo(combo);
    }
}
