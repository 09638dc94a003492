#pragma once

#include "MachineRecognition.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;

// The small window-modal progress window of the panel's recognition flows and 3D-probe
// actions. Escape and the title bar's close do nothing; the flow ends it. Its Stop button is
// the one way out while the machine moves: the flow stops the machine and gives up.
class MachineRecognitionPreparationDialog : public QDialog
{
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 120;

    MachineRecognitionPreparationDialog(const QString &title, const QString &step, QWidget *parent);
    ~MachineRecognitionPreparationDialog() override;

    void setStep(const QString &text);
    QString step() const;
    QPushButton *stopButton() const { return m_stop; }
    bool stopRequested() const { return m_stopRequested; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_label = nullptr;
    QPushButton *m_stop = nullptr;
    bool m_stopRequested = false;
};

// The side of the 3D-probe wizard that the panel's recognition talks to: it asks through its
// signals sigPrepareMachineRecognition(int) and sigRequestMachineRecognition(int, QImage,
// QImage) and takes the frames and the result back here.
class MachineRecognitionWizard
{
public:
    virtual ~MachineRecognitionWizard() = default;
    // The object whose destruction ends deliveries; it carries the two signals, if any.
    virtual QObject *recognitionObject() = 0;
    // Number of the current request: a result of an older one is dropped.
    virtual quint64 requestId() const = 0;
    virtual double firstY() const = 0;
    virtual double secondY() const = 0;
    virtual void setMachineRecognitionFrames(const QImage &firstFrame, const QImage &secondFrame, double firstY,
                                             double secondY)
        = 0;
    virtual void setMachineRecognitionResult(const QImage &image, const QList<MachineRecognitionPoint> &points,
                                             const QString &message,
                                             const QList<MachineRecognitionOutline> &outlines)
        = 0;
    virtual void setMachineRecognitionFailed(const QString &errorText) = 0;
};
