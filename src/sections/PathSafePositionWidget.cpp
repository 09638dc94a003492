/*
 * Edits the two heights and the start point that a record keeps in its safe position, together
 * with the switch that turns the start point on. The switch is stored differently from class to
 * class, so startFlag picks the way to reach it from the section's type and the record's class,
 * and loading and saving both go through it. The heights and the start point are loaded and saved
 * even for a type without a switch. The check box decides whether the start rows are visible, and
 * a change of it measures the section again.
 */
#include "PathSafePositionWidget.h"

#include <project/Paths.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Drill3DPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/RotationReliefPath.h>
#include <project/operation/TangentialCutPath.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/Thread3DPath.h>
#include <project/operation/VToolPath.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Each record class keeps the switch under its own field; null: the type has none.
struct StartFlag
{
    // Points into the record itself, so a flag must not outlive its record; load and save build a
    // new one for every call.
    bool *member = nullptr;
    // get and set are filled together, for classes that offer accessor methods instead of a public
    // field.
    bool (*get)(Paths *) = nullptr;
    void (*set)(Paths *, bool) = nullptr;
    // Has to be checked before read or write: on an empty flag both would call a null function
    // pointer.
    bool valid() const { return member || get; }
    bool read(Paths *r) const { return member ? *member : get(r); }
    // The cast to void gives both branches of the conditional the same type, as set returns
    // nothing.
    void write(Paths *r, bool v) const { member ? void(*member = v) : set(r, v); }
};

// The dynamic_cast here is what makes the static_casts in the two functions valid, so the flag may
// be used only with the record it was made for.
template <class R> StartFlag accessorFlag(Paths *r)
{
    if (!dynamic_cast<R *>(r))
        return {};
    return {nullptr, [](Paths *p) { return static_cast<R *>(p)->getEnableStartPosition(); },
            [](Paths *p, bool v) { static_cast<R *>(p)->setEnableStartPosition(v); }};
}

// A record whose class does not fit the type gives an empty flag, as does a null record, since
// dynamic_cast yields null for it.
StartFlag startFlag(Paths *r, int type)
{
    switch (type) {
    case 0: return accessorFlag<Pocket2DPath>(r);
    case 1: {
        // Type 1 covers two record classes: when the record is not a Contour2DPath, the second one
        // is tried.
        StartFlag f = accessorFlag<Contour2DPath>(r);
        return f.valid() ? f : accessorFlag<TangentialCutPath>(r);
    }
    case 2: return accessorFlag<Drill2DPath>(r);
    case 6: return accessorFlag<Relief3DPath>(r);
    case 7: return accessorFlag<Pocket3DPath>(r);
    case 8:
        // Here the switch is a public field, so its address is enough, and get and set stay null.
        if (auto *c = dynamic_cast<Contour3DPath *>(r))
            return {&c->bEnableStartPosition};
        return {};
    case 9:
        if (auto *t = dynamic_cast<Thread2DPath *>(r))
            return {&t->setStartXYZ};
        return {};
    case 10:
        if (auto *d = dynamic_cast<Drill3DPath *>(r))
            return {&d->enablestartposition};
        return {};
    case 11: return accessorFlag<RotationReliefPath>(r);
    case 12:
        if (auto *t = dynamic_cast<Thread3DPath *>(r))
            return {&t->setStartXYZ};
        return {};
    case 13: return accessorFlag<Chamfer2DPath>(r);
    case 14: return accessorFlag<Chamfer3DPath>(r);
    case 16: return accessorFlag<VToolPath>(r);
    // Types 3, 4, 5 and 15 end here, and so does the initial type -1; loading then leaves the
    // check box alone and saving writes no switch.
    default: return {};
    }
}
} // namespace

PathSafePositionWidget::PathSafePositionWidget(QWidget *parent)
    : PathSectionWidget("PathSafePositionWidget", parent)
{
    m_layout->setObjectName(QStringLiteral("vLayoutPathSafePosition"));
    resize(233, 263);
    m_clearance = addBox(QStringLiteral("lblClearanceHeight"),
                         QStringLiteral("lineEditClearanceHeight"), &m_clearanceLabel);
    m_retract = addBox(QStringLiteral("lblRetractHeight"), QStringLiteral("lineEditRetractHeight"),
                       &m_retractLabel);
    m_enableStart = new QCheckBox(m_body);
    m_enableStart->setObjectName(QStringLiteral("chkSwitchEnableStartPosition"));
    m_enableStart->setMinimumHeight(32);
    m_bodyLayout->addWidget(m_enableStart);
    m_startRows = new QWidget(m_body);
    m_startRows->setObjectName(QStringLiteral("wgtEnableStartPositon"));
    auto *rows = new QVBoxLayout(m_startRows);
    rows->setObjectName(QStringLiteral("verticalLayout"));
    rows->setContentsMargins(0, 0, 0, 0);
    auto row = [this, rows](const char *label, const char *box, QLabel **l) {
        *l = new QLabel(m_startRows);
        (*l)->setObjectName(QString::fromLatin1(label));
        rows->addWidget(*l);
        auto *b = new UnitDoubleSpinBox(m_startRows);
        b->setObjectName(QString::fromLatin1(box));
        b->setMinimumHeight(32);
        rows->addWidget(b);
        return b;
    };
    m_startX = row("lblStartPositionX", "lineEditStartPositionX", &m_startXLabel);
    m_startY = row("lblStartPositionY", "lineEditStartPositionY", &m_startYLabel);
    m_bodyLayout->addWidget(m_startRows);
    // Matches the check box, which starts unchecked and so has sent no stateChanged that would
    // hide the rows.
    m_startRows->hide();
    for (UnitDoubleSpinBox *b : {m_clearance, m_retract, m_startX, m_startY}) {
        b->setUnitText(QStringLiteral("mm"));
        b->setDecimals(3);
        b->setAllowNegative(true);
        b->setRange(-1e9, 1e9);
    }
    // stateChanged also fires when code changes the box, unlike clicked, so the rows follow a
    // loaded record too.
    connect(m_enableStart, &QCheckBox::stateChanged, this,
            &PathSafePositionWidget::onStartPositionChanged);
    retranslate();
}

void PathSafePositionWidget::retranslate()
{
    retranslateTitle(tr("Safe Position"));
    m_clearanceLabel->setText(tr("Clearance Height"));
    m_retractLabel->setText(tr("Retract Height"));
    m_enableStart->setText(tr("Enable Start Position"));
    m_startXLabel->setText(tr("Start Position X："));
    m_startYLabel->setText(tr("Start Position Y："));
    if (m_folded)
        m_summary->setText(foldSummary(m_defaultSummary));
}

void PathSafePositionWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    PathSectionWidget::changeEvent(event);
}

void PathSafePositionWidget::loadPathParams(Paths *record)
{
    if (!record)
        return;
    const PathSafePosition safe = record->getSafePosition();
    // The boxes get three decimals: a stored 2.34567 is shown as 2.346.
    m_clearance->setValueText(sectionNumberText(safe.getSafeZ(), 3));
    m_retract->setValueText(sectionNumberText(safe.getStartZ(), 3));
    m_startX->setValueText(sectionNumberText(safe.getStartX(), 3));
    m_startY->setValueText(sectionNumberText(safe.getStartY(), 3));
    const StartFlag flag = startFlag(record, m_type);
    if (flag.valid())
        setStartPositionEnabled(flag.read(record));
}

void PathSafePositionWidget::savePathParams(Paths *record)
{
    if (!record)
        return;
    // Built from the four boxes and then handed to the record as a whole. The start point is
    // written even while its switch is off, so its numbers are still there when the switch is
    // turned on again.
    PathSafePosition safe;
    safe.setSafeZ(sectionTextNumber(m_clearance->valueText()));
    safe.setStartZ(sectionTextNumber(m_retract->valueText()));
    safe.setStartX(sectionTextNumber(m_startX->valueText()));
    safe.setStartY(sectionTextNumber(m_startY->valueText()));
    record->setSafePosition(safe);
    const StartFlag flag = startFlag(record, m_type);
    if (flag.valid())
        flag.write(record, m_enableStart->isChecked());
}

void PathSafePositionWidget::setStartPositionEnabled(bool enabled)
{
    m_enableStart->setChecked(enabled);
    // setChecked sends no signal when the box already has this state, so the rows and the height
    // are set here as well and do not depend on onStartPositionChanged.
    m_startRows->setVisible(enabled);
    adjustHeight();
    scheduleAdjustHeight();
}

void PathSafePositionWidget::onStartPositionChanged(int state)
{
    m_startRows->setVisible(state == Qt::Checked);
    adjustHeight();
    scheduleAdjustHeight();
}

// The default text is ignored because the heights exist for every type. With box texts 10.000,
// 5.000, 1.000 and 2.000 and the switch on, the result is "Clearance Height:10.000 | Retract
// Height:5.000 | Start X:1.000, Y:2.000".
QString PathSafePositionWidget::foldSummary(const QString &) const
{
    QString text = tr("Clearance Height:") + m_clearance->valueText() + tr(" | Retract Height:") +
                   m_retract->valueText();
    if (m_enableStart->isChecked())
        text += tr(" | Start X:") + m_startX->valueText() + tr(", Y:") + m_startY->valueText();
    return text;
}
