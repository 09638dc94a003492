#include "LaserImagePathWgt.h"

#include "../internal/FieldAccess.h"
#include "../internal/Units.h"

#include <project/Tool.h>
#include <project/operation/LaserImagePath.h>

#include <widgets/UnitDoubleSpinBox.h>

#include <QSignalBlocker>

#include <cmath>

#include <memory>

LaserImagePathWgt::LaserImagePathWgt(QWidget *parent) : BasePathWgt(parent)
{
    DialogSetup s;
    s.type = PathType::kLaserImage;
    s.frameless = false;
    s.prefix = NamePrefix::None;
    s.tools = ToolUse::None;
    s.loadDefaults = false;
    setup(s);
    addSection(tr("Strategy"),
               {numberField(QStringLiteral("doubleSpinBox_speed"), tr("Speed"), QStringLiteral("mm/min"), 1, 100000, 2,
                    OP_ACCESS(LaserImagePath, getSpeed, setSpeed)),
                numberField(QStringLiteral("doubleSpinBox_power"), tr("Power"), QStringLiteral("%"), 0, 100, 2,
                    OP_ACCESS(LaserImagePath, getLaserPower, setLaserPower)),
                choiceField(QStringLiteral("comboBox_scanDirection"), tr("Scan Direction"), {tr("Forward"), tr("Reverse")},
                    [](const Paths &p) { return static_cast<const LaserImagePath &>(p).getForward() ? 0.0 : 1.0; },
                    [](Paths &p, double v) { static_cast<LaserImagePath &>(p).setForward(v == 0.0); }),
                switchField(QStringLiteral("checkBox_bidirectional"), tr("Bi-directional Scan"),
                    OP_ACCESS(LaserImagePath, getBidirectional, setBidirectional)),
                numberField(QStringLiteral("doubleSpinBoxLineSpace"), tr("Line Interval"), QStringLiteral("mm"), 0, 10, 4,
                    OP_ACCESS(LaserImagePath, getLineInterval, setLineInterval)),
                integerField(QStringLiteral("spinBoxDPI"), tr("DPI"), 1, 99999,
                     OP_ACCESS(LaserImagePath, getDpi, setDpi)),
                integerField(QStringLiteral("spinBox_scanAngle"), tr("Scan Angle"), -90, 90,
                     OP_ACCESS(LaserImagePath, getScanAngle, setScanAngle)),
                numberField(QStringLiteral("doubleSpinBox_zOffset"), tr("Z Offset"), QStringLiteral("mm"), -100, 100, 3,
                    OP_ACCESS(LaserImagePath, getZOffset, setZOffset)),
                integerField(QStringLiteral("spinBox_passes"), tr("Passes"), 1, 100,
                     OP_ACCESS(LaserImagePath, getPassesNum, setPassesNum))});
    // The line interval and the lines per inch are one setting shown twice: each edit
    // recomputes the other, with its signals blocked so that neither edit loops.
    auto *interval = control(QStringLiteral("doubleSpinBoxLineSpace"));
    auto *perInch = control(QStringLiteral("spinBoxDPI"));
    connect(static_cast<UnitDoubleSpinBox *>(interval),
            QOverload<double>::of(&UnitDoubleSpinBox::valueChanged), this, [this, perInch](double mm) {
                if (mm <= 0.0)
                    return;
                const QSignalBlocker blocker(perInch);
                setFieldValue(QStringLiteral("spinBoxDPI"), std::round(kMmPerInch / mm));
            });
    connect(static_cast<UnitDoubleSpinBox *>(perInch),
            QOverload<double>::of(&UnitDoubleSpinBox::valueChanged), this, [this, interval](double lines) {
                if (lines < 1.0)
                    return;
                const QSignalBlocker blocker(interval);
                setFieldValue(QStringLiteral("doubleSpinBoxLineSpace"), kMmPerInch / lines);
            });
    initTitle();
}

void LaserImagePathWgt::initTitle()
{
}

void LaserImagePathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<LaserImagePath *>(record))
        loadPathInfo(record);
}

int LaserImagePathWgt::pathType() const
{
    return PathType::kLaserImage;
}

QString LaserImagePathWgt::checkValues() const
{
    // An interval of 0 would divide the scan into no lines at all.
    if (fieldValue(QStringLiteral("doubleSpinBoxLineSpace")) <= 0.0)
        return tr("The line interval must be greater than 0.");
    return QString();
}
