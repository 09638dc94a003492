#pragma once

#include <QDialog>
#include <QPointer>

class MachineController;
class QLabel;
class QPushButton;
class QTimer;

// Pairs the machine's wireless probe: Start sends the pairing command and counts down
// kPairingSeconds while the user presses the probe; the machine's success report ends it,
// else the countdown does. A pairing survives hiding the dialog. GUI thread only.
class WirelessPairingDialog : public QDialog
{
    Q_OBJECT

public:
    enum PairingState
    {
        Idle = 0,
        Pairing = 1,
        Success = 2,
        Timeout = 3,
    };
    static constexpr int kPairingSeconds = 30;

    // controller: not owned, may be null (Start then only counts down).
    explicit WirelessPairingDialog(MachineController *controller, QWidget *parent = nullptr);

    void setPairingState(PairingState newState);
    PairingState pairingState() const { return state; }
    int secondsLeft() const { return remainingSeconds; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void onStartClicked();
    void onTimerTick();
    void onPairingSuccess();

private:
    void retranslate();

    QPointer<MachineController> controller;
    QLabel *titleLabel = nullptr;
    QPushButton *startButton = nullptr;
    QLabel *statusLabel = nullptr;
    QPushButton *closeButton = nullptr;
    QTimer *countdownTimer = nullptr;
    qint32 remainingSeconds = 0;
    PairingState state = Idle;
    // The pairing command could not be sent; shown until the next start.
    bool sendFailed = false;
};
