/*
 * Shows a column of CutterCmbWgt rows in a list widget and mirrors their tools in lstTools by row
 * index. Rows are made by createRow, put in place by appendRow and filled afterwards; their
 * signals come back to slots that find the row through sender(). Changes to the rows end in
 * updateHeight, which fits the widget to its contents and reports the height. Edits and deletions
 * by the user are passed on through sigToolsChanged.
 */
#include "ToolListWgt.h"

#include <operations/CutterCmbWgt.h>
#include <sections/SectionModals.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ToolListWgt::ToolListWgt(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ToolListWgt"));
    resize(301, 110);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    wgtCutterListTitle = new QWidget(this);
    wgtCutterListTitle->setObjectName(QStringLiteral("wgtCutterListTitle"));
    wgtCutterListTitle->setFixedHeight(25);
    auto *horizontalLayout_3 = new QHBoxLayout(wgtCutterListTitle);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    label_2 = new QLabel(wgtCutterListTitle);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setFixedHeight(20);
    horizontalLayout_3->addWidget(label_2);
    horizontalLayout_3->addStretch();
    btnAddKnifeTool = new QPushButton(wgtCutterListTitle);
    btnAddKnifeTool->setObjectName(QStringLiteral("btnAddKnifeTool"));
    btnAddKnifeTool->setFixedSize(24, 24);
    horizontalLayout_3->addWidget(btnAddKnifeTool);
    verticalLayout->addWidget(wgtCutterListTitle);
    lwCutterList = new QListWidget(this);
    lwCutterList->setObjectName(QStringLiteral("lwCutterList"));
    lwCutterList->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    verticalLayout->addWidget(lwCutterList);
    retranslate();
    // The slot's name follows Qt's auto-connection pattern, but this connect is what links it.
    // Adding a connectSlotsByName call would run the slot twice per click.
    connect(btnAddKnifeTool, &QPushButton::clicked, this, &ToolListWgt::on_btnAddKnifeTool_clicked);
    // Must come before updateHeight, which reads the button's hidden flag to decide whether the
    // title shows.
    btnAddKnifeTool->hide();
    updateHeight();
}

ToolListWgt::~ToolListWgt()
{
    clearRows();
}

void ToolListWgt::retranslate()
{
    label_2->setText(tr("Tool"));
    btnAddKnifeTool->setText(QStringLiteral("+"));
}

void ToolListWgt::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

int ToolListWgt::rowCount() const
{
    return lwCutterList->count();
}

// Null for an index outside the list and for an item whose widget is not a CutterCmbWgt.
CutterCmbWgt *ToolListWgt::rowWidget(int i) const
{
    if (i < 0 || i >= lwCutterList->count())
        return nullptr;
    return qobject_cast<CutterCmbWgt *>(lwCutterList->itemWidget(lwCutterList->item(i)));
}

void ToolListWgt::setAddButtonVisible(bool visible)
{
    btnAddKnifeTool->setVisible(visible);
    updateHeight();
}

// The row is connected but not yet in the list, so a change it signals before appendRow finds no
// index and is dropped. rowsDeletable is read only here: changing it later affects new rows, not
// existing ones.
CutterCmbWgt *ToolListWgt::createRow()
{
    auto *row = new CutterCmbWgt(lwCutterList);
    row->setShowCheckVisible(false);
    row->setDeleteVisible(rowsDeletable);
    connect(row, &CutterCmbWgt::sigCutterChanged, this, &ToolListWgt::sltCurCutterChanged);
    connect(row, &CutterCmbWgt::sigDelete, this, &ToolListWgt::sltDeleteCutter);
    connect(row, &CutterCmbWgt::sigIsShowPath, this, &ToolListWgt::sltIsShowCutterPath);
    return row;
}

// Constructing the item with the list as parent already appends it. The size hint is taken once,
// at this moment, and updateHeight later adds up these hints.
void ToolListWgt::appendRow(CutterCmbWgt *row)
{
    auto *item = new QListWidgetItem(lwCutterList);
    item->setSizeHint(row->sizeHint());
    lwCutterList->setItemWidget(item, row);
}

void ToolListWgt::clearRows()
{
    while (lwCutterList->count() > 0) {
        QListWidgetItem *item = lwCutterList->item(0);
        // Fetched before the widget is detached, as the item no longer leads to it afterwards.
        QWidget *w = lwCutterList->itemWidget(item);
        lwCutterList->setItemWidget(item, nullptr);
        // takeItem hands ownership to the caller, so the item has to be deleted here.
        delete lwCutterList->takeItem(0);
        if (w)
            w->deleteLater();
    }
    lwCutterList->clear();
}

// Compares addresses only, so it accepts the plain QObject that sender() returns; -1 when no row
// matches.
int ToolListWgt::rowIndexOf(const QObject *row) const
{
    for (int i = 0; i < lwCutterList->count(); ++i)
        if (lwCutterList->itemWidget(lwCutterList->item(i)) == row)
            return i;
    return -1;
}

void ToolListWgt::updateHeight()
{
    const int n = lwCutterList->count();
    // An empty list keeps its title while it offers to add a row: the only way to a tool.
    wgtCutterListTitle->setVisible(n > 0 || !btnAddKnifeTool->isHidden());
    int rows = 0;
    for (int i = 0; i < n; ++i)
        rows += lwCutterList->sizeHintForRow(i);
    // Gaps lie only between rows, and max keeps an empty list from subtracting one. Three rows of
    // 26 with spacing 2 and frame width 1 give 4 + 2 + 4 + 78 = 88.
    lwCutterList->setFixedHeight(std::max(n - 1, 0) * lwCutterList->spacing() +
                                 2 * lwCutterList->frameWidth() + 4 + rows);
    // Drops the layout's cached size, so that the hint read next includes the new list height and
    // the title's visibility.
    verticalLayout->invalidate();
    const int h = verticalLayout->sizeHint().height();
    setFixedHeight(h);
    emit sigHeightChanged(h);
}

void ToolListWgt::setToolChoices(const QList<RecommendedTool> &choices)
{
    lstTools.clear();
    toolChoices = choices;
    clearRows();
    for (const RecommendedTool &entry : choices) {
        CutterCmbWgt *row = createRow();
        appendRow(row);
        row->resetCutterList(entry.tool, entry.candidates);
        lstTools.append(entry.tool);
    }
    updateHeight();
}

// Only adds rows: with three present, n = 5 appends two empty ones and n = 2 removes nothing.
void ToolListWgt::ensureRowCount(int n)
{
    if (n <= 0)
        return;
    while (lwCutterList->count() < n) {
        CutterCmbWgt *row = createRow();
        appendRow(row);
        // Filled after appendRow, so that the row can already be found by index if it signals.
        row->resetCutterList(Tool(), {});
        lstTools.append(Tool());
        toolChoices.append(RecommendedTool());
    }
    updateHeight();
}

void ToolListWgt::resetRows(int n)
{
    clearRows();
    lstTools.clear();
    toolChoices.clear();
    ensureRowCount(n);
}

void ToolListWgt::selectTools(const QList<Tool> &tools)
{
    // A stored record may hold fewer tools than there are rows.
    const int n = std::min(lwCutterList->count(), int(tools.size()));
    for (int i = 0; i < n; ++i)
        if (CutterCmbWgt *row = rowWidget(i)) {
            // lstTools is written directly below, so the record does not depend on the row
            // signalling the selection.
            row->selectCutter(tools[i]);
            if (i < lstTools.size())
                lstTools[i] = tools[i];
        }
    updateHeight();
}

void ToolListWgt::on_btnAddKnifeTool_clicked()
{
    CutterCmbWgt *row = createRow();
    appendRow(row);
    // The new row's tool keeps lstTools aligned, so later edits land on the right index.
    lstTools.append(row->currentCutter());
    updateHeight();
}

// Relies on being called by a row's signal, since the index comes from sender().
void ToolListWgt::sltCurCutterChanged(Tool cutterInfo)
{
    const int i = rowIndexOf(sender());
    if (i < 0)
        return;
    if (i < lstTools.size())
        lstTools[i] = cutterInfo;
    else
        lstTools.append(cutterInfo);
    emit sigToolsChanged(lstTools);
}

void ToolListWgt::sltDeleteCutter()
{
    // The last row is never removed; the user gets a message instead, through m_inform when one is
    // set.
    if (lwCutterList->count() == 1) {
        const QString title = tr("Tips");
        const QString text = tr("At least one cutting tool is required.");
        if (m_inform)
            m_inform(title, text);
        else
            SectionModals::inform(nullptr, title, text);
        return;
    }
    const int i = rowIndexOf(sender());
    if (i < 0)
        return;
    QListWidgetItem *item = lwCutterList->item(i);
    QWidget *w = lwCutterList->itemWidget(item);
    lwCutterList->setItemWidget(item, nullptr);
    delete lwCutterList->takeItem(i);
    // This row is the sender and its signal is still being delivered, so it may only be destroyed
    // once control returns to the event loop.
    if (w)
        w->deleteLater();
    // Later rows have moved up by one: after deleting row 1 of three, the former row 2 is row 1.
    // Rereading every row restores the match, with a default Tool holding the place of a missing
    // widget.
    lstTools.clear();
    for (int k = 0; k < lwCutterList->count(); ++k) {
        CutterCmbWgt *row = rowWidget(k);
        lstTools.append(row ? row->currentCutter() : Tool());
    }
    // The new height is announced before the new tools, so listeners to sigToolsChanged find the
    // widget already resized.
    updateHeight();
    emit sigToolsChanged(lstTools);
}

void ToolListWgt::sltIsShowCutterPath(bool bShow)
{
    Q_UNUSED(bShow);
    rowIndexOf(sender());
}
