/*
 * Lets the user set the work origin either as a base point plus an offset or through an XYZ probe
 * command, one stack page for each. The machine status is fetched afresh through a callable
 * whenever it is needed. revalidate is the centre of the class: it decides which base points can
 * be chosen, sets the offset limits, moves the choice if it is no longer allowed and refills the
 * offsets. It runs at construction, on each show and when four-axis mode changes. The result
 * leaves by signal; nothing is sent to the machine here.
 */
#include "OperationDetailsCfgWorkOriginDlg.h"

#include "OperationRunConfig.h"
#include "WorkOriginAnchors.h"

#include <machine/CNCStateManager.h>
#include <widgets/MenuTitleWdg.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Radio object names in code order 1..4.
constexpr const char *kAnchorButtonNames[4] = {"radioButton_Anchor1", "radioButton_Anchor2",
                                               "radioButton_CurrentPos", "radioButton_4AxisOrigin"};

} // namespace

// An empty source falls back to the shared CNCStateManager; a caller can pass its own to feed the
// dialog another status. The callable is kept and called again later, so whatever it captures must
// outlive the dialog.
OperationDetailsCfgWorkOriginDlg::OperationDetailsCfgWorkOriginDlg(QWidget *parent, StatusSource source)
    : QDialog(parent)
    , status(source ? std::move(source) : StatusSource([] { return CNCStateManager::instance().machineStatus(); }))
{
    // Comes first because the two calls after it dereference the widgets it creates.
    buildForm();
    retranslate();
    revalidate();
}

OperationDetailsCfgWorkOriginDlg::~OperationDetailsCfgWorkOriginDlg() = default;

void OperationDetailsCfgWorkOriginDlg::buildForm()
{
    setObjectName(QStringLiteral("OperationDetailsCfgWorkOriginDlg"));
    setFixedWidth(500);
    setMinimumHeight(376);
    auto *layout = new QVBoxLayout(this);
    widget_title = new MenuTitleWdg(this);
    widget_title->setObjectName(QStringLiteral("widget_title"));
    widget_title->setFixedHeight(42);
    widget_title->setContentsMargins(16, 12, 16, 0);
    widget_title->setCloseButtonVisible(false);
    layout->addWidget(widget_title);

    auto *pages = new QHBoxLayout;
    pages->addStretch();
    const auto pageButton = [&](const char *name) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setMinimumSize(210, 32);
        pages->addWidget(button);
        return button;
    };
    pushButton_AutoSetByOffect = pageButton("pushButton_AutoSetByOffect");
    pushButton_SetByXYZProbe = pageButton("pushButton_SetByXYZProbe");
    pages->addStretch();
    layout->addLayout(pages);
    // The stack shows its first page by default, so button and page agree from the start without a
    // click.
    pushButton_AutoSetByOffect->setChecked(true);

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    auto *page = new QWidget(stackedWidget);
    page->setObjectName(QStringLiteral("page"));
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(24, 18, 24, 0);
    for (int i = 0; i < 4; ++i) {
        anchorButtons[i] = new QRadioButton(page);
        anchorButtons[i]->setObjectName(QLatin1String(kAnchorButtonNames[i]));
        // Two per row: index 2 lands in row 1, column 0, and index 3 beside it.
        grid->addWidget(anchorButtons[i], i / 2, i % 2);
    }
    // Checked before the toggled connections are made, so no offsets are filled while the form is
    // half built; revalidate does that after the build.
    anchorButtons[0]->setChecked(true);
    const auto spin = [&](const char *name, int decimals, double value) {
        auto *box = new UnitDoubleSpinBox(this);
        box->setObjectName(QLatin1String(name));
        box->setFixedSize(96, 32);
        box->setUnitText(QString());
        // Decimals go in before the value, so 3.175 is set with three decimals already in force.
        box->setDecimals(decimals);
        box->setValue(value);
        return box;
    };
    label_OffsetX = new QLabel(page);
    label_OffsetY = new QLabel(page);
    doubleSpin_X_Offset = spin("doubleSpin_X_Offset", 3, 0);
    doubleSpin_Y_Offset = spin("doubleSpin_Y_Offset", 3, 0);
    grid->addWidget(label_OffsetX, 2, 0);
    grid->addWidget(doubleSpin_X_Offset, 2, 1);
    grid->addWidget(label_OffsetY, 3, 0);
    grid->addWidget(doubleSpin_Y_Offset, 3, 1);
    label_Prompt = new QLabel(page);
    label_Prompt->setObjectName(QStringLiteral("label_Prompt"));
    label_Prompt->setWordWrap(true);
    grid->addWidget(label_Prompt, 4, 0, 1, 2);
    stackedWidget->addWidget(page);

    auto *page2 = new QWidget(stackedWidget);
    page2->setObjectName(QStringLiteral("page_2"));
    auto *grid2 = new QGridLayout(page2);
    grid2->setContentsMargins(24, 18, 24, 0);
    label_ProbeHeight = new QLabel(page2);
    label_ToolDiameter = new QLabel(page2);
    doubleSpin_ProbeHeight = spin("doubleSpin_ProbeHeight", 0, 9);
    doubleSpin_ToolDiameter = spin("doubleSpin_ToolDiameter", 3, 3.175);
    // The lower limits of 1 and 0.001 keep zero out of the probe command. The start values are set
    // again below, once these limits apply.
    doubleSpin_ProbeHeight->setRange(1, jobui::kMaxProbeHeightMm);
    doubleSpin_ToolDiameter->setRange(0.001, jobui::kMaxProbeToolDiameterMm);
    doubleSpin_ProbeHeight->setValue(9);
    doubleSpin_ToolDiameter->setValue(3.175);
    grid2->addWidget(label_ProbeHeight, 0, 0);
    grid2->addWidget(doubleSpin_ProbeHeight, 0, 1);
    grid2->addWidget(label_ToolDiameter, 1, 0);
    grid2->addWidget(doubleSpin_ToolDiameter, 1, 1);
    label_Prompt_2 = new QLabel(page2);
    label_Prompt_2->setObjectName(QStringLiteral("label_Prompt_2"));
    label_Prompt_2->setWordWrap(true);
    grid2->addWidget(label_Prompt_2, 2, 0, 1, 2);
    stackedWidget->addWidget(page2);
    layout->addWidget(stackedWidget, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    pushButton_Details_Cancel = new QPushButton(this);
    pushButton_Details_Cancel->setObjectName(QStringLiteral("pushButton_Details_Cancel"));
    btnTxtMain_Details_OK = new QPushButton(this);
    btnTxtMain_Details_OK->setObjectName(QStringLiteral("btnTxtMain_Details_OK"));
    for (QPushButton *b : {pushButton_Details_Cancel, btnTxtMain_Details_OK}) {
        b->setFixedWidth(104);
        b->setMinimumHeight(32);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);

    for (int i = 0; i < 4; ++i) {
        const int code = i + 1;
        // toggled fires for the button that loses the check as well as the one that gains it; only
        // the latter may fill the offsets. The code is captured by value because it belongs to one
        // pass of the loop.
        connect(anchorButtons[i], &QRadioButton::toggled, this, [this, code](bool checked) {
            if (checked)
                fillOffsets(code);
        });
    }
    connect(pushButton_AutoSetByOffect, &QPushButton::clicked, this,
            &OperationDetailsCfgWorkOriginDlg::on_pushButton_AutoSetByOffect_clicked);
    connect(pushButton_SetByXYZProbe, &QPushButton::clicked, this,
            &OperationDetailsCfgWorkOriginDlg::on_pushButton_SetByXYZProbe_clicked);
    connect(pushButton_Details_Cancel, &QPushButton::clicked, this,
            &OperationDetailsCfgWorkOriginDlg::on_pushButton_Details_Cancel_clicked);
    connect(btnTxtMain_Details_OK, &QPushButton::clicked, this,
            &OperationDetailsCfgWorkOriginDlg::on_btnTxtMain_Details_OK_clicked);
}

void OperationDetailsCfgWorkOriginDlg::retranslate()
{
    setWindowTitle(tr("Work Origin"));
    widget_title->setTitle(tr("Operation details"));
    pushButton_AutoSetByOffect->setText(tr("Auto-Set By Offset"));
    pushButton_SetByXYZProbe->setText(tr("Set By XYZ Probe"));
    anchorButtons[0]->setText(tr("Anchor1"));
    anchorButtons[1]->setText(tr("Anchor2"));
    anchorButtons[2]->setText(tr("Current Pos"));
    anchorButtons[3]->setText(tr("4Axis Origin"));
    label_OffsetX->setText(tr("X Offset:"));
    label_OffsetY->setText(tr("Y Offset:"));
    label_Prompt->setText(tr("Note: Work origin will be set immediately when clicking OK."));
    label_ProbeHeight->setText(tr("Probe Height:"));
    label_ToolDiameter->setText(tr("Tool Diameter:"));
    label_Prompt_2->setText(tr("Note. Please make sure the probe is stably positioned and the magnethead is \nattached to the tool"));
    pushButton_Details_Cancel->setText(tr("Cancel"));
    btnTxtMain_Details_OK->setText(tr("OK"));
}

void OperationDetailsCfgWorkOriginDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// In four-axis mode only code 4 can be chosen and Y is locked; otherwise codes 1 to 3 are offered.
// revalidate also refills the offsets, so values typed before the switch are replaced.
void OperationDetailsCfgWorkOriginDlg::setFourAxisMode(bool isFourAxis)
{
    fourAxis = isFourAxis;
    revalidate();
}

// The order matters: anchorIndex reads the enabled states set here, and the offset ranges must fit
// the present bed before fillOffsets writes values into the boxes.
void OperationDetailsCfgWorkOriginDlg::revalidate()
{
    const CNCStatus now = status();
    const int model = now.info.modelCode;
    // Q7 and Q7Pro are not offered Anchor2; if it was checked, the choice falls back to code 1.
    const bool noAnchor2 = model == int(MachineModel::Q7) || model == int(MachineModel::Q7Pro);
    anchorButtons[0]->setEnabled(!fourAxis);
    anchorButtons[1]->setEnabled(!fourAxis && !noAnchor2);
    anchorButtons[2]->setEnabled(!fourAxis);
    anchorButtons[3]->setEnabled(fourAxis);
    doubleSpin_Y_Offset->setEnabled(!fourAxis);
    setOffsetRanges(now);
    const int code = anchorIndex();
    // When this changes the choice, toggled runs fillOffsets by itself. When the button was
    // already checked no signal comes, so the call below is what refreshes the offsets.
    anchorButtons[code - 1]->setChecked(true);
    fillOffsets(code);
}

// A bed size of 400 allows offsets from -800 to 800. A size of 0 or less collapses the range to 0,
// which leaves no offset to enter on that axis.
void OperationDetailsCfgWorkOriginDlg::setOffsetRanges(const CNCStatus &now)
{
    // An offset never reaches beyond the bed from any base point.
    const double x = now.geometry.worksizeX > 0 ? 2 * now.geometry.worksizeX : 0;
    const double y = now.geometry.worksizeY > 0 ? 2 * now.geometry.worksizeY : 0;
    doubleSpin_X_Offset->setRange(-x, x);
    doubleSpin_Y_Offset->setRange(-y, y);
}

// Returns the checked code if its button is enabled, else the lowest enabled one. With code 1
// checked and four-axis mode switched on, only the last button is enabled and the result is 4.
// Callers subtract 1 to index anchorButtons, so the result must stay within 1 to 4.
int OperationDetailsCfgWorkOriginDlg::anchorIndex() const
{
    for (int i = 0; i < 4; ++i) {
        if (anchorButtons[i]->isChecked() && anchorButtons[i]->isEnabled())
            return i + 1;
    }
    for (int i = 0; i < 4; ++i) {
        if (anchorButtons[i]->isEnabled())
            return i + 1;
    }
    // Reached when no button is enabled, which also happens while a parent widget is disabled, as
    // isEnabled() takes parents into account.
    return jobui::anchorCode(jobui::WorkOriginAnchor::Anchor1);
}

// Writes the offsets that belong to a base point; a code that matches no anchor leaves the boxes
// as they are.
void OperationDetailsCfgWorkOriginDlg::fillOffsets(int code)
{
    const auto anchor = jobui::anchorFromCode(code);
    if (!anchor)
        return;
    // Measured from the current position, an offset of zero puts the origin right there, so the
    // status is not needed.
    if (*anchor == jobui::WorkOriginAnchor::CurrentPosition) {
        doubleSpin_X_Offset->setValue(0);
        doubleSpin_Y_Offset->setValue(0);
        return;
    }
    const CNCStatus now = status();
    // Keeps the present work origin until the user edits the offsets.
    const QPointF offset = jobui::currentWorkOrigin(now) - jobui::anchorBasePoint(*anchor, now);
    // With the origin at (50, 40) and the base at (10, 10) the boxes show 40 and 30; base plus
    // offset gives the origin back.
    doubleSpin_X_Offset->setValue(offset.x());
    doubleSpin_Y_Offset->setValue(fourAxis ? 0 : offset.y());
}

void OperationDetailsCfgWorkOriginDlg::showEvent(QShowEvent *event)
{
    // Model, bed size and work origin may have changed since the dialog was built or last shown.
    // Offsets left from an earlier showing are overwritten.
    revalidate();
    QDialog::showEvent(event);
}

void OperationDetailsCfgWorkOriginDlg::on_pushButton_AutoSetByOffect_clicked()
{
    // The indices here and in the probe handler follow the order in which buildForm added the
    // pages.
    stackedWidget->setCurrentIndex(0);
}

void OperationDetailsCfgWorkOriginDlg::on_pushButton_SetByXYZProbe_clicked()
{
    stackedWidget->setCurrentIndex(1);
}

void OperationDetailsCfgWorkOriginDlg::on_pushButton_Details_Cancel_clicked()
{
    emit sigCloseMaskLayer();
    close();
}

void OperationDetailsCfgWorkOriginDlg::on_btnTxtMain_Details_OK_clicked()
{
    // On the probe page the base point and offsets are ignored; only the probe height and tool
    // diameter count.
    if (stackedWidget->currentIndex() == 1) {
        if (const auto command = jobui::xyzProbeCommand(doubleSpin_ProbeHeight->value(),
                                                        doubleSpin_ToolDiameter->value()))
            emit sigXYZProbe(*command);
        close();
        return;
    }
    // A base point disabled since it was chosen is not reported.
    const int code = anchorIndex();
    // anchorIndex returns an unchecked button only when the checked one is disabled. The dialog
    // then stays open with the replacement and its offsets on show, so the user confirms what is
    // reported.
    const bool checkedStillValid = anchorButtons[code - 1]->isChecked();
    if (!checkedStillValid) {
        revalidate();
        return;
    }
    // Y is forced to 0 in four-axis mode, matching fillOffsets. The values leave by signal because
    // close() ends a visible QDialog as rejected, even after OK.
    emit sigAnchorConfigured(code, doubleSpin_X_Offset->value(), fourAxis ? 0 : doubleSpin_Y_Offset->value());
    close();
}
