#include "JsonUiCompositeCard.h"

#include "internal/NoWheelSlider.h"
#include "internal/CardSupport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char kSeparatorName[] = "label_line_card";
const char kSpindleFanId[] = "sw_spindlefan";
const char kPowerFanId[] = "sw_powerFan";
// Lowest speed sent to these fans.
constexpr int kMinFanValue = 20;
constexpr int kCardHeight = 120;
constexpr int kSliderMinHeight = 13;

QLabel *plainLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(name);
    return label;
}

} // namespace

JsonUiCompositeCard::JsonUiCompositeCard(const InterfaceElement &switchElement,
                                         const InterfaceElement &sliderSource, QWidget *parent)
    : AbstractJsonWidget(switchElement, parent), sliderElement(sliderSource)
{
    setFixedHeight(kCardHeight);
    checkBox = new QCheckBox(this);
    checkBox->setCursor(Qt::PointingHandCursor);
    checkBox->setObjectName(QLatin1String(CardSupport::kSwitchPrefix) + element.id);
    addHeaderWidget(checkBox);

    auto *separator = new QLabel(this);
    separator->setFixedHeight(1);
    separator->setObjectName(QLatin1String(kSeparatorName));
    contentLayout->addWidget(separator);

    slider = new NoWheelSlider(Qt::Horizontal, this);
    slider->setMinimumHeight(kSliderMinHeight);
    slider->setRange(static_cast<int>(sliderElement.minValue),
                     static_cast<int>(sliderElement.maxValue));
    slider->setSingleStep(static_cast<int>(sliderElement.step));
    slider->setCursor(Qt::PointingHandCursor);
    contentLayout->addWidget(slider);

    auto *row = new QHBoxLayout();
    row->addWidget(plainLabel(CardSupport::limitText(sliderElement.minValue),
                              QLatin1String(CardSupport::kMinPrefix) + sliderElement.id, this));
    row->addStretch();
    valueLabel = plainLabel(QStringLiteral("0"),
                            QLatin1String(CardSupport::kValuePrefix) + sliderElement.id, this);
    row->addWidget(valueLabel);
    row->addStretch();
    row->addWidget(plainLabel(CardSupport::limitText(sliderElement.maxValue),
                              QLatin1String(CardSupport::kMaxPrefix) + sliderElement.id, this));
    contentLayout->addLayout(row);

    connect(checkBox, &QCheckBox::clicked, this, &JsonUiCompositeCard::onCheckBoxClicked);
    connect(slider, &QSlider::valueChanged, this,
            [this](int value) { valueLabel->setText(QString::number(value)); });
    connect(slider, &QSlider::sliderReleased, this, &JsonUiCompositeCard::onSliderReleased);
}

JsonUiCompositeCard::~JsonUiCompositeCard() = default;

int JsonUiCompositeCard::columnSpan() const
{
    return 2;
}

void JsonUiCompositeCard::onCheckBoxClicked(bool checked)
{
    slider->setEnabled(checked);
    valueLabel->setEnabled(checked);
    nSwitchPendingUntilMs = CardSupport::pendingWindowEnd();
    emit sendCommand(checked ? element.cmdOn : element.cmdOff);
}

void JsonUiCompositeCard::onSliderReleased()
{
    if (!checkBox->isChecked())
        return;
    nSliderPendingUntilMs = CardSupport::pendingWindowEnd();
    int value = slider->value();
    if (element.id == QLatin1String(kSpindleFanId) || element.id == QLatin1String(kPowerFanId))
        value = std::max(value, kMinFanValue);
    emit sendCommand(CardSupport::fillCommand(sliderElement.cmd, value));
}

void JsonUiCompositeCard::updateFromStatus(const JsonStatusMap &status)
{
    const bool disabled = isDisabledByStatus(status);
    checkBox->setEnabled(!disabled);
    slider->setEnabled(!disabled);
    valueLabel->setEnabled(!disabled);

    if (!CardSupport::isPending(nSwitchPendingUntilMs)) {
        const QVariant on = readValue(status);
        if (on.isValid()) {
            const bool wasBlocked = checkBox->blockSignals(true);
            checkBox->setChecked(on.toBool());
            checkBox->blockSignals(wasBlocked);
            slider->setEnabled(checkBox->isChecked());
            valueLabel->setEnabled(checkBox->isChecked());
        }
    }

    if (!slider->isSliderDown() && !CardSupport::isPending(nSliderPendingUntilMs)) {
        const QVariant value = readStatusValue(status, sliderElement.valueKey,
                                               sliderElement.valueIndex, sliderElement.valueType);
        if (value.isValid()) {
            const bool wasBlocked = slider->blockSignals(true);
            slider->setValue(value.toInt());
            slider->blockSignals(wasBlocked);
            valueLabel->setText(CardSupport::valueText(value));
        }
    }
}
