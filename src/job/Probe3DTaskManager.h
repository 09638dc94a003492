#pragma once

#include <machine/CNCStatus.h>

#include <QList>
#include <QMap>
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

namespace job::probe3d {
struct WizardForm;
struct ProbeCase;
} // namespace job::probe3d

// The 3D probing wizard of the monitor panel: setup tool, probe type, position, preparation
// and the probing sequence, then the start. It sends nothing itself: the panel turns its
// signals into the probing cycle or a tool change, and tells it when a cycle runs. The probe
// overwrites the work origin on the machine; the wizard never writes one. GUI thread only.
class Probe3DTaskManager : public QWidget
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

signals:
    void sigSetDatas(int currentTab, int modeId, double x, double y, double z, double d);
    void sigXYZProbe(double height, double diameter, bool buffer);
    void sigSetchangeTLO(std::string command);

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
    void applyCase(const job::probe3d::ProbeCase &probeCase);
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

    std::unique_ptr<job::probe3d::WizardForm> form;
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
};
