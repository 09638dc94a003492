#include "JsonUiStateBox2.h"

#include "internal/CardSupport.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

const char kValuePlaceholder[] = "{value}";
const char kUnitPlaceholder[] = "{unit}";

} // namespace

JsonUiStateBox2::JsonUiStateBox2(const InterfaceElement &source, QWidget *parent)
    : AbstractJsonWidget(source, parent)
{
    setupSingleRowCard();
    auto *holder = new QWidget(this);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    indicator = new QLabel(holder);
    indicator->setFixedSize(CardSupport::kLightSize, CardSupport::kLightSize);
    textLabel = new QLabel(holder);
    // Values and formats come from the machine: never interpret them as markup.
    textLabel->setTextFormat(Qt::PlainText);
    row->addWidget(indicator);
    row->addWidget(textLabel);
    addHeaderWidget(holder);
}

JsonUiStateBox2::~JsonUiStateBox2() = default;

void JsonUiStateBox2::updateFromStatus(const JsonStatusMap &status)
{
    const QVariant value = readValue(status);
    if (!value.isValid()) {
        showNull();
        return;
    }
    QString text = CardSupport::valueText(value);
    // An empty field is nothing to show, even if the format around it has text of its own.
    if (text.isEmpty()) {
        showNull();
        return;
    }
    if (!element.format.isEmpty()) {
        text = QString(element.format)
                   .replace(QLatin1String(kValuePlaceholder), text)
                   .replace(QLatin1String(kUnitPlaceholder), element.unit);
    }
    if (text.isEmpty()) {
        showNull();
        return;
    }
    indicator->setStyleSheet(QLatin1String(CardSupport::kBlueLightStyle));
    textLabel->setText(text);
}

void JsonUiStateBox2::showNull()
{
    indicator->setStyleSheet(QLatin1String(CardSupport::kGrayLightStyle));
    textLabel->setText(tr("Null"));
}
