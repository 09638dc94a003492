#include "UnitDoubleSpinBox.h"

#include "internal/SignAwareDoubleSpinBox.h"
#include "internal/Log.h"
#include "internal/UnitBoxSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace {

const char kPaddedStyle[] = "QDoubleSpinBox#doubleSpinBox { padding-left: 30px; }";
const char kUnpaddedStyle[] = "QDoubleSpinBox#doubleSpinBox { padding-left: 0px; }";
const char kNoValueText[] = "-";
const char kParseFailedMessage[] = "转换失败,请检查字符串格式";

constexpr int kDoubleDirectionLabelX = 8;

} // namespace

UnitDoubleSpinBox::UnitDoubleSpinBox(QWidget *parent)
    : QWidget(parent), dMinimum(std::numeric_limits<double>::lowest()),
      dMaximum(std::numeric_limits<double>::max())
{
    setObjectName(QStringLiteral("UnitDoubleSpinBox"));

    doubleSpinBox = new SignAwareDoubleSpinBox(this);
    doubleSpinBox->setObjectName(QStringLiteral("doubleSpinBox"));
    doubleSpinBox->setDecimals(nDecimals);
    applyInnerRange();
    doubleSpinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    doubleSpinBox->setFocusPolicy(Qt::StrongFocus);
    doubleSpinBox->installEventFilter(this);

    // Connection order fixes the order of emission: value, text, truncated value.
    connect(doubleSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            qOverload<double>(&UnitDoubleSpinBox::valueChanged));
    connect(doubleSpinBox, &QAbstractSpinBox::editingFinished, this,
            &UnitDoubleSpinBox::editingFinished);
    connect(doubleSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &UnitDoubleSpinBox::onInnerValueChanged);
    if (auto *edit = doubleSpinBox->findChild<QLineEdit *>())
        connect(edit, &QLineEdit::returnPressed, this, &UnitDoubleSpinBox::onReturnPressed);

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
    layout->addWidget(doubleSpinBox);
    directionLabel->hide();

    strUnitText = tr("mm");
    unitLabel->setText(strUnitText);
    placeUnitLabel();

    connect(doubleSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &UnitDoubleSpinBox::placeUnitLabel);

    setMinimumWidth(UnitBoxSupport::kMinimumWidth);
    placeUnitLabel();
    // Moves the label into the inner box and so out of the layout.
    placeDirectionLabel();

    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground);
}

UnitDoubleSpinBox::~UnitDoubleSpinBox() = default;

void UnitDoubleSpinBox::setRange(double min, double max)
{
    dMinimum = min;
    dMaximum = max;
    applyInnerRange();
}

void UnitDoubleSpinBox::setDecimals(int n)
{
    if (n < 0 || n > 9)
        return;
    doubleSpinBox->setDecimals(n);
    nDecimals = n;
    placeUnitLabel();
}

int UnitDoubleSpinBox::decimals() const
{
    return doubleSpinBox->decimals();
}

void UnitDoubleSpinBox::setSingleStep(double step)
{
    if (step > 0.0)
        doubleSpinBox->setSingleStep(step);
}

double UnitDoubleSpinBox::singleStep() const
{
    return doubleSpinBox->singleStep();
}

void UnitDoubleSpinBox::setValue(double value)
{
    doubleSpinBox->setValue(value);
}

double UnitDoubleSpinBox::value() const
{
    return doubleSpinBox->value();
}

QString UnitDoubleSpinBox::valueText() const
{
    return QString::number(doubleSpinBox->value(), 'f', nDecimals);
}

void UnitDoubleSpinBox::setValueText(const QString &text)
{
    if (text == QLatin1String(kNoValueText)) {
        // Empty edit text, value kept: the page has nothing to show yet.
        doubleSpinBox->clear();
        directionLabel->setText(QString::fromLatin1(kNoValueText));
        directionLabel->show();
        placeDirectionLabel();
        return;
    }
    directionLabel->hide();
    bool ok = false;
    double parsed = text.toDouble(&ok);
    if (!ok) {
        qCDebug(lcWidgets).noquote() << QString::fromUtf8(kParseFailedMessage) << text;
        parsed = 0.0;
    }
    doubleSpinBox->setValue(parsed);
}

void UnitDoubleSpinBox::setUnitText(const QString &text)
{
    strUnitText = text;
    unitLabel->setText(strUnitText);
    placeUnitLabel();
}

QString UnitDoubleSpinBox::unitText() const
{
    return strUnitText;
}

void UnitDoubleSpinBox::setUnitType(int code)
{
    setUnitText(unitTypeText(code));
}

QString UnitDoubleSpinBox::unitTypeText(int code)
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

void UnitDoubleSpinBox::setAllowNegative(bool allow)
{
    bAllowNegative = allow;
    // Raising the minimum to 0 clamps a negative value to 0.
    applyInnerRange();
}

bool UnitDoubleSpinBox::allowNegative() const
{
    return bAllowNegative;
}

void UnitDoubleSpinBox::setButtonsVisible(bool visible)
{
    bButtonsVisible = visible;
    doubleSpinBox->setButtonSymbols(visible ? QAbstractSpinBox::UpDownArrows
                                            : QAbstractSpinBox::NoButtons);
    placeUnitLabel();
}

void UnitDoubleSpinBox::setDirectionText(const QString &text)
{
    directionLabel->setText(text);
    showDirectionLabel(!text.isEmpty());
    placeDirectionLabel();
}

void UnitDoubleSpinBox::setDirectionIcon(const QString &imagePath)
{
    if (imagePath.isEmpty()) {
        directionLabel->clear();
        directionLabel->hide();
        return;
    }
    directionLabel->show();
    directionLabel->setFixedSize(UnitBoxSupport::kDirectionIconSize,
                                 UnitBoxSupport::kDirectionIconSize);
    doubleSpinBox->setStyleSheet(QLatin1String(kPaddedStyle));
    directionLabel->setStyleSheet(UnitBoxSupport::directionIconStyle(imagePath));
    placeDirectionLabel();
}

void UnitDoubleSpinBox::setDirectionOffset(int offset)
{
    nDirectionOffset = offset;
}

bool UnitDoubleSpinBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == doubleSpinBox &&
        UnitBoxSupport::filterInnerBoxEvent(doubleSpinBox, unitLabel, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void UnitDoubleSpinBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeUnitLabel();
    placeDirectionLabel();
}

void UnitDoubleSpinBox::placeUnitLabel()
{
    UnitBoxSupport::placeUnitLabel(doubleSpinBox, unitLabel, bButtonsVisible);
}

void UnitDoubleSpinBox::placeDirectionLabel()
{
    UnitBoxSupport::placeDirectionLabel(doubleSpinBox, directionLabel, kDoubleDirectionLabelX,
                                        nDirectionOffset);
}

void UnitDoubleSpinBox::applyInnerRange()
{
    // A positive minimum stays in force whether or not negatives are allowed.
    const double innerMinimum = bAllowNegative ? dMinimum : std::max(dMinimum, 0.0);
    doubleSpinBox->setRange(innerMinimum, dMaximum);
}

void UnitDoubleSpinBox::showDirectionLabel(bool show)
{
    directionLabel->setVisible(show);
    const QSizePolicy::Policy policy = show ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    directionLabel->setSizePolicy(policy, policy);
    doubleSpinBox->setStyleSheet(QLatin1String(show ? kPaddedStyle : kUnpaddedStyle));
}

void UnitDoubleSpinBox::onInnerValueChanged(double value)
{
    emit textChanged(QString::number(value, 'f', nDecimals));
    emit valueChanged(UnitBoxSupport::truncateToInt(value));
}

void UnitDoubleSpinBox::onReturnPressed()
{
    doubleSpinBox->interpretText();
    // Losing the focus here must not report a second end of editing.
    doubleSpinBox->blockSignals(true);
    doubleSpinBox->clearFocus();
    doubleSpinBox->blockSignals(false);
    emit returnPress();
}
