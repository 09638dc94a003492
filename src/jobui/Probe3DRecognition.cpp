// The wizard's side of workpiece recognition: the frames and results the panel hands in, the
// filter that keeps only points that can be probed, and applying the point the user chose.
#include "Probe3DTaskManager.h"

#include "MachineRecognitionDialog.h"
#include "internal/Probe3DWizardForm.h"

#include <widgets/MyMessageBox.h>

#include <QLoggingCategory>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>

Q_LOGGING_CATEGORY(lcProbe3DRecognition, "fenrik.job.probe3d.recognition")

namespace {

// Must stay the page that showStep(3) selects: applyRecognitionPoint compares against it to learn
// whether the wizard went on.
constexpr int kPreparationPage = 3;

// The position card of the wizard that a point code stands for, -1 for none.
int cardForPoint(int code)
{
    // The cards stop following the codes after 7: code 7 gives card 14, 8 gives 17 and 9 gives 15,
    // so adding 7 would not do.
    static const int kCards[14] = {7, 8, 9, 10, 11, 12, 13, 14, 17, 15, 16, 20, 18, 19};
    return code >= 0 && code < 14 ? kCards[code] : -1;
}

// The upper bounds are exclusive: in an image 640 pixels wide, x = 639.5 passes and x = 640 fails.
bool insideImage(const QPointF &pixel, const QImage &image)
{
    // Written so that a NaN coordinate fails too.
    return !image.isNull() && pixel.x() >= 0 && pixel.y() >= 0 && pixel.x() < image.width() &&
           pixel.y() < image.height();
}

} // namespace

void Probe3DTaskManager::setMachineRecognitionFrames(const QImage &firstFrame,
                                                     const QImage &secondFrame, double firstY,
                                                     double secondY)
{
    qCDebug(lcProbe3DRecognition) << "[Recognition] setMachineRecognitionFrames called, requestId ="
                                  << m_requestId << "firstFrame.isNull =" << firstFrame.isNull()
                                  << "firstFrame.size =" << firstFrame.size()
                                  << "secondFrame.isNull =" << secondFrame.isNull()
                                  << "secondFrame.size =" << secondFrame.size()
                                  << "firstY =" << firstY << "secondY =" << secondY;
    // copy() makes deep copies, so the caller may reuse its pixel buffers afterwards. A null frame
    // stays null, which startMachineRecognition takes as a failed capture.
    m_firstFrame = firstFrame.copy();
    m_secondFrame = secondFrame.copy();
    m_firstY = firstY;
    m_secondY = secondY;
}

void Probe3DTaskManager::setMachineRecognitionResult(
    const QImage &image, const QList<MachineRecognitionPoint> &points, const QString &message,
    const QList<MachineRecognitionOutline> &outlines)
{
    // A call from another thread posts itself again with its own copies of the arguments. As the
    // wizard is the context object, Qt drops the queued call if the wizard is destroyed first.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this,
            [this, image, points, message, outlines] {
                setMachineRecognitionResult(image, points, message, outlines);
            },
            Qt::QueuedConnection);
        return;
    }
    m_recognitionImage = image;
    m_recognitionMessage = message;
    m_recognitionOutlines = outlines;
    m_recognitionPoints.clear();
    for (const MachineRecognitionPoint &point : points) {
        // Pixels are checked against the image delivered with them, so a null image leaves the
        // list empty.
        if (point.regionUnconfirmed || point.ownFlag || !insideImage(point.pixel, image))
            continue;
        if (m_recognitionProbeType >= 0 &&
            !recognitionPointAdmitted(m_recognitionProbeType, point.code))
            continue;
        m_recognitionPoints.append(point);
    }
    if (m_recognitionDialog)
        m_recognitionDialog->setRecognitionResult(m_recognitionImage, m_recognitionPoints,
                                                  m_recognitionMessage, m_recognitionOutlines);
}

// Drops the results and the choice but keeps the frames, the probe type and the request number.
// With no chosen point, a move that ends later no longer opens the preparation step.
void Probe3DTaskManager::clearMachineRecognition(const QString &message)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, message] { clearMachineRecognition(message); }, Qt::QueuedConnection);
        return;
    }
    m_recognitionImage = QImage();
    m_recognitionPoints.clear();
    m_recognitionMessage.clear();
    m_recognitionOutlines.clear();
    m_pointChosen = false;
    if (m_recognitionDialog)
        m_recognitionDialog->showRecognitionMessage(message);
}

void Probe3DTaskManager::resetMachineRecognition()
{
    // The new number makes a startMachineRecognition call still waiting on a signal or its dialog
    // give up when it resumes.
    ++m_requestId;
    m_recognitionDriven = false;
    m_recognitionProbeType = -1;
    m_recognitionImage = QImage();
    m_recognitionPoints.clear();
    m_recognitionMessage.clear();
    m_recognitionOutlines.clear();
    m_firstFrame = QImage();
    m_secondFrame = QImage();
    m_pointChosen = false;
    m_movingToPoint = false;
}

void Probe3DTaskManager::applyRecognitionPoint(const MachineRecognitionPoint &point)
{
    if (point.regionUnconfirmed || point.ownFlag)
        return;
    const int card = cardForPoint(point.code);
    if (card < 0 || !recognitionPointAdmitted(m_recognitionProbeType, point.code))
        return;
    QPointF start;
    double startZ = 0;
    QString error;
    // Only the success of the conversion matters here: start and startZ are discarded, and the
    // point itself is sent later. A failure leaves the wizard's state as it was.
    if (!point.machineTarget(&start, &startZ, &error)) {
        const QString title = tr("Machine Recognition");
        if (recognitionInfo)
            recognitionInfo(this, title, error);
        else
            MyMessageBox::information(this, title, error, QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    // The point and both flags must be set before the card click, since sltWgt2Clicked reads them
    // to choose between a move and the preparation page.
    m_chosenPoint = point;
    m_pointChosen = true;
    m_recognitionDriven = true;
    sltWgt2Clicked(card);
    // The click can end three ways: a move is pending, the panel answered at once and the page is
    // already showing, or nothing went on, as after a declined tool check. Only the last takes the
    // choice back.
    if (!m_movingToPoint && form->stackedWidget->currentIndex() != kPreparationPage) {
        m_recognitionDriven = false;
        m_pointChosen = false;
    }
}

QString Probe3DTaskManager::recognitionPointLabel(int type)
{
    // The leading :: picks the free function; without it the method would call itself.
    return ::recognitionPointLabel(type);
}

bool Probe3DTaskManager::chosenRecognitionPoint(MachineRecognitionPoint *point) const
{
    if (!m_pointChosen || !point)
        return false;
    *point = m_chosenPoint;
    return true;
}

void Probe3DTaskManager::machineRecognitionPointMoveFinished(bool reached)
{
    if (!m_movingToPoint)
        return;
    m_movingToPoint = false;
    // m_recognitionDriven stays set on success, so that Back from the preparation step returns to
    // the probe type.
    if (reached && m_pointChosen) {
        showPreparationStep();
        return;
    }
    m_recognitionDriven = false;
    m_pointChosen = false;
}

bool Probe3DTaskManager::recognitionOffered() const
{
    const int model = status().info.modelCode;
    return m_selectedProbeType >= 3 && m_selectedProbeType <= 6 && !manualFlow()
           && (model == int(MachineModel::V3KATC) || model == int(MachineModel::V3K));
}

void Probe3DTaskManager::updateRecognitionButton()
{
    form->btnTxtRecognizeWorkpiece->setVisible(currentStep() == 2 && recognitionOffered());
}

void Probe3DTaskManager::startMachineRecognition()
{
    if (!recognitionOffered() || m_movingToPoint)
        return;
    const int probeType = m_selectedProbeType;
    // The reset sets the probe type to -1 and raises the request number, so both are assigned
    // after it.
    resetMachineRecognition();
    m_recognitionProbeType = probeType;
    const quint64 request = m_requestId;
    QPointer<Probe3DTaskManager> self = this;
    // The panel brings the machine to its capture positions and hands the frames back before
    // it returns; a failure it has shown leaves no frames.
    emit sigPrepareMachineRecognition(probeType);
    // Handlers of the signal may destroy the wizard or start another request, so self is tested
    // before any member is read.
    if (!self || m_requestId != request || m_firstFrame.isNull() || m_secondFrame.isNull())
        return;
    QPointer<MachineRecognitionDialog> dialog = new MachineRecognitionDialog(this);
    // Attached before the request goes out, so a result that arrives during the emit already finds
    // the dialog.
    m_recognitionDialog = dialog;
    dialog->showRecognizing();
    emit sigRequestMachineRecognition(probeType, m_firstFrame, m_secondFrame);
    const int answer = recognitionDialogRunner ? recognitionDialogRunner(*dialog) : dialog->exec();
    if (!self || !dialog)
        return;
    m_recognitionDialog = nullptr;
    MachineRecognitionPoint point;
    const bool chosen = answer == QDialog::Accepted && dialog->selectedPoint(&point);
    // The point has been copied out by now, and the dialog is gone before applyRecognitionPoint
    // can open a confirmation of its own.
    delete dialog;
    if (chosen && m_requestId == request)
        applyRecognitionPoint(point);
}
