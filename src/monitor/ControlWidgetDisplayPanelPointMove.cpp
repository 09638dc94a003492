// The move of the 3D probe above a recognised point the user chose in the probe wizard.
#include "ControlWidgetDisplayPanel.h"

#include "internal/MachineRecognitionPreparation.h"

#include <machine/CNCStateManager.h>
#include <machine/ConnectionManager.h>
#include <machine/session/MachineController.h>
#include <machine/session/MotionController.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// Carries the probe to the point picked in the wizard within one blocking call: the target is
// checked against the travel, a dialog stays up while the machine becomes idle with the expected
// tool, and three legs then run up, across and down. The panel, dialog, controller and motion
// module can vanish during a wait, so they are held through QPointer and tested again afterwards.
// Errors from the checks, the machine and the motion module end up as one text for the warning.
// The wizard hears the outcome only while it is still on the request that started the move.
Q_LOGGING_CATEGORY(lcPointMove, "fenrik.monitor.recognition.move")

constexpr int kProbeReadyWaitMs = 120000;
constexpr int kPointMoveWaitMs = 120000;
// The probe crosses the bed this far under the top of the Z travel, and comes down to the
// point at the descent feed.
constexpr double kCrossingMarginMm = 2.0;
constexpr double kDescentFeed = 600.0;

} // namespace

void ControlWidgetDisplayPanel::moveToMachineRecognitionPoint(MachineRecognitionPoint point, int probeTool)
{
    const QString title = tr("Machine Recognition");
    MachineRecognitionWizard *wizard = recognitionWizard;
    const QPointer<QObject> guard = recognitionWizardObject;
    // Remembered so that a late result cannot be taken for the answer to a newer request; 0 is
    // used when there is no wizard.
    const quint64 request = wizard && guard ? wizard->requestId() : 0;
    // The guard is tested before the raw wizard pointer, which would dangle once the wizard's
    // object is gone.
    const auto tellWizard = [&](bool reached) {
        if (guard && wizard && wizard->requestId() == request)
            wizard->machineRecognitionPointMoveFinished(reached);
    };
    QPointer<MachineController> controller = machineController;
    // Gone with the controller, should that go during a wait.
    QPointer<MotionController> motion = controller ? controller->motionController() : nullptr;

    QString failure;
    QPointF xy;
    double z = 0;
    std::optional<monitor::AxisRange> travel[3];
    // The order of the branches matters: each one relies on the earlier ones having passed. The
    // travel ranges are filled only in the last branch, so an empty failure text has to mean that
    // all three are set.
    if (!point.machineTarget(&xy, &z, &failure)) {
        // failure says why.
    } else if (!controller || !controller->isConnected()) {
        failure = monitor::notConnectedText();
    } else if (!motion) {
        failure = tr("Machine motion control is unavailable.");
    } else {
        // The target and the height the probe crosses at both lie on the machine's travel.
        for (int a = 0; a < 3; ++a)
            travel[a] = axisTravel("XYZ"[a]);
        if (!travel[0] || !travel[1] || !travel[2] || !travel[0]->contains(xy.x()) || !travel[1]->contains(xy.y())
            || !travel[2]->contains(z))
            failure = tr("The selected recognition point lies outside the machine travel.");
    }
    if (!failure.isEmpty()) {
        qCDebug(lcPointMove) << "[Recognition] selected point move refused:" << failure;
        // No wait has run yet, so the wizard is told without comparing request numbers.
        if (guard && wizard)
            wizard->machineRecognitionPointMoveFinished(false);
        warn(title, failure);
        return;
    }
    // With a Z travel top of 0, a point at -40 is crossed to at -2. A point at -1 lies above that
    // height, so the crossing is done at -1 and the last leg never has to climb.
    const double crossingZ = std::max(z, travel[2]->max - kCrossingMarginMm);

    QPointer<ControlWidgetDisplayPanel> self = this;
    QPointer<MachineRecognitionPreparationDialog> dialog =
        new MachineRecognitionPreparationDialog(title, tr("Waiting for the 3D probe to be ready..."), this);
    monitor::PositioningContext context;
    context.controller = controller;
    // A dialog that no longer exists counts as a stop. These lambdas refer to locals, so the
    // context must not outlive this call.
    context.stopRequested = [&dialog] { return !dialog || dialog->stopRequested(); };
    context.cancelled = [&] { return !guard || !wizard || wizard->requestId() != request; };
    // The button also sends the stop to the machine; stopRequested by itself only ends the flow
    // here.
    connect(dialog->stopButton(), &QPushButton::clicked, this, &ControlWidgetDisplayPanel::sigStopProcess);
    // An error the machine or the motion module reports ends the flow at its next check.
    connect(motion, &MotionController::moveFailed, dialog, [&context](const QString &, const QString &error) {
        // The first error is kept, as later ones are often just its consequences.
        if (context.failure.isEmpty())
            context.failure = error;
    });
    // The dialog is the receiver of both error connections, so deleting it cuts them before the
    // context they write to goes out of scope.
    connect(controller, &MachineController::sigAppendMdiLog, dialog,
            [&context](const QString &line, MdiLogType type) {
                if (type == MdiLogType::Error && context.failure.isEmpty())
                    context.failure = line;
            });
    dialog->show();
    QCoreApplication::processEvents();

    // Idle alone is not enough: the status must also report the probe's tool number before any leg
    // starts.
    bool reached = monitor::waitForStatus(
        context,
        [probeTool](const CNCStatus &s) { return s.state == CNCState::Idle && s.tool.toolNumber == probeTool; },
        kProbeReadyWaitMs, waitClock());
    // The panel was destroyed during the wait, so no member may be touched from here on.
    if (!self)
        return;
    if (reached && dialog) {
        qCDebug(lcPointMove) << "[Recognition] selected point move, machine target =" << xy.x() << xy.y() << z
                             << "crossing at Z" << crossingZ;
        const QString legText[3] = {tr("Raising Z to the crossing height..."),
                                    tr("Moving X/Y to the selected recognition position..."),
                                    tr("Moving Z above the selected recognition surface...")};
        // Z up first, X and Y across, then down to the point.
        reached = motion && controller
                  && monitor::moveAboveMachinePoint(context, *motion, xy.x(), xy.y(), z, crossingZ, kDescentFeed,
                                                    kPointMoveWaitMs, waitClock(), [&](int leg) {
                                                        // The leg number indexes a three-entry array, hence
                                                        // the range test.
                                                        if (dialog && leg >= 0 && leg < 3)
                                                            dialog->setStep(legText[leg]);
                                                    });
        if (!self)
            return;
    }
    if (dialog) {
        dialog->done(reached ? QDialog::Accepted : QDialog::Rejected);
        delete dialog;
    }
    // Covers an ending for which nobody reported an error, such as a stop, so that the warning
    // always has a text.
    if (!reached && context.failure.isEmpty())
        context.failure = monitor::interruptedText();
    qCDebug(lcPointMove) << "[Recognition] selected point positioning finished, reached =" << reached
                         << "failure =" << context.failure;
    tellWizard(reached);
    if (!reached)
        warn(title, context.failure);
}
