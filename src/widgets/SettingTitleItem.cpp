#include "SettingTitleItem.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int kTitleMinHeight = 16;
constexpr int kTitleMaxHeight = 20;

} // namespace

SettingTitleItem::SettingTitleItem(const SettingDescription &source, QWidget *parent)
    : AbstractSettingItem(source, parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    titleLabel = new QLabel(this);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setText(description.title);
    titleLabel->setMinimumHeight(kTitleMinHeight);
    titleLabel->setMaximumHeight(kTitleMaxHeight);
    row->addWidget(titleLabel);
}

SettingTitleItem::~SettingTitleItem() = default;

void SettingTitleItem::loadValue() {}

QString SettingTitleItem::currentValueText() const
{
    return QString();
}
