/*
 * Builds the laser vector parameter dialog, a single strategy section whose fields read and write
 * a LaserVectorPath through its accessors. Line interval and lines per inch are kept in step by
 * two connections made after the section exists, since they look the controls up by object name.
 * setPathInfo admits records of the matching type, and checkValues rejects an interval that cannot
 * be used.
 */
#include "internal/LaserVectorPathWgt.h"

#include "../internal/FieldAccess.h"
#include "../internal/Units.h"

#include <project/Tool.h>
#include <project/operation/LaserVectorPath.h>

#include <widgets/UnitDoubleSpinBox.h>

#include <QSignalBlocker>

#include <cmath>

#include <memory>

LaserVectorPathWgt::LaserVectorPathWgt(ProjectManager &project, QWidget *parent)
    : BasePathWgt(project, parent)
{
    DialogSetup s;
    s.type = PathType::kLaserVector;
    s.frameless = false;
    s.prefix = NamePrefix::None;
    s.tools = ToolUse::None;
    // No default record is loaded in this constructor, so the first record values come in through
    // setPathInfo.
    s.loadDefaults = false;
    setup(s);
    addSection(tr("Strategy"),
               {numberField(QStringLiteral("doubleSpinBox_speed"), tr("Speed"), QStringLiteral("mm/min"), 1, 100000, 2,
                    OP_ACCESS(LaserVectorPath, getSpeed, setSpeed)),
                numberField(QStringLiteral("doubleSpinBox_power"), tr("Power"), QStringLiteral("%"), 0, 100, 2,
                    OP_ACCESS(LaserVectorPath, getLaserPower, setLaserPower)),
                choiceField(QStringLiteral("comboBox_mode"), tr("Mode"), {tr("Line"), tr("Fill"), tr("Offset Fill")},
                    OP_ACCESS(LaserVectorPath, getLaserMode, setLaserMode)),
                numberField(QStringLiteral("doubleSpinBox_indent"), tr("Offset Distance"), QStringLiteral("mm"), 0, 1000, 3,
                    OP_ACCESS(LaserVectorPath, getIndentDistance, setIndentDistance)),
                switchField(QStringLiteral("checkBox_bidirectional"), tr("Bi-directional Fill"),
                    OP_ACCESS(LaserVectorPath, getBidirectional, setBidirectional)),
                numberField(QStringLiteral("doubleSpinBoxLineSpace"), tr("Line Interval"), QStringLiteral("mm"), 0, 10, 4,
                    OP_ACCESS(LaserVectorPath, getLineInterval, setLineInterval)),
                integerField(QStringLiteral("spinBoxLPI"), tr("Lines per Inch"), 1, 99999,
                     OP_ACCESS(LaserVectorPath, getLinesPerInch, setLinesPerInch)),
                integerField(QStringLiteral("spinBox_scanAngle"), tr("Scan Angle"), -90, 90,
                     OP_ACCESS(LaserVectorPath, getScanAngle, setScanAngle)),
                numberField(QStringLiteral("doubleSpinBox_zOffset"), tr("Z Offset"), QStringLiteral("mm"), -100, 100, 3,
                    OP_ACCESS(LaserVectorPath, getZOffset, setZOffset)),
                integerField(QStringLiteral("spinBox_passes"), tr("Passes"), 1, 100,
                     OP_ACCESS(LaserVectorPath, getPassesNum, setPassesNum))});
    // The line interval and the lines per inch are one setting shown twice: each edit
    // recomputes the other, with its signals blocked so that neither edit loops.
    auto *interval = control(QStringLiteral("doubleSpinBoxLineSpace"));
    // The name must match the one given to the field above, and the control must really be a
    // UnitDoubleSpinBox, because the static_cast below does not check it.
    auto *perInch = control(QStringLiteral("spinBoxLPI"));
    connect(static_cast<UnitDoubleSpinBox *>(interval),
            QOverload<double>::of(&UnitDoubleSpinBox::valueChanged), this, [this, perInch](double mm) {
                // An interval of 0 can be entered, so it is caught before the division and leaves
                // the line count unchanged.
                if (mm <= 0.0)
                    return;
                const QSignalBlocker blocker(perInch);
                // The count is a whole number, so the result is rounded: at 25.4 mm per inch, 0.15
                // mm gives 169.33 and shows 169. The interval keeps the 0.15 that was typed.
                setFieldValue(QStringLiteral("spinBoxLPI"), std::round(kMmPerInch / mm));
            });
    connect(static_cast<UnitDoubleSpinBox *>(perInch),
            QOverload<double>::of(&UnitDoubleSpinBox::valueChanged), this, [this, interval](double lines) {
                // Counts below one are ignored, which also keeps zero out of the division.
                if (lines < 1.0)
                    return;
                const QSignalBlocker blocker(interval);
                // 254 lines per inch give 0.1 mm. The blocker lives until the lambda returns, so
                // it covers this call.
                setFieldValue(QStringLiteral("doubleSpinBoxLineSpace"), kMmPerInch / lines);
            });
    initTitle();
}

void LaserVectorPathWgt::initTitle()
{
}

// Null and records of other types fail the cast and are ignored, which protects the accessors
// above from a wrong record type.
void LaserVectorPathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<LaserVectorPath *>(record))
        loadPathInfo(record);
}

int LaserVectorPathWgt::pathType() const
{
    return PathType::kLaserVector;
}

// Returns the message to show, or an empty string when the interval is usable. Lines per inch
// needs no check of its own here, because its field starts at 1.
QString LaserVectorPathWgt::checkValues() const
{
    // An interval of 0 would divide the scan into no lines at all.
    if (fieldValue(QStringLiteral("doubleSpinBoxLineSpace")) <= 0.0)
        return tr("The line interval must be greater than 0.");
    return QString();
}
