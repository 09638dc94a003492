/*
 * Lays out a settings row and looks up the value it should show. A subclass creates its editor,
 * passes it to buildRowLayout, and later uses configuredValue when it loads. The setting
 * description is copied, so the row does not depend on the source object's lifetime.
 */
#include "AbstractSettingItem.h"

#include "MachineValueSource.h"
#include "internal/SettingRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const char kDescriptionName[] = "label_gray_";
constexpr int kDescriptionMinHeight = 16;

} // namespace

AbstractSettingItem::AbstractSettingItem(const SettingDescription &source, QWidget *parent)
    : QWidget(parent), description(source)
{
    // Lets a style sheet background show on this plain QWidget subclass.
    setAttribute(Qt::WA_StyledBackground);
}

AbstractSettingItem::~AbstractSettingItem() = default;

void AbstractSettingItem::buildRowLayout(QWidget *editor)
{
    // Installs the widget's top-level layout, so call this once per row; Qt refuses a second
    // layout on the same widget. titleLabel is null until then.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);

    auto *texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    titleLabel = new QLabel(this);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setText(description.title);
    titleLabel->setMinimumHeight(SettingRows::kTitleMinHeight);
    titleLabel->setMaximumHeight(SettingRows::kTitleMaxHeight);
    texts->addWidget(titleLabel);
    // Without a description no label is made and descriptionLabel stays null, so code that uses it
    // must check.
    if (!description.description.isEmpty()) {
        descriptionLabel = new QLabel(this);
        descriptionLabel->setTextFormat(Qt::PlainText);
        descriptionLabel->setText(description.description);
        // The same object name is used in every row, so it does not identify a single row's label.
        descriptionLabel->setObjectName(QLatin1String(kDescriptionName));
        descriptionLabel->setMinimumHeight(kDescriptionMinHeight);
        descriptionLabel->setWordWrap(true);
        // A row taller than its texts keeps the description under the title.
        descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        texts->addWidget(descriptionLabel);
    }
    row->addLayout(texts, 1);

    if (editor) {
        // The texts take the free width, so descriptions wrap at the editor and not halfway.
        row->addStretch(0);
        row->addWidget(editor, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
}

QString AbstractSettingItem::configuredValue() const
{
    const QString fallback = description.defaultValue.toString();
    const MachineValueSource *machine = MachineValueSource::installed();
    // The source is looked up on each call, so one installed later takes effect at the next load.
    // The default is also passed along as the fallback for the key.
    return machine ? machine->configValue(description.key, fallback) : fallback;
}
