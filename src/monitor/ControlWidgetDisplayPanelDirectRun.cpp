// The direct run of the job page: the job run settings at a glance, each with its switch and
// a way into its step, and a Run that takes the run button's checks.
#include "ControlWidgetDisplayPanel.h"

#include <jobui/GCodeHeaderInfo.h>
#include <jobui/JobRunSettings.h>
#include <jobui/MachineDiagramWidget.h>
#include <jobui/MachiningTaskManager.h>
#include <jobui/WorkOriginAnchors.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

namespace {

QCheckBox *makeSwitch(QWidget *parent, const char *name)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    // Equal minimum and maximum pin the width, so the switches of the different rows line up.
    box->setMinimumWidth(30);
    box->setMaximumWidth(30);
    return box;
}

QPushButton *makeSetButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    button->setMinimumHeight(25);
    return button;
}

QLabel *makeInfo(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumHeight(16);
    return label;
}

// A step's button over its summary, the switch beside both.
QGridLayout *switchGrid(QPushButton *button, QCheckBox *box, QLabel *info)
{
    auto *grid = new QGridLayout;
    grid->addWidget(button, 0, 0);
    // Row 0, column 1, spanning two rows and one column, which centres the switch against the
    // button and its summary.
    grid->addWidget(box, 0, 1, 2, 1);
    grid->addWidget(info, 1, 0);
    return grid;
}

} // namespace

// Builds the page without texts, which retranslateDirectRun fills in. The caller has to put the
// returned page at index 1 of stackedMachineTask, the index isDirectRunShown tests for.
QWidget *ControlWidgetDisplayPanel::buildDirectRun(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("page_2"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 10);
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    // The content follows the width of the scroll area instead of keeping its own size.
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto *rows = new QVBoxLayout(content);
    rows->setSpacing(12);
    rows->setContentsMargins(0, 0, 0, 0);

    btnSummaryOrigin = makeSetButton(content, "btnSetWorkOrigin");
    lblOriginInfo = makeInfo(content, "lblOriginInfo");
    rows->addWidget(btnSummaryOrigin);
    rows->addWidget(lblOriginInfo);

    auto *scanRow = new QHBoxLayout;
    lblScanMargin = makeInfo(content, "label_2");
    lblScanMargin->setMinimumWidth(100);
    chkSwitchScanMargin = makeSwitch(content, "chkSwitchScanMargin");
    scanRow->addWidget(lblScanMargin);
    scanRow->addStretch(1);
    scanRow->addWidget(chkSwitchScanMargin);
    rows->addLayout(scanRow);

    btnSetAutoLeveling = makeSetButton(content, "btnSetAutoLeveling");
    chkSwitchLeveling = makeSwitch(content, "chkSwitchLeveling");
    lblLevelingInfo = makeInfo(content, "lblLevelingInfo");
    rows->addLayout(switchGrid(btnSetAutoLeveling, chkSwitchLeveling, lblLevelingInfo));
    btnSetAutoZProbe = makeSetButton(content, "btnSetAutoZProbe");
    chkSwitchZProbe = makeSwitch(content, "chkSwitchZProbe");
    lblZProbeInfo = makeInfo(content, "lblZProbeInfo");
    rows->addLayout(switchGrid(btnSetAutoZProbe, chkSwitchZProbe, lblZProbeInfo));

    auto *line = new QFrame(content);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    rows->addWidget(line);
    rows->addStretch(1);
    scroll->setWidget(content);
    // Back and Run are added below the scroll area, not inside it, so they stay in reach however
    // far the settings are scrolled.
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    btnBack = new QPushButton(page);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setMinimumHeight(32);
    btnDirectMainRun = new QPushButton(page);
    btnDirectMainRun->setObjectName(QStringLiteral("btnDirectMainRun"));
    btnDirectMainRun->setMinimumHeight(32);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnDirectMainRun);
    column->addLayout(buttons);

    connect(btnSummaryOrigin, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::on_btnSetWorkOrigin_clicked);
    connect(btnSetAutoLeveling, &QPushButton::clicked, this,
            &ControlWidgetDisplayPanel::on_btnSetAutoLeveling_clicked);
    connect(btnSetAutoZProbe, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::on_btnSetAutoZProbe_clicked);
    // Only the levelling switch needs a handler, as it governs the Z probe switch; the other two
    // are simply read when the run starts.
    connect(chkSwitchLeveling, &QCheckBox::clicked, this, &ControlWidgetDisplayPanel::on_chkSwitchLeveling_clicked);
    connect(btnBack, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::on_btnBack_clicked);
    connect(btnDirectMainRun, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::on_btnDirectMainRun_clicked);
    return page;
}

// m_jobPage must exist before this call, since its signal is connected here.
QLayout *ControlWidgetDisplayPanel::buildDirectRunHeader(QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_28"));
    row->setSpacing(10);
    labelMachineTask = new QLabel(parent);
    labelMachineTask->setObjectName(QStringLiteral("label_machineTask"));
    btnDirectRun = new QPushButton(parent);
    btnDirectRun->setObjectName(QStringLiteral("btnTxt_directRun"));
    btnDirectRun->setMinimumSize(100, 32);
    btnDirectRun->setMaximumHeight(32);
    btnDirectCancel = new QPushButton(parent);
    btnDirectCancel->setObjectName(QStringLiteral("btnTxt_directCancel"));
    btnDirectCancel->setMinimumSize(70, 32);
    btnDirectCancel->setMaximumHeight(32);
    row->addWidget(labelMachineTask);
    row->addStretch(1);
    row->addWidget(btnDirectRun);
    row->addWidget(btnDirectCancel);
    connect(btnDirectRun, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::on_btnTxt_directRun_clicked);
    connect(btnDirectCancel, &QPushButton::clicked, this,
            &ControlWidgetDisplayPanel::on_btnTxt_directCancel_clicked);
    connect(m_jobPage, &MachiningTaskManager::sigWizardDirectRunAllowed, this,
            &ControlWidgetDisplayPanel::onWizardDirectRunAllowed);
    return row;
}

// Dereferences widgets of both the page and the header, so both must be built first. The summary
// is refreshed last because its lines are composed from translated text.
void ControlWidgetDisplayPanel::retranslateDirectRun()
{
    labelMachineTask->setText(tr("Start Machining Task"));
    btnDirectRun->setText(tr("Run Directly"));
    btnDirectCancel->setText(tr("Cancel"));
    btnSummaryOrigin->setText(tr("Work Origin   >"));
    lblScanMargin->setText(tr("Scan Margin"));
    btnSetAutoLeveling->setText(tr("Auto Leveling   >"));
    btnSetAutoZProbe->setText(tr("Auto Z Probe   >"));
    btnBack->setText(tr("<   Back"));
    btnDirectMainRun->setText(tr("Run"));
    updateRunSummary();
}

// Index 1 counts only while the job page itself is shown. The button handlers use this to ignore
// clicks that arrive too late.
bool ControlWidgetDisplayPanel::isDirectRunShown() const
{
    return isJobPageShown() && stackedMachineTask->currentIndex() == 1;
}

void ControlWidgetDisplayPanel::showDirectRunButton()
{
    // A rotary program hides the button altogether; for other programs it stays visible and is
    // greyed while the wizard does not allow a direct run.
    btnDirectRun->setVisible(!programRotary);
    btnDirectRun->setEnabled(directRunAllowed && !programRotary);
}

void ControlWidgetDisplayPanel::on_btnTxt_directRun_clicked()
{
    // A rotary job needs its set-up steps; a queued click after the page closed does nothing.
    if (programRotary || !isJobPageShown() || isDirectRunShown())
        return;
    // Rotary programs were turned away above, so the levelling row applies to whatever gets here.
    btnSetAutoLeveling->show();
    chkSwitchLeveling->show();
    lblLevelingInfo->show();
    showRunSummary();
}

void ControlWidgetDisplayPanel::on_btnBack_clicked()
{
    stackedMachineTask->setCurrentIndex(0);
    // Worked out afresh from the wizard's page, because showRunSummary disabled the button:
    // returning to PageRun leaves it grey, any other page enables it for a non-rotary program.
    directRunAllowed = m_jobPage->currentPage() != MachiningTaskManager::PageRun;
    showDirectRunButton();
    refreshControlStates();
}

void ControlWidgetDisplayPanel::on_btnTxt_directCancel_clicked()
{
    closeJobPage();
}

void ControlWidgetDisplayPanel::onWizardDirectRunAllowed(bool allowed)
{
    // The answer is stored even while the summary is open, but the button is left alone then, as
    // showRunSummary disabled it on purpose.
    directRunAllowed = allowed;
    if (!isDirectRunShown())
        showDirectRunButton();
}

void ControlWidgetDisplayPanel::updateRunSummary()
{
    // Does nothing until buildDirectRun has made the labels.
    if (!lblOriginInfo)
        return;
    const jobui::JobRunSettings &settings = jobui::jobRunSettings();
    const auto anchor = jobui::anchorFromCode(settings.originReference);
    // A reference code that matches no anchor is shown as Anchor1.
    const QString anchorText = jobui::anchorName(anchor.value_or(jobui::WorkOriginAnchor::Anchor1));
    // Offsets of 1.5 and -2 read "(1.500, -2.000) from " followed by the anchor's name.
    lblOriginInfo->setText(tr("(%1, %2) from ")
                               .arg(settings.originOffsetX, 0, 'f', 3)
                               .arg(settings.originOffsetY, 0, 'f', 3)
                           + anchorText);
    // Zero or a negative number counts as not set and shows the default; the same goes for the Y
    // points and the height. The stored settings are not changed.
    const int nx =
        settings.levelingPointsX > 0 ? settings.levelingPointsX : jobui::kDefaultLevelingPoints;
    const int ny =
        settings.levelingPointsY > 0 ? settings.levelingPointsY : jobui::kDefaultLevelingPoints;
    const int height =
        settings.clearanceHeight > 0 ? settings.clearanceHeight : jobui::kDefaultClearanceHeight;
    lblLevelingInfo->setText(tr("X Points:%1 Y Points: %2 Height: %3").arg(nx).arg(ny).arg(height));
    // Two decimals here against three for the work origin. Reference 1 reads as the work origin,
    // every other value as the path origin.
    lblZProbeInfo->setText(tr("(%1, %2) from ")
                               .arg(settings.zProbeOffsetX, 0, 'f', 2)
                               .arg(settings.zProbeOffsetY, 0, 'f', 2)
                           + (settings.zProbeReference == 1 ? tr("Work Origin") : tr("Path Origin")));
}

// Copies the settings into the switches. setChecked does not emit clicked, so the rule of
// on_chkSwitchLeveling_clicked has to be applied here as well: with autoLeveling on and autoZProbe
// off, the Z probe switch still ends up checked and locked.
void ControlWidgetDisplayPanel::loadRunSummarySwitches()
{
    const jobui::JobRunSettings &settings = jobui::jobRunSettings();
    chkSwitchScanMargin->setChecked(settings.scanMargin);
    chkSwitchLeveling->setChecked(settings.autoLeveling);
    chkSwitchZProbe->setChecked(settings.autoZProbe || settings.autoLeveling);
    chkSwitchZProbe->setEnabled(!settings.autoLeveling);
    btnSetAutoZProbe->setEnabled(true);
}

void ControlWidgetDisplayPanel::on_chkSwitchLeveling_clicked(bool checked)
{
    // Levelling probes the surface, the Z probe with it.
    if (checked)
        chkSwitchZProbe->setChecked(true);
    // Turning levelling off only unlocks the Z probe switch; its tick stays until the user removes
    // it.
    chkSwitchZProbe->setEnabled(!checked);
    btnSetAutoZProbe->setEnabled(true);
}

// Leaves the summary for a single step of the wizard, opened in Settings mode. Once the stack is
// back at index 0, isDirectRunShown is false, so a second queued click returns at the guard.
void ControlWidgetDisplayPanel::startSummaryTask(int page, bool fourAxis)
{
    if (!isDirectRunShown())
        return;
    stackedMachineTask->setCurrentIndex(0);
    m_jobPage->setDiagram(diagram);
    // The last argument tells the wizard whether a program file is loaded.
    m_jobPage->startTask(page, MachiningTaskManager::Settings, fourAxis, programHeaderInfo(),
                         !gcodeFilePath.isEmpty());
    refreshControlStates();
}

void ControlWidgetDisplayPanel::on_btnSetWorkOrigin_clicked()
{
    startSummaryTask(MachiningTaskManager::PageSetOrigin, programRotary);
}

void ControlWidgetDisplayPanel::on_btnSetAutoLeveling_clicked()
{
    // Levelling is not offered for rotary programs, hence the fixed false for four axes. The Z
    // probe button opens the same page but passes programRotary on.
    if (!programRotary)
        startSummaryTask(MachiningTaskManager::PageAutoProbe, false);
}

void ControlWidgetDisplayPanel::on_btnSetAutoZProbe_clicked()
{
    startSummaryTask(MachiningTaskManager::PageAutoProbe, programRotary);
}

void ControlWidgetDisplayPanel::showRunSummary()
{
    if (!isJobPageShown())
        return;
    m_jobPage->setDiagram(diagram);
    // Comes before the two calls below, which read the shared job settings. Reloading the switches
    // discards any flips made on an earlier visit that were not saved.
    m_jobPage->applyTaskSettings(programRotary, programHeaderInfo());
    loadRunSummarySwitches();
    updateRunSummary();
    stackedMachineTask->setCurrentIndex(1);
    btnDirectRun->setEnabled(false);
    refreshControlStates();
}

// Reads the switches as they stand, not the stored settings, so a flip on this page counts for
// this run. The arguments are three plain bools in the order scan margin, Z probe, levelling;
// swapping them would still compile.
OperationRunConfig ControlWidgetDisplayPanel::directRunConfig() const
{
    return runConfigWith(chkSwitchScanMargin->isChecked(), chkSwitchZProbe->isChecked(),
                         chkSwitchLeveling->isChecked());
}

void ControlWidgetDisplayPanel::on_btnDirectMainRun_clicked()
{
    if (!isDirectRunShown() || programRotary)
        return;
    if (isConnected() && !gcodeFilePath.isEmpty()) {
        // The bounds are handed over before the tool rack question is asked. Without a connection
        // or a program the question is skipped, and startJobWith decides alone.
        m_jobPage->setProgramBounds(programBounds);
        if (!m_jobPage->confirmToolRackRisk(programRotary))
            return;
    }
    // Taken once, so the job and the option lamps are given the same choices.
    const OperationRunConfig config = directRunConfig();
    // A start that fails leaves the summary open with its switches untouched, ready for another
    // try.
    if (!startJobWith(config))
        return;
    // Reached only after a successful start, so the lamps do not show options of a job that was
    // refused.
    setRunOptionLamps(config.bScanMargin, config.bAutoZProbe, config.bAutoLeveling);
    closeJobPage();
}
