#pragma once

#include "MachiningTaskForm.h"

#include <machine/CNCStatus.h>

#include <QComboBox>
#include <QStyle>
#include <QWidget>

// What the parts of the job page share: the assist rows' commands and small control helpers.
namespace jobui::task {

// Insertion depths of the reverse set-ups, inner- and outer-tooth clamping.
constexpr double kInnerToothDepth = 10.0;
constexpr double kOuterToothDepth = 5.0;

// Assist rows in form order with their on and off commands; the last row (MQL) has none.
struct AssistRow
{
    const char *on;
    const char *off;
};
constexpr AssistRow kAssistCommands[MachiningTaskForm::kAssistRows] = {
    {"M331", "M332"},     {"M331.3", "M332.3"}, {"M331.1", "M332.1"}, {"M331.2", "M332.2"},
    {"M331.4", "M332.4"}, {"M951", "M952"},     {nullptr, nullptr},
};
enum AssistIndex
{
    Vacuum = 0,
    ExtOut = 1,
    Blow = 2,
    BedClean = 3,
    AntiStatic = 4,
    TimeLapse = 5,
    Mql = 6,
};

inline bool modelIsQ7(const CNCStatus &status)
{
    const QByteArray name = status.info.modelName;
    return name == "Q7" || name == "Q7Pro";
}

inline void setSelectedProperty(QWidget *w, bool selected)
{
    w->setProperty("selected", selected);
    w->style()->unpolish(w);
    w->style()->polish(w);
}

// Selects the item with exactly that text; leaves the box alone when there is none.
inline void selectCount(QComboBox *box, int value)
{
    const int index = box->findText(QString::number(value), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
}

inline int countOf(const QComboBox *box)
{
    bool ok = false;
    const int value = box->currentText().toInt(&ok);
    return ok && value > 0 ? value : 5;
}

struct UpdatingGuard
{
    explicit UpdatingGuard(bool &guarded) : flag(guarded), old(guarded) { guarded = true; }
    ~UpdatingGuard() { flag = old; }
    bool &flag;
    bool old;
};

} // namespace jobui::task
