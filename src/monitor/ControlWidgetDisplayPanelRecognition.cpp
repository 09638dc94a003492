// Workpiece recognition of the monitor panel: the machine brought to the two calibrated capture
// positions with a frame taken at each, and the recognition run on a pool thread.
#include "ControlWidgetDisplayPanel.h"

#include "internal/MachineRecognitionPreparation.h"

#include <camera/VideoOverlayWidget.h>
#include <camera/VideoStreamManager.h>
#include <jobui/MachineRecognitionDialog.h>
#include <machine/CNCStateManager.h>
#include <machine/session/MachineController.h>
#include <machine/session/MotionController.h>
#include <widgets/MyMessageBox.h>

#include <platform/DialogFolders.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <limits>

namespace {

// Category for this file's trace output. The preparation logs its stages here, with targets and
// positions, so a stopped run can be followed from the log alone.
Q_LOGGING_CATEGORY(lcPanelRecognition, "fenrik.monitor.recognition")

constexpr int kCaptureWidth = 1600;
constexpr int kCaptureHeight = 1200;
// Code and size belong together: the code goes into the command, and the size is what the
// machine's answer must name. For the preview, "VStreamResolution 13" is confirmed by a line
// starting "VSTREAM resolution set 1280x720".
constexpr int kPreviewResolutionCode = 13;
constexpr char kPreviewSize[] = "1280x720";
constexpr char kResolutionCommand[] = "VStreamResolution %1";
constexpr char kResolutionSetPrefix[] = "VSTREAM resolution set ";
constexpr char kResolutionFailedPrefix[] = "VSTREAM resolution failed:";
// The time-out text in setMachineVideoResolution() says 10 seconds in words, so the two change
// together.
constexpr int kResolutionWaitMs = 10000;
// A download of two small files; a machine that never answers must not hold the window.
constexpr int kCalibrationFilesWaitMs = 120000;
constexpr int kFirstFrameWaitMs = 15000;
constexpr int kMoveWaitMs = 120000;
// Time the machine must stand still after a move before a frame may count.
constexpr int kSettleMs = 1000;
constexpr int kNewFrameWaitMs = 5000;
// X and Z of both captures, in machine coordinates. Y comes from the calibration and differs for
// the two stops.
constexpr double kCaptureX = -5.0;
constexpr double kCaptureZ = -3.0;
constexpr double kAxisTolerance = 0.1;
// Ten times tighter than the X and Z tolerance: the captured Y is handed to the recognition along
// with the frame and has to agree with the calibrated view position.
constexpr double kCaptureYTolerance = 0.01;
// Marks an axis that gotoPosition() is given no target for, and a capture Y not yet taken.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Tells a frame of the capture stream from one still arriving in another size, such as the
// 1280x720 preview, after the resolution was changed.
bool isCaptureFrame(const QImage &frame)
{
    return frame.width() == kCaptureWidth && frame.height() == kCaptureHeight;
}

// A free function has no tr(), so the panel's translation context is named by hand. It is also
// called from the pool thread's job.
QString unavailableText()
{
    return QCoreApplication::translate("ControlWidgetDisplayPanel", "Workpiece recognition is unavailable.");
}

} // namespace

// The panel's own stand-in for the wizard: the recognition started from the panel's button.
class PanelRecognitionSession : public QObject, public MachineRecognitionWizard
{
public:
    // Owned by the panel, so it goes when the panel goes. It implements the same interface as a
    // wizard, which lets the button's run share prepareRecognitionFor() and startRecognitionRun()
    // with one.
    explicit PanelRecognitionSession(ControlWidgetDisplayPanel *panel)
        : QObject(panel)
    {
    }

    // Receives both outcomes, a result and a failure; while it is empty they are dropped.
    std::function<void(const MachineRecognitionResult &)> delivered;

    // Starts a new request. The raised id makes startRecognitionRun() drop a result that still
    // belongs to the previous one, and the cleared haveFrames keeps old frames from being taken
    // for new ones. The Y positions stay until the next frames replace them.
    void reset()
    {
        ++id;
        frames[0] = frames[1] = QImage();
        haveFrames = false;
    }
    QObject *recognitionObject() override { return this; }
    quint64 requestId() const override { return id; }
    double firstY() const override { return y[0]; }
    double secondY() const override { return y[1]; }
    void setMachineRecognitionFrames(const QImage &first, const QImage &second, double firstY,
                                     double secondY) override
    {
        frames[0] = first;
        frames[1] = second;
        y[0] = firstY;
        y[1] = secondY;
        haveFrames = true;
    }
    // Packs the separate arguments back into one result for the callback. The diagnostics fields
    // stay unset here; the panel has already stored them when the run finished.
    void setMachineRecognitionResult(const QImage &image, const QList<MachineRecognitionPoint> &points,
                                     const QString &message,
                                     const QList<MachineRecognitionOutline> &outlines) override
    {
        MachineRecognitionResult result;
        result.image = image;
        result.points = points;
        result.message = message;
        result.outlines = outlines;
        if (delivered)
            delivered(result);
    }
    // A failure travels as a result with only its error set, which is how showRecognitionResult()
    // tells the two apart.
    void setMachineRecognitionFailed(const QString &errorText) override
    {
        MachineRecognitionResult result;
        result.error = errorText;
        if (delivered)
            delivered(result);
    }

    quint64 id = 0;
    QImage frames[2];
    // Values answered by firstY() and secondY() until the first frames bring the positions really
    // used.
    double y[2] = {-70.0, -100.0};
    bool haveFrames = false;
};

// Puts a wizard in place of the current one; null leaves the panel without one. The QObject behind
// the interface is kept beside the pointer because it serves as the guard: the interface pointer
// alone cannot tell that the wizard was deleted.
void ControlWidgetDisplayPanel::setRecognitionWizard(MachineRecognitionWizard *wizard)
{
    if (recognitionWizardObject)
        disconnect(recognitionWizardObject, nullptr, this, nullptr);
    recognitionWizard = wizard;
    recognitionWizardObject = wizard ? wizard->recognitionObject() : nullptr;
    QObject *object = recognitionWizardObject;
    if (!object)
        return;
    // The wizard's own signals, where it has them.
    const QMetaObject *meta = object->metaObject();
    // indexOfSignal() needs the normalized signature, without spaces after the commas. Asking
    // first avoids Qt's run-time warning for a wizard that lacks the signal. These are
    // string-based connections because the interface itself declares no signals.
    if (meta->indexOfSignal("sigPrepareMachineRecognition(int)") >= 0)
        connect(object, SIGNAL(sigPrepareMachineRecognition(int)), this, SLOT(prepareMachineRecognition(int)));
    if (meta->indexOfSignal("sigRequestMachineRecognition(int,QImage,QImage)") >= 0)
        connect(object, SIGNAL(sigRequestMachineRecognition(int, QImage, QImage)), this,
                SLOT(requestMachineRecognition(int, QImage, QImage)));
    if (meta->indexOfSignal("sigMoveToMachineRecognitionPoint(MachineRecognitionPoint,int)") >= 0)
        connect(object, SIGNAL(sigMoveToMachineRecognitionPoint(MachineRecognitionPoint, int)), this,
                SLOT(moveToMachineRecognitionPoint(MachineRecognitionPoint, int)));
}

// The clock handed to every timed wait here. One set from outside, recognised by its now function,
// replaces the panel's own.
monitor::WaitClock ControlWidgetDisplayPanel::waitClock() const
{
    if (recognitionClock.now)
        return recognitionClock;
    return {clock, {}};
}

// Every warning of the recognition goes through here, so a set warningBox takes the place of the
// modal message box.
void ControlWidgetDisplayPanel::warn(const QString &title, const QString &text)
{
    if (warningBox) {
        warningBox(this, title, text);
        return;
    }
    MyMessageBox::warning(this, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

// Sends the resolution command and blocks until the machine's log confirms it, reports a failure,
// the link drops or the time runs out. Returns true only for a confirmation that names the wanted
// size. The error text is written only on failure, and error may be null.
bool ControlWidgetDisplayPanel::setMachineVideoResolution(int code, const QString &size, QString *error)
{
    // A QPointer, since the controller can be deleted while the wait below lets events through.
    QPointer<MachineController> controller = machineController;
    if (!controller || !controller->isConnected()) {
        if (error)
            *error = monitor::notConnectedText();
        return false;
    }
    const QString command = QString::fromLatin1(kResolutionCommand).arg(code);
    const QString expected = QLatin1String(kResolutionSetPrefix) + size;
    bool done = false;
    bool success = false;
    QString failure;
    // Connected before the command is sent, so an answer that arrives during sendCommand() is not
    // lost. The handler writes to locals by reference and therefore has to be disconnected before
    // this method returns.
    const QMetaObject::Connection watch =
        connect(controller, &MachineController::sigAppendMdiLog, this, [&](const QString &line, MdiLogType) {
            const QString trimmed = line.trimmed();
            // The first deciding line settles the outcome; later log lines must not overturn it.
            if (done)
                return;
            if (trimmed.startsWith(expected, Qt::CaseInsensitive)) {
                done = success = true;
            } else if (trimmed.startsWith(QLatin1String(kResolutionFailedPrefix), Qt::CaseInsensitive)) {
                // The machine's own line becomes the error text, prefix included.
                done = true;
                failure = trimmed;
            }
        });
    if (!controller->sendCommand(command, false)) {
        done = true;
        failure = tr("Failed to send the machine video resolution command.");
    } else if (!done) {
        // A lost link ends the wait at once instead of after the time-out.
        const bool answered = monitor::waitUntil(
            [&] { return done || !controller || !controller->isConnected(); }, kResolutionWaitMs, waitClock());
        // Still not done means no answer came. If the wait nevertheless ended by its condition,
        // the link was lost; otherwise the time ran out.
        if (!done) {
            failure = answered ? monitor::notConnectedText()
                               : tr("Machine video resolution was not confirmed within 10 seconds.");
        }
    }
    disconnect(watch);
    if (!success && error)
        *error = failure;
    return success;
}

// Slot for the installed wizard's signal. The panel's own button calls prepareRecognitionFor()
// directly with its own session.
void ControlWidgetDisplayPanel::prepareMachineRecognition(int probeType)
{
    prepareRecognitionFor(recognitionWizard, recognitionWizardObject, probeType);
}

// Brings the machine to both capture positions and takes a frame at each: calibration files,
// capture resolution, then move, settle and grab twice, and finally the preview resolution again.
// It returns only when all that is over, but events run during its waits, so the controller, the
// dialog and the panel itself can disappear in between and are checked again afterwards. True
// means both frames were taken and the preview resolution was restored.
bool ControlWidgetDisplayPanel::prepareRecognitionFor(MachineRecognitionWizard *wizard, const QPointer<QObject> &guard,
                                                      int probeType)
{
    const QString title = tr("Machine recognition preparation");
    // Asked again from inside one of its own waits: the machine is already on its way.
    if (recognitionPreparing) {
        qCWarning(lcPanelRecognition) << "[Recognition] prepareMachineRecognition refused: already preparing";
        return false;
    }
    qCDebug(lcPanelRecognition) << "[Recognition] prepareMachineRecognition start, probeType =" << probeType;
    // Cleared before the first check, so a preparation that fails leaves no calibration paths from
    // an earlier one for a later run to pick up.
    recognitionRequest = MachineRecognitionInput();
    if (!machineController || !machineController->isConnected()) {
        qCDebug(lcPanelRecognition) << "[Recognition] prepareMachineRecognition FAIL: machine not connected";
        warn(title, monitor::notConnectedText());
        return false;
    }
    if (!recognitionEngine.validateCalibration) {
        warn(title, unavailableText());
        return false;
    }
    QPointer<MachineController> controller = machineController;
    // A child of the panel: gone with it should the panel go during a wait, which then ends.
    QPointer<ControlWidgetDisplayPanel> self = this;
    // Held by a QPointer because it can be gone after any wait; the two helpers below test it on
    // each call.
    QPointer<MachineRecognitionPreparationDialog> dialog =
        new MachineRecognitionPreparationDialog(title, tr("Preparing machine recognition..."), this);
    // A dialog that no longer exists counts as a stop, so the preparation cannot go on without its
    // Stop button.
    const auto stopped = [&dialog] { return !dialog || dialog->stopRequested(); };
    const auto step = [&dialog](const QString &text) {
        if (dialog)
            dialog->setStep(text);
    };
    // Besides ending the waits through stopRequested(), the button asks for the running process to
    // be stopped.
    connect(dialog->stopButton(), &QPushButton::clicked, this, &ControlWidgetDisplayPanel::sigStopProcess);
    // The two flags do different work: recognitionRunning keeps the panel's button disabled,
    // recognitionPreparing refuses a second preparation. From here on each return goes through
    // finish(), which clears both, unless the panel is gone.
    recognitionRunning = true;
    recognitionPreparing = true;
    updateRecognitionUi();
    dialog->show();
    // Lets the dialog appear before the calibration work starts.
    QCoreApplication::processEvents();
    step(tr("Checking and downloading machine calibration files..."));

    QString failure;
    // The common way out. It touches no member once the panel is gone. The dialog is removed and
    // the flags cleared before the warning opens, so the panel already shows its normal state
    // behind the message.
    const auto finish = [&](bool ok) {
        if (!self)
            return false;
        if (dialog) {
            dialog->done(QDialog::Rejected);
            delete dialog;
        }
        recognitionPreparing = false;
        recognitionRunning = false;
        updateRecognitionUi();
        if (!failure.isEmpty())
            warn(title, failure);
        return ok;
    };

    // Calibration files: answered at once when they are here, else after the download.
    bool filesDone = false;
    bool filesOk = false;
    QString filesError;
    // Connected before startRecognition(), because the answer can come from inside that call;
    // filesDone is then already set and the wait is skipped.
    const QMetaObject::Connection ready = connect(controller, &MachineController::visionCalibrationFilesReady, this,
                                                  [&](bool ok, const QString &error) {
                                                      filesDone = true;
                                                      filesOk = ok;
                                                      filesError = error;
                                                  });
    // A controller deleted during the download sends no answer, so its destruction is turned into
    // one.
    const QMetaObject::Connection gone = connect(controller, &QObject::destroyed, this, [&] {
        filesDone = true;
        filesOk = false;
        filesError = monitor::notConnectedText();
    });
    if (controller)
        controller->startRecognition();
    if (!filesDone) {
        monitor::waitUntil(
            [&] { return filesDone || !controller || !controller->isConnected() || stopped(); },
            kCalibrationFilesWaitMs, waitClock());
    }
    // Both handlers refer to local variables and must not outlive this stage.
    disconnect(ready);
    disconnect(gone);
    if (!self)
        return false;
    // No answer came, so the reason is worked out here: Stop first, then a lost link. A plain
    // time-out leaves filesError empty and gets the general text below.
    if (!filesDone && stopped())
        filesError = monitor::cancelledText();
    else if (!filesDone && (!controller || !controller->isConnected()))
        filesError = monitor::notConnectedText();
    // Even after a good answer the link may have dropped, or the panel may have been given another
    // controller during the wait. The paths read next would then belong to the wrong machine.
    if (!filesOk || !controller || !controller->isConnected() || controller != machineController) {
        failure = filesOk || filesError.isEmpty() ? tr("Machine calibration files could not be prepared.") : filesError;
        return finish(false);
    }

    MachineRecognitionInput request;
    request.probe_type = probeType;
    request.calibration_file = controller->calibrationResultPath();
    // The camera file is passed on only together with a calibration result; without one both paths
    // stay empty and the validation decides.
    request.camera_file = request.calibration_file.isEmpty() ? QString() : controller->calibrationInputPath();
    qCDebug(lcPanelRecognition) << "[Recognition] calibration input mode = file paths, camera_file ="
                                << request.camera_file << "calibration_file =" << request.calibration_file;

    RecognitionCalibration calibration;
    QString calibrationError;
    // Also fills in the calibration, whose image size and two view positions steer everything
    // below.
    if (!recognitionEngine.validateCalibration(request, &calibration, &calibrationError)) {
        failure = calibrationError.isEmpty() ? unavailableText() : calibrationError;
        return finish(false);
    }
    const QSize imageSize(calibration.image_width_px, calibration.image_height_px);
    qCDebug(lcPanelRecognition) << "[Recognition] calibration parsed, imageSize =" << imageSize
                                << "viewYmm[0] =" << calibration.view_y_mm[0]
                                << "viewYmm[1] =" << calibration.view_y_mm[1];
    // Only frames of the capture size are accepted further down, so a calibration made at another
    // size could never match them. Checked before the camera or the machine is touched.
    if (imageSize != QSize(kCaptureWidth, kCaptureHeight)) {
        qCDebug(lcPanelRecognition) << "[Recognition] prepareMachineRecognition FAIL: calibration imageSize is"
                                    << imageSize << "expected 1600x1200";
        failure = tr("The machine calibration must use the 1600x1200 capture resolution.");
        return finish(false);
    }

    // Remembered before the video may be started for the capture, so that the end can put the
    // user's choice back.
    const bool userStoppedVideo = videoUserStopped;
    bool cameraSwitched = false;
    QImage frames[2];
    double captureY[2] = {kNaN, kNaN};
    // Every wait also ends on a lost link, an alarm or hold, the dialog's Stop, or quitting.
    const auto wait = [&](const std::function<bool()> &condition, int timeoutMs, const QString &timeoutText) {
        monitor::PositioningContext context;
        context.controller = controller;
        context.stopRequested = stopped;
        if (monitor::waitUntil(condition, timeoutMs, waitClock(), &context))
            return true;
        if (!self)
            return false;
        failure = context.failure == monitor::timedOutText() ? timeoutText : context.failure;
        return false;
    };

    if (!controller || !controller->isConnected()) {
        failure = monitor::notConnectedText();
    } else {
        // Set before the command is sent, so the preview resolution is restored even when the
        // change was refused or never confirmed.
        cameraSwitched = true;
        if (videoUserStopped) {
            // Drops the picture left from before the video was stopped. If it had the capture
            // size, it would satisfy the frame wait below without the camera having sent anything.
            lastFrame = QImage();
            if (!startVideo(deviceAddress))
                failure = tr("The machine camera did not provide a video frame.");
        }
        step(tr("Changing machine video resolution..."));
        qCDebug(lcPanelRecognition) << "[Recognition] sending resolution command 1600x1200";
        QString resolutionError;
        // The steps from here on run only while failure is empty, so the first error is the one
        // reported and the code still reaches the restoring part.
        if (failure.isEmpty()
            && !setMachineVideoResolution(kCaptureResolutionCode, QLatin1String(kCaptureSize), &resolutionError)) {
            failure = tr("Failed to set recognition video resolution: %1").arg(resolutionError);
            qCDebug(lcPanelRecognition) << "[Recognition] resolution command FAIL:" << failure;
        }
        if (!self)
            return false;
        step(tr("Connecting to the machine camera..."));
        qCDebug(lcPanelRecognition) << "[Recognition] waiting for 1600x1200 video frame, isVideoConnected ="
                                    << videoConnected;
        if (failure.isEmpty()) {
            // The confirmation says only that the command was accepted. Frames of the old size may
            // still be arriving, so this waits until one of 1600x1200 is really here.
            if (!wait([&] { return videoConnected && isCaptureFrame(lastFrame); }, kFirstFrameWaitMs,
                      tr("The machine camera did not provide a video frame."))) {
                if (!self)
                    return false;
                qCDebug(lcPanelRecognition) << "[Recognition] video frame NOT ready, isVideoConnected ="
                                            << videoConnected << "latestFrame.size =" << lastFrame.size();
            } else {
                qCDebug(lcPanelRecognition) << "[Recognition] 1600x1200 video is ready";
            }
        }
        // The first stop is over calibration view 1, the second over view 0.
        const double targetY[2] = {calibration.view_y_mm[1], calibration.view_y_mm[0]};
        const QString stepText[2] = {tr("Moving to the first recognition position..."),
                                     tr("Moving to the second recognition position...")};
        // One pass for each capture; pass k fills frames[k] and captureY[k]. With the order above,
        // frame 0 belongs to calibration view 1.
        for (int k = 0; k < 2 && failure.isEmpty(); ++k) {
            step(stepText[k]);
            QCoreApplication::processEvents();
            const CNCStatus status = CNCStateManager::instance().machineStatus();
            const double target[3] = {kCaptureX, targetY[k], kCaptureZ};
            // The targets are machine coordinates while gotoPosition() takes work coordinates, so
            // the work offset is subtracted. With an offset of -200 in X, the target -5 becomes -5
            // - (-200) = 195. The offset is read anew for each pass.
            const double work[3] = {target[0] - status.workOffset.x, target[1] - status.workOffset.y,
                                    target[2] - status.workOffset.z};
            qCDebug(lcPanelRecognition) << "[Recognition] frame" << k << "target (machine coords) = x:" << target[0]
                                        << "y:" << target[1] << "z:" << target[2] << "targetWork = x:" << work[0]
                                        << "y:" << work[1] << "z:" << work[2] << "current machine = x:"
                                        << status.machinePos.x << "y:" << status.machinePos.y
                                        << "z:" << status.machinePos.z << "CNC state =" << int(status.state);
            // Fetched again for each pass, as the controller may have gone during the waits of the
            // previous one.
            MotionController *motion = controller ? controller->motionController() : nullptr;
            if (!motion) {
                failure = tr("Machine motion control is unavailable.");
                qCDebug(lcPanelRecognition) << "[Recognition] frame" << k << "FAIL: motion is null";
                break;
            }
            // An offset that is not a finite number would spoil the target, and a NaN would even
            // read as an axis without a target.
            if (!std::isfinite(work[0]) || !std::isfinite(work[1]) || !std::isfinite(work[2])) {
                failure = monitor::invalidOffsetText();
                break;
            }
            bool moveFailed = false;
            // Connected before the first move, so an error raised inside gotoPosition() is seen
            // too. The handler uses variables of this pass and is disconnected before the pass
            // goes on to the camera.
            const QMetaObject::Connection watch =
                connect(motion, &MotionController::moveFailed, this, [&](const QString &, const QString &error) {
                    moveFailed = true;
                    failure = error;
                    qCDebug(lcPanelRecognition) << "[Recognition] motion moveFailed:" << error;
                });
            // A NaN position fails either comparison, so an unknown position never counts as
            // reached.
            const auto near = [](double actual, double wanted, double tolerance, bool inclusive) {
                const double d = std::abs(actual - wanted);
                return inclusive ? d <= tolerance : d < tolerance;
            };
            qCDebug(lcPanelRecognition) << "[Recognition] frame" << k << "-> gotoPosition Z only, target z ="
                                        << work[2];
            // Z goes alone and first; the XY move starts only after Z has arrived, so the travel
            // across the bed takes place at the capture height.
            motion->gotoPosition(kNaN, kNaN, work[2], true);
            bool reached = !moveFailed && wait(
                               [&] {
                                   // Idle alone could be the state before the move has begun, and
                                   // the position alone could be met while still moving, so both
                                   // are required. A reported failure ends the wait as well, which
                                   // is why moveFailed is tested again after it.
                                   const CNCStatus s = CNCStateManager::instance().machineStatus();
                                   return moveFailed
                                          || (s.state == CNCState::Idle
                                              && near(s.machinePos.z, target[2], kAxisTolerance, false));
                               },
                               kMoveWaitMs, monitor::timedOutText());
            reached = reached && !moveFailed;
            if (reached) {
                qCDebug(lcPanelRecognition) << "[Recognition] frame" << k << "-> gotoPosition XY, targetWork x ="
                                            << work[0] << "y =" << work[1];
                // Z is left out of this move but checked again in its condition, since the frame
                // needs all three axes in place.
                motion->gotoPosition(work[0], work[1], kNaN, true);
                reached = !moveFailed && wait(
                              [&] {
                                  const CNCStatus s = CNCStateManager::instance().machineStatus();
                                  return moveFailed
                                         || (s.state == CNCState::Idle
                                             && near(s.machinePos.x, target[0], kAxisTolerance, false)
                                             && near(s.machinePos.y, target[1], kCaptureYTolerance, true)
                                             && near(s.machinePos.z, target[2], kAxisTolerance, false));
                              },
                              kMoveWaitMs, monitor::timedOutText());
                reached = reached && !moveFailed;
            }
            disconnect(watch);
            const CNCStatus moved = CNCStateManager::instance().machineStatus();
            qCDebug(lcPanelRecognition) << "[Recognition] frame" << k << "move done: reachedTarget =" << reached
                                        << "moveFailed =" << moveFailed << "actual xyz =" << moved.machinePos.x
                                        << moved.machinePos.y << moved.machinePos.z << "state =" << int(moved.state);
            if (!reached || !failure.isEmpty()) {
                qCDebug(lcPanelRecognition) << "[Recognition] frame" << k << "FAIL after move, moveFailed ="
                                            << moveFailed << "failure =" << failure;
                // A move can fail with an empty error text. Without this, failure would stay empty
                // and the code after the loop would take the preparation for a success.
                if (failure.isEmpty())
                    failure = monitor::interruptedText();
                break;
            }

            step(tr("Waiting for the camera image..."));
            // The picture settles after the machine stops; then a frame taken after it counts.
            monitor::PositioningContext settle;
            settle.controller = controller;
            settle.stopRequested = stopped;
            // The condition is never true, so the wait runs its full second unless something
            // interrupts it. The timed-out text is therefore the good outcome here, and any other
            // text is the reason to stop.
            monitor::waitUntil([] { return false; }, kSettleMs, waitClock(), &settle);
            if (!self)
                return false;
            if (settle.failure != monitor::timedOutText()) {
                failure = settle.failure;
                break;
            }
            // Frames counted up to now may show the machine still moving or shaking. If the
            // counter stands at 412, only frame 413 or a later one is accepted, and only in the
            // capture size.
            const quint64 settledCount = frameCounter;
            qCDebug(lcPanelRecognition) << "[Recognition] frame" << k << "after settle 1s, waiting for new frame."
                                        << "frameCountAfterSettling =" << settledCount
                                        << "current frameCount =" << frameCounter;
            if (!wait([&] { return frameCounter > settledCount && isCaptureFrame(lastFrame); }, kNewFrameWaitMs,
                      tr("No new camera frame was received after the machine stopped."))) {
                if (!self)
                    return false;
                qCDebug(lcPanelRecognition) << "[Recognition] frame" << k << "FAIL: no new frame, frameCount ="
                                            << frameCounter << "frame.size =" << lastFrame.size();
                break;
            }
            // The position is read again with the frame in hand, because the machine could have
            // been moved while the frame was awaited. For a target of -70, a Y of -70.005 passes
            // and -70.02 is refused.
            const CNCStatus at = CNCStateManager::instance().machineStatus();
            const double y = at.machinePos.y;
            qCDebug(lcPanelRecognition) << "[Recognition] frame" << k << "capture y =" << y << "target y ="
                                        << target[1] << "diff =" << (y - target[1])
                                        << "tolerance =" << kCaptureYTolerance << "CNC state =" << int(at.state);
            if (at.state != CNCState::Idle || !std::isfinite(y) || std::abs(y - target[1]) > kCaptureYTolerance) {
                failure = tr("The capture Y position does not match the calibration (within 0.01 mm).");
                qCDebug(lcPanelRecognition) << "[Recognition] frame" << k << "FAIL: capture Y mismatch";
                break;
            }
            // A deep copy with its own pixels, so the stream going on into lastFrame does not
            // affect it.
            frames[k] = lastFrame.copy();
            // The position reported by the machine is passed on, not the calibrated target.
            captureY[k] = y;
            qCDebug(lcPanelRecognition).noquote()
                << QStringLiteral("[Recognition] video capture resolution: capture=%1 resolution=%2x%3 px")
                       .arg(k + 1)
                       .arg(frames[k].width())
                       .arg(frames[k].height());
            qCDebug(lcPanelRecognition) << "[Recognition] frame" << k << "captured OK, isNull =" << frames[k].isNull()
                                        << "size =" << frames[k].size() << "bytesPerLine =" << frames[k].bytesPerLine();
        }
    }
    // Also catches a panel that disappeared during a move: that pass only breaks out of the loop,
    // and nothing below may run without the panel.
    if (!self)
        return false;
    if (cameraSwitched) {
        step(tr("Restoring machine video resolution..."));
        QCoreApplication::processEvents();
        QString restoreError;
        // Done after a failure as well, since the camera would otherwise stay at the capture size.
        // A failed restore is added on a line of its own below an earlier error; on its own it
        // makes the preparation fail, and the frames are then not delivered.
        if (!setMachineVideoResolution(kPreviewResolutionCode, QLatin1String(kPreviewSize), &restoreError)) {
            const QString text = tr("Failed to restore machine video resolution: %1").arg(restoreError);
            failure = failure.isEmpty() ? text : failure + QLatin1Char('\n') + text;
        }
        qCDebug(lcPanelRecognition) << "[Recognition] resolution restored, failure =" << failure;
    }

    bool ok = false;
    if (failure.isEmpty()) {
        qCDebug(lcPanelRecognition) << "[Recognition] both frames captured: frame[0].isNull =" << frames[0].isNull()
                                    << "frame[0].size =" << frames[0].size() << "frame[1].isNull ="
                                    << frames[1].isNull() << "frame[1].size =" << frames[1].size()
                                    << "capturedY =" << captureY[0] << captureY[1];
        // Stored before the frames are handed over, so a wizard that asks for the run from inside
        // that call already finds the calibration paths here.
        recognitionRequest = request;
        if (wizard && guard)
            wizard->setMachineRecognitionFrames(frames[0], frames[1], captureY[0], captureY[1]);
        ok = true;
    }
    qCDebug(lcPanelRecognition) << "[Recognition] prepareMachineRecognition done, failure ="
                                << (failure.isEmpty() ? QStringLiteral("<none>") : failure);
    // A video the user had stopped was started only for the captures; it is stopped and hidden
    // again and its button unchecked.
    if (userStoppedVideo && cameraSwitched) {
        videoUserStopped = true;
        videoStreamManager->stopStream();
        videoOverlay->hide();
        radioButton_OpenCamera->setChecked(false);
    }
    return finish(ok);
}

// Slot for the installed wizard, which sends back the frames it was given; the calibration paths
// come from the preparation before it.
void ControlWidgetDisplayPanel::requestMachineRecognition(int probeType, QImage firstFrame, QImage secondFrame)
{
    startRecognitionRun(recognitionWizard, recognitionWizardObject, probeType, firstFrame, secondFrame);
}

// Starts the recognition on a pool thread and returns at once. The outcome reaches the wizard
// later, on the panel's thread, through exactly one of its two result methods, or not at all if
// the wizard is gone or has moved on.
void ControlWidgetDisplayPanel::startRecognitionRun(MachineRecognitionWizard *wizard, const QPointer<QObject> &guard,
                                                    int probeType, const QImage &firstFrame,
                                                    const QImage &secondFrame)
{
    if (!wizard || !guard)
        return;
    // The id at the start of the run, compared with the wizard's current one when the run ends.
    const quint64 requestId = wizard->requestId();
    // A copy of the prepared input, completed with the frames and their Y positions. The worker
    // gets this copy, so a new preparation can reset the member meanwhile.
    MachineRecognitionInput request = recognitionRequest;
    request.probe_type = probeType;
    request.frames[0] = firstFrame;
    request.frames[1] = secondFrame;
    request.capture_y_mm[0] = wizard->firstY();
    request.capture_y_mm[1] = wizard->secondY();
    auto *watcher = new QFutureWatcher<MachineRecognitionResult>(this);
    // Watches the wizard's object during the run. The raw wizard pointer in the handler may be
    // used only while this one is not null.
    QPointer<QObject> receiver = guard;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, receiver, wizard, requestId] {
        const MachineRecognitionResult result = watcher->result();
        // Deferred, because the watcher is still emitting the signal this handler answers.
        watcher->deleteLater();
        // Kept before the check of the wizard, so the files can be exported even when nobody takes
        // the result. A run without files leaves those of the last run that had some.
        if (!result.diagnosticFiles.isEmpty()) {
            lastDiagnosticsRunId = result.diagnosticsRunId;
            lastDiagnosticFiles = result.diagnosticFiles;
        }
        // A wizard that went away or moved on to another request does not get it.
        if (!receiver || wizard->requestId() != requestId)
            return;
        if (!result.error.isEmpty())
            wizard->setMachineRecognitionFailed(result.error);
        else
            wizard->setMachineRecognitionResult(result.image, result.points, result.message, result.outlines);
    });
    // The function is copied out so that the job on the pool thread does not reach into the panel,
    // which may be deleted before the job ends.
    const auto run = recognitionEngine.run;
    // Set only after finished is connected, so that even a run that ends at once is reported.
    watcher->setFuture(QtConcurrent::run([run, request] {
        // Without an engine the job still returns a result carrying an error, so the wizard is
        // answered in the usual way.
        if (!run) {
            MachineRecognitionResult result;
            result.error = unavailableText();
            return result;
        }
        return run(request);
    }));
}

// Creates the button and its session. The button starts hidden and disabled; updateRecognitionUi()
// decides when it appears.
void ControlWidgetDisplayPanel::buildRecognition()
{
    ownRecognition = new PanelRecognitionSession(this);
    ownRecognition->delivered = [this](const MachineRecognitionResult &result) { showRecognitionResult(result); };
    btnRecognition = new QPushButton(pageMdi);
    btnRecognition->setObjectName(QStringLiteral("btnTxt_Recognition"));
    btnRecognition->hide();
    btnRecognition->setEnabled(false);
    // Beside the camera calibration it depends on.
    if (auto *column = qobject_cast<QVBoxLayout *>(pageMdi->layout()))
        column->insertWidget(column->indexOf(btnVisionCal) + 1, btnRecognition);
    connect(btnRecognition, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::on_btnTxt_Recognition_clicked);
    retranslateRecognition();
}

void ControlWidgetDisplayPanel::retranslateRecognition()
{
    // The texts may be asked for before buildRecognition() has made the button.
    if (!btnRecognition)
        return;
    btnRecognition->setText(tr("Recognize Workpiece"));
    btnRecognition->setToolTip(tr("Find the workpieces on the bed with the machine camera"));
}

// Visibility follows what the machine offers, enabling follows what it is doing. To be called
// after any change to the flags it reads, as the methods here do for recognitionRunning.
void ControlWidgetDisplayPanel::updateRecognitionUi()
{
    if (!btnRecognition)
        return;
    // The machines with a camera calibration, once the camera is offered over this link.
    const bool supported = visionCalSupported() && radioButton_OpenCamera && radioButton_OpenCamera->isEnabled();
    btnRecognition->setVisible(supported);
    btnRecognition->setEnabled(supported && machineState == int(CNCState::Idle) && !jobActive()
                               && !recognitionRunning && !visionCalRunning);
}

void ControlWidgetDisplayPanel::on_btnTxt_Recognition_clicked()
{
    // The slot can also be called directly, so the button's state is tested as the condition for
    // starting.
    if (!btnRecognition->isEnabled())
        return;
    // Before the preparation, so that haveFrames afterwards speaks of this request alone.
    ownRecognition->reset();
    // The workpieces' corners: the runner answers only a probe type it knows, and the
    // workpieces themselves are what this button is for.
    const int probeType = BossCorner;
    if (!prepareRecognitionFor(ownRecognition, ownRecognition, probeType) || !ownRecognition->haveFrames)
        return;
    // The preparation cleared the flag when it finished. It is set again for the run itself and
    // stays set until showRecognitionResult() clears it.
    recognitionRunning = true;
    updateRecognitionUi();
    startRecognitionRun(ownRecognition, ownRecognition, probeType, ownRecognition->frames[0],
                        ownRecognition->frames[1]);
}

// End of a run started by the panel's button, with a result or an error. It frees the button first
// and then shows picture, text and points in a new dialog.
void ControlWidgetDisplayPanel::showRecognitionResult(const MachineRecognitionResult &result)
{
    recognitionRunning = false;
    updateRecognitionUi();
    const QString title = tr("Workpiece Recognition");
    // Only one result dialog exists at a time; an older one still open makes way for the new
    // result.
    delete recognitionResultDialog;
    auto *dialog = new QDialog(this);
    recognitionResultDialog = dialog;
    dialog->setObjectName(QStringLiteral("recognitionResultDialog"));
    dialog->setWindowTitle(title);
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    if (!result.image.isNull()) {
        // The preview is the plain camera canvas: the outlines and numbered points go over it.
        auto *picture = new RecognitionImageView(dialog);
        picture->setObjectName(QStringLiteral("recognitionImageView"));
        picture->setMinimumSize(480, 360);
        picture->setRecognitionData(result.image, result.points, -1, result.outlines);
        layout->addWidget(picture, 1);
    } else {
        auto *picture = new QLabel(tr("No recognition image"), dialog);
        picture->setObjectName(QStringLiteral("labelRecognitionImage"));
        picture->setAlignment(Qt::AlignCenter);
        layout->addWidget(picture, 1);
    }
    // An error takes the place of the message. The note about missing points appears only without
    // an error, which already explains why there are none.
    QStringList lines;
    if (!result.error.isEmpty())
        lines << result.error;
    else if (!result.message.isEmpty())
        lines << result.message;
    if (result.points.isEmpty() && result.error.isEmpty())
        lines << tr("No recognition points");
    // Points are numbered from 1. The first one, labelled "A" at X 12.5 and Y -3, gives "P1. A  X
    // 12.500  Y -3.000". X and Y are left out when the machine position is not valid, and Z when
    // none was measured.
    for (int i = 0; i < result.points.size(); ++i) {
        const MachineRecognitionPoint &p = result.points.at(i);
        QString line = tr("P%1. %2").arg(i + 1).arg(p.label);
        // A value stays on its axis letter's line when the line wraps.
        if (p.machineValid)
            line += QStringLiteral("  X\u00a0%1  Y\u00a0%2").arg(p.machineX, 0, 'f', 3).arg(p.machineY, 0, 'f', 3);
        if (p.measuredZ)
            line += QStringLiteral("  Z\u00a0%1").arg(*p.measuredZ, 0, 'f', 3);
        lines << line;
    }
    auto *text = new QLabel(lines.join(QLatin1Char('\n')), dialog);
    text->setObjectName(QStringLiteral("labelRecognitionPoints"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *exportButton = new QPushButton(tr("Export Diagnostics..."), dialog);
    exportButton->setObjectName(QStringLiteral("btnTxtExportRecognitionDiagnostics"));
    exportButton->setToolTip(tr("Save the camera frames and the recognition data of this run to a folder"));
    // Depends on the files stored when the run finished, which happens before this dialog is
    // built.
    exportButton->setEnabled(hasRecognitionDiagnostics());
    connect(exportButton, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::exportRecognitionDiagnostics);
    buttons->addWidget(exportButton);
    auto *close = new QPushButton(tr("Close"), dialog);
    close->setObjectName(QStringLiteral("btnTxtCloseRecognition"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The dialog blocks the panel's window, but show() returns at once, so the handler of the
    // finished run is not held up.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

// Saves the stored files of the latest run that had any into a folder the user picks. It does
// nothing without files or an export function, and ends quietly when the folder choice is
// cancelled.
void ControlWidgetDisplayPanel::exportRecognitionDiagnostics()
{
    const QString title = tr("Export Recognition Diagnostics");
    if (lastDiagnosticFiles.isEmpty() || !recognitionEngine.exportDiagnostics)
        return;
    const QString diagnostics = QStringLiteral("recognitionDiagnostics");
    const QString folder =
        folderChooser ? folderChooser(this, title)
                      : QFileDialog::getExistingDirectory(
                            this, title, DialogFolders::startFolderFor(diagnostics));
    DialogFolders::remember(diagnostics, folder);
    if (folder.isEmpty())
        return;
    QString saved;
    QString error;
    // The exporter fills in saved or error, and the message shows whichever applies. A success
    // also goes to warningBox when one is set, so no message box opens then.
    if (recognitionEngine.exportDiagnostics(lastDiagnosticsRunId, lastDiagnosticFiles, folder, &saved, &error)) {
        const QString text = tr("The recognition diagnostics were saved to %1.").arg(QDir::toNativeSeparators(saved));
        if (warningBox)
            warningBox(this, title, text);
        else
            MyMessageBox::information(this, title, text, QMessageBox::Ok, QMessageBox::NoButton);
    } else {
        warn(title, tr("The recognition diagnostics could not be saved: %1").arg(error));
    }
}
