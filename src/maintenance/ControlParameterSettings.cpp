/*
 * Builds a tabbed settings page from a JSON description and writes changed values to the machine
 * as paced commands. loadDescription groups the entries into sections and buildPage turns each
 * section into one stacked page, filing rows and descriptions by key. From then on a row's change
 * lands in m_pending, Apply checks the pending values into m_queue or m_refused, and sendNext
 * empties the queue one timer tick at a time before reporting. The controller has to be set before
 * reloadValues or Apply, since both return at once without it.
 */
#include "ControlParameterSettings.h"

#include "internal/DescriptionFile.h"

#include <machine/CNCStateManager.h>
#include <machine/FileSystemNetworkManager.h>
#include <machine/session/MachineController.h>
#include <widgets/AbstractSettingItem.h>
#include <widgets/MyMessageBox.h>
#include <widgets/SettingBoolItem.h>
#include <widgets/SettingNumericItem.h>
#include <widgets/SettingOptionsItem.h>
#include <widgets/SettingStringItem.h>
#include <widgets/SettingTitleItem.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcParameters, "fenrik.maintenance.parameters")

const char kMachineNameKey[] = "wifi.machine_name";
// The tabs that come first; others are named by the description itself.
const char *const kFirstTabs[] = {QT_TRANSLATE_NOOP("ControlParameterSettings", "Basic"),
                                  QT_TRANSLATE_NOOP("ControlParameterSettings", "Advanced"),
                                  QT_TRANSLATE_NOOP("ControlParameterSettings", "Restore")};
// The captions and descriptions of the description shipped with the program
// (data/config/config.json); a machine's own file may name others, shown as written.
[[maybe_unused]] const char *const kShippedTexts[] = {
    QT_TRANSLATE_NOOP("ControlParameterSettings", "Machine"),
    QT_TRANSLATE_NOOP("ControlParameterSettings", "Machine name"),
    QT_TRANSLATE_NOOP("ControlParameterSettings",
                      "The name the machine shows on the network, at most 23 characters."),
    QT_TRANSLATE_NOOP("ControlParameterSettings", "Tool changer"),
    QT_TRANSLATE_NOOP("ControlParameterSettings", "Tool check by camera"),
    QT_TRANSLATE_NOOP("ControlParameterSettings",
                      "The automatic tool changer checks each tool with its camera."),
    QT_TRANSLATE_NOOP("ControlParameterSettings", "Restore factory settings"),
    QT_TRANSLATE_NOOP("ControlParameterSettings",
                      "Type RESTORE to restore the controller's factory settings."),
    QT_TRANSLATE_NOOP("ControlParameterSettings", "Save current settings as defaults"),
    QT_TRANSLATE_NOOP("ControlParameterSettings",
                      "Type DEFAULT to keep the current settings as the controller's defaults."),
};

} // namespace

// The stack, the Apply button and the timer are created before the description is loaded, because
// buildPage parents its pages to m_pStack. The tab buttons come after it, because loadDescription
// fills m_tabNames.
ControlParameterSettings::ControlParameterSettings(QWidget *parent, const QString &descriptionPath)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ControlParameterSettings"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 18, 0, 10);
    root->setSpacing(24);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("widget_ParameterSetting"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    barLayout->setSpacing(0);
    // The equal stretches on both sides keep the tab bar centred.
    auto *barRow = new QHBoxLayout;
    barRow->addStretch(1);
    barRow->addWidget(bar);
    barRow->addStretch(1);
    root->addLayout(barRow);
    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackedWidget"));
    root->addWidget(m_pStack, 1);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(40, 0, 40, 0);
    bottom->addStretch(1);
    m_pApply = new QPushButton(this);
    m_pApply->setObjectName(QStringLiteral("btnTxtMainApply"));
    m_pApply->setFixedSize(97, 32);
    // Nothing is pending yet; onValueChanged and selectTab switch the button on.
    m_pApply->setEnabled(false);
    bottom->addWidget(m_pApply);
    root->addLayout(bottom);
    m_pSendTimer = new QTimer(this);
    // Each timeout sends one command, and sendNext starts the timer again only while commands
    // remain.
    m_pSendTimer->setSingleShot(true);
    connect(m_pSendTimer, &QTimer::timeout, this, &ControlParameterSettings::sendNext);

    loadDescription(descriptionPath.isEmpty()
                        ? QCoreApplication::applicationDirPath() + QStringLiteral("/config/config.json")
                        : descriptionPath);
    for (int i = 0; i < m_tabNames.size(); ++i) {
        auto *tab = new QPushButton(bar);
        // The object name uses the untranslated section name, so it stays the same in every
        // language.
        tab->setObjectName(QStringLiteral("btn_ControlParameter_") + m_tabNames.at(i));
        tab->setCheckable(true);
        tab->setAutoExclusive(true);
        tab->setMinimumSize(120, 32);
        tab->setMaximumWidth(120);
        barLayout->addWidget(tab);
        m_tabs.append(tab);
        // The captured i is also the page's position in m_pStack, because both follow the order of
        // m_tabNames.
        connect(tab, &QPushButton::clicked, this, [this, i] { selectTab(i); });
    }
    // The tab buttons were created without text and get their captions here.
    retranslate();
    if (!m_tabNames.isEmpty())
        selectTab(0);
    connect(m_pApply, &QPushButton::clicked, this, &ControlParameterSettings::onApplyClicked);
}

ControlParameterSettings::~ControlParameterSettings() = default;

void ControlParameterSettings::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ControlParameterSettings::retranslate()
{
    m_pApply->setText(tr("Apply"));
    // m_tabNames keeps the source texts, so each language change translates from the original and
    // not from an earlier translation. A section name without a translation is shown as written.
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs.at(i)->setText(tr(m_tabNames.at(i).toUtf8().constData()));
}

// Puts the known sections first and the others after them in file order. If the file names
// Restore, Network and Basic in that order, the tabs become Basic, Restore, Network. An unreadable
// file leaves the page without tabs.
void ControlParameterSettings::loadDescription(const QString &path)
{
    QByteArray content;
    if (!MaintenanceInternal::readDescriptionFile(path, content)) {
        qCWarning(lcParameters) << "Failed to open config.json";
        return;
    }
    // Text that does not parse, or whose top level is not an array, gives an empty array and
    // therefore no tabs.
    const QJsonArray entries = QJsonDocument::fromJson(content).array();
    QMap<QString, QList<SettingDescription>> sections;
    // QMap sorts its keys, so the order in which sections first appear is kept separately.
    QStringList order;
    for (const QJsonValue &value : entries) {
        SettingDescription entry = SettingDescription::fromJson(value.toObject());
        if (entry.section.isEmpty())
            continue;
        // Only the title and description are translated. The section stays as written because it
        // is the map key and is compared with kFirstTabs.
        entry.title = tr(entry.title.toUtf8().constData());
        entry.description = tr(entry.description.toUtf8().constData());
        if (!sections.contains(entry.section))
            order.append(entry.section);
        sections[entry.section].append(entry);
    }
    QStringList tabs;
    for (const char *first : kFirstTabs) {
        if (sections.contains(QLatin1String(first)))
            tabs.append(QLatin1String(first));
    }
    for (const QString &section : order) {
        if (!tabs.contains(section))
            tabs.append(section);
    }
    for (const QString &section : tabs)
        m_pStack->addWidget(buildPage(sections.value(section)));
    // Must list the sections in the order their pages were added, since tab index and page index
    // are used interchangeably.
    m_tabNames = tabs;
}

// Makes one scrollable page. Keys are expected to be unique across all pages: a repeated key
// replaces the earlier row in m_rows and m_descriptions, although both rows stay visible.
QWidget *ControlParameterSettings::buildPage(const QList<SettingDescription> &entries)
{
    auto *scroll = new QScrollArea(m_pStack);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(24);
    layout->setContentsMargins(40, 0, 40, 6);
    bool first = true;
    for (const SettingDescription &entry : entries) {
        // A dividing line goes above a title, except when the title is the page's first entry.
        if (entry.type == SettingDescription::Title && !first) {
            auto *line = new QLabel(content);
            line->setObjectName(QStringLiteral("label_line"));
            line->setFixedHeight(1);
            layout->addWidget(line);
        }
        first = false;
        AbstractSettingItem *row = nullptr;
        switch (entry.type) {
        case SettingDescription::Title: row = new SettingTitleItem(entry, content); break;
        case SettingDescription::Numeric: row = new SettingNumericItem(entry, content); break;
        case SettingDescription::Bool: row = new SettingBoolItem(entry, content); break;
        case SettingDescription::String: row = new SettingStringItem(entry, content); break;
        case SettingDescription::Options: row = new SettingOptionsItem(entry, content); break;
        default: break;
        }
        // An entry of a type not handled above adds no row.
        if (!row)
            continue;
        layout->addWidget(row);
        // Rows without a key are display only: they are neither reloaded nor able to report a
        // change.
        if (!entry.key.isEmpty()) {
            m_rows.insert(entry.key, row);
            m_descriptions.insert(entry.key, entry);
            connect(row, &AbstractSettingItem::valueChanged, this,
                    &ControlParameterSettings::onValueChanged);
        }
    }
    // Takes up the spare height so that a short page keeps its rows at the top.
    layout->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

void ControlParameterSettings::selectTab(int index)
{
    if (index < 0 || index >= m_pStack->count())
        return;
    m_pStack->setCurrentIndex(index);
    for (int i = 0; i < m_tabs.size(); ++i) {
        // The current tab's button is disabled, so clicking it again does nothing.
        m_tabs.at(i)->setEnabled(i != index);
        // Qt does not let the checked button of an exclusive group be unchecked directly. Checking
        // the chosen button releases the previous one, so the loop works in either direction.
        m_tabs.at(i)->setChecked(i == index);
    }
    // The test is on the tab's position: only positions 0 and 1 can enable Apply. Pending values
    // survive a visit to a later tab, and the button comes back on return.
    m_pApply->setEnabled(index < 2 && !m_pending.isEmpty());
}

void ControlParameterSettings::reloadValues()
{
    if (!m_pMachineControl)
        return;
    for (AbstractSettingItem *row : qAsConst(m_rows))
        row->loadValue();
    // Cleared after the rows have loaded, so that a valueChanged emitted while loading does not
    // remain as a user's change.
    m_pending.clear();
    m_pApply->setEnabled(false);
}

// Returns the first reason found: control or format characters for any type, then the rule of the
// row's type, then the machine name's length. A plain string row has no type rule of its own.
QString ControlParameterSettings::refusal(const SettingDescription &row, const QString &value)
{
    for (const QChar c : value) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return tr("%1: control characters cannot be sent").arg(row.key);
    }
    switch (row.type) {
    case SettingDescription::Numeric: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return tr("%1: \"%2\" is not a number").arg(row.key, value);
        break;
    }
    case SettingDescription::Bool:
        if (value != QLatin1String("true") && value != QLatin1String("false")
            && value != QLatin1String("1") && value != QLatin1String("0"))
            return tr("%1: \"%2\" is neither on nor off").arg(row.key, value);
        break;
    case SettingDescription::Options:
        if (!row.options.contains(value))
            return tr("%1: \"%2\" is not one of its choices").arg(row.key, value);
        break;
    default:
        break;
    }
    // Applies whatever type the description gives the row. A name of 23 characters passes; an
    // empty one or one of 24 is refused.
    if (row.key == QLatin1String(kMachineNameKey)
        && (value.isEmpty() || value.size() > kMachineNameMaxLength))
        return tr("%1: a machine name has 1 to %2 characters").arg(row.key).arg(kMachineNameMaxLength);
    return {};
}

QString ControlParameterSettings::buildSetCommand(const QString &key, const QString &value)
{
    // Accepts words of letters, digits and underscores joined by single dots. "wifi.machine_name"
    // matches, while "wifi..name" and "wifi name" do not.
    static const QRegularExpression keyForm(QStringLiteral("^[A-Za-z0-9_]+(\\.[A-Za-z0-9_]+)*$"));
    if (!keyForm.match(key).hasMatch())
        return {};
    // Repeats the character check of refusal because this method is public and can be called on
    // its own.
    for (const QChar c : value) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return {};
    }
    // Blanks and the console's special characters travel in the machine's byte form, so a
    // value can never add words to the command.
    const std::string escaped = FileSystemNetworkManager::escapeArgument(value.toStdString());
    // Both arguments go into one arg call, so a "%1" or "%2" inside the value is not replaced in
    // turn. sendNext relies on the key being the third word.
    return QStringLiteral("config-set sd %1 %2").arg(key, QString::fromStdString(escaped));
}

void ControlParameterSettings::onValueChanged(const QString &key, const QString &value)
{
    // These two keys never enter m_pending, so Apply sends no config-set command for them.
    if (key == QLatin1String("restore") || key == QLatin1String("default"))
        return;
    // A later change of the same key overwrites the earlier one, which gives at most one command
    // per setting.
    m_pending.insert(key, value);
    m_pApply->setEnabled(m_pStack->currentIndex() < 2);
}

void ControlParameterSettings::inform(const QString &title, const QString &text)
{
    if (m_inform)
        m_inform(title, text);
    else
        MyMessageBox::information(this, title, text, QMessageBox::Ok);
}

void ControlParameterSettings::onApplyClicked()
{
    // A run still in progress owns m_queue, m_refused and m_nSent, so a second click is ignored
    // until the last command has gone out.
    if (!m_pMachineControl || m_pSendTimer->isActive() || !m_queue.isEmpty())
        return;
    m_pApply->setEnabled(false);
    m_refused.clear();
    m_nSent = 0;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        const QString why = refusal(m_descriptions.value(it.key()), it.value());
        // An empty command covers both kinds of refusal. When refusal gave no reason,
        // buildSetCommand turned the setting down and only the key is listed.
        const QString command = why.isEmpty() ? buildSetCommand(it.key(), it.value()) : QString();
        if (command.isEmpty()) {
            m_refused.append(why.isEmpty() ? it.key() : why);
            continue;
        }
        m_queue.append(command);
    }
    // Emptied before sending, so edits made during the run collect for the next Apply. Refused
    // values are dropped as well and have to be entered again.
    m_pending.clear();
    sendNext();
}

// Sends one command per call and reports after the last. With three commands and the default gap
// of 20 ms they leave at about 0, 20 and 40 ms, and the report follows the third directly. An
// empty queue goes straight to the report.
void ControlParameterSettings::sendNext()
{
    if (!m_queue.isEmpty()) {
        const QString command = m_queue.takeFirst();
        // The controller is tested again because it can be replaced between two ticks. A failed
        // command is listed by its key, word 2 counting from 0, and the run continues.
        if (m_pMachineControl && m_pMachineControl->sendCommand(command, false))
            ++m_nSent;
        else
            m_refused.append(command.section(QLatin1Char(' '), 2, 2));
        if (!m_queue.isEmpty()) {
            m_pSendTimer->start(m_nCommandGapMs);
            return;
        }
    }
    QString text;
    if (m_nSent > 0)
        text = tr("Settings saved. Restart the device and software for the changes to take effect!");
    if (!m_refused.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n"))
                + tr("These settings were not sent:") + QLatin1Char('\n')
                + m_refused.join(QLatin1Char('\n'));
    if (!text.isEmpty())
        inform(tr("Save Settings"), text);
    // Emitted at the end of each run, after inform has returned, even when there was nothing to
    // tell the user.
    emit applyFinished(m_nSent, m_refused);
}
