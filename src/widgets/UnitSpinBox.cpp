#include "UnitSpinBox.h"

#include "internal/UnitBoxSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>
#include <limits>

namespace {

constexpr int kIntDirectionLabelX = 10;

} // namespace

UnitSpinBox::UnitSpinBox(QWidget *parent)
    : QWidget(parent), nMinimum(std::numeric_limits<int>::min()),
      nMaximum(std::numeric_limits<int>::max())
{
    spinBox = new QSpinBox(this);
    spinBox->setObjectName(QStringLiteral("spinBox"));
    applyInnerRange();
    spinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spinBox->setFocusPolicy(Qt::StrongFocus);
    spinBox->installEventFilter(this);

    connect(spinBox, qOverload<int>(&QSpinBox::valueChanged), this, &UnitSpinBox::valueChanged);
    connect(spinBox, &QAbstractSpinBox::editingFinished, this, &UnitSpinBox::editingFinished);
    connect(spinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int value) { emit textChanged(QString::number(value)); });
    connect(spinBox, qOverload<int>(&QSpinBox::valueChanged), this, &UnitSpinBox::placeUnitLabel);

    unitLabel = new QLabel(this);
    unitLabel->setObjectName(QStringLiteral("unitLabel"));
    directionLabel = new QLabel(this);
    directionLabel->setObjectName(QStringLiteral("directionLabel"));
    directionLabel->setAlignment(Qt::AlignCenter);
    directionLabel->setScaledContents(true);
    directionLabel->setFixedWidth(UnitBoxSupport::kDirectionLabelWidth);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(directionLabel);
    layout->addWidget(spinBox);
    directionLabel->hide();

    strUnitText = tr("mm");
    unitLabel->setText(strUnitText);

    setMinimumWidth(UnitBoxSupport::kMinimumWidth);
    placeUnitLabel();
    // Moves the label into the inner box and so out of the layout.
    placeDirectionLabel();

    setAttribute(Qt::WA_StyledBackground);
}

UnitSpinBox::~UnitSpinBox() = default;

void UnitSpinBox::setRange(int min, int max)
{
    nMinimum = min;
    nMaximum = max;
    applyInnerRange();
}

void UnitSpinBox::setSingleStep(int step)
{
    if (step > 0)
        spinBox->setSingleStep(step);
}

int UnitSpinBox::singleStep() const
{
    return spinBox->singleStep();
}

void UnitSpinBox::setValue(int value)
{
    spinBox->setValue(value);
}

int UnitSpinBox::value() const
{
    return spinBox->value();
}

QString UnitSpinBox::valueText() const
{
    return QString::number(static_cast<double>(spinBox->value()), 'f', 0);
}

void UnitSpinBox::setValueText(const QString &text)
{
    // A failed parse yields 0, which is what the field then shows.
    spinBox->setValue(text.toInt(nullptr, 10));
}

void UnitSpinBox::setUnitText(const QString &text)
{
    strUnitText = text;
    unitLabel->setText(strUnitText);
    placeUnitLabel();
}

QString UnitSpinBox::unitText() const
{
    return strUnitText;
}

void UnitSpinBox::setUnitType(int code)
{
    setUnitText(unitTypeText(code));
}

QString UnitSpinBox::unitTypeText(int code)
{
    switch (code) {
    case 0:
        return tr("m");
    case 1:
        return tr("cm");
    case 2:
        return tr("mm");
    default:
        return QString();
    }
}

void UnitSpinBox::setAllowNegative(bool allow)
{
    bAllowNegative = allow;
    // Raising the minimum to 0 clamps a negative value to 0.
    applyInnerRange();
}

bool UnitSpinBox::allowNegative() const
{
    return bAllowNegative;
}

void UnitSpinBox::setButtonsVisible(bool visible)
{
    bButtonsVisible = visible;
    spinBox->setButtonSymbols(visible ? QAbstractSpinBox::UpDownArrows
                                      : QAbstractSpinBox::NoButtons);
    placeUnitLabel();
}

void UnitSpinBox::setDirectionText(const QString &text)
{
    directionLabel->setText(text);
    placeDirectionLabel();
}

QString UnitSpinBox::directionText() const
{
    return directionLabel->text();
}

void UnitSpinBox::setDirectionIcon(const QString &imagePath)
{
    if (imagePath.isEmpty()) {
        directionLabel->clear();
        directionLabel->hide();
        return;
    }
    directionLabel->setFixedSize(UnitBoxSupport::kDirectionIconSize,
                                 UnitBoxSupport::kDirectionIconSize);
    directionLabel->setStyleSheet(UnitBoxSupport::directionIconStyle(imagePath));
    placeDirectionLabel();
}

void UnitSpinBox::setDirectionOffset(int offset)
{
    nDirectionOffset = offset;
}

bool UnitSpinBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == spinBox && UnitBoxSupport::filterInnerBoxEvent(spinBox, unitLabel, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void UnitSpinBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeUnitLabel();
    placeDirectionLabel();
}

void UnitSpinBox::placeUnitLabel()
{
    UnitBoxSupport::placeUnitLabel(spinBox, unitLabel, bButtonsVisible);
}

void UnitSpinBox::placeDirectionLabel()
{
    UnitBoxSupport::placeDirectionLabel(spinBox, directionLabel, kIntDirectionLabelX,
                                        nDirectionOffset);
}

void UnitSpinBox::applyInnerRange()
{
    // A positive minimum stays in force whether or not negatives are allowed.
    const int innerMinimum = bAllowNegative ? nMinimum : std::max(nMinimum, 0);
    spinBox->setRange(innerMinimum, nMaximum);
}
