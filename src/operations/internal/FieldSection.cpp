/*
 * Turns a list of field descriptions into a grid of controls and moves values between those
 * controls and a record. addField builds a control and stores it beside its description; loading
 * then runs each field's read function through setValue, and saving runs value through the field's
 * write function. User edits go out as valueEdited with the field's name. A dynamic property on
 * the control marks a number box that shows no value, and loading, typing and setValueText all
 * have to keep it up to date.
 */
#include "internal/FieldSection.h"

#include "DepthReadout.h"

#include <project/Paths.h>
#include <widgets/CusComboBox.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// A number box that shows no value (a read-out whose faces disagree).
const char *const kNoValue = "noValue";
} // namespace

FieldSection::FieldSection(const QString &title, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(6);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("lblSectionTitle"));
    // An untitled section hides the label, and a layout gives a hidden widget no room.
    m_title->setVisible(!title.isEmpty());
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_title);
    m_grid = new QGridLayout();
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(6);
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    layout->addLayout(m_grid);
}

// Each handler captures a copy of the field's name, since the reference passed in need not live as
// long as the control.
QWidget *FieldSection::makeControl(const OperationField &field)
{
    switch (field.kind) {
    case OperationField::Kind::Switch: {
        auto *box = new QCheckBox(field.label, this);
        connect(box, &QCheckBox::toggled, this, [this, name = field.objectName](bool on) {
            emit valueEdited(name, on ? 1.0 : 0.0);
        });
        return box;
    }
    case OperationField::Kind::Choice: {
        auto *combo = new CusComboBox(this);
        // The items go in before the signal is connected: the first item added to an empty combo
        // box moves its index from -1 to 0, which would otherwise be reported as an edit.
        combo->addItems(field.items);
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, name = field.objectName](int index) { emit valueEdited(name, index); });
        return combo;
    }
    case OperationField::Kind::Number:
    case OperationField::Kind::Integer: {
        auto *box = new UnitDoubleSpinBox(this);
        box->setDecimals(field.decimals);
        box->setRange(field.minimum, field.maximum);
        box->setAllowNegative(field.minimum < 0);
        box->setUnitText(field.unit);
        box->setMinimumHeight(28);
        connect(box, QOverload<double>::of(&UnitDoubleSpinBox::valueChanged), this,
                [this, box, name = field.objectName](double value) {
                    // Cleared before the signal goes out, so that a listener which saves at once
                    // writes the new number and not the no-value marker.
                    box->setProperty(kNoValue, false);
                    emit valueEdited(name, value);
                });
        return box;
    }
    }
    // Reached only for a kind without a case above. addField uses the result unchecked, so a new
    // kind needs its own case here.
    return nullptr;
}

void FieldSection::addField(const OperationField &field)
{
    QWidget *control = makeControl(field);
    control->setObjectName(field.objectName);
    const int row = m_grid->rowCount();
    // A check box carries its label itself and therefore spans both columns.
    if (field.kind == OperationField::Kind::Switch) {
        m_grid->addWidget(control, row, 0, 1, 2);
    } else {
        auto *label = new QLabel(field.label, this);
        label->setObjectName(QStringLiteral("lbl_") + field.objectName);
        label->setWordWrap(true);
        m_grid->addWidget(label, row, 0);
        m_grid->addWidget(control, row, 1);
    }
    // The two lists run in parallel: index i must mean the same field in both, so they may only be
    // changed together.
    m_fields.append(field);
    m_controls.append(control);
}

QWidget *FieldSection::control(const QString &objectName) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].objectName == objectName)
            return m_controls[i];
    }
    return nullptr;
}

double FieldSection::value(const QString &objectName) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        // The first field with the name answers here, whereas setValue changes every match; object
        // names should therefore be unique within a section.
        if (m_fields[i].objectName != objectName)
            continue;
        QWidget *control = m_controls[i];
        if (auto *box = qobject_cast<QCheckBox *>(control))
            return box->isChecked() ? 1.0 : 0.0;
        if (auto *combo = qobject_cast<QComboBox *>(control))
            return combo->currentIndex();
        if (auto *number = qobject_cast<UnitDoubleSpinBox *>(control))
            return number->value();
    }
    return 0.0;
}

void FieldSection::setValue(const QString &objectName, double value)
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].objectName != objectName)
            continue;
        const OperationField &field = m_fields[i];
        // The limits apply to switches and choices too, so they must cover every item index: with
        // a range of 0 to 1, index 2 would select item 1. The minimum must not exceed the maximum.
        const double clamped = std::clamp(value, field.minimum, field.maximum);
        QWidget *control = m_controls[i];
        if (auto *box = qobject_cast<QCheckBox *>(control))
            box->setChecked(clamped != 0.0);
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            combo->setCurrentIndex(int(std::lround(clamped)));
        else if (auto *number = qobject_cast<UnitDoubleSpinBox *>(control))
            number->setValue(clamped);
    }
}

void FieldSection::setValueText(const QString &objectName, const QString &text)
{
    auto *box = qobject_cast<UnitDoubleSpinBox *>(control(objectName));
    if (!box)
        return;
    // Showing a read-out is not an edit, so valueEdited stays silent. The blocked handler cannot
    // clear the marker either, which is why it is set explicitly below for both outcomes.
    const QSignalBlocker blocker(box);
    const bool none = text == QLatin1String(DepthReadout::kMixedText);
    box->setValueText(text);
    box->setProperty(kNoValue, none);
}

void FieldSection::loadPathParams(Paths *record)
{
    if (!record)
        return;
    for (int i = 0; i < m_fields.size(); ++i) {
        QWidget *control = m_controls[i];
        // With signals blocked the box's own handler does not run, so a marker left from the
        // previous record is removed here; otherwise saving would overwrite the new record's
        // value. A caller that wants to show "-" has to call setValueText after loading.
        control->setProperty(kNoValue, false);
        const QSignalBlocker blocker(control);
        // Stored values outside a control's range (an old or shared project) are shown, and
        // saved back, as the nearest value the control offers.
        setValue(m_fields[i].objectName, m_fields[i].read(*record));
    }
}

void FieldSection::savePathParams(Paths *record)
{
    if (!record)
        return;
    for (const OperationField &field : m_fields) {
        double v = value(field.objectName);
        // Rounds before the write function casts to the record's type: 2.9999 is stored as 3,
        // where the cast alone would give 2.
        if (field.kind != OperationField::Kind::Number)
            v = double(std::lround(v));
        // Comes last so that the marker value replaces whatever number the box still holds; it is
        // not limited to the field's range.
        if (control(field.objectName)->property(kNoValue).toBool())
            v = DepthReadout::kNoCommonDepth;
        field.write(*record, v);
    }
}
