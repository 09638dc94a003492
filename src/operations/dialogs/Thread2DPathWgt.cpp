/*
 * Sets up the dialog for Thread2DPath records. The shared depth, thread type, strategy and safe
 * sections surround a group of thread values whose rows are tied to the record, and a default
 * record fills the form at the end of construction.
 */
#include "internal/Thread2DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/Thread2DPath.h>

#include <memory>

Thread2DPathWgt::Thread2DPathWgt(ProjectManager &project, QWidget *parent)
    : BasePathWgt(project, parent)
{
    DialogSetup s;
    s.type = PathType::kThread2D;
    s.frameless = false;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    setup(s);
    addDepthSection();
    addThreadTypeSection();
    // The luoJu, hangJu and jiaJiao members are edited as Thread Pitch, Stepover and Thread Angle.
    // Direction is the one row that goes through a getter and setter; the others name a data
    // member. Thread3DPathWgt lists the same rows for its own record type.
    addSection(tr("Thread"),
               {numberField(QStringLiteral("doubleSpinBox_pitch"), tr("Thread Pitch"), QStringLiteral("mm"), 0, 100, 3,
                    OP_MEMBER(Thread2DPath, luoJu)),
                numberField(QStringLiteral("doubleSpinBox_stepover"), tr("Stepover"), QStringLiteral("mm"), 0, 100, 3,
                    OP_MEMBER(Thread2DPath, hangJu)),
                numberField(QStringLiteral("doubleSpinBox_threadAngle"), tr("Thread Angle"), QStringLiteral("°"), 0, 180, 2,
                    OP_MEMBER(Thread2DPath, jiaJiao)),
                numberField(QStringLiteral("doubleSpinBox_holeDiameter"), tr("Hole Diameter"), QStringLiteral("mm"), 0, 10000, 3,
                    OP_MEMBER(Thread2DPath, holeScrew)),
                numberField(QStringLiteral("doubleSpinBox_threadDiameter"), tr("Thread Diameter"), QStringLiteral("mm"), 0, 10000, 3,
                    OP_MEMBER(Thread2DPath, threadDiameter)),
                choiceField(QStringLiteral("comboBox_direction"), tr("Cutting Direction"), {tr("Conventional"), tr("Climb")},
                    OP_ACCESS(Thread2DPath, getDirection, setDirection)),
                switchField(QStringLiteral("checkBox_clear"), tr("Clear the Hole First"),
                    OP_MEMBER(Thread2DPath, enableclear))});
    addStrategySection();
    addSafeSection();
    initTitle();
    loadDefaults(std::make_unique<Thread2DPath>());
}

void Thread2DPathWgt::initTitle()
{
    setTitleText(tr("2D Thread"));
}

void Thread2DPathWgt::setPathInfo(Paths *record)
{
    // A null or foreign record is ignored, and the values already shown stay.
    if (dynamic_cast<Thread2DPath *>(record))
        loadPathInfo(record);
}

int Thread2DPathWgt::pathType() const
{
    return PathType::kThread2D;
}
