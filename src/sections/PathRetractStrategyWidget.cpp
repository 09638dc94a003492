/*
 * Lets the user choose how a drilling record retracts, and copies mode, height and distance
 * between the record and the controls. read and write convert between the record classes and one
 * plain value, so loading and saving need no separate code per class. showMode turns a mode number
 * into the checked button and the visible box, for a loaded record as well as for a click. Loading
 * and saving do nothing unless the section's type is 2 or 10, so setPathType has to come before
 * them.
 */
#include "PathRetractStrategyWidget.h"

#include <project/Paths.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Drill3DPath.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QEvent>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// mode is 0 for none, 1 for the fixed height z and 2 for the relative distance. read fills the
// struct by position, so the order of the fields matters.
struct Retract
{
    int mode = 0;
    double z = 0.0;
    double distance = 0.0;
};

// Returns false and leaves out untouched when the record is not an R, so callers can try one class
// after the other with ||.
template <class R> bool read(Paths *r, Retract &out)
{
    auto *p = dynamic_cast<R *>(r);
    if (!p)
        return false;
    out = {p->getRetractPosition(), p->getRetractZ(), p->getRetractDistance()};
    return true;
}

template <class R> void write(Paths *r, const Retract &v)
{
    if (auto *p = dynamic_cast<R *>(r)) {
        p->setRetractPosition(v.mode);
        p->setRetractZ(v.z);
        p->setRetractDistance(v.distance);
    }
}
} // namespace

PathRetractStrategyWidget::PathRetractStrategyWidget(QWidget *parent)
    : PathSectionWidget("PathRetractStrategyWidget", parent)
{
    resize(276, 220);
    auto radio = [this](const char *name) {
        auto *b = new QRadioButton(m_body);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(30);
        m_bodyLayout->addWidget(b);
        return b;
    };
    auto box = [this](const char *name) {
        auto *b = new UnitDoubleSpinBox(m_body);
        b->setObjectName(QString::fromLatin1(name));
        b->setUnitText(QStringLiteral("mm"));
        // Heights keep 3 decimals like every other length of the dialogs.
        b->setDecimals(3);
        b->setRange(-1e9, 1e9);
        b->setMinimumHeight(32);
        m_bodyLayout->addWidget(b);
        return b;
    };
    m_none = radio("radioButton");
    m_none->setChecked(true);
    m_fixed = radio("radioButton_fixedZ");
    m_fixedZ = box("lineEdit_fixedZ");
    m_relative = radio("radioButton_relativeZ");
    m_relativeZ = box("lineEdit_relativeZ");
    // clicked fires for the user's clicks but not for setChecked, so showMode can set the buttons
    // without being called again.
    connect(m_none, &QRadioButton::clicked, this, [this] { showMode(0); });
    connect(m_fixed, &QRadioButton::clicked, this, [this] { showMode(1); });
    connect(m_relative, &QRadioButton::clicked, this, [this] { showMode(2); });
    retranslate();
}

void PathRetractStrategyWidget::retranslate()
{
    retranslateTitle(tr("Retracting Strategy"));
    m_none->setText(tr("None"));
    m_fixed->setText(tr("Fixed Z Height"));
    m_relative->setText(tr("Relative Retract Distance"));
    // The summary is made of translated text and has to be rebuilt while it is showing.
    if (m_folded)
        m_summary->setText(foldSummary(m_defaultSummary));
}

void PathRetractStrategyWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    PathSectionWidget::changeEvent(event);
}

void PathRetractStrategyWidget::showMode(int mode)
{
    // The buttons share one parent and are auto-exclusive: clearing the checked one has no effect
    // by itself, and the setChecked(true) among these calls is what clears the others.
    m_none->setChecked(mode == 0);
    m_fixed->setChecked(mode == 1);
    m_relative->setChecked(mode == 2);
    m_fixedZ->setVisible(mode == 1);
    m_relativeZ->setVisible(mode == 2);
    adjustHeight();
    scheduleAdjustHeight();
}

void PathRetractStrategyWidget::loadPathParams(Paths *record)
{
    Retract r;
    if (!record || !(read<Drill2DPath>(record, r) || read<Drill3DPath>(record, r)))
        return;
    if (m_type != 2 && m_type != 10)
        return;
    // The dialog is reused across records: an unknown mode must not leave the last one's.
    const int mode = r.mode >= 0 && r.mode <= 2 ? r.mode : 0;
    if (mode == 1)
        m_fixedZ->setValueText(sectionNumberText(r.z, 3));
    else if (mode == 2)
        m_relativeZ->setValueText(sectionNumberText(r.distance, 3));
    showMode(mode);
}

void PathRetractStrategyWidget::savePathParams(Paths *record)
{
    Retract r;
    if (!record || (m_type != 2 && m_type != 10) ||
        !(read<Drill2DPath>(record, r) || read<Drill3DPath>(record, r)))
        return;
    // r already holds the record's own values, so its mode would stay if no button were checked.
    if (m_none->isChecked())
        r.mode = 0;
    else if (m_fixed->isChecked())
        r.mode = 1;
    else if (m_relative->isChecked())
        r.mode = 2;
    r.z = sectionTextNumber(m_fixedZ->valueText());
    r.distance = sectionTextNumber(m_relativeZ->valueText());
    // The call whose class does not match the record does nothing.
    write<Drill2DPath>(record, r);
    write<Drill3DPath>(record, r);
}

QString PathRetractStrategyWidget::foldSummary(const QString &defaultSummary) const
{
    if (m_none->isChecked())
        return tr("No Retract");
    if (m_fixed->isChecked())
        return tr("Fixed Z Height:") + m_fixedZ->valueText();
    if (m_relative->isChecked())
        return tr("Relative Retract Distance::") + m_relativeZ->valueText();
    return defaultSummary;
}
