// The monitor panel's motion by hand: the nudges and switches, the jog, the quick moves and
// the work origin, each checked against the machine's travel.
#include "ControlWidgetDisplayPanel.h"

#include <jobui/OperationDetailsCfgWorkOriginDlg.h>
#include <jobui/WorkOriginAnchors.h>
#include <jobui/WorkOriginApplier.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <cmath>
#include <limits>

QLayout *ControlWidgetDisplayPanel::buildNudgesAndSwitches()
{
    auto *grid = new QGridLayout;
    // Steps kept as item data so no text decides a distance; both start at 1 (deg, mm).
    const auto makeSteps = [this](const char *name, std::initializer_list<double> steps) {
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        for (const double step : steps)
            box->addItem(QString::number(step), step);
        box->setCurrentIndex(box->findData(1.0));
        return box;
    };
    comboBox = makeSteps("comboBox", {90, 10, 1, 0.1});
    comboBox_2 = makeSteps("comboBox_2", {10, 1, 0.1, 0.01, 0.005});
    // Button name, jog direction, step list, rotary, grid cell.
    struct Nudge
    {
        const char *name;
        const char *direction;
        QComboBox *steps;
        bool rotary;
        int row;
        int column;
    };
    const Nudge nudges[4] = {{"btnSubA", "A-", comboBox, true, 0, 0},
                             {"btnAddA", "A+", comboBox, true, 2, 0},
                             {"btnAddZ", "Z+", comboBox_2, false, 0, 1},
                             {"btnSubZ", "Z-", comboBox_2, false, 2, 1}};
    for (int i = 0; i < 4; ++i) {
        const Nudge &n = nudges[i];
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(n.name));
        button->setText(QLatin1String(n.direction));
        const std::string direction = n.direction;
        QComboBox *steps = n.steps;
        const bool rotary = n.rotary;
        connect(button, &QPushButton::clicked, this,
                [this, direction, steps, rotary] { onJogRequested(direction, steps->currentData().toDouble(), rotary); });
        grid->addWidget(button, n.row, n.column);
        btnNudge[i] = button;
    }
    grid->addWidget(comboBox, 1, 0);
    grid->addWidget(comboBox_2, 1, 1);
    // The nudges and their step lists stand out of the card by a soft shadow.
    for (QWidget *raised : {static_cast<QWidget *>(btnNudge[0]), static_cast<QWidget *>(btnNudge[1]),
                            static_cast<QWidget *>(btnNudge[2]), static_cast<QWidget *>(btnNudge[3]),
                            static_cast<QWidget *>(comboBox), static_cast<QWidget *>(comboBox_2)}) {
        auto *shadow = new QGraphicsDropShadowEffect(raised);
        shadow->setBlurRadius(10);
        shadow->setColor(QColor(0, 0, 0, 46));
        shadow->setOffset(0, 1);
        raised->setGraphicsEffect(shadow);
    }

    for (int i = 0; i < kSwitchCount; ++i) {
        const monitor::AutoSwitch &entry = monitor::kAutoSwitches[i];
        switchLabels[i] = new QLabel(this);
        switches[i] = new QCheckBox(this);
        switches[i]->setObjectName(QLatin1String(entry.objectName));
        connect(switches[i], &QCheckBox::clicked, this,
                [this, i](bool checked) {
                    emit sigExecCommand(monitor::autoSwitchCommand(i, checked));
                    switchClickTimes[i] = clock();
                });
        grid->addWidget(switchLabels[i], 3 + i, 0);
        grid->addWidget(switches[i], 3 + i, 1);
    }
    return grid;
}

void ControlWidgetDisplayPanel::setAutoSwitchStates(bool vacuum, bool blow, bool bedClean, bool extOut,
                                                    bool antiStatic, bool delayRecord)
{
    // Indexed as kAutoSwitches: vacuum, external output, blow, bed clean, static, time-lapse.
    const bool states[kSwitchCount] = {vacuum, extOut, blow, bedClean, antiStatic, delayRecord};
    const qint64 now = clock();
    for (int i = 0; i < kSwitchCount; ++i) {
        // A fresh click stands until the machine had time to report it.
        if (switchClickTimes[i] >= 0 && now - switchClickTimes[i] < kSwitchHoldOffMs)
            continue;
        switches[i]->setChecked(states[i]);
    }
}

void ControlWidgetDisplayPanel::onJogRequested(const std::string &direction, double step, bool rotary)
{
    if (!isConnected() || machineState != int(CNCState::Idle) || jobActive())
        return;
    if (direction.size() != 2 || !std::isfinite(step) || step <= 0)
        return;
    const char axis = direction[0];
    const double sign = direction[1] == '-' ? -1.0 : 1.0;
    const int index = int(std::string("XYZA").find(axis));
    if (index < 0)
        return;
    const double current[4] = {lastStatus.machinePos.x, lastStatus.machinePos.y,
                               lastStatus.machinePos.z, lastStatus.machinePos.a};
    const std::optional<monitor::AxisRange> travel = axisTravel(axis);
    if (!travel) {
        message = Message::NoTravel;
        retranslate();
        return;
    }
    if (!travel->contains(current[index] + sign * step)) {
        message = Message::OutsideTravel;
        retranslate();
        return;
    }
    message = Message::None;
    retranslate();
    emit sigSetJog(direction, step, rotary);
}

void ControlWidgetDisplayPanel::setMenuRunner(MenuRunner runner)
{
    menuRunner = std::move(runner);
}

void ControlWidgetDisplayPanel::showQuickMoveMenu()
{
    quickMoveMenu->setMinimumWidth(btnQuickMove->width());
    const QPoint at = btnQuickMove->mapToGlobal(QPoint(0, btnQuickMove->height()));
    if (menuRunner)
        menuRunner(*quickMoveMenu, at);
    else
        quickMoveMenu->exec(at);
}

void ControlWidgetDisplayPanel::onQuickMove(int index)
{
    if (!isConnected() || machineState != int(CNCState::Idle) || jobActive())
        return;
    if (index != 5) {
        // The Q7 family has no second anchor to go to.
        const auto model = MachineModel(lastStatus.info.modelCode);
        if (index == 4 && (model == MachineModel::Q7 || model == MachineModel::Q7Pro)) {
            warn(tr("Warning"), tr("Anchor2 is not available for current machine."));
            return;
        }
        if (const auto line = monitor::quickMoveCommand(index))
            emit sigExecCommand(*line);
        return;
    }
    // The loaded program's origin, in machine coordinates, with the whole program on the bed.
    if (gcodeFilePath.isEmpty() || !programBoundsKnown) {
        message = Message::NoProgram;
        retranslate();
        return;
    }
    const double offsetX = lastStatus.machinePos.x - lastStatus.workPos.x;
    const double offsetY = lastStatus.machinePos.y - lastStatus.workPos.y;
    const auto x = axisTravel('X');
    const auto y = axisTravel('Y');
    const QRectF placed = programBounds.translated(offsetX, offsetY);
    if (!x || !y || !x->contains(offsetX) || !y->contains(offsetY) || !x->contains(placed.left())
        || !x->contains(placed.right()) || !y->contains(placed.top()) || !y->contains(placed.bottom())) {
        message = Message::OutsideTravel;
        retranslate();
        return;
    }
    // The machine takes the program's lower corner in work coordinates.
    const auto line = monitor::pathOriginCommand(programBounds.left(), programBounds.top());
    if (!line) {
        message = Message::OutsideTravel;
        retranslate();
        return;
    }
    message = Message::None;
    retranslate();
    emit sigExecCommand(*line);
}

void ControlWidgetDisplayPanel::onSetWorkOrigin(int anchorIndex, double x, double y)
{
    applyWorkOrigin(anchorIndex, x, y, false);
}

void ControlWidgetDisplayPanel::prepareOriginChecks()
{
    const auto travelX = axisTravel('X');
    const auto travelY = axisTravel('Y');
    if (travelX && travelY)
        originApplier->setTravel(WorkOriginApplier::Travel{travelX->min, travelX->max, travelY->min, travelY->max});
    else
        originApplier->setTravel(std::nullopt);
    originApplier->setProgram(programBounds, programRotary);
}

bool ControlWidgetDisplayPanel::applyWorkOrigin(int anchorIndex, double x, double y, bool risksAccepted)
{
    if (!isConnected() || machineState != int(CNCState::Idle) || jobActive())
        return false;
    prepareOriginChecks();
    // The job page has asked about the risks itself; no other producer has.
    if (risksAccepted)
        originApplier->setRiskQuestion([](WorkOriginApplier::Risk) { return true; });
    const WorkOriginApplier::Refusal refusal = originApplier->apply(anchorIndex, x, y);
    originApplier->setRiskQuestion({});
    switch (refusal) {
    case WorkOriginApplier::Refusal::None:
        message = Message::None;
        break;
    case WorkOriginApplier::Refusal::Declined:
        message = Message::CollisionRisk;
        break;
    default:
        message = Message::OutsideTravel;
        break;
    }
    retranslate();
    return refusal == WorkOriginApplier::Refusal::None;
}

OperationDetailsCfgWorkOriginDlg *ControlWidgetDisplayPanel::workOriginDialog()
{
    if (!m_originDialog) {
        // Without a parent, as a top-level window of its own; owned here.
        m_originDialog = std::make_unique<OperationDetailsCfgWorkOriginDlg>();
        m_originDialog->setWindowModality(Qt::ApplicationModal);
        connect(m_originDialog.get(), &OperationDetailsCfgWorkOriginDlg::sigAnchorConfigured, this,
                &ControlWidgetDisplayPanel::onSetWorkOrigin);
        // The probe cycle moves the machine: only at Idle with no job, like the jog pad.
        connect(m_originDialog.get(), &OperationDetailsCfgWorkOriginDlg::sigXYZProbe, this,
                [this](const QString &command) {
                    if (isConnected() && machineState == int(CNCState::Idle) && !jobActive())
                        emit sigExecCommand(command);
                });
    }
    return m_originDialog.get();
}

void ControlWidgetDisplayPanel::sltGetControlPointValue(QString name, double value)
{
    if (!isConnected() || machineState != int(CNCState::Idle) || jobActive() || !std::isfinite(value))
        return;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double v[4] = {nan, nan, nan, nan};
    const int index = name.size() == 1 ? int(QByteArray("XYZA").indexOf(name.at(0).toLatin1())) : -1;
    if (index < 0)
        return;
    // Setting the work position moves the work origin to MPos - value: it has to stay on the
    // machine's travel like every other origin, and in X and Y clear of the chuck and the
    // tool rack as the job page's origins are.
    if (index < 2) {
        QPointF origin = jobui::currentWorkOrigin(lastStatus);
        if (index == 0)
            origin.setX(lastStatus.machinePos.x - value);
        else
            origin.setY(lastStatus.machinePos.y - value);
        prepareOriginChecks();
        const WorkOriginApplier::Refusal refusal = originApplier->check(origin);
        if (refusal != WorkOriginApplier::Refusal::None) {
            message = refusal == WorkOriginApplier::Refusal::Declined ? Message::CollisionRisk : Message::OutsideTravel;
            retranslate();
            return;
        }
    } else if (index == 2) {
        const auto travel = axisTravel('Z');
        if (!travel || !travel->contains(lastStatus.machinePos.z - value)) {
            message = Message::OutsideTravel;
            retranslate();
            return;
        }
    }
    v[index] = value;
    emit sigSetCoordinateOriginPt(v[0], v[1], v[2], v[3]);
}
