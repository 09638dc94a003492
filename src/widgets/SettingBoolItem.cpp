#include "SettingBoolItem.h"

#include <QCheckBox>
#include <QSignalBlocker>

namespace {

const char kBoolEditorName[] = "chkSwitch_";
const char kTrue[] = "true";
const char kFalse[] = "false";
const char kOne[] = "1";

} // namespace

SettingBoolItem::SettingBoolItem(const SettingDescription &source, QWidget *parent)
    : AbstractSettingItem(source, parent)
{
    checkBox = new QCheckBox(this);
    checkBox->setObjectName(QLatin1String(kBoolEditorName));
    connect(checkBox, &QCheckBox::stateChanged, this,
            [this] { emit valueChanged(description.key, currentValueText()); });
    buildRowLayout(checkBox);
}

SettingBoolItem::~SettingBoolItem() = default;

void SettingBoolItem::loadValue()
{
    const QString value = configuredValue();
    const QSignalBlocker blocker(this);
    checkBox->setChecked(value.toLower() == QLatin1String(kTrue) || value == QLatin1String(kOne));
}

QString SettingBoolItem::currentValueText() const
{
    return QLatin1String(checkBox->isChecked() ? kTrue : kFalse);
}
