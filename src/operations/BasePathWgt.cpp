/*
 * Builds the shared frame of an operation dialog and moves values between one Paths record and the
 * sections in its scrolled body. A derived dialog calls setup first, then adds and links its
 * sections; loadPathInfo fans a record out to them and calculate gathers their values back. The
 * sections sit in three places: the tool section, m_paramSections and m_sections, loaded in that
 * order and saved in the same one. m_record is the record being edited, and m_realRecord tells a
 * project record from the owned defaults, which are shown but not written by the actions here. Tab
 * placement is a mode of its own: hooks to the view work on m_placedTabs, which reaches the record
 * when finishTabPlacement runs.
 */
#include "BasePathWgt.h"

#include <sections/PathDepthWidget.h>
#include <sections/PathLayerStrategyWidget.h>
#include <sections/PathRampingStrategyWidget.h>
#include <sections/PathRetractStrategyWidget.h>
#include <sections/PathSafePositionWidget.h>
#include <sections/PathStrategyWidget.h>
#include <sections/PathThreadTypeWidget.h>
#include <sections/PathToolWidget.h>
#include <sections/SectionModals.h>
#include "TabPickHooks.h"
#include "internal/FieldAccess.h"
#include "internal/FieldSection.h"
#include "internal/Texts.h"

#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

BasePathWgt::BasePathWgt(ProjectManager &project, QWidget *parent)
    : QDialog(parent), m_project(project)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(6);

    auto *titleRow = new QHBoxLayout();
    m_back = new QPushButton(this);
    m_back->setObjectName(QStringLiteral("btnBackToPathList"));
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("lblPathTitle"));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("lineEdit_pathName"));
    titleRow->addWidget(m_back);
    titleRow->addWidget(m_titleLabel);
    titleRow->addWidget(m_nameEdit, 1);
    outer->addLayout(titleRow);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollAreaParams"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("wgtParams"));
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 4, 0);
    m_body->setSpacing(8);
    // This stretch stays the last item of the body, so blocks are inserted at count() - 1. With a
    // tool section and the stretch, count() is 2 and a new block goes in at 1, below the tools and
    // above the stretch.
    m_body->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout();
    m_calculate = new QPushButton(this);
    m_calculate->setObjectName(QStringLiteral("btnMainCalculate"));
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_calculate);
    outer->addLayout(buttons);

    retranslateCommon();
    connect(m_calculate, &QPushButton::clicked, this, &BasePathWgt::on_btnMainCalculate_clicked);
    connect(m_cancel, &QPushButton::clicked, this, &BasePathWgt::on_pushButton_cancel_clicked);
    connect(m_back, &QPushButton::clicked, this, &BasePathWgt::sltReturnPathList);
    // textEdited fires for typing only, not for setText, so showing a record's name in
    // loadPathInfo does not write it back.
    connect(m_nameEdit, &QLineEdit::textEdited, this, &BasePathWgt::sltPathNameChanged);
    // Calculate acts on a record of the project only, never on the defaults shown before one.
    m_calculate->setEnabled(false);
    resize(356, 640);
}

// Leaves m_body and the button pointers null. The helpers that insert into the body, such as
// setup, addSection and addNote, need the other constructor.
BasePathWgt::BasePathWgt(ProjectManager &project, QWidget *parent, OwnForm)
    : QDialog(parent), m_project(project)
{
}

// Only ends the view's hook; the placed tabs are not written to the record here. That is the work
// of finishTabPlacement, which closeEvent runs earlier when the dialog is closed normally.
BasePathWgt::~BasePathWgt()
{
    // The view's tab clicks write into this dialog's list: they end with it.
    if (m_placingTabs && TabPickHooks::stop())
        TabPickHooks::stop()();
}

void BasePathWgt::closeEvent(QCloseEvent *event)
{
    // Ends placing before the base class handles the close, so the record holds the tabs by the
    // time the dialog is gone from view.
    finishTabPlacement();
    QDialog::closeEvent(event);
}

void BasePathWgt::retranslateCommon()
{
    // m_back stands for all the common widgets: they are made together, or not at all with
    // OwnForm, and a language change reaches this method in both cases.
    if (!m_back)
        return;
    m_back->setText(tr(Texts::kBack));
    m_titleLabel->setText(tr(Texts::kName));
    m_calculate->setText(tr(Texts::kCalculate));
    m_cancel->setText(tr(Texts::kClose));
    // The tab buttons exist only after addTabPlacement. The first one's text depends on the mode,
    // so a language change in the middle of placing keeps the Exit text.
    if (m_addTabs) {
        m_addTabs->setText(tr(m_placingTabs ? Texts::kExitAddTabs : Texts::kAddTabs));
        m_clearTabs->setText(tr(Texts::kClearTabs));
    }
}

void BasePathWgt::setup(const DialogSetup &setup)
{
    // Stored first because sectionType(), used for the tool section below, reads m_setup.
    m_setup = setup;
    if (setup.frameless) {
        // These flags carry no window type, so a dialog with a parent turns from a window of its
        // own into a plain child widget that can sit in a panel. The explicit hide() keeps it from
        // appearing by itself when that parent is shown.
        setWindowFlags(Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
        hide();
    }
    if (setup.tools != ToolUse::None) {
        m_toolSection = new PathToolWidget(m_project, this);
        m_toolSection->setObjectName(QStringLiteral("widget_Tool"));
        m_toolSection->setPathType(sectionType());
        m_body->insertWidget(m_body->count() - 1, m_toolSection);
    }
}

// Call after setup, since the section takes its type from m_setup. Field blocks use the
// operation's own type, whereas the shared sections use sectionType(), which a setup may override.
FieldSection *BasePathWgt::addSection(const QString &title, const QVector<OperationField> &fields)
{
    auto *section = new FieldSection(title, this);
    section->setPathType(m_setup.type);
    for (const OperationField &field : fields)
        section->addField(field);
    m_body->insertWidget(m_body->count() - 1, section);
    m_sections.append(section);
    return section;
}

int BasePathWgt::sectionType() const
{
    // Zero counts as an override, only negative values do not: with type 7, a sectionType of -1
    // gives 7 and a sectionType of 0 gives 0.
    return m_setup.sectionType >= 0 ? m_setup.sectionType : m_setup.type;
}

void BasePathWgt::insertParamSection(PathSectionWidget *section, const char *objectName,
                                     bool aboveTools)
{
    section->setObjectName(QLatin1String(objectName));
    int at = m_body->count() - 1;
    // Inserting at the tool section's index pushes the tools down, so sections above it keep the
    // order of their calls. With the tools at 0, depth takes 0 and the tools move to 1; safe
    // position then takes 1 and the tools move to 2. Without a tool section the new one goes above
    // the stretch like the others.
    if (aboveTools && m_toolSection)
        at = m_body->indexOf(m_toolSection);
    m_body->insertWidget(at, section);
    m_paramSections.append(section);
    // Rows last: a section finds the dialog it sits in by its parents for its fold state.
    section->setPathType(sectionType());
}

PathDepthWidget *BasePathWgt::addDepthSection()
{
    auto *section = new PathDepthWidget(this);
    insertParamSection(section, "widget_Depth", true);
    m_depthSection = section;
    return section;
}

PathSafePositionWidget *BasePathWgt::addSafeSection()
{
    auto *section = new PathSafePositionWidget(this);
    insertParamSection(section, "widget_SafePosition", true);
    return section;
}

PathThreadTypeWidget *BasePathWgt::addThreadTypeSection()
{
    auto *section = new PathThreadTypeWidget(this);
    insertParamSection(section, "widget_ThreadType", true);
    return section;
}

// Does the steps of insertParamSection itself because this section's setPathType also needs the
// section number. The two object names keep both strategies apart for a lookup by name when one
// dialog has them both.
PathStrategyWidget *BasePathWgt::addStrategySection(int sectionNumber)
{
    auto *section = new PathStrategyWidget(this);
    section->setObjectName(QLatin1String(sectionNumber == 2 ? "widget_StrategyClear" : "widget_Strategy"));
    m_body->insertWidget(m_body->count() - 1, section);
    m_paramSections.append(section);
    section->setPathType(sectionType(), sectionNumber);
    return section;
}

PathLayerStrategyWidget *BasePathWgt::addLayerSection()
{
    auto *section = new PathLayerStrategyWidget(this);
    insertParamSection(section, "widget_LayerStrategy", false);
    return section;
}

PathRampingStrategyWidget *BasePathWgt::addRampingSection()
{
    auto *section = new PathRampingStrategyWidget(this);
    insertParamSection(section, "widget_RamingStrategy", false);
    return section;
}

PathRetractStrategyWidget *BasePathWgt::addRetractSection()
{
    auto *section = new PathRetractStrategyWidget(this);
    insertParamSection(section, "widget_RetractStrategy", false);
    return section;
}

void BasePathWgt::linkRampingToLayers(PathRampingStrategyWidget *ramping,
                                      PathLayerStrategyWidget *layers)
{
    m_linkedRamping = ramping;
    m_linkedLayers = layers;
    connect(ramping, &PathRampingStrategyWidget::sigRampingChecked, this,
            &BasePathWgt::onRampingChecked);
}

void BasePathWgt::linkRampingToSpiral(PathRampingStrategyWidget *ramping,
                                      PathStrategyWidget *strategy)
{
    m_linkedRamping = ramping;
    m_linkedSpiral = strategy;
    connect(ramping, &PathRampingStrategyWidget::sigRampingChecked, this,
            &BasePathWgt::onRampingChecked);
    connect(strategy, &PathStrategyWidget::sigBtnParallelClicked, this,
            &BasePathWgt::onParallelClicked);
}

// Turning ramping on may meet a selected spiral, and then the user decides: a refusal unchecks
// ramping and returns before the spiral is touched. Without a selected spiral no question is asked
// and the spiral choice is simply closed off.
void BasePathWgt::onRampingChecked(bool checked)
{
    if (m_linkedLayers) {
        if (!checked) {
            m_linkedLayers->setSpiralEnabled(true);
            return;
        }
        if (m_linkedLayers->isSpiral() &&
            !SectionModals::ask(this, tr(Texts::kTips), tr(Texts::kRampingLeavesSpiralLayers))) {
            m_linkedRamping->setRampingChecked(false);
            return;
        }
        m_linkedLayers->lockToEqualInterval(true);
    }
    if (m_linkedSpiral) {
        if (!checked) {
            m_linkedSpiral->setSpiralEnabled(true);
            return;
        }
        if (m_linkedSpiral->isSpiralSelected() &&
            !SectionModals::ask(this, tr(Texts::kTips), tr(Texts::kRampingLeavesSpiral))) {
            m_linkedRamping->setRampingChecked(false);
            return;
        }
        m_linkedSpiral->leaveSpiral();
    }
}

// Parallel stands if no spiral was selected before it or if the user agrees to give the spiral up.
// On a refusal Parallel is taken back and the spiral restored, and the code goes on to the ramping
// test below.
void BasePathWgt::onParallelClicked(bool parallel)
{
    if (!m_linkedSpiral)
        return;
    if (parallel) {
        if (!m_linkedSpiral->spiralBeforeParallel() ||
            SectionModals::ask(this, tr(Texts::kTips), tr(Texts::kParallelLeavesSpiral)))
            return;
        m_linkedSpiral->setParallelMode(false);
        m_linkedSpiral->restoreSpiral();
    }
    // Reached when Parallel is switched off or refused. Ramping excludes the spiral as well, so
    // the spiral must stay disabled while ramping is checked.
    if (m_linkedRamping && m_linkedRamping->isRampingChecked())
        m_linkedSpiral->setSpiralEnabled(false);
}

// Call after the sections with the tab fields are added: only the blocks already in m_sections are
// connected below, and edits in later ones would not restyle the tabs.
void BasePathWgt::addTabPlacement(TabListGet get, TabListSet set)
{
    m_tabGet = std::move(get);
    m_tabSet = std::move(set);
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("wgtTabPlacement"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_addTabs = new QPushButton(tr(Texts::kAddTabs), row);
    m_addTabs->setObjectName(QStringLiteral("pushButton_add_tab"));
    m_clearTabs = new QPushButton(tr(Texts::kClearTabs), row);
    m_clearTabs->setObjectName(QStringLiteral("pushButton_delete_tab"));
    layout->addWidget(m_addTabs);
    layout->addWidget(m_clearTabs);
    m_body->insertWidget(m_body->count() - 1, row);
    connect(m_addTabs, &QPushButton::clicked, this, &BasePathWgt::toggleTabPlacement);
    connect(m_clearTabs, &QPushButton::clicked, this, &BasePathWgt::clearTabs);
    for (FieldSection *section : qAsConst(m_sections))
        connect(section, &FieldSection::valueEdited, this, [this](const QString &name, double) {
            if (name == QLatin1String("comboBox_tabShape") ||
                name == QLatin1String("doubleSpinBox_tabWidth") ||
                name == QLatin1String("doubleSpinBox_tabHeight"))
                restyleTabs();
        });
}

void BasePathWgt::restyleTabs()
{
    // Loading a record also sets the tab fields; m_loadingRecord keeps that from rewriting the
    // tabs and resetting the path state. The defaults record is left out through m_realRecord.
    if (m_loadingRecord || !m_record || !m_realRecord || !m_tabGet || !m_tabSet ||
        !TabPickHooks::reshape())
        return;
    const int shape = int(fieldValue(QStringLiteral("comboBox_tabShape")));
    // The tabWidth control supplies the tab's length and the tabHeight control its width.
    // toggleTabPlacement passes them in the same order, and the two must stay in step.
    const float length = float(fieldValue(QStringLiteral("doubleSpinBox_tabWidth")));
    const float width = float(fieldValue(QStringLiteral("doubleSpinBox_tabHeight")));
    if (m_placingTabs) {
        // While placing, only the working list is reshaped, and the hook is started again with the
        // new shape and size so that the next clicks use them. The record is not written until
        // placing ends.
        TabPickHooks::reshape()(shape, length, width, m_placedTabs);
        if (TabPickHooks::start())
            TabPickHooks::start()(*m_record, shape, length, width, m_placedTabs);
        return;
    }
    // The record's own tabs, whose markers are shown.
    const std::vector<SupportTabInfo> before = m_tabGet(*m_record);
    std::vector<SupportTabInfo> tabs = before;
    TabPickHooks::reshape()(shape, length, width, tabs);
    bool changed = false;
    // Both lists are read with one index, so reshape has to keep the number and order of the tabs.
    for (std::size_t i = 0; i < tabs.size(); ++i)
        changed = changed || tabs[i].shape != before[i].shape ||
                  tabs[i].length != before[i].length || tabs[i].width != before[i].width;
    // An edit that leaves the tabs as they were, or a record without tabs, must not reset the path
    // state or mark the project modified.
    if (!changed)
        return;
    m_tabSet(*m_record, tabs);
    m_record->setPathState(0);
    m_project.setProjectModified(true);
}

void BasePathWgt::toggleTabPlacement()
{
    if (m_placingTabs) {
        finishTabPlacement();
        return;
    }
    if (!m_record || !m_realRecord || !m_tabGet)
        return;
    // Placing starts from the record's present tabs, because finishTabPlacement replaces the
    // record's whole list with this one. It is a member since the view goes on writing into it
    // after this method returns.
    m_placedTabs = m_tabGet(*m_record);
    m_placingTabs = true;
    m_addTabs->setText(tr(Texts::kExitAddTabs));
    if (TabPickHooks::start()) {
        TabPickHooks::start()(*m_record, int(fieldValue(QStringLiteral("comboBox_tabShape"))),
                              float(fieldValue(QStringLiteral("doubleSpinBox_tabWidth"))),
                              float(fieldValue(QStringLiteral("doubleSpinBox_tabHeight"))),
                              m_placedTabs);
    }
}

// Does nothing outside placing, so closing, loading, calculating and clearing can all call it
// first without a test of their own.
void BasePathWgt::finishTabPlacement()
{
    if (!m_placingTabs)
        return;
    m_placingTabs = false;
    m_addTabs->setText(tr(Texts::kAddTabs));
    // The view is stopped before the list is stored, so no click can change the list after the
    // record has received it.
    if (TabPickHooks::stop())
        TabPickHooks::stop()();
    if (m_record && m_tabSet) {
        m_tabSet(*m_record, m_placedTabs);
        m_record->setPathState(0);
        m_project.setProjectModified(true);
    }
}

void BasePathWgt::clearTabs()
{
    // Placing has to end first. Otherwise its later end would store m_placedTabs over the emptied
    // list and bring the cleared tabs back.
    finishTabPlacement();
    if (!m_record || !m_realRecord || !m_tabSet)
        return;
    if (TabPickHooks::clearMarkers())
        TabPickHooks::clearMarkers()(*m_record);
    m_tabSet(*m_record, {});
    m_record->setPathState(0);
    m_project.setProjectModified(true);
}

void BasePathWgt::addBlockAtTop(QWidget *block)
{
    m_body->insertWidget(0, block);
}

void BasePathWgt::addNote(const QString &text)
{
    auto *note = new QLabel(text, this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    m_body->insertWidget(m_body->count() - 1, note);
}

// Takes over the record. If the setup wants no defaults or they cannot be read, the record is
// dropped on return and the dialog stays as it was.
void BasePathWgt::loadDefaults(std::unique_ptr<Paths> record)
{
    if (!m_setup.loadDefaults || !record)
        return;
    if (!record->loadDefaultParams())
        return;
    // Must be set before loadPathInfo, which recognises the defaults by comparing its argument
    // with this pointer.
    m_defaultRecord = std::move(record);
    loadPathInfo(m_defaultRecord.get());
    m_realRecord = false;
    m_calculate->setEnabled(false);
}

QVector<OperationField> BasePathWgt::fields() const
{
    QVector<OperationField> all;
    for (const FieldSection *section : m_sections)
        all += section->fields();
    return all;
}

QWidget *BasePathWgt::control(const QString &objectName) const
{
    for (const FieldSection *section : m_sections) {
        if (QWidget *widget = section->control(objectName))
            return widget;
    }
    // Finds what the field blocks do not hold, such as the buttons, the name edit and controls
    // inside the shared sections, at any depth below the dialog.
    return findChild<QWidget *>(objectName);
}

// Writes to each block that has a control of this name, while fieldValue reads the first one only.
// An unknown name is ignored here and reads as 0.0 there, which looks the same as a true zero.
void BasePathWgt::setFieldValue(const QString &objectName, double value)
{
    for (FieldSection *section : m_sections) {
        if (section->control(objectName))
            section->setValue(objectName, value);
    }
}

double BasePathWgt::fieldValue(const QString &objectName) const
{
    for (const FieldSection *section : m_sections) {
        if (section->control(objectName))
            return section->value(objectName);
    }
    return 0.0;
}

QString BasePathWgt::titleText() const
{
    return m_nameEdit ? m_nameEdit->text() : QString();
}

void BasePathWgt::setTitleText(const QString &text)
{
    if (m_nameEdit)
        m_nameEdit->setText(text);
}

void BasePathWgt::loadPathInfo(Paths *record)
{
    if (!record)
        return;
    // Has to come before m_record changes: placing ends by writing to m_record, and the tabs
    // belong to the record shown until now.
    finishTabPlacement();
    m_loadingRecord = true;
    m_record = record;
    m_realRecord = record != m_defaultRecord.get();
    m_calculate->setEnabled(m_realRecord);
    // The user's part of the name follows the tool prefix; a name without one is shown
    // whole, so that Calculate does not wipe it.
    const QString name = record->getPathName();
    const int close = name.indexOf(QLatin1Char(']'));
    // "[T3,12]Rough" has its bracket at index 6, so the text from 7 on, "Rough", is shown. The
    // prefix is built anew by fullName.
    m_nameEdit->setText(close >= 0 ? name.mid(close + 1) : name);
    if (m_toolSection)
        m_toolSection->loadPathParams(record);
    for (PathSectionWidget *section : qAsConst(m_paramSections))
        section->loadPathParams(record);
    for (FieldSection *section : qAsConst(m_sections))
        section->loadPathParams(record);
    // With all sections loaded, the spiral choice is matched to the record's ramping directly,
    // without the questions that a click by the user would raise.
    if (m_linkedRamping) {
        const bool ramping = m_linkedRamping->isRampingChecked();
        if (m_linkedLayers)
            m_linkedLayers->setSpiralEnabled(!ramping);
        if (m_linkedSpiral)
            m_linkedSpiral->setSpiralEnabled(!ramping);
    }
    for (PathSectionWidget *section : qAsConst(m_paramSections))
        section->bindFoldPath(QString::fromStdString(record->getId()));
    // Comes after the sections so that a derived dialog can adjust controls that already hold the
    // record's values, still under m_loadingRecord.
    loadOwnValues(record);
    m_loadingRecord = false;
}

// For tools 3 and 12 and the text "Rough", FirstTool gives "[T3]Rough" and AllTools gives
// "[T3,12]Rough". With NamePrefix::None, no tool section or an empty tool list, the text stands
// alone.
QString BasePathWgt::fullName() const
{
    QString prefix;
    if (m_toolSection && !m_toolSection->tools().isEmpty()) {
        const QList<Tool> &tools = m_toolSection->tools();
        if (m_setup.prefix == NamePrefix::FirstTool) {
            prefix = QStringLiteral("[T%1]").arg(tools.first().getToolNumber());
        } else if (m_setup.prefix == NamePrefix::AllTools) {
            QStringList numbers;
            for (const Tool &tool : tools)
                numbers << QString::number(tool.getToolNumber());
            prefix = QStringLiteral("[T") + numbers.join(QLatin1Char(',')) + QLatin1Char(']');
        }
    }
    return prefix + m_nameEdit->text();
}

// Runs in a fixed order: end tab placement, check the tools, check the dialog's own values, and
// only then write name, tools and sections and ask for the toolpath. A failed check returns with
// the dialog still open.
void BasePathWgt::calculate()
{
    if (!m_record || !m_realRecord)
        return;
    finishTabPlacement();
    // Some types store depth and safe position ahead of the checks, so those two are in the record
    // even if a check below then stops the calculation. They are written again with the other
    // sections when it goes on.
    if (m_setup.depthBeforeToolCheck) {
        for (PathSectionWidget *section : qAsConst(m_paramSections)) {
            if (qobject_cast<PathDepthWidget *>(section) || qobject_cast<PathSafePositionWidget *>(section))
                section->savePathParams(m_record);
        }
    }
    if (m_toolSection && !m_toolSection->validateTools(m_record))
        return;
    const QString problem = checkValues();
    if (!problem.isEmpty()) {
        SectionModals::warn(this, tr(Texts::kTips), problem);
        return;
    }
    m_record->setPathName(fullName());
    if (m_toolSection)
        m_toolSection->savePathParams(m_record);
    // The strategy section maps by the record's type, so the type is in place first.
    m_record->setType(m_setup.type);
    // A section the dialog hid for the record's choices writes nothing.
    for (PathSectionWidget *section : qAsConst(m_paramSections)) {
        if (!section->isHidden())
            section->savePathParams(m_record);
    }
    for (FieldSection *section : qAsConst(m_sections))
        section->savePathParams(m_record);
    // The derived dialog writes last, so its values win over what a section stored for the same
    // parameter.
    saveOwnValues(m_record);
    // Set once more so that the record leaves with the dialog's type whatever the saves above did
    // to it.
    m_record->setType(m_setup.type);
    // The record now differs from its toolpath, whatever the work area answers.
    m_record->setPathState(0);
    m_project.setProjectModified(true);
    // A signal with a return value yields 0 when nothing is connected, which would read as
    // "applied". The test turns that case into -1, so the dialog does not go back to the list.
    const bool heard = isSignalConnected(QMetaMethod::fromSignal(&BasePathWgt::sigApplyPath));
    const std::int32_t answer = heard ? emit sigApplyPath(m_record) : -1;
    if (answer == 0)
        emit sigBackToPathList(m_record);
}

void BasePathWgt::closeDialog()
{
    // Tabs placed by hand stay as placed (closeEvent ends the placing).
    close();
    // Null says that no record was applied; calculate sends the record itself. The signal follows
    // close(), so tabs being placed are already stored when a receiver reacts.
    emit sigBackToPathList(nullptr);
}

void BasePathWgt::on_btnMainCalculate_clicked()
{
    calculate();
}

void BasePathWgt::on_pushButton_cancel_clicked()
{
    closeDialog();
}

void BasePathWgt::sltReturnPathList()
{
    closeDialog();
}

// Typing renames the record at once, without waiting for Calculate. The prefix comes from the
// tools stored in the record, not from those chosen in the tool section, which reach the record
// only with Calculate. The path state is left alone.
void BasePathWgt::sltPathNameChanged(const QString &title)
{
    if (!m_record || !m_realRecord)
        return;
    const QString name = m_record->formatToolNumbers() + title;
    m_record->setPathName(name);
    m_project.setCurrentPath(m_record);
    m_project.setProjectModified(true);
    emit sigChangePathName(m_record->getId(), name);
}

void BasePathWgt::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslateCommon();
    }
}
