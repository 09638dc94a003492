#include "SettingStringItem.h"

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

const char kStringEditorName[] = "btnBrdr_";
const char kRestoreKey[] = "restore";
const char kDefaultKey[] = "default";
const char kMachineNameKey[] = "wifi.machine_name";
// The machine keeps at most this many characters of its name.
constexpr int kMachineNameMaxLength = 23;
constexpr int kButtonMinHeight = 32;
constexpr int kButtonMinWidth = 112;
constexpr int kButtonWidthPerChar = 16;

} // namespace

SettingStringItem::SettingStringItem(const SettingDescription &source, QWidget *parent)
    : AbstractSettingItem(source, parent)
{
    const QString firstWord = description.title.split(QLatin1Char(' ')).value(0);
    button = new QPushButton(firstWord, this);
    button->setObjectName(QLatin1String(kStringEditorName));
    button->setMinimumHeight(kButtonMinHeight);
    button->setMinimumWidth(std::max(kButtonWidthPerChar * firstWord.size(), kButtonMinWidth));
    auto *shadow = new QGraphicsDropShadowEffect(button);
    shadow->setBlurRadius(10);
    shadow->setColor(QColor(0, 0, 0, 26));
    shadow->setOffset(0, 2);
    button->setGraphicsEffect(shadow);
    connect(button, &QPushButton::clicked, this, [this] { editValue(); });
    buildRowLayout(button);
}

SettingStringItem::~SettingStringItem() = default;

bool SettingStringItem::isActionKey() const
{
    return description.key == QLatin1String(kRestoreKey) ||
           description.key == QLatin1String(kDefaultKey);
}

void SettingStringItem::loadValue()
{
    if (isActionKey())
        return;
    const QString value = configuredValue();
    const QSignalBlocker blocker(this);
    strCurrentText = value;
    button->setText(value.isEmpty() ? AbstractSettingItem::tr("Click to input...") : value);
}

QString SettingStringItem::currentValueText() const
{
    return strCurrentText;
}

void SettingStringItem::editValue()
{
    QInputDialog dialog(this);
    dialog.setWindowTitle(AbstractSettingItem::tr("Input"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(description.description.isEmpty()
                            ? AbstractSettingItem::tr("Please input value:")
                            : description.description);
    // The description comes from the machine: never interpret it as markup.
    if (auto *label = dialog.findChild<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    dialog.setTextValue(strCurrentText);
    if (description.key == QLatin1String(kMachineNameKey)) {
        if (auto *edit = dialog.findChild<QLineEdit *>())
            edit->setMaxLength(kMachineNameMaxLength);
    }
    if (dialog.exec() != QDialog::Accepted)
        return;

    const QString text = dialog.textValue();
    if (text.isEmpty() || text == strCurrentText)
        return;
    if (!isActionKey()) {
        button->setText(text);
        strCurrentText = text;
    }
    emit valueChanged(description.key, text);
}
