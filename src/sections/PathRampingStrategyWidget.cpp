/*
 * Edits how the tool ramps into the material: whether it does, over which distance, at a fixed or
 * automatic angle and from which height. The settings travel as one PathRamping value, and a pair
 * of switches on the operation type finds the record class that holds it. The switch at the top
 * shows or hides the remaining rows, which changes the height of the section. User clicks on it
 * are passed on as a signal, while changes made by code are not.
 */
#include "PathRampingStrategyWidget.h"

#include <project/Paths.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/RotationReliefPath.h>
#include <project/operation/TangentialCutPath.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

namespace {
// The result tells whether the record was of class R, so calls can be chained with || until one
// class fits. out stays empty when none does.
template <class R> bool readAs(Paths *r, std::optional<PathRamping> &out)
{
    if (auto *p = dynamic_cast<R *>(r)) {
        out = p->getRamping();
        return true;
    }
    return false;
}

template <class R> bool writeAs(Paths *r, const PathRamping &value)
{
    if (auto *p = dynamic_cast<R *>(r)) {
        p->setRamping(value);
        return true;
    }
    return false;
}

// Gives an empty optional for a type without ramping or a record of an unexpected class. A type
// added here needs the same entry in setRampingOf, or its ramping would load but not be saved.
std::optional<PathRamping> rampingOf(Paths *r, int type)
{
    std::optional<PathRamping> out;
    switch (type) {
    case 0: readAs<Pocket2DPath>(r, out); break;
    case 1: readAs<Contour2DPath>(r, out) || readAs<TangentialCutPath>(r, out); break;
    case 6: readAs<Relief3DPath>(r, out); break;
    case 7: readAs<Pocket3DPath>(r, out); break;
    case 8: readAs<Contour3DPath>(r, out); break;
    case 11: readAs<RotationReliefPath>(r, out); break;
    default: break;
    }
    return out;
}

void setRampingOf(Paths *r, int type, const PathRamping &value)
{
    switch (type) {
    case 0: writeAs<Pocket2DPath>(r, value); break;
    // The || stops at the first class that fits, so TangentialCutPath is tried only when the
    // record is no Contour2DPath.
    case 1: writeAs<Contour2DPath>(r, value) || writeAs<TangentialCutPath>(r, value); break;
    case 6: writeAs<Relief3DPath>(r, value); break;
    case 7: writeAs<Pocket3DPath>(r, value); break;
    case 8: writeAs<Contour3DPath>(r, value); break;
    case 11: writeAs<RotationReliefPath>(r, value); break;
    default: break;
    }
}
} // namespace

PathRampingStrategyWidget::PathRampingStrategyWidget(QWidget *parent)
    : PathSectionWidget("PathRampingStrategyWidget", parent)
{
    resize(325, 361);
    m_ramping = new QCheckBox(m_body);
    m_ramping->setObjectName(QStringLiteral("chkSwitch_Ramping"));
    m_bodyLayout->addWidget(m_ramping);
    m_rows = new QWidget(m_body);
    m_rows->setObjectName(QStringLiteral("widgetRamping"));
    auto *rows = new QVBoxLayout(m_rows);
    rows->setObjectName(QStringLiteral("verticalLayout_2"));
    rows->setContentsMargins(0, 0, 0, 0);
    // Adds the label to the layout but leaves the box to the caller, because the angle's radio
    // buttons have to go between its label and its box. A null label skips the label, and l is
    // then not used.
    auto box = [this, rows](const char *label, const char *name, QLabel **l) {
        if (label) {
            *l = new QLabel(m_rows);
            (*l)->setObjectName(QString::fromLatin1(label));
            rows->addWidget(*l);
        }
        auto *b = new UnitDoubleSpinBox(m_rows);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(32);
        b->setDecimals(3);
        return b;
    };
    m_distance = box("labelrampingdistance", "lineEdit_ramping_distance", &m_distanceLabel);
    rows->addWidget(m_distance);
    m_angleLabel = new QLabel(m_rows);
    m_angleLabel->setObjectName(QStringLiteral("label_ramping_angle"));
    rows->addWidget(m_angleLabel);
    auto *radios = new QHBoxLayout;
    radios->setObjectName(QStringLiteral("horizontalLayout_8"));
    // Both buttons have m_rows as parent, which makes them exclusive without a button group; the
    // horizontal layout only places them.
    m_fixed = new QRadioButton(m_rows);
    m_fixed->setObjectName(QStringLiteral("radioButton_fixed"));
    m_fixed->setChecked(true);
    m_auto = new QRadioButton(m_rows);
    m_auto->setObjectName(QStringLiteral("radioButton_auto"));
    radios->addWidget(m_fixed);
    radios->addWidget(m_auto);
    rows->addLayout(radios);
    m_angle = box(nullptr, "lineEdit_fixed", nullptr);
    m_angle->setUnitText(QStringLiteral("°"));
    // The limits leave out 0 degrees, which would not descend, and 90 degrees, which would be a
    // straight plunge.
    m_angle->setRange(1, 89);
    rows->addWidget(m_angle);
    m_z = box("label_ramping_z", "lineEdit_ramping_z", &m_zLabel);
    rows->addWidget(m_z);
    m_distance->setAllowNegative(false);
    m_z->setAllowNegative(false);
    m_global = new QCheckBox(m_rows);
    m_global->setObjectName(QStringLiteral("checkBox_global"));
    rows->addWidget(m_global);
    m_unit = new QLabel(m_rows);
    m_unit->setObjectName(QStringLiteral("label_ramping_unit"));
    rows->addWidget(m_unit);
    m_bodyLayout->addWidget(m_rows);
    // clicked comes from the user alone, so loading a record through setRampingChecked does not
    // emit this signal.
    connect(m_ramping, &QCheckBox::clicked, this, &PathRampingStrategyWidget::sigRampingChecked);
    // stateChanged covers clicks and setChecked alike. The height is adjusted after the rows are
    // shown or hidden because it depends on them.
    connect(m_ramping, &QCheckBox::stateChanged, this, [this](int state) {
        m_rows->setVisible(state == Qt::Checked);
        adjustHeight();
        scheduleAdjustHeight();
    });
    connect(m_fixed, &QRadioButton::clicked, this, [this] { m_angle->setEnabled(true); });
    connect(m_auto, &QRadioButton::clicked, this, [this] { m_angle->setEnabled(false); });
    retranslate();
}

void PathRampingStrategyWidget::retranslate()
{
    retranslateTitle(tr("Ramping Strategy"));
    m_ramping->setText(tr("Ramping"));
    m_distanceLabel->setText(tr("Ramping Distance"));
    m_angleLabel->setText(tr("Ramping Angle"));
    m_fixed->setText(tr("Fixed Angle"));
    m_auto->setText(tr("Auto Angle"));
    m_zLabel->setText(tr("Start Z Height"));
    m_global->setText(tr("Set as the default value"));
    // The summary is stored as finished text, so while folded it must be composed again in the new
    // language.
    if (m_folded)
        m_summary->setText(foldSummary(m_defaultSummary));
}

void PathRampingStrategyWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    PathSectionWidget::changeEvent(event);
}

// These two widgets stay hidden for all types, so the argument is not needed.
void PathRampingStrategyWidget::selectRows(int)
{
    m_global->hide();
    m_unit->hide();
}

// Repeats the work of the stateChanged handler because setChecked emits nothing when the state
// stays the same. The box starts unchecked with its rows not hidden, so loading a record without
// ramping would otherwise leave them showing.
void PathRampingStrategyWidget::setRampingChecked(bool checked)
{
    m_ramping->setChecked(checked);
    m_rows->setVisible(checked);
    adjustHeight();
    scheduleAdjustHeight();
}

bool PathRampingStrategyWidget::isRampingChecked() const
{
    return m_ramping->isChecked();
}

// Passing false does nothing, since a radio button is cleared by checking the other one. This lets
// loadPathParams call both setters, each with its own comparison.
void PathRampingStrategyWidget::setFixedAngle(bool on)
{
    if (!on)
        return;
    m_fixed->setChecked(true);
    // setChecked does not emit clicked, so the angle box has to be enabled by hand.
    m_angle->setEnabled(true);
}

void PathRampingStrategyWidget::setAutoAngle(bool on)
{
    if (!on)
        return;
    m_auto->setChecked(true);
    m_angle->setEnabled(false);
}

void PathRampingStrategyWidget::loadPathParams(Paths *record)
{
    // Without a record or without ramping for this type, the widget keeps what it shows.
    const std::optional<PathRamping> ramping = record ? rampingOf(record, m_type) : std::nullopt;
    if (!ramping)
        return;
    setRampingChecked(ramping->getUseRamping());
    // With ramping off the stored angle type is not applied and the buttons stay as they are. The
    // numbers below are loaded in either case.
    if (ramping->getUseRamping()) {
        setFixedAngle(ramping->getRampingType() == 0);
        setAutoAngle(ramping->getRampingType() == 1);
    }
    // Six significant digits without trailing zeros: 2.5 gives "2.5" and 12.3456789 gives
    // "12.3457".
    m_angle->setValueText(QString::number(ramping->getAngle(), 'g', 6));
    m_z->setValueText(QString::number(ramping->getRampingZ(), 'g', 6));
    m_distance->setValueText(QString::number(ramping->getRampingdistance(), 'g', 6));
}

void PathRampingStrategyWidget::savePathParams(Paths *record)
{
    if (!record)
        return;
    // Starts from a new value and not from the record's, so a PathRamping field that is not set
    // below would end up with its default.
    PathRamping ramping;
    ramping.setRampingType(0);
    ramping.setUseRamping(m_ramping->isChecked());
    // The automatic angle is stored just while ramping is on. With ramping off and the automatic
    // button checked, type 0 is written.
    if (m_ramping->isChecked())
        ramping.setRampingType(m_auto->isChecked() ? 1 : 0);
    ramping.setAngle(sectionTextNumber(m_angle->valueText()));
    ramping.setRampingZ(sectionTextNumber(m_z->valueText()));
    ramping.setRampingdistance(sectionTextNumber(m_distance->valueText()));
    // A type without ramping falls through the switch, so the record stays unchanged.
    setRampingOf(record, m_type, ramping);
}

// Built from the boxes, so it follows unsaved input as well. The angle's number appears only for a
// fixed angle, since the box is disabled for the automatic one.
QString PathRampingStrategyWidget::foldSummary(const QString &) const
{
    if (!m_ramping->isChecked())
        return tr("No Ramping Strategy");
    QString text = tr("Ramping Distance:") + m_distance->valueText();
    if (m_auto->isChecked())
        text += tr(" | Ramping Angle:Auto") + tr(" | Ramping Start Z Height:") + m_z->valueText();
    else if (m_fixed->isChecked())
        text += tr(" | Ramping Angle:Fixed | Fixed Angle:") + m_angle->valueText() +
                tr(" | Ramping Start Z Height:") + m_z->valueText();
    return text;
}
