#include "SettingTitleItem.h"

#include "internal/SettingRows.h"

#include <QHBoxLayout>
#include <QLabel>

SettingTitleItem::SettingTitleItem(const SettingDescription &source, QWidget *parent)
    : AbstractSettingItem(source, parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    titleLabel = new QLabel(this);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setText(description.title);
    titleLabel->setMinimumHeight(SettingRows::kTitleMinHeight);
    titleLabel->setMaximumHeight(SettingRows::kTitleMaxHeight);
    row->addWidget(titleLabel);
}

SettingTitleItem::~SettingTitleItem() = default;

void SettingTitleItem::loadValue() {}

QString SettingTitleItem::currentValueText() const
{
    return QString();
}
