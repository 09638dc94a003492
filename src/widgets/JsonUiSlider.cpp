#include "internal/JsonUiSlider.h"

#include "internal/CardSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char kSliderTitlePrefix[] = "label_title_slider_";
constexpr int kNumberLabelWidth = 50;

QLabel *numberLabel(const QString &name, Qt::Alignment alignment, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(QStringLiteral("0"));
    label->setObjectName(name);
    label->setFixedWidth(kNumberLabelWidth);
    label->setAlignment(alignment);
    return label;
}

} // namespace

JsonUiSlider::JsonUiSlider(const InterfaceElement &source, QWidget *parent)
    : AbstractJsonWidget(source, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The card shows its own title in the header's place, next to the icon.
    titleLabel = new QLabel(this);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setText(element.title);
    titleLabel->setObjectName(QLatin1String(kSliderTitlePrefix) + element.id);
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (auto *frameTitle = findChild<QLabel *>(
            QLatin1String(CardSupport::kTitlePrefix) + element.id, Qt::FindDirectChildrenOnly)) {
        const int index = headerLayout->indexOf(frameTitle);
        frameTitle->hide();
        headerLayout->insertWidget(index + 1, titleLabel, 0, Qt::AlignVCenter);
    } else {
        headerLayout->insertWidget(1, titleLabel, 0, Qt::AlignVCenter);
    }

    slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(static_cast<int>(element.minValue), static_cast<int>(element.maxValue));
    slider->setSingleStep(static_cast<int>(element.step));
    slider->setCursor(Qt::PointingHandCursor);
    contentLayout->addWidget(slider);

    minLabel = numberLabel(QLatin1String(CardSupport::kMinPrefix) + element.id,
                           Qt::AlignLeft | Qt::AlignVCenter, this);
    valueLabel =
        numberLabel(QLatin1String(CardSupport::kValuePrefix) + element.id, Qt::AlignCenter, this);
    maxLabel = numberLabel(QLatin1String(CardSupport::kMaxPrefix) + element.id,
                           Qt::AlignRight | Qt::AlignVCenter, this);
    auto *row = new QHBoxLayout();
    row->addWidget(minLabel);
    row->addStretch();
    row->addWidget(valueLabel);
    row->addStretch();
    row->addWidget(maxLabel);
    contentLayout->addLayout(row);

    connect(slider, &QSlider::valueChanged, this,
            [this](int value) { valueLabel->setText(QString::number(value)); });
    connect(slider, &QSlider::sliderReleased, this, &JsonUiSlider::onSliderReleased);
}

JsonUiSlider::~JsonUiSlider() = default;

void JsonUiSlider::setEnableSwitch(AbstractJsonWidget *card)
{
    if (enableSwitch)
        disconnect(enableSwitch, &AbstractJsonWidget::switchClicked, slider, &QSlider::setEnabled);
    enableSwitch = card;
    if (card)
        connect(card, &AbstractJsonWidget::switchClicked, slider, &QSlider::setEnabled);
}

void JsonUiSlider::onSliderReleased()
{
    if (enableSwitch && !enableSwitch->currentValue().toBool())
        return;
    nPendingUntilMs = CardSupport::pendingWindowEnd();
    int value = slider->value();
    // Without a default value there is no lower limit (a negative range stays usable).
    if (element.defaultValue.isValid())
        value = std::max(value, element.defaultValue.toInt());
    emit sendCommand(CardSupport::fillCommand(element.cmd, value));
}

void JsonUiSlider::updateFromStatus(const JsonStatusMap &status)
{
    setEnabled(!isDisabledByStatus(status));
    if (slider->isSliderDown() || CardSupport::isPending(nPendingUntilMs))
        return;
    const QVariant value = readValue(status);
    if (!value.isValid())
        return;
    const int position = value.toInt();
    const bool wasBlocked = slider->blockSignals(true);
    slider->setValue(position);
    slider->blockSignals(wasBlocked);
    minLabel->setText(CardSupport::limitText(element.minValue));
    valueLabel->setText(QString::number(position));
    maxLabel->setText(CardSupport::limitText(element.maxValue));
}
