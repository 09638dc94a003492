/*
 * Prepares a run, margin scan, Z probe or levelling pass, and previews the work origin, probe
 * point and program box on a map. Program bounds and the four-axis flag come in first;
 * prepareForMode then reads the machine status, replays the stored choices onto the map and sets
 * the widgets for the mode. Configuration handlers update the map, the stored fields and the
 * summary labels together, so the labels can be rebuilt after a language change. Run gathers the
 * fields into one record, checks it where probing is involved and emits it; assist switches send
 * their commands directly.
 */
#include "OperationDetailsDlg.h"

#include "JobPageModals.h"
#include "internal/MapPatternWidget.h"
#include "OperationDetailsCfgWorkOriginDlg.h"
#include "WorkOriginAnchors.h"
#include "internal/Log.h"
#include "internal/OperationDetailsRows.h"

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

using namespace jobui::internal;

namespace {

// The work-origin marker sits this far inside an anchor block's corner.
constexpr double kAnchorMarkInset = 15.0;
// The four-axis work origin lies this far along the rotary axis from the probe point.
constexpr double kFourAxisOriginStep = 10.0;

// Both model codes are treated alike: prepareForMode hides the second anchor and shows the
// delay-record row for them.
bool isQ7(const CNCStatus &s)
{
    return s.info.modelCode == int(MachineModel::Q7) ||
           s.info.modelCode == int(MachineModel::Q7Pro);
}

// The fixed probe point of the rotary module, machine mm.
QPointF fourAxisProbePoint(const CNCStatus &s)
{
    const MachineGeometry &g = s.geometry;
    // The lowest bit of modelOptions selects the inset, which applies to X only. With
    // rotationOffsetX 20, anchor1X 30 and anchorWidth 100, X is 143 when the bit is set and 147
    // when it is clear.
    const double k = (s.info.modelOptions & 1) ? 7.0 : 3.0;
    return QPointF(g.rotationOffsetX + g.anchor1X + g.anchorWidth - k,
                   g.rotationOffsetY + g.anchor1Y + g.anchorWidth);
}

} // namespace

OperationDetailsDlg::OperationDetailsDlg(QWidget *parent, StatusSource source)
    : QDialog(parent),
      status(source ? std::move(source)
                    : StatusSource([] { return CNCStateManager::instance().machineStatus(); }))
{
    qRegisterMetaType<OperationRunConfig>("OperationRunConfig");
    // The form comes first because the connections below need its check boxes and the map.
    buildForm();
    // Owned here: nothing else would delete it.
    m_workOriginDlg = new OperationDetailsCfgWorkOriginDlg(this, status);
    m_workOriginDlg->setWindowFlag(Qt::Window);
    m_workOriginDlg->hide();
    connect(m_workOriginDlg, &OperationDetailsCfgWorkOriginDlg::sigAnchorConfigured, this,
            &OperationDetailsDlg::onAnchorConfigured, Qt::UniqueConnection);
    connect(m_workOriginDlg, &OperationDetailsCfgWorkOriginDlg::sigXYZProbe, this,
            &OperationDetailsDlg::sigExecCommand, Qt::UniqueConnection);
    // toggled and stateChanged also fire when code changes the box, which is why prepareForMode
    // blocks them while it switches modes.
    connect(checkBox_ZProbe, &QCheckBox::toggled, m_map, &MapPatternWidget::setRedPointVisible);
    connect(checkBox_scanMargin, &QCheckBox::stateChanged, this,
            &OperationDetailsDlg::updateMarginDisplay);
    retranslate();
    layOutMap();
}

OperationDetailsDlg::~OperationDetailsDlg() = default;

// Texts with numbers are rebuilt from the stored fields, never from what a label shows. The
// current page decides the button captions, so a language change does not move the user to another
// page.
void OperationDetailsDlg::retranslate()
{
    setWindowTitle(tr("Operation Details"));
    label_Operation_Details->setText(tr("Operation details"));
    pushButton_SetWorkOrigin->setText(tr("Set Work Origin"));
    pushButton_ScanMargin->setText(tr("Scan Margin"));
    pushButton_AutomaticZAxis->setText(tr("Auto Z Probe"));
    pushButton_AutoLeveling->setText(tr("Auto Leveling"));
    for (QPushButton *b :
         {btnBrdrConfigSetWorkOrigin, btnBrdrConfigAutoZProbe, btnBrdrConfigAutoLeveling})
        b->setText(tr("Config"));
    for (int i = 0; i < kAssistCount; ++i)
        assistLabels[i]->setText(tr(kAssistRows[i].text));
    writeWorkOriginSummary();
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
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// On the first page the caption depends on nMode and bHasAssistPage, so both must be set before
// this is called. "Next" appears only where a second page follows.
void OperationDetailsDlg::setRunTexts(bool assistPage)
{
    pushButton_Details_Close->setText(assistPage ? tr("Back") : tr("Close"));
    if (assistPage) {
        strRunText = tr("Run");
        btnTxtMain_Details_Run->setText(strRunText);
        return;
    }
    switch (nMode) {
    case MarginMode:
        btnTxtMain_Details_Run->setText(tr("Do Margin"));
        break;
    case ZProbeMode:
        btnTxtMain_Details_Run->setText(tr("Do ZProbe"));
        break;
    case LevelingMode:
        btnTxtMain_Details_Run->setText(tr("Do Leveling"));
        break;
    default:
        btnTxtMain_Details_Run->setText(bHasAssistPage ? tr("Next") : tr("Run"));
        break;
    }
}

void OperationDetailsDlg::setProgramBounds(const QRectF &bounds)
{
    m_bounds = bounds;
    // The rectangle kept by onAnchorConfigured was built from the old bounds. Clearing the flag
    // makes updateMarginDisplay use the box that layOutMap computes now.
    bMarginFromAnchor = false;
    layOutMap();
}

void OperationDetailsDlg::setFourAxis(bool fourAxis)
{
    bFourAxis = fourAxis;
    layOutMap();
}

// Rebuilds the map from the current machine geometry, the program bounds and the axis mode. It
// runs whenever one of the last two changes, and at the start of prepareForMode, before the
// anchors are used to place the origin.
void OperationDetailsDlg::layOutMap()
{
    const CNCStatus now = status();
    const MachineGeometry &g = now.geometry;
    const QPointF a1(g.anchor1X, g.anchor1Y);
    const double xmin = m_bounds.left(), ymin = m_bounds.top();
    const double xmax = m_bounds.right(), ymax = m_bounds.bottom();
    if (!bFourAxis) {
        m_map->setAnchorSize(g.anchorWidth, g.anchorLength);
        m_map->setAnchor1Position(a1);
        m_map->setAnchor2Position(a1 + QPointF(g.anchor2OffsetX, g.anchor2OffsetY));
        const QPointF w = m_map->bluePoint();
        // Program bounds are relative to the work origin, so the blue point shifts them onto the
        // bed. With the blue point at X 50, a program from 10 to 60 covers 60 to 110 on the map.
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
        // Levelling and probe settings are closed in four-axis mode. The three-axis branch does
        // not open them again; prepareForMode does that for a three-axis run.
        checkBox_level->setEnabled(false);
        btnBrdrConfigAutoZProbe->setEnabled(false);
        btnBrdrConfigAutoLeveling->setEnabled(false);
        m_map->setAnchor1Position(QPointF(0, 0));
        m_map->setAnchor2Position(QPointF(150, 80));
        const QPointF h = fourAxisProbePoint(now);
        m_map->setRedPoint(h);
        // The origin mark is derived from the fixed probe point, so the red point has to be known
        // first.
        m_map->setBluePoint(h + QPointF(kFourAxisOriginStep, 0));
        // The module's length and width, with room around it.
        m_map->setMapArea(g.modelValueA + 20, g.extra12 + 40, a1 - QPointF(10, 10));
    }
    m_map->show();
}

void OperationDetailsDlg::updateMarginDisplay()
{
    if (!checkBox_scanMargin->isChecked()) {
        m_map->setBoxEnabled(false);
        return;
    }
    // Once an origin has been applied, the box placed by onAnchorConfigured takes precedence over
    // the one from the last layout.
    const QRectF r = bMarginFromAnchor ? m_marginRect : m_jobBox;
    m_map->setMapRect(r.left(), r.top(), r.right(), r.bottom());
    m_map->refreshMapRect();
}

// Call this after the bounds and the axis mode are set and before the dialog is shown. The order
// inside matters: map layout, work origin, probe point, then widget states, since each step uses
// positions or flags left by the one before.
void OperationDetailsDlg::prepareForMode(int mode)
{
    const CNCStatus now = status();
    const bool q7 = isQ7(now);
    m_map->setAnchor2Visible(!q7);
    assistRows[DelayRecord]->setVisible(q7);
    // A mode outside RunMode to LevelingMode is treated as a normal run.
    nMode = mode >= RunMode && mode <= LevelingMode ? mode : RunMode;
    layOutMap();

    const MachineGeometry &g = now.geometry;
    // Machine position minus work position is the work origin in machine coordinates; taking off
    // anchor 1 makes it an offset from that anchor. Machine X 120, work X 20 and anchor1X 30 give
    // 70.
    double x = now.machinePos.x - now.workPos.x - g.anchor1X;
    double y = now.machinePos.y - now.workPos.y - g.anchor1Y;
    int base = jobui::anchorCode(jobui::WorkOriginAnchor::Anchor1);
    if (bFourAxis) {
        base = jobui::anchorCode(jobui::WorkOriginAnchor::FourAxis);
        x -= g.rotationOffsetX;
        y -= g.rotationOffsetY;
        // The comparison is exact, so even a tiny offset raises the question, and so does a NaN.
        if (!(y == 0.0)) {
            const auto answer = JobPageModals::ask(
                this, tr("Warning"),
                tr("Currently in 4-axis machining mode. Detected that the Y-axis origin offset is "
                   "not 0. Reset to 0?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, QMessageBox::Warning);
            if (answer == QMessageBox::Yes) {
                // Emitted directly because the replay below is silent. Any other answer keeps the
                // measured Y and sends nothing.
                emit sigWorkOriginConfigured(base, x, 0);
                y = 0;
            }
        }
    }
    dWorkOriginX = x;
    dWorkOriginY = y;
    // The offsets were just read from the machine, so placing them on the map must not send them
    // back as a new origin. The flag has to be raised again before leaving, or later choices from
    // the work origin dialog would not be reported.
    bEmitWorkOrigin = false;
    onAnchorConfigured(base, x, y);
    if (bFourAxis) {
        writeFixedZProbeSummary(now);
    } else {
        // Replaying a probe choice clears zProbeLevelled and overwrites the zero offsets that
        // levelling set, so it is skipped in that state. Otherwise the stored offsets are applied
        // again to the origin placed just above.
        const bool levelled = zProbeLevelled;
        // A reference the map cannot place yet keeps the last point without a question.
        if (!levelled && (nZProbeAnchor == 1 || m_map->hasMapRect()))
            onZProbeAnchorConfigured(nZProbeAnchor, dZProbeDx, dZProbeDy);
        onLevelingConfigured(nXPoints, nYPoints, nHeight);
    }
    bEmitWorkOrigin = true;

    const int type = now.info.modelCode;
    // Without a reported model, the model-dependent rows keep their present visibility.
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
        // Without the blockers, setChecked would redraw the map while the mode is only half set
        // up. The final states are passed to the map after this block instead.
        const QSignalBlocker b1(checkBox_scanMargin);
        const QSignalBlocker b2(checkBox_ZProbe);
        const QSignalBlocker b3(checkBox_level);
        stackedWidget->setCurrentIndex(0);
        widget_setWorkOrigin->setEnabled(true);
        switch (nMode) {
        // A run clears only the levelling tick; the margin and Z probe ticks stay as they were.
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
            // Levelling includes a Z probe, so the box is ticked although its row is disabled, as
            // on_checkBox_level_clicked also does.
            checkBox_ZProbe->setChecked(true);
            checkBox_level->setChecked(true);
            bHasAssistPage = false;
            break;
        }
        // This has to follow the switch, which enables rows by mode alone and would undo the
        // four-axis restrictions.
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
            if (nMode == RunMode) {
                checkBox_level->setEnabled(true);
                widget_autoLevel->setEnabled(true);
                btnBrdrConfigAutoLeveling->setEnabled(true);
            }
        }
    }
    setRunTexts(false);
    updateMarginDisplay();
    m_map->setRedPointVisible(checkBox_ZProbe->isChecked());
    m_map->setGridVisible(checkBox_level->isChecked());
    m_map->update();
}

// Turns an anchor code and an offset into a map position, and moves the origin mark, the probe
// mark and the program box along with it. The position is computed afresh from the anchor, so
// applying the same choice twice does not add the offset twice. prepareForMode uses it with
// bEmitWorkOrigin off to redraw without reporting.
void OperationDetailsDlg::onAnchorConfigured(int anchorIndex, double x, double y)
{
    if (bEmitWorkOrigin)
        emit sigWorkOriginConfigured(anchorIndex, x, y);
    const auto anchor = jobui::anchorFromCode(anchorIndex);
    // A code that matches no branch leaves the base at (0, 0), and the offset then counts from the
    // map's zero.
    QPointF b;
    if (anchor == jobui::WorkOriginAnchor::Anchor1)
        b = m_map->anchor1Position() + QPointF(kAnchorMarkInset, kAnchorMarkInset);
    else if (anchor == jobui::WorkOriginAnchor::Anchor2)
        b = m_map->anchor2Position() + QPointF(kAnchorMarkInset, kAnchorMarkInset);
    else if (anchor == jobui::WorkOriginAnchor::FourAxis)
        b = m_map->redPoint() + QPointF(kFourAxisOriginStep, 0);
    else if (anchor == jobui::WorkOriginAnchor::CurrentPosition) {
        const CNCStatus now = status();
        b = QPointF(now.machinePos.x, now.machinePos.y);
    }
    const QPointF p = b + QPointF(x, y);
    // The distance has to be taken before the blue point moves. The probe mark follows by the same
    // amount: an origin going from X 50 to 70 takes a probe mark at 55 to 75. In four-axis mode
    // the probe point is fixed and the origin is derived from it, so it stays put.
    const QPointF d = p - m_map->bluePoint();
    m_map->setBluePoint(p);
    m_map->setSelectedAnchor(anchorIndex);
    if (anchor != jobui::WorkOriginAnchor::FourAxis)
        m_map->setRedPoint(m_map->redPoint() + d);
    // isValid needs a width and a height above zero; for other bounds the box and the flag stay
    // unchanged.
    if (m_map->hasMapRect() && m_bounds.isValid()) {
        m_marginRect = QRectF(QPointF(p.x() + m_bounds.left(), p.y() + m_bounds.top()),
                              QPointF(p.x() + m_bounds.right(), p.y() + m_bounds.bottom()));
        m_map->setMapRect(m_marginRect.left(), m_marginRect.top(), m_marginRect.right(),
                          m_marginRect.bottom());
        m_map->refreshMapRect();
        bMarginFromAnchor = true;
    }
    m_map->update();
    nWorkOriginAnchor = anchorIndex;
    dWorkOriginX = x;
    dWorkOriginY = y;
    writeWorkOriginSummary();
}

void OperationDetailsDlg::writeWorkOriginSummary()
{
    // An unknown code gives an empty optional, and the summary then ends without an anchor name.
    const auto anchor = jobui::anchorFromCode(nWorkOriginAnchor);
    const QString name = anchor ? jobui::anchorName(*anchor) : QString();
    label_workOrigin->setText(
        tr("(%1, %2) from ").arg(dWorkOriginX, 0, 'f', 3).arg(dWorkOriginY, 0, 'f', 3) + name);
}

// Places the probe point relative to the work origin (1) or else to the corner of the shown box
// with the lowest X and Y. Without a box the second case returns before a field or the map has
// changed, so the previous choice remains in force.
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
        JobPageModals::warn(
            this, tr("Auto Z Probe"),
            tr("The path origin is not known until a G-code program is loaded. The Z probe "
               "point was not changed."));
        return;
    }
    m_map->setRedPoint(base + QPointF(dx, dy));
    // The four-axis probe point comes from the machine geometry, so the requested reference and
    // offsets are not stored.
    if (bFourAxis) {
        writeFixedZProbeSummary(status());
        return;
    }
    nZProbeAnchor = selectedAnchor;
    dZProbeDx = dx;
    dZProbeDy = dy;
    if (selectedAnchor == 1) {
        // Offsets are kept relative to the program's minimum corner, so a distance from the work
        // origin has that corner taken off. With dx 5 and a program starting at X 10 the result is
        // -5. Null bounds count as a corner at (0, 0).
        dZProbeOffsetX = dx - (m_bounds.isNull() ? 0.0 : m_bounds.left());
        dZProbeOffsetY = dy - (m_bounds.isNull() ? 0.0 : m_bounds.top());
    } else if (selectedAnchor == 2) {
        dZProbeOffsetX = dx;
        dZProbeOffsetY = dy;
    }
    // Both flags override the ordinary summary, so they are cleared before the label is written.
    zProbeFixed = false;
    zProbeLevelled = false;
    writeZProbeSummary();
}

void OperationDetailsDlg::writeZProbeSummary()
{
    // Levelling zeroes the offsets that are sent but keeps the user's own choice in dZProbeDx and
    // dZProbeDy, so the text cannot be taken from those two.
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
    // The point is stored so that retranslate can write the same text without asking the machine
    // again.
    zProbeFixed = true;
    zProbeFixedPoint = fourAxisProbePoint(now);
    label_ZProbe->setText(tr("(%1, %2) Fixed Pos")
                              .arg(zProbeFixedPoint.x(), 0, 'f', 2)
                              .arg(zProbeFixedPoint.y(), 0, 'f', 2));
}

// Values are taken as given; the limits on points and height are checked when Run is pressed.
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
    label_level->setText(
        tr("X Points:%1 Y Points: %2 Height: %3").arg(nXPoints).arg(nYPoints).arg(nHeight));
}

void OperationDetailsDlg::on_checkBox_level_clicked(bool checked)
{
    m_map->setGridVisible(checked);
    // Levelling forces a Z probe at the path origin, so the probe row is locked and both offsets
    // become zero.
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

OperationRunConfig OperationDetailsDlg::runConfig() const
{
    OperationRunConfig c;
    // With null bounds the record keeps its own defaults for the four limits.
    if (!m_bounds.isNull()) {
        c.dXMin = m_bounds.left();
        c.dYMin = m_bounds.top();
        c.dXMax = m_bounds.right();
        c.dYMax = m_bounds.bottom();
    }
    c.dZProbeOffsetX = dZProbeOffsetX;
    c.dZProbeOffsetY = dZProbeOffsetY;
    c.bAutoZProbe = checkBox_ZProbe->isChecked();
    // nZProbeAnchor is not passed on: onZProbeAnchorConfigured has already worked it into the
    // offsets, so this value is the same for both choices.
    c.nZProbeOriginRef = 1;
    c.bFourAxis = bFourAxis;
    c.bAutoLeveling = checkBox_level->isChecked();
    c.nXPoints = nXPoints;
    c.nYPoints = nYPoints;
    c.dClearanceHeight = nHeight;
    c.bScanMargin = checkBox_scanMargin->isChecked();
    return c;
}

void OperationDetailsDlg::on_btnTxtMain_Details_Run_clicked()
{
    // In a normal run the first press only turns to the assist page and the second one submits.
    // The other modes have no such page and submit at once.
    if (stackedWidget->currentIndex() == 0 && bHasAssistPage) {
        stackedWidget->setCurrentIndex(1);
        setRunTexts(true);
        return;
    }
    if (bHasAssistPage && stackedWidget->currentIndex() != 1)
        return;
    const bool buffer = nMode == RunMode;
    // Only a normal run needs a program at this point. QRectF::isNull requires both width and
    // height to be zero, so a program that is one straight line along an axis passes.
    if (buffer && m_bounds.isNull()) {
        JobPageModals::warn(this, tr("Run"), tr("Load a G-code program before running a job."));
        return;
    }
    const OperationRunConfig record = runConfig();
    // Four-axis mode counts as probing even with no box ticked. A plain run without any of these
    // skips the check below.
    const bool probing =
        record.bScanMargin || record.bAutoZProbe || record.bAutoLeveling || record.bFourAxis;
    // status() returns a temporary; binding a reference to its member keeps the whole object alive
    // until the end of this function.
    const MachineGeometry &g = status().geometry;
    // The receiver would drop it without a word; say why here instead.
    if (probing && !jobui::runConfigCommand(record, buffer, {g.worksizeX, g.worksizeY})) {
        JobPageModals::warn(
            this, tr("Run"),
            tr("These settings cannot be sent: the program must lie within the machine's work "
               "area, the Z probe point within the program, and the levelling grid needs 2 to "
               "%1 points per axis and a positive height.")
                .arg(jobui::kMaxLevelingPoints));
        return;
    }
    emit sigRunAllConfig(record, buffer);
}

void OperationDetailsDlg::on_pushButton_Details_Close_clicked()
{
    // On the assist page this button means Back, and the choices made so far are kept.
    if (stackedWidget->currentIndex() == 1) {
        stackedWidget->setCurrentIndex(0);
        setRunTexts(false);
        return;
    }
    close();
}

void OperationDetailsDlg::on_btnImgCloseWindow_clicked()
{
    close();
}

void OperationDetailsDlg::on_btnBrdrConfigSetWorkOrigin_clicked()
{
    if (!m_workOriginDlg)
        return;
    m_workOriginDlg->setWindowModality(Qt::WindowModal);
    // open() returns immediately; the result arrives later through sigAnchorConfigured in
    // onAnchorConfigured.
    m_workOriginDlg->open();
}

void OperationDetailsDlg::on_btnBrdrConfigAutoZProbe_clicked()
{
    // The opener is a replaceable callback, and without one the button does nothing. It receives
    // the last stored choice, even while levelling overrides the offsets that are sent.
    if (zProbeOpener)
        zProbeOpener(this, nZProbeAnchor, dZProbeDx, dZProbeDy);
}

void OperationDetailsDlg::on_btnBrdrConfigAutoLeveling_clicked()
{
    if (levelingOpener)
        levelingOpener(this, m_bounds.isNull() ? QRectF() : m_bounds);
}

// The row value indexes kAssistRows directly, so the row constants and the table must keep the
// same order. The command goes out at once and is not part of the run record.
void OperationDetailsDlg::sendAssist(int row, bool checked)
{
    emit sigExecCommand(QLatin1String(checked ? kAssistRows[row].on : kAssistRows[row].off));
}

void OperationDetailsDlg::on_chkSwitch_AutoVacuum_clicked(bool checked)
{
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
        // The grip is the distance from the frame's corner to the cursor. Pressing at (510, 320)
        // with the frame at (400, 300) stores (110, 20), and moving to (530, 320) then puts the
        // frame at (420, 300).
        dragOffset = event->globalPos() - frameGeometry().topLeft();
        dragging = true;
    }
    event->accept();
    QDialog::mousePressEvent(event);
}

void OperationDetailsDlg::mouseMoveEvent(QMouseEvent *event)
{
    // The button state is tested as well as the flag, so a release that never reached this dialog
    // does not leave the window stuck to the cursor.
    if (dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPos() - dragOffset);
    event->accept();
    QDialog::mouseMoveEvent(event);
}

void OperationDetailsDlg::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragging = false;
    event->accept();
    QDialog::mouseReleaseEvent(event);
}
