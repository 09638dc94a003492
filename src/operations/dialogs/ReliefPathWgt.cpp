/*
 * Sets up the dialog for Relief3DPath records and adds a block for choosing earlier operations as
 * rest machining sources. Loading a record runs buildRestList, which finds the candidates in the
 * current design item's path list and makes a check box for each. Saving maps the ticked boxes
 * back to paths through the index stored on them, so the list order has to hold between the two.
 * The select-all box, the source boxes and the summary tip are kept in step, with signals blocked
 * where one would set off another.
 */
#include "internal/ReliefPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/DesignItem.h>
#include <project/PathType.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/Relief3DPath.h>
#include <sections/PathToolWidget.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {
constexpr char kPathIndex[] = "pathIndex";

QList<Paths *> designItemPaths(ProjectManager &project)
{
    DesignItem *item = project.currentDesignItem();
    return item ? item->getPathList() : QList<Paths *>();
}
} // namespace

ReliefPathWgt::ReliefPathWgt(ProjectManager &project, QWidget *parent)
    : BasePathWgt(project, parent)
{
    DialogSetup s;
    s.type = PathType::kRelief3D;
    s.frameless = false;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = false;
    setup(s);
    m_restBlock = new QWidget(this);
    auto *restLayout = new QVBoxLayout(m_restBlock);
    restLayout->setContentsMargins(0, 0, 0, 0);
    auto *head = new QWidget(m_restBlock);
    head->setObjectName(QStringLiteral("widget"));
    auto *headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    m_foldRest = new QPushButton(tr("Rest Machining"), head);
    m_foldRest->setObjectName(QStringLiteral("pushButton_fold_Rest"));
    m_foldRest->setFixedHeight(32);
    m_foldRest->setStyleSheet(QStringLiteral("text-align : left;"));
    m_restTip = new QLabel(head);
    m_restTip->setObjectName(QStringLiteral("label_tip_Rest"));
    m_restTip->setWordWrap(true);
    headLayout->addWidget(m_foldRest);
    headLayout->addWidget(m_restTip);
    m_restSwitch = new QCheckBox(tr("Rest Machining"), m_restBlock);
    m_restSwitch->setObjectName(QStringLiteral("chkSwitchRest"));
    m_pathList = new QWidget(m_restBlock);
    m_pathList->setObjectName(QStringLiteral("wgtPathList"));
    auto *line = new QFrame(m_restBlock);
    line->setObjectName(QStringLiteral("line_4"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // The casts give the braced list a single element type; a mix of QWidget, QCheckBox and QFrame
    // pointers would not compile here.
    for (QWidget *w : {head, static_cast<QWidget *>(m_restSwitch), m_pathList, static_cast<QWidget *>(line)})
        restLayout->addWidget(w);
    addBlockAtTop(m_restBlock);
    // Folded, and the block hidden as the form has it.
    m_foldRest->setFlat(false);
    m_restTip->hide();
    m_restSwitch->setChecked(false);
    for (QWidget *w : {head, static_cast<QWidget *>(m_restSwitch), m_pathList, static_cast<QWidget *>(line)})
        w->hide();
    connect(m_foldRest, &QPushButton::clicked, this, &ReliefPathWgt::on_pushButton_fold_Rest_clicked);
    connect(m_restSwitch, &QCheckBox::stateChanged, this, &ReliefPathWgt::on_chkSwitchRest_stateChanged);
    addDepthSection();
    addStrategySection();
    addRampingSection();
    addSection(tr("Allowance"),
               {switchField(QStringLiteral("checkBox_finishing"), tr("Finishing Pass"),
                    OP_FIRST(Relief3DPath, getFinishing, setFinishing)),
                choiceField(QStringLiteral("comboBox_reliefDirection"), tr("Carving Direction"), {tr("Horizontal"), tr("Vertical")},
                    OP_ACCESS(Relief3DPath, getReliefDirection, setReliefDirection))});
    addSafeSection();
    initTitle();
}

void ReliefPathWgt::initTitle()
{
    setTitleText(tr("3D Relief"));
}

void ReliefPathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<Relief3DPath *>(record))
        loadPathInfo(record);
}

int ReliefPathWgt::pathType() const
{
    return PathType::kRelief3D;
}

QList<QCheckBox *> ReliefPathWgt::restSourceBoxes() const
{
    QList<QCheckBox *> boxes;
    if (!m_listBody)
        return boxes;
    // Layout order, which is the operation list's order.
    QLayout *layout = m_listBody->layout();
    for (int i = 0; i < layout->count(); ++i) {
        // The cast also skips the trailing stretch, whose layout item has no widget.
        if (auto *box = qobject_cast<QCheckBox *>(layout->itemAt(i)->widget()))
            boxes.append(box);
    }
    return boxes;
}

QString ReliefPathWgt::restTip() const
{
    return m_restTip->text();
}

void ReliefPathWgt::buildRestList(Paths *record)
{
    if (!m_restSwitch->isHidden())
        m_restSwitch->setChecked(record->isRestMachining());
    m_restSwitch->setVisible(m_restExpanded);
    m_pathList->setVisible(m_restExpanded && record->isRestMachining());

    const QList<Paths *> paths = designItemPaths(projectManager());
    // Stays -1 when the record isn't in the item's list; there are then no candidates, and the
    // stored sources are dropped below.
    int position = -1;
    for (int i = 0; i < paths.size() && position < 0; ++i) {
        if (paths.at(i) && paths.at(i)->getId() == record->getId())
            position = i;
    }
    QList<int> candidates;
    // Only operations ahead of this one qualify, and the two laser types are left out. In a list
    // of relief, laser image, pocket and this record, position is 3 and the candidates are indexes
    // 0 and 2.
    for (int i = 0; i < position; ++i) {
        const int type = paths.at(i) ? paths.at(i)->getType() : -1;
        if (paths.at(i) && type != PathType::kLaserImage && type != PathType::kLaserVector)
            candidates.append(i);
    }
    // Sources that are no earlier operation any more are dropped.
    const QList<Paths *> stored = record->getRestMachiningPaths();
    QList<Paths *> kept;
    for (int i : candidates) {
        if (stored.contains(paths.at(i)))
            kept.append(paths.at(i));
    }
    // Loading can change the record, but only when something was dropped: stored {A, C} with C now
    // behind this record leaves {A}.
    if (kept.size() != stored.size())
        record->setRestMachiningPaths(kept);

    // Cleared before the old widgets are deleted, so no method can reach a dead one;
    // updateSelectAllState and restSourceBoxes both test for null.
    m_selectAll = nullptr;
    m_listScroll = nullptr;
    m_listBody = nullptr;
    // A widget accepts a new layout only once the old one is gone, so the items, their widgets and
    // the layout itself are deleted right away.
    if (QLayout *old = m_pathList->layout()) {
        while (QLayoutItem *item = old->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        delete old;
    }
    for (QWidget *child : m_pathList->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->deleteLater();

    auto *layout = new QVBoxLayout(m_pathList);
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);
    m_selectAll = new QCheckBox(tr("Select All"), m_pathList);
    connect(m_selectAll, &QCheckBox::stateChanged, this, &ReliefPathWgt::sltSelectAllStateChanged);
    layout->addWidget(m_selectAll);
    m_listScroll = new QScrollArea(m_pathList);
    m_listScroll->setWidgetResizable(true);
    m_listScroll->setFrameShape(QFrame::NoFrame);
    m_listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listScroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_listScroll->setStyleSheet(QStringLiteral("background-color:transparent"));
    // Created without a parent because setWidget below hands it to the scroll area.
    m_listBody = new QWidget;
    auto *bodyLayout = new QVBoxLayout(m_listBody);
    bodyLayout->setSpacing(4);
    bodyLayout->setContentsMargins(10, 0, 0, 0);
    const QList<Paths *> sources = record->getRestMachiningPaths();
    for (int i : candidates) {
        auto *box = new QCheckBox(paths.at(i)->getPathName(), m_listBody);
        // saveOwnValues finds the path again by this index, so it counts in the full path list and
        // not among the candidates.
        box->setProperty(kPathIndex, i);
        // A source whose path state isn't 1 can't be toggled, but if the record already has it the
        // box stays ticked and is saved again.
        box->setEnabled(paths.at(i)->getPathState() == 1);
        box->setChecked(sources.contains(paths.at(i)));
        // Connected after setChecked, so filling the list triggers no updates; one
        // updateSelectAllState call follows at the end.
        connect(box, &QCheckBox::toggled, this, [this] {
            updateSelectAllState();
            updateRestTip();
        });
        bodyLayout->addWidget(box);
    }
    bodyLayout->addStretch(1);
    m_listScroll->setWidget(m_listBody);
    layout->addWidget(m_listScroll);
    const int count = int(candidates.size());
    if (count == 0) {
        m_listScroll->hide();
    } else {
        const int rows = std::min(count, 5);
        // The height counts at most five rows, and further candidates have to scroll. With eight
        // candidates and a font height of 16, a line is 26 and the height is 5 * 26 + 4 * 4 + 30 =
        // 176.
        const int line = std::max(QFontMetrics(m_listBody->font()).height() + 10, 22);
        m_listScroll->setFixedHeight(rows * line + 4 * (rows - 1) + 30);
    }
    m_pathList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateSelectAllState();
    m_restTip->setVisible(!m_restExpanded);
    if (!m_restExpanded)
        updateRestTip();
}

// Derives the select-all box from the enabled boxes alone. One ticked out of three gives the
// partial state, three the checked one; with none enabled the box is disabled and cleared.
void ReliefPathWgt::updateSelectAllState()
{
    if (!m_selectAll || !m_listBody)
        return;
    int enabled = 0, checked = 0;
    for (QCheckBox *box : restSourceBoxes()) {
        if (!box->isEnabled())
            continue;
        ++enabled;
        checked += box->isChecked() ? 1 : 0;
    }
    // Without the blocker the new state would reach sltSelectAllStateChanged, which treats partial
    // as checked and would tick every enabled source.
    const QSignalBlocker blocker(m_selectAll);
    m_selectAll->setEnabled(enabled > 0);
    m_selectAll->setTristate(enabled > 0 && checked > 0 && checked < enabled);
    m_selectAll->setCheckState(enabled == 0 || checked == 0 ? Qt::Unchecked
                               : checked == enabled          ? Qt::Checked
                                                             : Qt::PartiallyChecked);
}

void ReliefPathWgt::updateRestTip()
{
    QStringList names;
    // With the switch off no name is collected, so the tip falls back to the fixed message even if
    // boxes are ticked.
    if (m_restSwitch->isChecked()) {
        for (QCheckBox *box : restSourceBoxes()) {
            if (box->isChecked())
                names << box->text();
        }
    }
    m_restTip->setText(names.isEmpty() ? tr("No Rest Material Path") : names.join(QStringLiteral(" | ")));
}

void ReliefPathWgt::sltSelectAllStateChanged(int state)
{
    if (!m_listBody)
        return;
    // A box left tristate goes from unchecked to partial on a click. That step is turned into
    // checked, without a second signal, so a click here either ticks or clears the enabled boxes.
    if (state == Qt::PartiallyChecked) {
        const QSignalBlocker blocker(m_selectAll);
        m_selectAll->setCheckState(Qt::Checked);
        state = Qt::Checked;
    }
    for (QCheckBox *box : restSourceBoxes()) {
        if (!box->isEnabled())
            continue;
        // Each box would otherwise run its toggled handler and recompute the select-all state
        // halfway through the loop; the tip is refreshed once afterwards.
        const QSignalBlocker blocker(box);
        box->setChecked(state == Qt::Checked);
    }
    updateRestTip();
}

void ReliefPathWgt::on_pushButton_fold_Rest_clicked()
{
    m_restExpanded = !m_restExpanded;
    m_restSwitch->setVisible(m_restExpanded);
    m_pathList->setVisible(m_restExpanded && m_restSwitch->isChecked());
    m_foldRest->setFlat(m_restExpanded);
    if (!m_restExpanded)
        updateRestTip();
    m_restTip->setVisible(!m_restExpanded);
}

void ReliefPathWgt::on_chkSwitchRest_stateChanged(int state)
{
    m_pathList->setVisible(m_restExpanded && state == Qt::Checked);
}

// The allowances are the tool section's rows; the record keeps them as one-layer lists.
void ReliefPathWgt::loadOwnValues(Paths *record)
{
    buildRestList(record);
    const auto *path = static_cast<const Relief3DPath *>(record);
    const QList<double> side = path->getSideAllowance();
    const QList<double> bottom = path->getMachiningAllowance();
    toolSection()->setSideAllowance(side.isEmpty() ? 0.0 : double(side.first()));
    toolSection()->setBottomAllowance(bottom.isEmpty() ? 0.0 : double(bottom.first()));
}

void ReliefPathWgt::saveOwnValues(Paths *record)
{
    record->setRestMachining(m_restSwitch->isChecked());
    const QList<Paths *> paths = designItemPaths(projectManager());
    QList<Paths *> sources;
    for (QCheckBox *box : restSourceBoxes()) {
        const int index = box->property(kPathIndex).toInt();
        // The index dates from the time the boxes were built; one past the end of the present list
        // is skipped.
        if (box->isChecked() && index >= 0 && index < paths.size())
            sources.append(paths.at(index));
    }
    record->setRestMachiningPaths(sources);
    auto *path = static_cast<Relief3DPath *>(record);
    path->setSideAllowance({static_cast<double>(toolSection()->sideAllowance())});
    path->setMachiningAllowance({static_cast<double>(toolSection()->bottomAllowance())});
}
