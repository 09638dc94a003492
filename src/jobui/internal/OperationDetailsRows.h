#pragma once

#include <QtGlobal>
#include <QCoreApplication>

// The assist rows of the run-configuration dialog in form order, with the commands of their
// switches; the form and the switch slots both read this table.
namespace jobui::internal {

struct AssistRow
{
    const char *container;
    const char *label;
    const char *box;
    const char *text;
    const char *on;
    const char *off;
};

inline constexpr AssistRow kAssistRows[] = {
    {"container_vacuum", "label_vacuum", "chkSwitch_AutoVacuum",
     QT_TRANSLATE_NOOP("OperationDetailsDlg", "Auto Vacuum"), "M331", "M332"},
    {"container_extout", "label_extout", "chkSwitch_AutoExtOut",
     QT_TRANSLATE_NOOP("OperationDetailsDlg", "Auto ExtOut"), "M331.3", "M332.3"},
    {"container_blow", "label_blow", "chkSwitch_AutoBlow",
     QT_TRANSLATE_NOOP("OperationDetailsDlg", "Auto Blow"), "M331.1", "M332.1"},
    {"container_bedclean", "label_bedclean", "chkSwitch_AutoBedClean",
     QT_TRANSLATE_NOOP("OperationDetailsDlg", "Auto Bed Clean"), "M331.2", "M332.2"},
    {"container_staticElecRemoval", "label_staticElecRemoval", "chkSwitch_AutoStaticElecRemoval",
     QT_TRANSLATE_NOOP("OperationDetailsDlg", "Anti-Static "), "M331.4", "M332.4"},
    {"container_delayRecord", "label_AutoDelayRecord", "chkSwitch_AutoDelayRecord",
     QT_TRANSLATE_NOOP("OperationDetailsDlg", "Auto DelayRecord"), "M951", "M952"},
};
enum AssistIndex
{
    Vacuum,
    ExtOut,
    Blow,
    BedClean,
    AntiStatic,
    DelayRecord
};

} // namespace jobui::internal
