/*
 * Builds the settings page for four-axis relief and keeps three things in step: the cutter rows on
 * screen, the page's own tool lists and the tool lists in the project record. Rows come from a
 * fresh recommendation, from the add buttons or from saved tools, and all of them pass through
 * addToolRow, which appends to every list at the same index. The change and delete slots later
 * find a row by that index. Loading runs the other way, from record to widgets, so it blocks
 * signals and works on a copy of the record while the lists are rebuilt.
 */
#include "Relief4DSchemeWgt.h"

#include <operations/CutterCmbWgt.h>
#include <project/ProjectManager.h>
#include <sections/SectionModals.h>
#include <selection/ChooseObjBtnWgt.h>
#include <toolrec/RecommendationReport.h>
#include <toolrec/ReliefFinishingToolStrategy.h>
#include <toolrec/ToolRecommendationAPI.h>
#include <widgets/CusComboBox.h>
#include <widgets/TooltipLabel.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The cutting values of `from` on the row's own tool.
void copyCuttingData(Tool &into, const Tool &from)
{
    // An empty material id or name in the source leaves the target's own value standing; the
    // numeric values are overwritten even when they are zero. Id, tool name and geometry are not
    // touched, so the row keeps its tool and takes over just the cutting data.
    if (!from.getMaterialPropertyId().isEmpty())
        into.setMaterialPropertyId(from.getMaterialPropertyId());
    into.setFeedrate(from.getFeedrate());
    into.setPlungeFeedrate(from.getPlungeFeedrate());
    into.setSpindleSpeed(from.getSpindleSpeed());
    into.setStepDown(from.getStepDown());
    into.setStepOver(from.getStepOver());
    into.setStepOverMM(from.getStepOverMM());
    into.setCoolant(from.getCoolant());
    if (!from.getMaterialName().isEmpty())
        into.setMaterialName(from.getMaterialName());
}

// The tools a row offers, in its order: the entry's tool, then the other candidates.
QList<Tool> offered(const RecommendedTool &entry)
{
    // A candidate with the id of the entry's tool is skipped so that this tool is not listed
    // twice: tool A with candidates B, A, C gives A, B, C.
    QList<Tool> out{entry.tool};
    for (const Tool &c : entry.candidates)
        if (c.getId() != entry.tool.getId())
            out.append(c);
    return out;
}

// The range is set here because a spin box clamps setValue to its limits, and a stored size beyond
// them would be shown as the limit instead.
UnitDoubleSpinBox *sizeBox(QWidget *parent)
{
    auto *box = new UnitDoubleSpinBox(parent);
    box->setMinimumHeight(32);
    box->setRange(0, 100000);
    return box;
}

} // namespace

Relief4DSchemeWgt::Relief4DSchemeWgt(ProjectManager &project, QWidget *parent)
    : QWidget(parent), m_project(project)
{
    // The order matters: retranslateUi writes into widgets that buildUi creates, and
    // connectSlotsByName matches the on_<object>_<signal> slots to the object names given there. A
    // renamed object or slot loses its connection without a compile error.
    buildUi();
    retranslateUi();
    QMetaObject::connectSlotsByName(this);

    for (QWidget *w : std::initializer_list<QWidget *>{label_5, cmbBasePosition, dspbReservedHeight,
                                                       label_8, chkEnableTailstock, chkSmoothing,
                                                       label_desc_4d, btnAddRoughCutter})
        w->hide();
    {
        // Checking the switch here must not write into the project: a reload that follows
        // would otherwise find a stored "off" already overwritten.
        const QSignalBlocker quiet(chkSwitch_AutoTab);
        chkSwitch_AutoTab->setChecked(true);
    }
    // With the signal blocked above, on_chkSwitch_AutoTab_toggled does not run, so the panel has
    // to be shown by hand.
    widgetAutoTab->show();
    wgtChooseObj->setChooseMode(1);

    connect(wgtChooseObj, &ChooseObjBtnWgt::sigStartChooseObj, this,
            &Relief4DSchemeWgt::sigStartChooseObj);
    connect(wgtChooseObj, &ChooseObjBtnWgt::sigEndChooseObj, this,
            &Relief4DSchemeWgt::sigEndChooseObj);
    // The choice is read one turn of the event loop later, after the other receivers of
    // sigEndChooseObj have run. Passing the page as context drops the pending call if the page is
    // destroyed first.
    connect(wgtChooseObj, &ChooseObjBtnWgt::sigEndChooseObj, this, [this] {
        QTimer::singleShot(0, this, [this] {
            storeChosenObjects(wgtChooseObj->selectedObjectIds(), wgtChooseObj->chosenCount());
        });
    });
    connect(wgtChooseObj, &ChooseObjBtnWgt::sigClearChooseObjs, this,
            &Relief4DSchemeWgt::sltClearChooseObjs);
    // The record field is looked up when the edit ends, not when the connection is made, so the
    // handler works on the project data as it is at that moment.
    connect(dspbDiameter1, &UnitDoubleSpinBox::editingFinished, this,
            [this] { sizeEdited(dspbDiameter1, record().dDiameter1); });
    connect(dspbDiameter2, &UnitDoubleSpinBox::editingFinished, this,
            [this] { sizeEdited(dspbDiameter2, record().dDiameter2); });
    connect(dspbLength, &UnitDoubleSpinBox::editingFinished, this,
            [this] { sizeEdited(dspbLength, record().dLength); });
}

Relief4DSchemeWgt::~Relief4DSchemeWgt() = default;

// Hands out a reference into the project data, so assigning through it edits the project directly.
// It does not set the modified flag; callers do that with markModified.
Relief4DSchemeInfo &Relief4DSchemeWgt::record() const
{
    return m_project.projectData().relief4DScheme;
}

void Relief4DSchemeWgt::markModified() const
{
    m_project.setProjectModified(true);
}

// Creates the widgets without text, top to bottom in layout order. Each one that a slot or a style
// refers to by name gets its object name here, before the constructor connects the slots.
void Relief4DSchemeWgt::buildUi()
{
    setObjectName(QStringLiteral("Relief4DSchemeWgt"));
    setAttribute(Qt::WA_StyledBackground);
    resize(360, 1109);
    setMinimumWidth(360);
    setMaximumWidth(360);
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    label_Work_Relief4d = new QLabel(this);
    label_Work_Relief4d->setObjectName(QStringLiteral("label_Work_Relief4d"));
    label_Work_Relief4d->setFixedHeight(50);
    label_Work_Relief4d->setContentsMargins(16, 0, 16, 0);
    outer->addWidget(label_Work_Relief4d);

    auto *scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    // Lets the content widget follow the width of the scroll area; otherwise it would stay at its
    // own size hint.
    scrollArea->setWidgetResizable(true);
    auto *content = new QWidget(scrollArea);
    content->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollArea->setWidget(content);
    outer->addWidget(scrollArea);
    auto *v = new QVBoxLayout(content);
    v->setSpacing(12);
    v->setContentsMargins(16, 0, 16, 0);

    // Returns a plain QWidget pointer so that naming can be chained with sizing or addWidget. That
    // is why each typed member is assigned first and named afterwards.
    const auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    label_4dimage = new QLabel(content);
    named(label_4dimage, "label_4dimage")->setMinimumSize(284, 160);
    v->addWidget(label_4dimage);
    label_desc_4d = new QLabel(content);
    named(label_desc_4d, "label_desc_4d");
    label_desc_4d->setWordWrap(true);
    v->addWidget(label_desc_4d);
    label_descDetail_4d = new QLabel(content);
    named(label_descDetail_4d, "label_descDetail_4d");
    label_descDetail_4d->setWordWrap(true);
    v->addWidget(label_descDetail_4d);

    label_8 = new QLabel(content);
    v->addWidget(named(label_8, "label_8"));
    dspbReservedHeight = new UnitDoubleSpinBox(content);
    v->addWidget(named(dspbReservedHeight, "dspbReservedHeight"));
    label_5 = new QLabel(content);
    v->addWidget(named(label_5, "label_5"));
    cmbBasePosition = new CusComboBox(content);
    // Four blank entries reserve the positions that retranslateUi fills in. Setting the text of
    // existing items keeps the current index when the language changes.
    cmbBasePosition->addItems({QString(), QString(), QString(), QString()});
    v->addWidget(named(cmbBasePosition, "cmbBasePosition"));

    label_3 = new QLabel(content);
    v->addWidget(named(label_3, "label_3"));
    wgtChooseObj = new ChooseObjBtnWgt(content);
    v->addWidget(named(wgtChooseObj, "wgtChooseObj"));

    auto *tabRow = new QHBoxLayout;
    label_17 = new QLabel(content);
    named(label_17, "label_17")->setMaximumWidth(100);
    tabRow->addWidget(label_17);
    tabRow->addStretch();
    chkSwitch_AutoTab = new QCheckBox(content);
    tabRow->addWidget(named(chkSwitch_AutoTab, "chkSwitch_AutoTab"));
    v->addLayout(tabRow);

    widgetAutoTab = new QWidget(content);
    named(widgetAutoTab, "widgetAutoTab");
    auto *tab = new QVBoxLayout(widgetAutoTab);
    tab->setContentsMargins(9, 9, 9, 9);
    label_9 = new QLabel(widgetAutoTab);
    tab->addWidget(named(label_9, "label_9"));
    // Label and box are passed as references to the member pointers, since the lambda creates the
    // widgets and stores them in the members itself.
    const auto sizeRow = [&](QLabel *&l, const char *labelName, UnitDoubleSpinBox *&box,
                             const char *boxName) {
        auto *row = new QHBoxLayout;
        l = new QLabel(widgetAutoTab);
        // No width cap: "Diameter1:" needs a little more than 70 px in the program's font.
        named(l, labelName);
        box = sizeBox(widgetAutoTab);
        named(box, boxName);
        row->addWidget(l);
        row->addWidget(box);
        tab->addLayout(row);
    };
    sizeRow(label_4, "label_4", dspbDiameter1, "dspbDiameter1");
    sizeRow(label_6, "label_6", dspbDiameter2, "dspbDiameter2");
    sizeRow(label_7, "label_7", dspbLength, "dspbLength");
    v->addWidget(widgetAutoTab);

    chkEnableTailstock = new QCheckBox(content);
    v->addWidget(named(chkEnableTailstock, "chkEnableTailstock"));
    chkSmoothing = new QCheckBox(content);
    v->addWidget(named(chkSmoothing, "chkSmoothing"));
    btnTxtGenerateCutter = new QPushButton(content);
    named(btnTxtGenerateCutter, "btnTxtGenerateCutter")->setFixedHeight(32);
    v->addWidget(btnTxtGenerateCutter);

    const auto listHeader = [&](TooltipLabel *&title, const char *titleName, QPushButton *&add,
                                const char *addName) {
        auto *row = new QHBoxLayout;
        title = new TooltipLabel(content);
        row->addWidget(named(title, titleName));
        add = new QPushButton(content);
        named(add, addName)->setFixedSize(30, 30);
        row->addWidget(add);
        v->addLayout(row);
    };
    listHeader(label, "label", btnAddRoughCutter, "btnAddRoughCutter");
    lwRoughCutter = new QListWidget(content);
    v->addWidget(named(lwRoughCutter, "lwRoughCutter"));
    listHeader(label_2, "label_2", btnAddFineCutter, "btnAddFineCutter");
    lwFineCutter = new QListWidget(content);
    v->addWidget(named(lwFineCutter, "lwFineCutter"));
    // The stretch takes up the spare height, so the lists stay at the height fitListHeight gives
    // them and directly under their titles.
    v->addStretch();
    fitListHeight(lwRoughCutter);
    fitListHeight(lwFineCutter);
}

void Relief4DSchemeWgt::retranslateUi()
{
    setWindowTitle(tr("Form"));
    label_Work_Relief4d->setText(tr("4-Axis Relief "));
    label_desc_4d->setText(tr("Description of applicable scenarios for 4-axis relief"));
    label_descDetail_4d->setText(
        tr("Select one or more 3D models to automatically generate 4-axis rotary carving "
           "toolpaths."));
    label_8->setText(tr("Stock holding length"));
    label_5->setText(tr("Workpiece Reference Position"));
    const QStringList positions{
        tr("Front-mounted chuck"), tr("Chuck Reverse Mounting - Inner Side"),
        tr("Chuck Reverse Mounting - Middle"), tr("Chuck Reverse Mounting - Outer Side")};
    // The number of texts must match the number of blank items added in buildUi, because
    // setItemText does not create items.
    for (int k = 0; k < positions.size(); ++k)
        cmbBasePosition->setItemText(k, positions[k]);
    label_3->setText(tr("Choose Objects"));
    label_17->setText(tr("Auto Tab"));
    label_9->setText(tr("Cone frustum Size\uFF1A"));
    label_4->setText(tr("Diameter1:"));
    label_6->setText(tr("Diameter2:"));
    label_7->setText(tr("Length:"));
    chkEnableTailstock->setText(tr("Enable Tailstock"));
    chkSmoothing->setText(tr("Smoothing: On/Off"));
    btnTxtGenerateCutter->setText(tr("Calculate Tools"));
    label->setTooltipText(tr("Roughing") + QChar(0x200C));
    label_2->setTooltipText(tr("Finishing"));
    btnAddRoughCutter->setText(QStringLiteral("\uFF0B"));
    btnAddFineCutter->setText(QStringLiteral("\uFF0B"));
}

// Qt sends LanguageChange when a translator is installed or removed. The texts are then replaced
// in place, and tool rows and values stay as they are.
void Relief4DSchemeWgt::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// Ending an edit does not mean the value changed, as when focus merely leaves the box. Differences
// under 0.00001 count as no change: 50.000004 against a stored 50 is ignored, while 50.5 is stored
// and announced through sigUpdateSupport.
void Relief4DSchemeWgt::sizeEdited(UnitDoubleSpinBox *box, double &field)
{
    const double value = box->value();
    if (std::abs(field - value) < 1e-5)
        return;
    field = value;
    emit sigUpdateSupport();
}

// Ids and count are written together so that the record does not pair a new selection with an old
// count.
void Relief4DSchemeWgt::storeChosenObjects(const std::vector<std::string> &ids, int count)
{
    record().lstSelectMashID = ids;
    record().nSelectObjCount = count;
    markModified();
}

void Relief4DSchemeWgt::sltClearChooseObjs()
{
    record().lstSelectMashID.clear();
    record().nSelectObjCount = 0;
    markModified();
}

// An unfinished choice goes to the chooser at most; the record takes the ids once finished is
// true. With updateChooser false the chooser keeps what it shows, and the project is marked
// modified in either case.
void Relief4DSchemeWgt::setChosenObjects(const std::vector<std::string> &ids, int count,
                                         bool finished, bool updateChooser)
{
    if (finished) {
        // A finished choice of nothing leaves the button in whatever state it had.
        if (count > 0)
            btnTxtGenerateCutter->setEnabled(true);
        storeChosenObjects(ids, count);
    }
    if (updateChooser)
        wgtChooseObj->setChooseObjList(ids, count, finished);
    markModified();
}

std::vector<std::string> Relief4DSchemeWgt::selectedObjectIds() const
{
    return wgtChooseObj->selectedObjectIds();
}

// Counts rows, not usable tools, so a row added empty for the user to fill already makes this
// true.
bool Relief4DSchemeWgt::hasRoughingTools() const
{
    return lwRoughCutter->count() > 0;
}

bool Relief4DSchemeWgt::hasChosenObjects() const
{
    return wgtChooseObj->chosenCount() > 0;
}

// Runs when the user flips the switch. The constructor and loadFromProject block the signal and
// set the panel's visibility themselves, so that showing a state does not write it to the record.
void Relief4DSchemeWgt::on_chkSwitch_AutoTab_toggled(bool checked)
{
    widgetAutoTab->setVisible(checked);
    record().bAutoTab = checked;
    emit sigUpdateSupport();
}

// Also sets strMode, so asking for a recommendation changes the page's state. The shortfall may be
// null for a caller that does not report it, as in restoreToolRows.
RecommendationResult Relief4DSchemeWgt::roughingRecommendation(ReachShortfall *shortfall)
{
    strMode = QStringLiteral("roughing");
    // The bar is carved down to its axis: deeper than the flutes of most tools a small
    // collet holds, so the tool that reaches farthest is proposed and the figures are told.
    return ToolRecommendationAPI::recommendWithinReach(QStringLiteral("4-Axis Relief"), strMode,
                                                       shortfall);
}

void Relief4DSchemeWgt::on_btnTxtGenerateCutter_clicked()
{
    markModified();
    calculateTools();
}

void Relief4DSchemeWgt::calculateTools()
{
    ReachShortfall shortfall;
    // Both recommendations are fetched before anything is cleared, so the old rows stay in place
    // while the new ones are worked out.
    const RecommendationResult rough = roughingRecommendation(&shortfall);
    const QList<RecommendedTool> fine = ReliefFinishingToolStrategy().recommendFinishingTools();
    // Success needs a zero status and a first tool with an id; a list led by a blank tool counts
    // as a failure. Finishing rows are added in either case, since they come from a separate
    // strategy.
    const bool found =
        rough.status == 0 && !rough.tools.isEmpty() && !rough.tools.first().tool.getId().isEmpty();
    // This empties the tool lists of the record too, so tools and cutting data the user had
    // adjusted are replaced by the new proposal.
    clearAllRows();
    emit sigRoughCutterListChanged();
    if (found)
        for (const RecommendedTool &entry : rough.tools)
            addToolRow(entry, lwRoughCutter, true);
    for (const RecommendedTool &entry : fine)
        addToolRow(entry, lwFineCutter, false);
    fitListHeight(lwRoughCutter);
    fitListHeight(lwFineCutter);
    emit sigRoughCutterListChanged();
    // Messages come last, when the lists already show the result they talk about. A reach above
    // zero is taken as the sign that a shortfall was reported. Figures are given to four
    // significant digits, so 12.3456 reads 12.35.
    if (!found)
        showRecommendationFailure(this, rough, 0);
    else if (shortfall.reach > 0.0)
        SectionModals::warn(
            this, tr("Warning"),
            tr("No tool the spindle collets hold has flutes as long as the carving depth of "
               "%1 mm. Proposed: %2, whose flutes reach %3 mm.\nCheck the roughing tool, or "
               "tick a larger collet in the project settings for a longer tool.")
                .arg(QString::number(shortfall.depth, 'g', 4),
                     rough.tools.first().tool.getToolName(),
                     QString::number(shortfall.reach, 'g', 4)));
}

// Fills and selects first, then reads the chosen tool back from the row and stores that, so the
// lists hold what the row shows. Because it also appends to the record, anyone rebuilding rows
// from saved tools must empty the record's list first, or the tools would be stored twice.
void Relief4DSchemeWgt::addToolRow(const RecommendedTool &entry, QListWidget *list, bool roughing,
                                   const Tool *preselected)
{
    auto *row = new CutterCmbWgt(list);
    row->setShowCheckVisible(false);
    connect(row, &CutterCmbWgt::sigCutterChanged, this, &Relief4DSchemeWgt::sltCurCutterChanged);
    connect(row, &CutterCmbWgt::sigDelete, this, &Relief4DSchemeWgt::sltDeleteCutter);
    auto *item = new QListWidgetItem;
    // fitListHeight adds up these hints; without one the item would be sized for its empty text
    // and cut the row widget off.
    item->setSizeHint(row->sizeHint());
    // The row is not yet attached to its item. If filling it or selecting a cutter emits
    // sigCutterChanged, rowIndex returns -1 and the slot leaves the stored tools of other rows
    // alone.
    row->resetCutterList(entry.tool, entry.candidates);
    // If the wanted tool is among those offered, the offered version is used with the wanted
    // cutting data laid over it: a match whose saved feedrate is 900 keeps its current definition
    // but runs at 900.
    if (preselected) {
        const QList<Tool> tools = offered(entry);
        const auto listed = std::find_if(tools.begin(), tools.end(), [&](const Tool &t) {
            return t.getId() == preselected->getId();
        });
        if (listed != tools.end()) {
            Tool chosen = *listed;
            copyCuttingData(chosen, *preselected);
            row->selectCutter(chosen);
        } else {
            // A tool that is no longer offered is still selected as it was saved, so reopening a
            // project does not swap it for another.
            row->selectCutter(*preselected);
        }
    }
    const Tool current = row->currentCutter();
    list->addItem(item);
    list->setItemWidget(item, row);
    fitListHeight(list);
    // From here on row k, entry k of the page's tools, entry k of the choices and entry k of the
    // record describe the same row. Code that adds or removes in one of them must do so in all.
    if (roughing) {
        roughTools.append(current);
        m_roughChoices.append(entry);
        record().lstRoughTools.append(current);
        emit sigRoughCutterListChanged();
    } else {
        fineTools.append(current);
        m_fineChoices.append(entry);
        record().lstFineTools.append(current);
    }
}

void Relief4DSchemeWgt::addRowLikeLast(QListWidget *list, bool roughing)
{
    // No row to copy (the rules found no tool): an empty one, for a tool of the library.
    if (list->count() == 0) {
        addToolRow(RecommendedTool{}, list, roughing, nullptr);
        return;
    }
    // Copies the last row: its offered choices and the cutter currently selected in it, including
    // cutting data the user changed.
    auto *last = qobject_cast<CutterCmbWgt *>(list->itemWidget(list->item(list->count() - 1)));
    if (!last)
        return;
    const QList<RecommendedTool> &choices = roughing ? m_roughChoices : m_fineChoices;
    const Tool current = last->currentCutter();
    // Taken by value on purpose. addToolRow appends to this same list of choices, and a reference
    // into it could be left dangling when the list grows.
    const RecommendedTool choice = choices.isEmpty() ? RecommendedTool{} : choices.last();
    addToolRow(choice, list, roughing, &current);
}

void Relief4DSchemeWgt::on_btnAddFineCutter_clicked()
{
    // A finishing row is always copied from an existing one, so the empty-row branch of
    // addRowLikeLast is not reached from here.
    if (fineTools.isEmpty()) {
        SectionModals::warn(this, tr("Warning"), tr("Please calculate tools first."));
        return;
    }
    addRowLikeLast(lwFineCutter, false);
    markModified();
}

void Relief4DSchemeWgt::on_btnAddRoughCutter_clicked()
{
    // Past this check there is no roughing row to copy, so addRowLikeLast adds an empty one.
    if (!roughTools.isEmpty()) {
        SectionModals::warn(this, tr("Warning"), tr("Rough machining can use at most one tool."));
        return;
    }
    addRowLikeLast(lwRoughCutter, true);
    markModified();
}

// Compares widget addresses. The result -1 is how the slots tell that a row belongs to the other
// list or is not attached yet.
int Relief4DSchemeWgt::rowIndex(QListWidget *list, const QObject *row)
{
    for (int k = 0; k < list->count(); ++k)
        if (list->itemWidget(list->item(k)) == row)
            return k;
    return -1;
}

void Relief4DSchemeWgt::removeRow(QListWidget *list, QList<Tool> &own,
                                  QList<RecommendedTool> &choices, QList<Tool> &stored, int index)
{
    // The widget is fetched while its item still exists, since the lookup goes through the item.
    QWidget *w = list->itemWidget(list->item(index));
    delete list->takeItem(index);
    if (w)
        w->deleteLater();
    // Called after the item is gone, so the list shrinks by the height of that row.
    fitListHeight(list);
    own.removeAt(index);
    choices.removeAt(index);
    // The record's list is checked separately because it may be shorter than the page's own.
    if (index < stored.size())
        stored.removeAt(index);
    markModified();
}

// The row is identified by sender(), so this works only when called through the signal of a row.
// The last roughing row is refused, whereas finishing rows can be removed down to none.
void Relief4DSchemeWgt::sltDeleteCutter()
{
    const QObject *row = sender();
    const int rough = rowIndex(lwRoughCutter, row);
    if (rough >= 0) {
        if (lwRoughCutter->count() <= 1) {
            SectionModals::warn(this, tr("error"), tr("At least one roughing tool is required!"));
            return;
        }
        removeRow(lwRoughCutter, roughTools, m_roughChoices, record().lstRoughTools, rough);
        emit sigRoughCutterListChanged();
        return;
    }
    // Reached when the sender was not a roughing row.
    const int fine = rowIndex(lwFineCutter, row);
    if (fine >= 0)
        removeRow(lwFineCutter, fineTools, m_fineChoices, record().lstFineTools, fine);
}

void Relief4DSchemeWgt::sltCurCutterChanged(Tool cutterInfo)
{
    const QObject *row = sender();
    // Writes the new tool to the page's list and the record at the same index. The row's choices
    // are left alone, since picking another cutter does not change what was offered.
    const auto replace = [&](QList<Tool> &own, QList<Tool> &stored, int index) {
        own[index] = cutterInfo;
        if (index < stored.size())
            stored[index] = cutterInfo;
        markModified();
    };
    // The size check covers a row that is already attached while its tool has not been appended
    // yet.
    const int rough = rowIndex(lwRoughCutter, row);
    if (rough >= 0 && rough < roughTools.size()) {
        replace(roughTools, record().lstRoughTools, rough);
        return;
    }
    const int fine = rowIndex(lwFineCutter, row);
    if (fine >= 0 && fine < fineTools.size())
        replace(fineTools, record().lstFineTools, fine);
}

// The reserved height goes with the first two positions: index 1 shows the label and box, index 2
// hides them.
void Relief4DSchemeWgt::on_cmbBasePosition_currentIndexChanged(int index)
{
    const bool chuckFront = index == 0 || index == 1;
    label_8->setVisible(chuckFront);
    dspbReservedHeight->setVisible(chuckFront);
}

void Relief4DSchemeWgt::on_chkEnableTailstock_toggled(bool) {}

void Relief4DSchemeWgt::on_chkSmoothing_toggled(bool) {}

// Removes the widgets and nothing else, so callers must also empty the tool and choice lists.
// deleteLater lets a row finish its own signal handling if the clearing started there.
void Relief4DSchemeWgt::clearRows(QListWidget *list)
{
    while (list->count() > 0) {
        QWidget *w = list->itemWidget(list->item(0));
        delete list->takeItem(0);
        if (w)
            w->deleteLater();
    }
}

// Unlike clearRows, this wipes the saved tools in the record as well. Whoever still needs them
// must hold a copy.
void Relief4DSchemeWgt::clearAllRows()
{
    clearRows(lwRoughCutter);
    clearRows(lwFineCutter);
    roughTools.clear();
    fineTools.clear();
    m_roughChoices.clear();
    m_fineChoices.clear();
    record().lstRoughTools.clear();
    record().lstFineTools.clear();
}

// The list gets exactly the height of its rows, leaving scrolling to the page: two rows of 40 with
// a frame of 1 give 82, an empty list gives 2.
void Relief4DSchemeWgt::fitListHeight(QListWidget *list)
{
    int height = 2 * list->frameWidth();
    for (int k = 0; k < list->count(); ++k)
        height += list->sizeHintForRow(k);
    list->setFixedHeight(height);
}

void Relief4DSchemeWgt::loadFromProject(bool reload)
{
    // clearAllRows would be wrong here, because the record's tools are what the reload below
    // reads.
    clearRows(lwRoughCutter);
    clearRows(lwFineCutter);
    roughTools.clear();
    fineTools.clear();
    m_roughChoices.clear();
    m_fineChoices.clear();
    {
        // Keeps sltClearChooseObjs from running, which would erase the saved selection before it
        // is read.
        const QSignalBlocker quiet(wgtChooseObj);
        wgtChooseObj->clickDelete();
    }
    if (reload) {
        // A full copy, not a reference: restoreToolRows empties the record's tool lists before it
        // adds the rows again.
        const Relief4DSchemeInfo saved = record();
        {
            const QSignalBlocker quiet(chkSwitch_AutoTab);
            chkSwitch_AutoTab->setChecked(saved.bAutoTab);
        }
        // The blocked toggle does not reach its slot, so the panel is set to match here.
        widgetAutoTab->setVisible(saved.bAutoTab);
        showSupportSizes();
        wgtChooseObj->setChooseObjList(saved.lstSelectMashID, saved.nSelectObjCount, true);
        // With no saved tools the rows stay empty; opening a project does not calculate a proposal
        // by itself.
        if (!saved.lstRoughTools.isEmpty() || !saved.lstFineTools.isEmpty())
            restoreToolRows(saved.lstRoughTools, saved.lstFineTools);
    }
    // Needed when no row was added, since clearRows leaves the list at its former height.
    fitListHeight(lwRoughCutter);
    fitListHeight(lwFineCutter);
}

void Relief4DSchemeWgt::showSupportSizes()
{
    const Relief4DSchemeInfo &saved = record();
    for (const auto &[box, value] :
         {std::pair{dspbDiameter1, saved.dDiameter1}, std::pair{dspbDiameter2, saved.dDiameter2},
          std::pair{dspbLength, saved.dLength}}) {
        // A box may round what it displays; with signals blocked the rounded figure does not
        // travel back.
        const QSignalBlocker quiet(box);
        box->setValue(value);
    }
}

// The arguments must not refer to the record's own lists, because the first step clears those.
// Each saved tool gets a row with the choices recommended today and itself preselected.
void Relief4DSchemeWgt::restoreToolRows(const QList<Tool> &rough, const QList<Tool> &fine)
{
    clearAllRows();
    const auto restore = [this](const QList<Tool> &saved, const QList<RecommendedTool> &offeredNow,
                                QListWidget *list, bool roughing) {
        for (int i = 0; i < saved.size(); ++i) {
            RecommendedTool entry;
            // Without a recommendation the saved tool is the row's sole choice. Otherwise row i
            // uses entry i, and rows beyond the end share the last one: three saved tools with two
            // entries use entries 0, 1 and 1.
            if (offeredNow.isEmpty())
                entry.tool = saved[i];
            else
                entry = offeredNow[std::min(i, int(offeredNow.size()) - 1)];
            addToolRow(entry, list, roughing, &saved[i]);
        }
    };
    // No shortfall is requested, so restoring a project raises no warning about reach.
    restore(rough, roughingRecommendation(nullptr).tools, lwRoughCutter, true);
    restore(fine, ReliefFinishingToolStrategy().recommendFinishingTools(), lwFineCutter, false);
}
