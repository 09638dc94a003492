/*
 * Runs the pairing of the wireless probe as a small state machine driven by three events: the
 * start button, a one-second timer and the controller's success signal. The handlers decide the
 * next state and start or stop the timer, while setPairingState() only records the state and
 * redraws the button and status line. A command that could not be sent is not a state of its own:
 * the dialog stays Idle, with sendFailed set and a failure text written over the idle view.
 */
#include "WirelessPairingDialog.h"

#include <machine/session/HardwareManager.h>
#include <machine/session/MachineController.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

// A child of the "fenrik.job" name, so the logging rule "fenrik.job.*" covers it.
Q_LOGGING_CATEGORY(lcWpPairing, "fenrik.job.pairing")

namespace {

const char kPairingStyle[] = "color: #3498DB; font-size: 13px;";
const char kSuccessStyle[] = "color: #2ECC71; font-size: 14px; font-weight: bold;";
const char kFailureStyle[] = "color: #E74C3C; font-size: 14px; font-weight: bold;";

} // namespace

WirelessPairingDialog::WirelessPairingDialog(MachineController *machine, QWidget *parent)
    : QDialog(parent)
    , controller(machine)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("WpPairing"));
    setMinimumWidth(400);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(15);
    layout->setContentsMargins(20, 20, 20, 20);
    titleLabel = new QLabel(this);
    layout->addWidget(titleLabel);
    layout->addSpacing(10);
    startButton = new QPushButton(this);
    startButton->setObjectName(QStringLiteral("btnTxtMain_Start"));
    startButton->setFixedSize(160, 40);
    auto *startRow = new QHBoxLayout;
    startRow->addStretch();
    startRow->addWidget(startButton);
    startRow->addStretch();
    layout->addLayout(startRow);
    statusLabel = new QLabel(this);
    statusLabel->setAlignment(Qt::AlignCenter);
    statusLabel->setWordWrap(true);
    statusLabel->setStyleSheet(QLatin1String(kPairingStyle));
    statusLabel->hide();
    layout->addWidget(statusLabel);
    layout->addSpacing(10);
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("btnTxt__Close"));
    closeButton->setMinimumSize(80, 40);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(closeButton);
    layout->addLayout(closeRow);

    countdownTimer = new QTimer(this);
    countdownTimer->setInterval(1000);
    countdownTimer->setSingleShot(false);

    connect(startButton, &QPushButton::clicked, this, &WirelessPairingDialog::onStartClicked);
    connect(countdownTimer, &QTimer::timeout, this, &WirelessPairingDialog::onTimerTick);
    if (controller)
        connect(controller, &MachineController::sigWpPairingSuccess, this, &WirelessPairingDialog::onPairingSuccess);
    // Closing only hides the dialog. The timer runs on, so a pairing under way still ends in
    // Success or Timeout.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    retranslate();
    setPairingState(Idle);
}

void WirelessPairingDialog::retranslate()
{
    setWindowTitle(tr("Wireless Probe"));
    titleLabel->setText(tr("Pairing Wireless Probe"));
    closeButton->setText(tr("Close"));
    // Redrawing Idle would hide the send failure message, so that message stays in the language it
    // was written in. A running countdown is left alone too.
    if (state != Pairing && !sendFailed)
        setPairingState(state);
}

void WirelessPairingDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Does not touch the timer: each caller has to start or stop it to match the new state.
void WirelessPairingDialog::setPairingState(PairingState newState)
{
    state = newState;
    switch (newState) {
    case Idle:
        startButton->setEnabled(true);
        startButton->setText(tr("Start Pairing"));
        statusLabel->setText(tr("Press the Wireless Probe until the green LED blinks quickly."));
        // The style is not reset here because the label is hidden; each state that shows the label
        // sets its own style.
        statusLabel->hide();
        break;
    case Pairing:
        startButton->setEnabled(false);
        // Reads remainingSeconds, so the caller must set it before entering Pairing.
        startButton->setText(QString::number(remainingSeconds));
        statusLabel->setText(tr("Press the Wireless Probe until the green LED blinks quickly."));
        statusLabel->setStyleSheet(QLatin1String(kPairingStyle));
        statusLabel->show();
        break;
    case Success:
        startButton->setEnabled(true);
        startButton->setText(tr("Start Pairing"));
        statusLabel->setText(tr("Pairing Success!"));
        statusLabel->setStyleSheet(QLatin1String(kSuccessStyle));
        statusLabel->show();
        break;
    case Timeout:
        startButton->setEnabled(true);
        startButton->setText(tr("Start Pairing"));
        statusLabel->setText(tr("Pairing Timeout!"));
        statusLabel->setStyleSheet(QLatin1String(kFailureStyle));
        statusLabel->show();
        break;
    }
}

void WirelessPairingDialog::showEvent(QShowEvent *event)
{
    // A result or failure from an earlier showing is cleared, but a countdown that went on while
    // hidden is shown as it stands.
    if (state != Pairing) {
        sendFailed = false;
        setPairingState(Idle);
    }
    QDialog::showEvent(event);
}

void WirelessPairingDialog::onStartClicked()
{
    sendFailed = false;
    // Counting down for a command that never left would only end in a false time-out.
    if (controller && controller->isConnected()) {
        try {
            if (HardwareManager *hardware = controller->hardwareManager())
                hardware->pairWirelessProbe();
            else
                sendFailed = true;
        } catch (const std::exception &error) {
            // An exception ends in the same failure message as a null or disconnected controller
            // or a null hardware manager.
            qCWarning(lcWpPairing) << "pairing command not sent:" << error.what();
            sendFailed = true;
        }
    } else {
        sendFailed = true;
    }
    if (sendFailed) {
        countdownTimer->stop();
        // Idle must come first: it overwrites the status text and hides the label, which the next
        // lines fill and show again.
        setPairingState(Idle);
        statusLabel->setText(tr("The pairing command could not be sent: the machine is not connected."));
        statusLabel->setStyleSheet(QLatin1String(kFailureStyle));
        statusLabel->show();
        return;
    }
    remainingSeconds = kPairingSeconds;
    countdownTimer->start();
    setPairingState(Pairing);
}

void WirelessPairingDialog::onTimerTick()
{
    // The button goes from 30 to 29 on the first tick and shows 1 after the 29th. The 30th tick
    // reaches 0 and times out, so 0 is never displayed.
    --remainingSeconds;
    if (remainingSeconds <= 0) {
        countdownTimer->stop();
        setPairingState(Timeout);
        return;
    }
    startButton->setText(QString::number(remainingSeconds));
}

void WirelessPairingDialog::onPairingSuccess()
{
    // A success report that comes after the time-out, or with no pairing started here, changes
    // nothing.
    if (state != Pairing)
        return;
    countdownTimer->stop();
    setPairingState(Success);
}
