#include "JsonUiStateBox.h"

#include "internal/CardSupport.h"

#include <QLabel>

JsonUiStateBox::JsonUiStateBox(const InterfaceElement &source, QWidget *parent)
    : AbstractJsonWidget(source, parent)
{
    setupSingleRowCard();
    indicator = new QLabel(this);
    indicator->setFixedSize(CardSupport::kLightSize, CardSupport::kLightSize);
    addHeaderWidget(indicator);
}

JsonUiStateBox::~JsonUiStateBox() = default;

void JsonUiStateBox::updateFromStatus(const JsonStatusMap &status)
{
    const QVariant value = readValue(status);
    const bool on = value.isValid() && value.toInt() != 0;
    indicator->setStyleSheet(
        QLatin1String(on ? CardSupport::kBlueLightStyle : CardSupport::kGrayLightStyle));
}
