#include "JsonUiSwitch.h"

#include "MachineValueSource.h"
#include "internal/CardSupport.h"

#include <QCheckBox>

namespace {

// This switch mirrors the machine's anti-static flag, not a diagnosis field.
const char kAntiStaticId[] = "sw_anti-static";

} // namespace

JsonUiSwitch::JsonUiSwitch(const InterfaceElement &source, QWidget *parent)
    : AbstractJsonWidget(source, parent)
{
    setupSingleRowCard();
    checkBox = new QCheckBox(this);
    checkBox->setCursor(Qt::PointingHandCursor);
    checkBox->setObjectName(QLatin1String(CardSupport::kSwitchPrefix) + element.id);
    addHeaderWidget(checkBox);
    connect(checkBox, &QCheckBox::clicked, this, &JsonUiSwitch::onCheckBoxClicked);
}

JsonUiSwitch::~JsonUiSwitch() = default;

QVariant JsonUiSwitch::currentValue() const
{
    return QVariant(checkBox->isChecked());
}

void JsonUiSwitch::onCheckBoxClicked(bool checked)
{
    emit switchClicked(checked);
    nPendingUntilMs = CardSupport::pendingWindowEnd();
    emit sendCommand(checked ? element.cmdOn : element.cmdOff);
}

void JsonUiSwitch::updateFromStatus(const JsonStatusMap &status)
{
    checkBox->setEnabled(!isDisabledByStatus(status));
    if (CardSupport::isPending(nPendingUntilMs))
        return;
    if (element.id == QLatin1String(kAntiStaticId)) {
        const MachineValueSource *machine = MachineValueSource::installed();
        showState(machine && machine->antiStaticAuto());
        return;
    }
    const QVariant value = readValue(status);
    if (value.isValid())
        showState(value.toBool());
}

void JsonUiSwitch::showState(bool checked)
{
    const bool wasBlocked = checkBox->blockSignals(true);
    checkBox->setChecked(checked);
    checkBox->blockSignals(wasBlocked);
    emit switchClicked(checked);
}
