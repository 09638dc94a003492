#pragma once

#include "../MachineRecognition.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>

class QLabel;

// The camera's capture size for recognition and probing: its resolution code and the size the
// machine confirms.
constexpr int kCaptureResolutionCode = 15;
constexpr char kCaptureSize[] = "1600x1200";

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
