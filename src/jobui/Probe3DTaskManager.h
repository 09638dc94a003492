#pragma once

#include "MachineRecognition.h"
#include "MachineRecognitionDialog.h"

#include <machine/CNCStatus.h>

#include <QImage>

#include <QList>
#include <QMap>
#include <QPointer>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class ConfirmWidget;
class QLabel;
class QMovie;

namespace jobui::probe3d {
struct WizardForm;
struct ProbeCase;
} // namespace jobui::probe3d

// The 3D probing wizard of the monitor panel: setup tool, probe type, position, preparation
// and the probing sequence, then the start. It sends nothing itself: the panel turns its
// signals into the probing cycle or a tool change, and tells it when a cycle runs. The probe
// overwrites the work origin on the machine; the wizard never writes one. GUI thread only.
class Probe3DTaskManager : public QWidget, public MachineRecognitionWizard
{
    Q_OBJECT

public:
    using StatusSource = std::function<CNCStatus()>;
    // Runs a confirmation modally and returns its result; tests answer instead of blocking.
    using ConfirmRunner = std::function<int(ConfirmWidget &dialog)>;

    // status empty: the machine-status manager's current status.
    explicit Probe3DTaskManager(QWidget *parent = nullptr, StatusSource status = {});
    ~Probe3DTaskManager() override;

    void setConfirmRunner(ConfirmRunner runner);

    void showStep(int step);
    int currentStep() const;
    // Records the work-origin offsets (mm) from the anchor at the time a cycle is sent.
    void recordWorkOriginOffset(bool rotary);
    double workOriginOffsetX() const { return m_workOriginOffsetX; }
    double workOriginOffsetY() const { return m_workOriginOffsetY; }
    void setProbing(bool probing);
    bool isProbing() const { return m_bProbing; }
    // On the sequence step: "Run" only with the machine's probe in the spindle, or always for
    // manual tool setting.
    void updateRunButton();
    // The caption index shown on the sequence step, -1 for none.
    int shownCaption() const { return m_nShownCaption; }

    // Workpiece recognition: the panel hands in the two frames and the result; the points
    // that can be probed are kept and shown in the attached dialog, if any.
    QObject *recognitionObject() override { return this; }
    quint64 requestId() const override { return m_requestId; }
    double firstY() const override { return m_firstY; }
    double secondY() const override { return m_secondY; }
    void setMachineRecognitionFrames(const QImage &firstFrame, const QImage &secondFrame, double firstY,
                                     double secondY) override;
    // Both may be called from any thread; the work is done on the wizard's.
    void setMachineRecognitionResult(const QImage &image, const QList<MachineRecognitionPoint> &points,
                                     const QString &message, const QList<MachineRecognitionOutline> &outlines) override;
    void setMachineRecognitionFailed(const QString &errorText) override { clearMachineRecognition(errorText); }
    void clearMachineRecognition(const QString &message);
    void resetMachineRecognition();
    void applyRecognitionPoint(const MachineRecognitionPoint &point);
    static QString recognitionPointLabel(int type);
    bool chosenRecognitionPoint(MachineRecognitionPoint *point) const;
    // The probe type whose points are kept; -1 keeps every type.
    void setRecognitionProbeType(int probeType) { m_recognitionProbeType = probeType; }
    int recognitionProbeType() const { return m_recognitionProbeType; }
    // Not owned; a dialog that goes away simply stops getting results.
    void setRecognitionDialog(MachineRecognitionDialog *dialog) { m_recognitionDialog = dialog; }
    QImage firstFrame() const { return m_firstFrame; }
    QImage secondFrame() const { return m_secondFrame; }
    QImage recognitionImage() const { return m_recognitionImage; }
    QList<MachineRecognitionPoint> recognitionPoints() const { return m_recognitionPoints; }
    QString recognitionMessage() const { return m_recognitionMessage; }
    QList<MachineRecognitionOutline> recognitionOutlines() const { return m_recognitionOutlines; }
    bool isRecognitionDriven() const { return m_recognitionDriven; }
    bool isMovingToPoint() const { return m_movingToPoint; }
    // The panel's answer to sigMoveToMachineRecognitionPoint: reached goes on to the
    // preparation step, anything else drops the chosen point.
    void machineRecognitionPointMoveFinished(bool reached) override;
    // The recognition of the workpiece for the chosen probe type (3..6): the panel takes the
    // frames and runs it, the result dialog offers the points, and a confirmed point is
    // applied. Offered on the position step of the camera machines.
    void startMachineRecognition();
    bool recognitionOffered() const;
    // Runs the result dialog modally; tests answer instead of blocking.
    using RecognitionDialogRunner = std::function<int(MachineRecognitionDialog &dialog)>;
    void setRecognitionDialogRunner(RecognitionDialogRunner runner) { recognitionDialogRunner = std::move(runner); }
    // Shows a recognition message box; tests answer instead of blocking.
    using RecognitionInfo = std::function<void(QWidget *parent, const QString &title, const QString &text)>;
    void setRecognitionInfo(RecognitionInfo info) { recognitionInfo = std::move(info); }

signals:
    void sigSetDatas(int currentTab, int modeId, double x, double y, double z, double d);
    void sigXYZProbe(double height, double diameter, bool buffer);
    void sigSetchangeTLO(std::string command);
    void sigPrepareMachineRecognition(int probeType);
    void sigRequestMachineRecognition(int probeType, QImage firstFrame, QImage secondFrame);
    void sigMoveToMachineRecognitionPoint(MachineRecognitionPoint point, int probeTool);

public slots:
    void sltWgt0Clicked(int id);
    void sltWgt1Clicked(int id);
    void sltWgt2Clicked(int id);
    void sltWgt3ToWgt4();
    void sltBtnBack();
    void sltBtnNext();
    void sltConfirmShow();
    void sltRunClicked();
    void sltGifFrameChanged(int frameNumber);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool manualFlow() const;
    void retranslate();
    void setStepTitles();
    void applyCase(const jobui::probe3d::ProbeCase &probeCase);
    // False when the user did not confirm.
    bool runToolCheck();
    bool runCarbideRodCheck();
    void showPreparationStep();
    int preparationCaptionHeight() const;
    void playSequence(const QString &path, int width, int height);
    void stopSequence();
    void showCaptionAt(int ms);
    void fitSequencePicture();
    void resizeCards(int step = -1);
    int runConfirm(ConfirmWidget &dialog);

    std::unique_ptr<jobui::probe3d::WizardForm> form;
    StatusSource status;
    ConfirmRunner confirmRunner;
    QMovie *m_pMovie = nullptr;
    QLabel *m_pStepCaption = nullptr;
    QMap<int, int> m_mapProbeSelection;
    QMap<int, int> m_mapToolSelection;
    QString m_strPositionAnimation;
    QString m_strPreparation;
    QString m_strSequenceAnimation;
    // Untranslated caption sources; shown through the translator.
    QList<const char *> m_lstStepCaptions;
    QList<QPair<int, int>> m_lstStepWindows;
    int m_nWindowBase = 0;
    int m_nNextBase = 0;
    int m_nLastFrame = -1;
    int m_nShownCaption = -1;
    bool m_bProbing = false;
    double m_workOriginOffsetX = 0;
    double m_workOriginOffsetY = 0;
    bool m_bRotary = false;
    ConfirmWidget *m_pRodConfirm = nullptr;
    ConfirmWidget *m_pToolConfirm = nullptr;
    ConfirmWidget *m_pStartConfirm = nullptr;
    QSize m_sequencePictureSize{386, 216};

    quint64 m_requestId = 0;
    QImage m_firstFrame;
    QImage m_secondFrame;
    double m_firstY = -70.0;
    double m_secondY = -100.0;
    QImage m_recognitionImage;
    QList<MachineRecognitionPoint> m_recognitionPoints;
    QString m_recognitionMessage;
    QList<MachineRecognitionOutline> m_recognitionOutlines;
    QPointer<MachineRecognitionDialog> m_recognitionDialog;
    int m_recognitionProbeType = -1;
    MachineRecognitionPoint m_chosenPoint;
    bool m_pointChosen = false;
    bool m_recognitionDriven = false;
    bool m_movingToPoint = false;
    RecognitionInfo recognitionInfo;
    RecognitionDialogRunner recognitionDialogRunner;
    // The probe type card chosen on step 1 (3..6), -1 before.
    int m_selectedProbeType = -1;
    void updateRecognitionButton();
};
