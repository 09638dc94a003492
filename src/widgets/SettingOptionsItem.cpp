#include "SettingOptionsItem.h"

#include "CusComboBox.h"

#include <QSignalBlocker>

namespace {

const char kOptionsEditorName[] = "comboBox_";

} // namespace

SettingOptionsItem::SettingOptionsItem(const SettingDescription &source, QWidget *parent)
    : AbstractSettingItem(source, parent)
{
    comboBox = new CusComboBox(this);
    comboBox->setObjectName(QLatin1String(kOptionsEditorName));
    for (const QString &option : qAsConst(description.options))
        comboBox->addItem(option);
    connect(comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { emit valueChanged(description.key, currentValueText()); });
    buildRowLayout(comboBox);
}

SettingOptionsItem::~SettingOptionsItem() = default;

void SettingOptionsItem::loadValue()
{
    const QString value = configuredValue();
    const QSignalBlocker blocker(this);
    comboBox->setCurrentText(value);
}

QString SettingOptionsItem::currentValueText() const
{
    return comboBox->currentText();
}
