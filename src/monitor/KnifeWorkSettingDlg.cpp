/*
 * Shows a popup list with a check box for each tool or toolpath and reports the ids of the rows
 * that are not checked. Filling the list sets the mode and builds new rows without a report; the
 * mode is later sent along with the ids. User changes reach the handlers of the head box or of a
 * row, which bring the other boxes into line and then report. While m_guard is set, those handlers
 * and the report return at once, so changes made by the code itself do not set off further ones.
 */
#include "internal/KnifeWorkSettingDlg.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const char *const kRowCheckBoxName = "checkBox_KnifeWorkSettingDlg";
const char *const kIdProperty = "id";

} // namespace

KnifeWorkSettingDlg::KnifeWorkSettingDlg(QWidget *parent)
    : QWidget(parent)
{
    // Queued connections can carry the arguments of sigSelectionChanged only if their types are
    // registered.
    qRegisterMetaType<std::vector<int>>();
    qRegisterMetaType<KnifeWorkSettingDlg::DisplayMode>();

    resize(400, 300);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("widget"));
    auto *horizontalLayout = new QHBoxLayout(header);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_allLabel = new QLabel(tr("All"), header);
    m_allLabel->setObjectName(QStringLiteral("label"));
    horizontalLayout->addWidget(m_allLabel);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_allCheckBox = new QCheckBox(header);
    m_allCheckBox->setObjectName(QStringLiteral("checkBox"));
    horizontalLayout->addWidget(m_allCheckBox);
    verticalLayout->addWidget(header);

    m_listWidget = new QListWidget(this);
    m_listWidget->setObjectName(QStringLiteral("listWidget"));
    verticalLayout->addWidget(m_listWidget);

    // Connects the on_checkBox_ and on_listWidget_ slots through the object names, so it must run
    // after the names are set and before the head box is renamed below. The connections outlast
    // the renaming. Row boxes are made later and are connected in addRow().
    QMetaObject::connectSlotsByName(this);
    m_allCheckBox->setObjectName(QLatin1String(kRowCheckBoxName));

    setObjectName(QStringLiteral("KnifeWorkSettingDlgWidget"));
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                   | Qt::NoDropShadowWindowHint);
    resize(160, 268);
}

void KnifeWorkSettingDlg::setTools(std::vector<int> toolNumbers, QMap<int, QString> toolNames)
{
    m_mode = Tool;
    clearRows();
    const QFontMetrics metrics(m_allLabel->font());
    for (const int n : toolNumbers) {
        // A number missing from the map gives an empty name, so tool 3 is shown as "T3", or as
        // "T3(Drill)" when its name is Drill.
        const QString name = toolNames.value(n);
        const QString text = name.isEmpty() ? QStringLiteral("T%1").arg(n)
                                            : QStringLiteral("T%1(%2)").arg(n).arg(name);
        // Cutting in the middle keeps the tool number at the front readable.
        addRow(metrics.elidedText(text, Qt::ElideMiddle, kToolTextWidth), n);
    }
    setFixedWidth(kToolListWidth);
}

void KnifeWorkSettingDlg::setToolPaths(const std::vector<ToolPathEntry> &entries,
                                       const QMap<int, monitor::ProgramHeader::Toolpath> &headerToolPaths)
{
    m_mode = ToolPath;
    clearRows();
    const QFontMetrics metrics(m_allLabel->font());
    for (const ToolPathEntry &entry : entries) {
        QString text = entry.label;
        // An entry without a record in the header, or with an empty name there, keeps its plain
        // label.
        const auto record = headerToolPaths.constFind(entry.number);
        if (record != headerToolPaths.constEnd() && !record->name.isEmpty())
            text += QStringLiteral(" : ") + record->name;
        addRow(metrics.elidedText(text, Qt::ElideMiddle, kToolPathTextWidth), entry.number);
    }
    setFixedWidth(kToolPathListWidth);
}

void KnifeWorkSettingDlg::resetSelection()
{
    if (m_rowCheckBoxes.isEmpty())
        return;
    // The guard holds back the handlers while the boxes change, so one report with all ids follows
    // instead of one for each box.
    m_guard = true;
    m_allCheckBox->setCheckState(Qt::Unchecked);
    for (QCheckBox *box : qAsConst(m_rowCheckBoxes))
        box->setChecked(false);
    m_guard = false;
    report();
}

void KnifeWorkSettingDlg::clearRows()
{
    m_guard = true;
    // Clearing the list also discards the row widgets that own the check boxes, so the pointers
    // kept to them must go at the same time.
    m_listWidget->clear();
    m_rowCheckBoxes.clear();
    m_allCheckBox->setChecked(false);
    m_guard = false;
}

void KnifeWorkSettingDlg::addRow(const QString &text, int id)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 2, 5, 2);
    layout->addWidget(new QLabel(text, row));
    layout->addStretch();
    auto *box = new QCheckBox(row);
    box->setObjectName(QLatin1String(kRowCheckBoxName));
    // report() reads the id back from this property, so a row needs no lookup by position.
    box->setProperty(kIdProperty, id);
    layout->addWidget(box);
    connect(box, &QCheckBox::stateChanged, this, &KnifeWorkSettingDlg::onSingleCheckBoxStateChanged);
    m_rowCheckBoxes.append(box);

    auto *item = new QListWidgetItem;
    item->setSizeHint(QSize(110, 40));
    m_listWidget->addItem(item);
    // The item must already be in the list to take a widget; the list then owns the row, which was
    // made without a parent.
    m_listWidget->setItemWidget(item, row);
}

void KnifeWorkSettingDlg::report()
{
    if (m_guard)
        return;
    std::vector<int> activeIds;
    // Ids come in row order: with rows 1, 2, 3 and only 2 checked, {1, 3} is sent. With all rows
    // checked the list is empty.
    for (const QCheckBox *box : qAsConst(m_rowCheckBoxes))
        if (!box->isChecked())
            activeIds.push_back(box->property(kIdProperty).toInt());
    emit sigSelectionChanged(activeIds, m_mode);
}

void KnifeWorkSettingDlg::on_checkBox_stateChanged(int state)
{
    if (m_guard)
        return;
    // Without the guard each row being checked would run the row handler, which unchecks the
    // others, and only one row would stay checked.
    m_guard = true;
    for (QCheckBox *box : qAsConst(m_rowCheckBoxes))
        box->setChecked(state == Qt::Checked);
    m_guard = false;
    report();
}

void KnifeWorkSettingDlg::onSingleCheckBoxStateChanged(int state)
{
    if (m_guard)
        return;
    // Checking one row clears the others: with row 1 checked, a click on row 3 leaves only 3
    // checked and reports 1 and 2. sender() is the clicked box, so this slot must be run by a
    // signal, not called directly.
    if (state == Qt::Checked) {
        m_guard = true;
        for (QCheckBox *box : qAsConst(m_rowCheckBoxes))
            if (box != sender())
                box->setChecked(false);
        if (m_rowCheckBoxes.size() > 1)
            m_allCheckBox->setChecked(false);
        m_guard = false;
    }
    // With one row the all-rows box follows it; its own handler reports as well.
    if (m_rowCheckBoxes.size() == 1)
        m_allCheckBox->setChecked(state != Qt::Unchecked);
    report();
}

void KnifeWorkSettingDlg::on_listWidget_itemClicked(QListWidgetItem *item)
{
    QWidget *row = m_listWidget->itemWidget(item);
    if (!row)
        return;
    // A click anywhere on the row acts like one on its box, since toggle() sends stateChanged and
    // so runs the row handler.
    if (auto *box = row->findChild<QCheckBox *>())
        box->toggle();
}
