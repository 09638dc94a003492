#include "SettingNumericItem.h"

#include "UnitDoubleSpinBox.h"

#include <QAbstractSpinBox>
#include <QSignalBlocker>

namespace {

const char kNumericEditorName[] = "doubleSpin_";

} // namespace

SettingNumericItem::SettingNumericItem(const SettingDescription &source, QWidget *parent)
    : AbstractSettingItem(source, parent)
{
    spinBox = new UnitDoubleSpinBox(this);
    spinBox->setObjectName(QLatin1String(kNumericEditorName));
    spinBox->setUnitText(QString());
    // Without keyboard tracking the box changes its value only when an entry is committed or
    // a step is taken, and each such change is one write to the machine.
    if (auto *inner = spinBox->findChild<QAbstractSpinBox *>())
        inner->setKeyboardTracking(false);
    connect(spinBox, &UnitDoubleSpinBox::textChanged, this,
            [this] { emit valueChanged(description.key, spinBox->valueText()); });
    buildRowLayout(spinBox);
}

SettingNumericItem::~SettingNumericItem() = default;

void SettingNumericItem::loadValue()
{
    const QString value = configuredValue();
    const QSignalBlocker blocker(this);
    spinBox->setValueText(value);
}

QString SettingNumericItem::currentValueText() const
{
    return spinBox->valueText();
}
