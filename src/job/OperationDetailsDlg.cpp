/*
 * Builds the dialog that sets up a job and keeps its map, labels and switches in step with the
 * settings. prepareForMode is the entry point: it reads the machine status, replays the stored
 * origin, probe and levelling choices onto the map and enables what the mode allows. Changes from
 * the sub-dialogs arrive in the on...Configured methods, which move the map's points, store the
 * values and rewrite the summaries. A click on the run button gathers that state through
 * runConfig, checks it and emits it; assist switches send their command at once. Program bounds
 * and the four-axis flag belong in place before prepareForMode, which depends on both.
 */
#include "OperationDetailsDlg.h"

#include "JobPageModals.h"
#include "MapPatternWidget.h"
#include "OperationDetailsCfgWorkOriginDlg.h"
#include "WorkOriginAnchors.h"
#include "internal/Log.h"

#include <machine/CNCStateManager.h>

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace {

// Assist rows in form order, with the commands of their switches.
struct AssistRow
{
    // Object names given to the row, its label and its switch in buildForm.
    const char *container;
    const char *label;
    const char *box;
    // Source text only: QT_TRANSLATE_NOOP marks it for the translation files, and retranslate
    // looks it up with tr() under the same context, so the context has to stay the class name.
    const char *text;
    // Sent when the switch is ticked; off is sent when it is cleared.
    const char *on;
    const char *off;
};

// The position in this table is the row's identity. AssistIndex, assistRows, assistSwitches and
// the slot array in buildForm all use the same order, so a row moved or inserted here has to move
// in each of them, or a switch would send another row's command.
constexpr AssistRow kAssistRows[] = {
    {"container_vacuum", "label_vacuum", "chkSwitch_AutoVacuum", QT_TRANSLATE_NOOP("OperationDetailsDlg", "Auto Vacuum"), "M331", "M332"},
    {"container_extout", "label_extout", "chkSwitch_AutoExtOut", QT_TRANSLATE_NOOP("OperationDetailsDlg", "Auto ExtOut"), "M331.3", "M332.3"},
    {"container_blow", "label_blow", "chkSwitch_AutoBlow", QT_TRANSLATE_NOOP("OperationDetailsDlg", "Auto Blow"), "M331.1", "M332.1"},
    {"container_bedclean", "label_bedclean", "chkSwitch_AutoBedClean", QT_TRANSLATE_NOOP("OperationDetailsDlg", "Auto Bed Clean"), "M331.2",
     "M332.2"},
    {"container_staticElecRemoval", "label_staticElecRemoval", "chkSwitch_AutoStaticElecRemoval",
     QT_TRANSLATE_NOOP("OperationDetailsDlg", "Anti-Static "), "M331.4", "M332.4"},
    {"container_delayRecord", "label_AutoDelayRecord", "chkSwitch_AutoDelayRecord", QT_TRANSLATE_NOOP("OperationDetailsDlg", "Auto DelayRecord"),
     "M951", "M952"},
};
// Indexes into kAssistRows and the widget arrays built from it; the values follow the table order.
enum AssistIndex { Vacuum, ExtOut, Blow, BedClean, AntiStatic, DelayRecord };

// The work-origin marker sits this far inside an anchor block's corner.
constexpr double kAnchorMarkInset = 15.0;
// The four-axis work origin lies this far along the rotary axis from the probe point.
constexpr double kFourAxisOriginStep = 10.0;

// True for both Q7 variants. prepareForMode uses it to hide the second anchor and to show the
// delay-record row.
bool isQ7(const CNCStatus &s)
{
    return s.info.modelCode == int(MachineModel::Q7) || s.info.modelCode == int(MachineModel::Q7Pro);
}

// The fixed probe point of the rotary module, machine mm.
QPointF fourAxisProbePoint(const CNCStatus &s)
{
    // Measured from anchor 1 shifted by the rotary offset. With rotationOffsetX 100, anchor1X 10
    // and anchorWidth 50, X comes to 157, or 153 when the lowest bit of modelOptions is set; Y
    // takes no such correction.
    const MachineGeometry &g = s.geometry;
    const double k = (s.info.modelOptions & 1) ? 7.0 : 3.0;
    return QPointF(g.rotationOffsetX + g.anchor1X + g.anchorWidth - k, g.rotationOffsetY + g.anchor1Y + g.anchorWidth);
}

} // namespace

// An empty source falls back to the shared state manager, so status can be called everywhere
// without a check. The form has to exist before the connections, and the connections come after
// the boxes got their initial ticks, so building the form triggers no handler.
OperationDetailsDlg::OperationDetailsDlg(QWidget *parent, StatusSource source)
    : QDialog(parent)
    , status(source ? std::move(source) : StatusSource([] { return CNCStateManager::instance().machineStatus(); }))
{
    // Lets the record travel as a signal argument through queued connections, which look the type
    // up by name.
    qRegisterMetaType<OperationRunConfig>("OperationRunConfig");
    buildForm();
    // Owned here: nothing else would delete it.
    m_workOriginDlg = new OperationDetailsCfgWorkOriginDlg(this, status);
    // With a parent alone the dialog would be tied to this one as it is; the flag is set once
    // here, and the window stays hidden until its Config button opens it.
    m_workOriginDlg->setWindowFlag(Qt::Window);
    m_workOriginDlg->hide();
    connect(m_workOriginDlg, &OperationDetailsCfgWorkOriginDlg::sigAnchorConfigured, this,
            &OperationDetailsDlg::onAnchorConfigured, Qt::UniqueConnection);
    // Signal to signal: probe commands from the origin dialog leave through the same exit as the
    // assist commands.
    connect(m_workOriginDlg, &OperationDetailsCfgWorkOriginDlg::sigXYZProbe, this,
            &OperationDetailsDlg::sigExecCommand, Qt::UniqueConnection);
    // Follows toggled, so ticks set from code move the marker too, unless signals are blocked as
    // in prepareForMode.
    connect(checkBox_ZProbe, &QCheckBox::toggled, m_map, &MapPatternWidget::setRedPointVisible);
    connect(checkBox_scanMargin, &QCheckBox::stateChanged, this, &OperationDetailsDlg::updateMarginDisplay);
    retranslate();
    layOutMap();
}

OperationDetailsDlg::~OperationDetailsDlg() = default;

// Creates the widgets without their captions, which retranslate fills in. Each widget gets a
// parent or enters a layout of one, so Qt deletes it with the dialog.
void OperationDetailsDlg::buildForm()
{
    setObjectName(QStringLiteral("OperationDetailsdlg"));
    setFixedSize(841, 620);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 12);

    auto *title = new QHBoxLayout;
    title->setContentsMargins(16, 0, 16, 0);
    label_Operation_Details = new QLabel(this);
    label_Operation_Details->setObjectName(QStringLiteral("label_Operation_Details"));
    btnImgCloseWindow = new QPushButton(this);
    btnImgCloseWindow->setObjectName(QStringLiteral("btnImgCloseWindow"));
    btnImgCloseWindow->setFixedSize(24, 24);
    btnImgCloseWindow->setText(QStringLiteral("\u2715"));
    title->addWidget(label_Operation_Details);
    title->addStretch();
    title->addWidget(btnImgCloseWindow);
    layout->addLayout(title);
    auto *line = new QLabel(this);
    line->setObjectName(QStringLiteral("label_6"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background-color: rgb(229, 231, 233);"));
    layout->addWidget(line);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(16, 8, 16, 8);
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setMinimumSize(540, 376);
    auto *mapLayout = new QVBoxLayout(label_2);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    m_map = new MapPatternWidget(label_2);
    m_map->setObjectName(QStringLiteral("mapPatternWidget"));
    mapLayout->addWidget(m_map);
    body->addWidget(label_2, 1);

    // Page 0 holds the job settings and page 1 the assist switches. Other methods test and set
    // these pages by number, so the order of the addWidget calls matters.
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    auto *page0 = new QWidget(stackedWidget);
    page0->setObjectName(QStringLiteral("page0Config"));
    auto *page0Layout = new QVBoxLayout(page0);
    page0Layout->setContentsMargins(0, 0, 0, 0);
    auto *widget5 = new QWidget(page0);
    widget5->setObjectName(QStringLiteral("widget_5"));
    widget5->setMinimumWidth(250);
    auto *sections = new QVBoxLayout(widget5);
    page0Layout->addWidget(widget5);

    // Makes one block of the settings page. The block's layout is always a QVBoxLayout, which
    // headingRow relies on.
    const auto section = [&](const char *name) {
        auto *w = new QWidget(widget5);
        w->setObjectName(QLatin1String(name));
        auto *v = new QVBoxLayout(w);
        v->setContentsMargins(0, 4, 0, 4);
        v->setSpacing(4);
        sections->addWidget(w);
        return w;
    };
    const auto heading = [](QWidget *parent, const char *name, int width, int height) {
        auto *b = new QPushButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(width, height);
        b->setFlat(true);
        return b;
    };
    const auto check = [](QWidget *parent, const char *name, bool checked) {
        auto *c = new QCheckBox(parent);
        c->setObjectName(QLatin1String(name));
        c->setFixedSize(20, 20);
        c->setChecked(checked);
        return c;
    };
    const auto summary = [](QWidget *parent, const char *name) {
        auto *l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        l->setMinimumHeight(18);
        // Offsets of several digits and a long base name do not fit one line.
        l->setWordWrap(true);
        return l;
    };
    const auto config = [](QWidget *parent, const char *name) {
        auto *b = new QPushButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(220, 32);
        return b;
    };
    // The cast holds only for widgets made by section(). A null box gives a heading without a
    // tick, as for the work origin, which cannot be switched off.
    const auto headingRow = [](QWidget *w, QPushButton *head, QCheckBox *box) {
        auto *row = new QHBoxLayout;
        if (box)
            row->addWidget(box);
        row->addWidget(head, 1);
        static_cast<QVBoxLayout *>(w->layout())->addLayout(row);
    };

    widget_setWorkOrigin = section("widget_setWorkOrigin");
    pushButton_SetWorkOrigin = heading(widget_setWorkOrigin, "pushButton_SetWorkOrigin", 220, 32);
    pushButton_SetWorkOrigin->setIconSize(QSize(6, 6));
    headingRow(widget_setWorkOrigin, pushButton_SetWorkOrigin, nullptr);
    label_workOrigin = summary(widget_setWorkOrigin, "label_workOrigin");
    widget_setWorkOrigin->layout()->addWidget(label_workOrigin);
    btnBrdrConfigSetWorkOrigin = config(widget_setWorkOrigin, "btnBrdrConfigSetWorkOrigin");
    widget_setWorkOrigin->layout()->addWidget(btnBrdrConfigSetWorkOrigin);

    widget_scanMargin = section("widget_scanMargin");
    pushButton_ScanMargin = heading(widget_scanMargin, "pushButton_ScanMargin", 192, 28);
    checkBox_scanMargin = check(widget_scanMargin, "checkBox_scanMargin", true);
    headingRow(widget_scanMargin, pushButton_ScanMargin, checkBox_scanMargin);

    widget_zProbe = section("widget_zProbe");
    pushButton_AutomaticZAxis = heading(widget_zProbe, "pushButton_AutomaticZAxis", 192, 28);
    checkBox_ZProbe = check(widget_zProbe, "checkBox_ZProbe", true);
    headingRow(widget_zProbe, pushButton_AutomaticZAxis, checkBox_ZProbe);
    label_ZProbe = summary(widget_zProbe, "label_ZProbe");
    widget_zProbe->layout()->addWidget(label_ZProbe);
    btnBrdrConfigAutoZProbe = config(widget_zProbe, "btnBrdrConfigAutoZProbe");
    widget_zProbe->layout()->addWidget(btnBrdrConfigAutoZProbe);

    widget_autoLevel = section("widget_autoLevel");
    pushButton_AutoLeveling = heading(widget_autoLevel, "pushButton_AutoLeveling", 192, 28);
    checkBox_level = check(widget_autoLevel, "checkBox_level", false);
    headingRow(widget_autoLevel, pushButton_AutoLeveling, checkBox_level);
    label_level = summary(widget_autoLevel, "label_level");
    widget_autoLevel->layout()->addWidget(label_level);
    btnBrdrConfigAutoLeveling = config(widget_autoLevel, "btnBrdrConfigAutoLeveling");
    widget_autoLevel->layout()->addWidget(btnBrdrConfigAutoLeveling);
    sections->addStretch();
    stackedWidget->addWidget(page0);

    auto *page1 = new QWidget(stackedWidget);
    page1->setObjectName(QStringLiteral("page1AutoParas"));
    auto *page1Layout = new QVBoxLayout(page1);
    page1Layout->setContentsMargins(0, 0, 0, 0);
    auto *autoParas = new QWidget(page1);
    autoParas->setObjectName(QStringLiteral("widget_autoParas"));
    autoParas->setMinimumWidth(250);
    auto *rows = new QVBoxLayout(autoParas);
    for (int i = 0; i < kAssistCount; ++i) {
        const AssistRow &r = kAssistRows[i];
        assistRows[i] = new QWidget(autoParas);
        assistRows[i]->setObjectName(QLatin1String(r.container));
        auto *row = new QHBoxLayout(assistRows[i]);
        row->setContentsMargins(0, 4, 0, 4);
        assistLabels[i] = new QLabel(assistRows[i]);
        assistLabels[i]->setObjectName(QLatin1String(r.label));
        assistSwitches[i] = new QCheckBox(assistRows[i]);
        assistSwitches[i]->setObjectName(QLatin1String(r.box));
        // Mirrors the check box so that its indicator sits at the right edge of the row.
        assistSwitches[i]->setLayoutDirection(Qt::RightToLeft);
        row->addWidget(assistLabels[i], 1);
        row->addWidget(assistSwitches[i]);
        rows->addWidget(assistRows[i]);
    }
    rows->addStretch();
    page1Layout->addWidget(autoParas);
    stackedWidget->addWidget(page1);
    stackedWidget->setCurrentIndex(0);
    body->addWidget(stackedWidget);
    layout->addLayout(body, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 0, 16, 0);
    bottom->addStretch();
    pushButton_Details_Close = new QPushButton(this);
    pushButton_Details_Close->setObjectName(QStringLiteral("pushButton_Details_Close"));
    btnTxtMain_Details_Run = new QPushButton(this);
    btnTxtMain_Details_Run->setObjectName(QStringLiteral("btnTxtMain_Details_Run"));
    for (QPushButton *b : {pushButton_Details_Close, btnTxtMain_Details_Run}) {
        b->setMinimumSize(97, 32);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);

    // The handlers are connected by hand. Their names also match the pattern of
    // QMetaObject::connectSlotsByName, so calling that on this dialog as well could deliver a
    // click twice.
    connect(btnImgCloseWindow, &QPushButton::clicked, this, &OperationDetailsDlg::on_btnImgCloseWindow_clicked);
    connect(btnBrdrConfigSetWorkOrigin, &QPushButton::clicked, this,
            &OperationDetailsDlg::on_btnBrdrConfigSetWorkOrigin_clicked);
    connect(btnBrdrConfigAutoZProbe, &QPushButton::clicked, this,
            &OperationDetailsDlg::on_btnBrdrConfigAutoZProbe_clicked);
    connect(btnBrdrConfigAutoLeveling, &QPushButton::clicked, this,
            &OperationDetailsDlg::on_btnBrdrConfigAutoLeveling_clicked);
    connect(pushButton_Details_Close, &QPushButton::clicked, this,
            &OperationDetailsDlg::on_pushButton_Details_Close_clicked);
    connect(btnTxtMain_Details_Run, &QPushButton::clicked, this,
            &OperationDetailsDlg::on_btnTxtMain_Details_Run_clicked);
    // Uses clicked, which only the user's action raises. setChecked in prepareForMode therefore
    // does not run the handler and does not reset the probe offsets.
    connect(checkBox_level, &QCheckBox::clicked, this, &OperationDetailsDlg::on_checkBox_level_clicked);
    // Same order as AssistIndex; entry i serves switch i. These are clicked handlers too, so
    // changing a switch from code sends no command to the machine.
    void (OperationDetailsDlg::*const switchSlots[kAssistCount])(bool) = {
        &OperationDetailsDlg::on_chkSwitch_AutoVacuum_clicked,
        &OperationDetailsDlg::on_chkSwitch_AutoExtOut_clicked,
        &OperationDetailsDlg::on_chkSwitch_AutoBlow_clicked,
        &OperationDetailsDlg::on_chkSwitch_AutoBedClean_clicked,
        &OperationDetailsDlg::on_chkSwitch_AutoStaticElecRemoval_clicked,
        &OperationDetailsDlg::on_chkSwitch_AutoDelayRecord_clicked,
    };
    for (int i = 0; i < kAssistCount; ++i)
        connect(assistSwitches[i], &QCheckBox::clicked, this, switchSlots[i]);
}

// Writes every caption, and rebuilds the summaries from the stored values instead of from the old
// label text. It can therefore run at any time, on any page, without losing what the user
// configured.
void OperationDetailsDlg::retranslate()
{
    setWindowTitle(tr("Operation Details"));
    label_Operation_Details->setText(tr("Operation details"));
    pushButton_SetWorkOrigin->setText(tr("Set Work Origin"));
    pushButton_ScanMargin->setText(tr("Scan Margin"));
    pushButton_AutomaticZAxis->setText(tr("Auto Z Probe"));
    pushButton_AutoLeveling->setText(tr("Auto Leveling"));
    for (QPushButton *b : {btnBrdrConfigSetWorkOrigin, btnBrdrConfigAutoZProbe, btnBrdrConfigAutoLeveling})
        b->setText(tr("Config"));
    for (int i = 0; i < kAssistCount; ++i)
        assistLabels[i]->setText(tr(kAssistRows[i].text));
    writeWorkOriginSummary();
    // The fixed point was stored by writeFixedZProbeSummary, so a language change repeats the same
    // numbers without asking the machine for its status again.
    if (zProbeFixed)
        label_ZProbe->setText(tr("(%1, %2) Fixed Pos")
                                  .arg(zProbeFixedPoint.x(), 0, 'f', 2)
                                  .arg(zProbeFixedPoint.y(), 0, 'f', 2));
    else
        writeZProbeSummary();
    writeLevelingSummary();
    setRunTexts(stackedWidget->currentIndex() == 1);
}

void OperationDetailsDlg::changeEvent(QEvent *event)
{
    // Qt delivers this event when a translator is installed or removed.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Names both bottom buttons for the page and mode. In RunMode the first page shows Close and Next
// and the second Back and Run; the other modes have a single page and name their one action. It
// reads nMode and bHasAssistPage, so those have to be set first.
void OperationDetailsDlg::setRunTexts(bool assistPage)
{
    pushButton_Details_Close->setText(assistPage ? tr("Back") : tr("Close"));
    if (assistPage) {
        strRunText = tr("Run");
        btnTxtMain_Details_Run->setText(strRunText);
        return;
    }
    switch (nMode) {
    case MarginMode: btnTxtMain_Details_Run->setText(tr("Do Margin")); break;
    case ZProbeMode: btnTxtMain_Details_Run->setText(tr("Do ZProbe")); break;
    case LevelingMode: btnTxtMain_Details_Run->setText(tr("Do Leveling")); break;
    default: btnTxtMain_Details_Run->setText(bHasAssistPage ? tr("Next") : tr("Run")); break;
    }
}

void OperationDetailsDlg::setProgramBounds(const QRectF &bounds)
{
    m_bounds = bounds;
    // The anchor-based box was computed from the old bounds; until the next onAnchorConfigured,
    // updateMarginDisplay falls back on the box layOutMap computes below.
    bMarginFromAnchor = false;
    layOutMap();
}

void OperationDetailsDlg::setFourAxis(bool fourAxis)
{
    bFourAxis = fourAxis;
    layOutMap();
}

// Places anchors, job box and map area from the current machine geometry. With three axes the
// program bounds are shifted by the work origin; with four they are used as they are, and the
// probe point and origin are put at positions fixed by the rotary module.
void OperationDetailsDlg::layOutMap()
{
    const CNCStatus now = status();
    const MachineGeometry &g = now.geometry;
    const QPointF a1(g.anchor1X, g.anchor1Y);
    // The bounds keep the smallest Y in top() and the largest in bottom(), the reverse of a
    // picture where Y grows upward.
    const double xmin = m_bounds.left(), ymin = m_bounds.top();
    const double xmax = m_bounds.right(), ymax = m_bounds.bottom();
    if (!bFourAxis) {
        m_map->setAnchorSize(g.anchorWidth, g.anchorLength);
        m_map->setAnchor1Position(a1);
        m_map->setAnchor2Position(a1 + QPointF(g.anchor2OffsetX, g.anchor2OffsetY));
        // The blue point is the work origin on the map. With it at (100, 50) and bounds from (0,
        // 0) to (80, 40), the box runs from (100, 50) to (180, 90).
        const QPointF w = m_map->bluePoint();
        m_jobBox = QRectF(QPointF(w.x() + xmin, w.y() + ymin), QPointF(w.x() + xmax, w.y() + ymax));
        m_map->setRotaryMode(false);
        m_map->setMapRect(m_jobBox.left(), m_jobBox.top(), m_jobBox.right(), m_jobBox.bottom());
        m_map->refreshMapRect();
        m_map->setMapArea(g.worksizeX, g.worksizeY, a1);
    } else {
        m_map->setRotaryMode(true);
        m_map->setRotaryGeometry(g);
        m_jobBox = QRectF(QPointF(xmin, ymin), QPointF(xmax, ymax));
        m_map->setMapRect(xmin, ymin, xmax, ymax);
        checkBox_level->setEnabled(false);
        btnBrdrConfigAutoZProbe->setEnabled(false);
        btnBrdrConfigAutoLeveling->setEnabled(false);
        m_map->setAnchor1Position(QPointF(0, 0));
        m_map->setAnchor2Position(QPointF(150, 80));
        // The red point is the probe point. The origin lies one step along X from it: a probe at X
        // 157 puts the origin at X 167.
        const QPointF h = fourAxisProbePoint(now);
        m_map->setRedPoint(h);
        m_map->setBluePoint(h + QPointF(kFourAxisOriginStep, 0));
        // The module's length and width, with room around it.
        m_map->setMapArea(g.modelValueA + 20, g.extra12 + 40, a1 - QPointF(10, 10));
    }
    m_map->show();
}

// Runs when the box is ticked or cleared, and directly from prepareForMode, which blocks that
// signal.
void OperationDetailsDlg::updateMarginDisplay()
{
    if (!checkBox_scanMargin->isChecked()) {
        m_map->setBoxEnabled(false);
        return;
    }
    // The box worked out for the configured anchor wins over the one from layOutMap, once an
    // anchor has been applied to the current bounds.
    const QRectF r = bMarginFromAnchor ? m_marginRect : m_jobBox;
    m_map->setMapRect(r.left(), r.top(), r.right(), r.bottom());
    m_map->refreshMapRect();
}

// Brings the whole dialog in line with one mode. The order matters: the map is laid out first,
// then the origin is placed on it, then the probe point, which hangs on the origin or on the job
// box; widget states follow, and the captions and map visibility, which depend on them, come last.
void OperationDetailsDlg::prepareForMode(int mode)
{
    const CNCStatus now = status();
    const bool q7 = isQ7(now);
    m_map->setAnchor2Visible(!q7);
    assistRows[DelayRecord]->setVisible(q7);
    // A mode outside the range is treated as a plain run. The test needs RunMode to be the lowest
    // and LevelingMode the highest of the mode values.
    nMode = mode >= RunMode && mode <= LevelingMode ? mode : RunMode;
    layOutMap();

    const MachineGeometry &g = now.geometry;
    // Machine position minus work position is where the work zero lies in machine coordinates;
    // taking off anchor 1 makes it an offset from that anchor. Machine X 120, work X 20 and
    // anchor1X 15 give 85.
    double x = now.machinePos.x - now.workPos.x - g.anchor1X;
    double y = now.machinePos.y - now.workPos.y - g.anchor1Y;
    int base = job::anchorCode(job::WorkOriginAnchor::Anchor1);
    if (bFourAxis) {
        base = job::anchorCode(job::WorkOriginAnchor::FourAxis);
        x -= g.rotationOffsetX;
        y -= g.rotationOffsetY;
        // Exact comparison, written so that a NaN asks as well. Answering No keeps the offset as
        // it is.
        if (!(y == 0.0)) {
            const auto answer = JobPageModals::ask(
                this, tr("Warning"),
                tr("Currently in 4-axis machining mode. Detected that the Y-axis origin offset is not 0. Reset to 0?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, QMessageBox::Warning);
            if (answer == QMessageBox::Yes) {
                // Emitted directly, because the onAnchorConfigured call below runs with its own
                // signal switched off. Only Y is reset; X goes out unchanged.
                emit sigWorkOriginConfigured(base, x, 0);
                y = 0;
            }
        }
    }
    dWorkOriginX = x;
    dWorkOriginY = y;
    // The offsets below were read from the machine, so showing them must not be reported as a new
    // origin chosen by the user. The flag goes back up once the stored settings are replayed.
    bEmitWorkOrigin = false;
    onAnchorConfigured(base, x, y);
    if (bFourAxis) {
        writeFixedZProbeSummary(now);
    } else {
        // While the levelled state holds, the probe stays at the path origin; replaying the stored
        // choice would clear that state. Otherwise the replay also works the probe offsets out
        // again, against bounds that may have changed since the choice was made.
        const bool levelled = zProbeLevelled;
        // A reference the map cannot place yet keeps the last point without a question.
        if (!levelled && (nZProbeAnchor == 1 || m_map->hasMapRect()))
            onZProbeAnchorConfigured(nZProbeAnchor, dZProbeDx, dZProbeDy);
        onLevelingConfigured(nXPoints, nYPoints, nHeight);
    }
    // From here on a choice confirmed in the origin dialog is passed on again.
    bEmitWorkOrigin = true;

    const int type = now.info.modelCode;
    // Without a reported model the five rows below keep the visibility they had. As an example,
    // code 2 shows vacuum, blow, bed clean and anti-static and hides ExtOut, while code 1 shows
    // ExtOut alone of the five.
    if (type != int(MachineModel::NotReported)) {
        const auto in = [type](std::initializer_list<int> codes) {
            return std::find(codes.begin(), codes.end(), type) != codes.end();
        };
        assistRows[Vacuum]->setVisible(in({0, 2, 3, 4}));
        assistRows[ExtOut]->setVisible(in({0, 1, 4}));
        for (int row : {Blow, BedClean, AntiStatic})
            assistRows[row]->setVisible(in({2, 3}));
    }
    m_workOriginDlg->setFourAxisMode(bFourAxis);

    {
        // Keeps the map from being redrawn for half-set states while the ticks change. The calls
        // after this block hand the final state to the map, since the blocked signals are lost and
        // not delayed.
        const QSignalBlocker b1(checkBox_scanMargin);
        const QSignalBlocker b2(checkBox_ZProbe);
        const QSignalBlocker b3(checkBox_level);
        stackedWidget->setCurrentIndex(0);
        widget_setWorkOrigin->setEnabled(true);
        switch (nMode) {
        // The margin and probe ticks stay as the user left them; only levelling starts switched
        // off. This is the one mode that goes through the assist page.
        case RunMode:
            widget_scanMargin->setEnabled(true);
            widget_zProbe->setEnabled(true);
            widget_autoLevel->setEnabled(true);
            checkBox_level->setChecked(false);
            bHasAssistPage = true;
            break;
        case MarginMode:
            widget_scanMargin->setEnabled(true);
            widget_zProbe->setEnabled(false);
            widget_autoLevel->setEnabled(false);
            checkBox_scanMargin->setChecked(true);
            checkBox_ZProbe->setChecked(false);
            checkBox_level->setChecked(false);
            bHasAssistPage = false;
            break;
        case ZProbeMode:
            widget_scanMargin->setEnabled(false);
            widget_zProbe->setEnabled(true);
            widget_autoLevel->setEnabled(false);
            checkBox_scanMargin->setChecked(false);
            checkBox_ZProbe->setChecked(true);
            checkBox_level->setChecked(false);
            bHasAssistPage = false;
            break;
        case LevelingMode:
            widget_scanMargin->setEnabled(false);
            widget_zProbe->setEnabled(false);
            widget_autoLevel->setEnabled(true);
            checkBox_scanMargin->setChecked(false);
            // Levelling brings the Z probe with it, as ticking the levelling box does, though the
            // probe section itself is locked here.
            checkBox_ZProbe->setChecked(true);
            checkBox_level->setChecked(true);
            bHasAssistPage = false;
            break;
        }
        // Has to follow the switch, which enables whole sections without regard to the rotary
        // axis; here probe and levelling settings are locked again.
        if (bFourAxis) {
            if (nMode == RunMode || nMode == ZProbeMode)
                btnBrdrConfigAutoZProbe->setEnabled(false);
            if (nMode == RunMode) {
                checkBox_level->setChecked(false);
                checkBox_level->setEnabled(false);
            }
            if (nMode == RunMode || nMode == LevelingMode) {
                widget_autoLevel->setEnabled(false);
                btnBrdrConfigAutoLeveling->setEnabled(false);
            }
        } else {
            if (nMode == RunMode || nMode == ZProbeMode)
                btnBrdrConfigAutoZProbe->setEnabled(true);
            // Enabling a section does not revive a child that was disabled on its own, so the box
            // and button that four-axis mode turned off are turned on one by one.
            if (nMode == RunMode) {
                checkBox_level->setEnabled(true);
                widget_autoLevel->setEnabled(true);
                btnBrdrConfigAutoLeveling->setEnabled(true);
            }
        }
    }
    // Needs the nMode and bHasAssistPage chosen above; the page was already set back to the first
    // one.
    setRunTexts(false);
    updateMarginDisplay();
    m_map->setRedPointVisible(checkBox_ZProbe->isChecked());
    m_map->setGridVisible(checkBox_level->isChecked());
    m_map->update();
}

// Moves the work origin to an offset from the chosen anchor and drags along what depends on it:
// the probe point and the job box. Called with the same arguments again it changes nothing on the
// map, as the shift is then zero; with the current-position anchor that holds only while the
// machine stands still.
void OperationDetailsDlg::onAnchorConfigured(int anchorIndex, double x, double y)
{
    if (bEmitWorkOrigin)
        emit sigWorkOriginConfigured(anchorIndex, x, y);
    // A code that stands for no anchor leaves the base at (0, 0), so x and y then count from the
    // map's zero, and the summary shows no name.
    const auto anchor = job::anchorFromCode(anchorIndex);
    QPointF b;
    if (anchor == job::WorkOriginAnchor::Anchor1)
        b = m_map->anchor1Position() + QPointF(kAnchorMarkInset, kAnchorMarkInset);
    else if (anchor == job::WorkOriginAnchor::Anchor2)
        b = m_map->anchor2Position() + QPointF(kAnchorMarkInset, kAnchorMarkInset);
    else if (anchor == job::WorkOriginAnchor::FourAxis)
        b = m_map->redPoint() + QPointF(kFourAxisOriginStep, 0);
    else if (anchor == job::WorkOriginAnchor::CurrentPosition) {
        // The base is read at the moment of the call; the marker does not follow later machine
        // moves.
        const CNCStatus now = status();
        b = QPointF(now.machinePos.x, now.machinePos.y);
    }
    const QPointF p = b + QPointF(x, y);
    // The shift has to be taken before the blue point is overwritten. Moving the origin from (100,
    // 50) to (110, 50) carries a probe point at (102, 52) to (112, 52), so the probe keeps its
    // place relative to the work. The rotary probe point is fixed and stays put.
    const QPointF d = p - m_map->bluePoint();
    m_map->setBluePoint(p);
    m_map->setSelectedAnchor(anchorIndex);
    if (anchor != job::WorkOriginAnchor::FourAxis)
        m_map->setRedPoint(m_map->redPoint() + d);
    // isValid() asks for a positive width and height, so without a program there is no box to
    // move. The result is kept in m_marginRect, so that ticking the margin box again restores it.
    if (m_map->hasMapRect() && m_bounds.isValid()) {
        m_marginRect = QRectF(QPointF(p.x() + m_bounds.left(), p.y() + m_bounds.top()),
                              QPointF(p.x() + m_bounds.right(), p.y() + m_bounds.bottom()));
        m_map->setMapRect(m_marginRect.left(), m_marginRect.top(), m_marginRect.right(), m_marginRect.bottom());
        m_map->refreshMapRect();
        bMarginFromAnchor = true;
    }
    m_map->update();
    // Stored last, for the summary and for later language changes; the signal and the map use the
    // arguments directly.
    nWorkOriginAnchor = anchorIndex;
    dWorkOriginX = x;
    dWorkOriginY = y;
    writeWorkOriginSummary();
}

void OperationDetailsDlg::writeWorkOriginSummary()
{
    const auto anchor = job::anchorFromCode(nWorkOriginAnchor);
    const QString name = anchor ? job::anchorName(*anchor) : QString();
    label_workOrigin->setText(
        tr("(%1, %2) from ").arg(dWorkOriginX, 0, 'f', 3).arg(dWorkOriginY, 0, 'f', 3) + name);
}

// Puts the probe point at an offset from the work origin (reference 1) or from the lowest-X,
// lowest-Y corner of the job box (otherwise). A refused choice returns before anything is stored.
void OperationDetailsDlg::onZProbeAnchorConfigured(int selectedAnchor, double dx, double dy)
{
    QPointF base;
    if (selectedAnchor == 1) {
        base = m_map->bluePoint();
    } else if (m_map->hasMapRect()) {
        base = m_map->shownBox().topLeft();
    } else {
        qCWarning(lcJob) << "green box not computed; cannot set ZProbe base on it";
        // Said to the user too: the choice would otherwise vanish after OK.
        JobPageModals::warn(this, tr("Auto Z Probe"),
                            tr("The path origin is not known until a G-code program is loaded. The Z probe "
                               "point was not changed."));
        return;
    }
    m_map->setRedPoint(base + QPointF(dx, dy));
    // Returns before the fields below are written, so the choice made for three-axis work survives
    // a four-axis job, and the label shows the module's fixed point.
    if (bFourAxis) {
        writeFixedZProbeSummary(status());
        return;
    }
    nZProbeAnchor = selectedAnchor;
    dZProbeDx = dx;
    dZProbeDy = dy;
    if (selectedAnchor == 1) {
        // The offset for the machine is measured from the program's lower corner whichever
        // reference the user chose. A point 25 from the work origin with a program starting at X
        // 10 gives 15. Without a program the corner counts as 0.
        dZProbeOffsetX = dx - (m_bounds.isNull() ? 0.0 : m_bounds.left());
        dZProbeOffsetY = dy - (m_bounds.isNull() ? 0.0 : m_bounds.top());
    } else if (selectedAnchor == 2) {
        dZProbeOffsetX = dx;
        dZProbeOffsetY = dy;
    }
    // Both flags override the ordinary summary, the first in retranslate and the second in
    // writeZProbeSummary, so they are cleared before the text is written.
    zProbeFixed = false;
    zProbeLevelled = false;
    writeZProbeSummary();
}

void OperationDetailsDlg::writeZProbeSummary()
{
    // Set when the user ticks levelling; the stored reference and offsets are left out of the text
    // while it holds.
    if (zProbeLevelled) {
        label_ZProbe->setText(tr("(0, 0) from Path Origin"));
        return;
    }
    QString text = tr("(%1, %2) from ").arg(dZProbeDx, 0, 'f', 2).arg(dZProbeDy, 0, 'f', 2);
    if (nZProbeAnchor == 1)
        text += tr("Work Origin");
    else if (nZProbeAnchor == 2)
        text += tr("Path Origin");
    label_ZProbe->setText(text);
}

void OperationDetailsDlg::writeFixedZProbeSummary(const CNCStatus &now)
{
    // Flag and point are kept so that retranslate can write the same text again in another
    // language.
    zProbeFixed = true;
    zProbeFixedPoint = fourAxisProbePoint(now);
    label_ZProbe->setText(
        tr("(%1, %2) Fixed Pos").arg(zProbeFixedPoint.x(), 0, 'f', 2).arg(zProbeFixedPoint.y(), 0, 'f', 2));
}

// Takes the values without checking them; limits are applied when the run button calls
// job::runConfigCommand.
void OperationDetailsDlg::onLevelingConfigured(int nx, int ny, int height)
{
    m_map->setGridSize(nx, ny);
    nXPoints = nx;
    nYPoints = ny;
    nHeight = height;
    writeLevelingSummary();
}

void OperationDetailsDlg::writeLevelingSummary()
{
    label_level->setText(tr("X Points:%1 Y Points: %2 Height: %3").arg(nXPoints).arg(nYPoints).arg(nHeight));
}

// Levelling starts at the path origin, so the probe section is locked, its tick forced on and the
// offsets zeroed. dZProbeDx and dZProbeDy are left alone, so the probe settings window still opens
// with the user's last choice.
void OperationDetailsDlg::on_checkBox_level_clicked(bool checked)
{
    m_map->setGridVisible(checked);
    if (checked) {
        widget_zProbe->setEnabled(false);
        checkBox_ZProbe->setChecked(true);
        dZProbeOffsetX = 0;
        dZProbeOffsetY = 0;
        zProbeLevelled = true;
        writeZProbeSummary();
    } else {
        widget_zProbe->setEnabled(true);
    }
    m_map->update();
}

// Takes a snapshot of the form for one run; it changes nothing and checks nothing. With no program
// loaded the bounds in the record keep their default values.
OperationRunConfig OperationDetailsDlg::runConfig() const
{
    OperationRunConfig c;
    if (!m_bounds.isNull()) {
        c.dXMin = m_bounds.left();
        c.dYMin = m_bounds.top();
        c.dXMax = m_bounds.right();
        c.dYMax = m_bounds.bottom();
    }
    c.dZProbeOffsetX = dZProbeOffsetX;
    c.dZProbeOffsetY = dZProbeOffsetY;
    c.bAutoZProbe = checkBox_ZProbe->isChecked();
    c.nZProbeOriginRef = 1;
    c.bFourAxis = bFourAxis;
    c.bAutoLeveling = checkBox_level->isChecked();
    c.nXPoints = nXPoints;
    c.nYPoints = nYPoints;
    c.dClearanceHeight = nHeight;
    c.bScanMargin = checkBox_scanMargin->isChecked();
    return c;
}

// In RunMode the first click only turns to the assist page and the second one sends the job. In
// the other modes the first click sends. The dialog does not close itself after sending.
void OperationDetailsDlg::on_btnTxtMain_Details_Run_clicked()
{
    if (stackedWidget->currentIndex() == 0 && bHasAssistPage) {
        stackedWidget->setCurrentIndex(1);
        setRunTexts(true);
        return;
    }
    if (bHasAssistPage && stackedWidget->currentIndex() != 1)
        return;
    // Tells the receiver, and the check below, that the program itself is to run and not just a
    // margin, probe or levelling pass.
    const bool buffer = nMode == RunMode;
    if (buffer && m_bounds.isNull()) {
        JobPageModals::warn(this, tr("Run"), tr("Load a G-code program before running a job."));
        return;
    }
    const OperationRunConfig record = runConfig();
    // A plain run with none of these options skips the settings check below, as there is nothing
    // for it to judge.
    const bool probing = record.bScanMargin || record.bAutoZProbe || record.bAutoLeveling || record.bFourAxis;
    const MachineGeometry &g = status().geometry;
    // The receiver would drop it without a word; say why here instead.
    if (probing && !job::runConfigCommand(record, buffer, {g.worksizeX, g.worksizeY})) {
        JobPageModals::warn(this, tr("Run"),
                            tr("These settings cannot be sent: the program must lie within the machine's work "
                               "area, the Z probe point within the program, and the levelling grid needs 2 to "
                               "%1 points per axis and a positive height.")
                                .arg(job::kMaxLevelingPoints));
        return;
    }
    // Reached only with a program loaded or in a mode that does not run one, and with settings
    // that passed the check where it applies.
    emit sigRunAllConfig(record, buffer);
}

// Acts as Back on the assist page and as Close on the first, matching the captions from
// setRunTexts.
void OperationDetailsDlg::on_pushButton_Details_Close_clicked()
{
    if (stackedWidget->currentIndex() == 1) {
        stackedWidget->setCurrentIndex(0);
        setRunTexts(false);
        return;
    }
    close();
}

void OperationDetailsDlg::on_btnImgCloseWindow_clicked()
{
    // Leaves from either page at once; prepareForMode returns to the first page the next time it
    // is called.
    close();
}

void OperationDetailsDlg::on_btnBrdrConfigSetWorkOrigin_clicked()
{
    if (!m_workOriginDlg)
        return;
    m_workOriginDlg->setWindowModality(Qt::WindowModal);
    // open() returns immediately instead of waiting, so the result comes later through
    // sigAnchorConfigured, and nothing may be read from the dialog here.
    m_workOriginDlg->open();
}

void OperationDetailsDlg::on_btnBrdrConfigAutoZProbe_clicked()
{
    // The window is supplied from outside as a callback; until one is set the button does nothing.
    // It receives the last accepted choice as its starting values.
    if (zProbeOpener)
        zProbeOpener(this, nZProbeAnchor, dZProbeDx, dZProbeDy);
}

void OperationDetailsDlg::on_btnBrdrConfigAutoLeveling_clicked()
{
    // With no program loaded the callback gets a null rectangle.
    if (levelingOpener)
        levelingOpener(this, m_bounds.isNull() ? QRectF() : m_bounds);
}

// Takes an AssistIndex value and does not check it, so it must lie within the table. Blow, for
// example, sends M331.1 when ticked and M332.1 when cleared. The command goes out at the click,
// without waiting for Run.
void OperationDetailsDlg::sendAssist(int row, bool checked)
{
    emit sigExecCommand(QLatin1String(checked ? kAssistRows[row].on : kAssistRows[row].off));
}

void OperationDetailsDlg::on_chkSwitch_AutoVacuum_clicked(bool checked)
{
    // clicked carries only the new state, so each switch has its own slot to supply the row.
    sendAssist(Vacuum, checked);
}

void OperationDetailsDlg::on_chkSwitch_AutoExtOut_clicked(bool checked)
{
    sendAssist(ExtOut, checked);
}

void OperationDetailsDlg::on_chkSwitch_AutoBlow_clicked(bool checked)
{
    sendAssist(Blow, checked);
}

void OperationDetailsDlg::on_chkSwitch_AutoBedClean_clicked(bool checked)
{
    sendAssist(BedClean, checked);
}

void OperationDetailsDlg::on_chkSwitch_AutoStaticElecRemoval_clicked(bool checked)
{
    sendAssist(AntiStatic, checked);
}

void OperationDetailsDlg::on_chkSwitch_AutoDelayRecord_clicked(bool checked)
{
    sendAssist(DelayRecord, checked);
}

void OperationDetailsDlg::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Distance from the frame's corner to the pointer. It uses the frame geometry because
        // move() places the frame. Pressed at (500, 300) with the corner at (400, 250), the offset
        // is (100, 50); a pointer at (520, 310) then puts the corner at (420, 260).
        dragOffset = event->globalPos() - frameGeometry().topLeft();
        dragging = true;
    }
    event->accept();
    QDialog::mousePressEvent(event);
}

void OperationDetailsDlg::mouseMoveEvent(QMouseEvent *event)
{
    // Both tests are needed: the flag shows that the press began on the dialog itself, so
    // dragOffset is current, and the button state stops the move if the release was never
    // delivered here.
    if (dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPos() - dragOffset);
    event->accept();
    QDialog::mouseMoveEvent(event);
}

void OperationDetailsDlg::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button during a drag does not end it.
    if (event->button() == Qt::LeftButton)
        dragging = false;
    event->accept();
    QDialog::mouseReleaseEvent(event);
}
