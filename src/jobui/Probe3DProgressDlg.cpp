/*
 * Builds a small window-modal dialog that switches between a running state and an outcome. The
 * constructor creates the widgets, and the show methods then change title, text, buttons, icon and
 * bar style together. Success and failure share showOutcome, and showInProgress undoes what it
 * set, so one dialog can serve several probe cycles.
 */
#include "Probe3DProgressDlg.h"

#include "internal/ProbeResources.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kBarWidth = 450;
constexpr int kBarHeight = 12;

// Pixels painted with color1 become the visible region and color0 pixels are cut away. With 450 x
// 12 and radius 6 the result is a bar with half-round ends.
QRegion roundedMask(int width, int height, int radius)
{
    QBitmap bits(width, height);
    bits.fill(Qt::color0);
    QPainter painter(&bits);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(QRect(0, 0, width, height), radius, radius);
    return QRegion(bits);
}

} // namespace

Probe3DProgressDlg::Probe3DProgressDlg(QWidget *parent, const QString &text, const QString &title)
    : QDialog(parent)
{
    registerProbeResources();
    statusIcon = new QLabel(this);
    statusIcon->setFixedSize(12, 12);
    statusIcon->setStyleSheet(QString());
    progressBar = new QProgressBar(this);
    progressBar->setOrientation(Qt::Horizontal);
    // Equal minimum and maximum put QProgressBar into its busy animation, as the progress of a
    // cycle is not known.
    progressBar->setRange(0, 0);
    progressBar->setFixedSize(kBarWidth, kBarHeight);
    progressBar->setTextVisible(false);
    // The mask is computed once for this exact size, so it goes with setFixedSize above; a bar of
    // another size would be clipped wrongly.
    progressBar->setMask(roundedMask(kBarWidth, kBarHeight, kBarHeight / 2));
    auto *barRow = new QHBoxLayout;
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(6);
    barRow->addWidget(progressBar);
    barRow->addWidget(statusIcon);

    textLabel = new QLabel(text, this);
    textLabel->setObjectName(QStringLiteral("textLabel"));
    textLabel->setAlignment(Qt::AlignHCenter);
    // The style sheet's font may not fit the longer outcomes on one line.
    textLabel->setWordWrap(true);
    stopButton = new QPushButton(this);
    stopButton->setObjectName(QStringLiteral("ControlWidgetDisplayPanel_btnStop"));
    stopButton->setFixedSize(32, 32);
    confirmButton = new QPushButton(tr("Confirm"), this);
    confirmButton->setObjectName(QStringLiteral("btnMainConfirm"));
    confirmButton->setFixedSize(104, 32);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->setContentsMargins(16, 39, 16, 16);
    layout->addLayout(barRow);
    layout->addWidget(textLabel);
    layout->addWidget(stopButton, 0, Qt::AlignHCenter);
    layout->addWidget(confirmButton, 0, Qt::AlignHCenter);

    setWindowTitle(title);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Sized for one button at a time. Margins, bar, spacing and one button take 131 of the 146
    // pixels; showing both would need 179 before any text. The show methods therefore swap the
    // buttons, whereas the constructor hides neither.
    setFixedSize(500, 146);
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("ControlWidgetDisplayPanel_3DProbeDlg"));

    // Clicks are passed on signal to signal, so the dialog stays open until its owner acts.
    connect(confirmButton, &QPushButton::clicked, this, &Probe3DProgressDlg::sigConfirmClicked);
    connect(stopButton, &QPushButton::clicked, this, &Probe3DProgressDlg::sigStopClicked);
}

// Replaces only the text; the next call of a show method overwrites it.
void Probe3DProgressDlg::setMessage(const QString &text)
{
    textLabel->setText(text);
}

void Probe3DProgressDlg::showInProgress()
{
    setWindowTitle(tr("Probing in Progress"));
    textLabel->setText(tr("Probing in progress. Do not operate the machine."));
    stopButton->show();
    confirmButton->hide();
    statusIcon->setStyleSheet(QString());
    // A maximum of 0 restores the busy animation after an outcome had set it to 100.
    progressBar->setMaximum(0);
    const QString radius = QString::number(progressBar->height() / 2.0);
    progressBar->setStyleSheet(
        QStringLiteral("QProgressBar { border: none; background: #E0E7ED; }"
                       "QProgressBar::chunk { background: #1777FC; border: none; border-radius: %1px; }")
            .arg(radius));
}

void Probe3DProgressDlg::showComplete()
{
    setWindowTitle(tr("Probing Complete"));
    textLabel->setText(tr("Probing completed. The work origin has been updated."));
    showOutcome(true);
}

void Probe3DProgressDlg::showFailed()
{
    setWindowTitle(tr("Probing Failed"));
    textLabel->setText(tr("Probing was not completed. The work origin remains unchanged."));
    showOutcome(false);
}

// Callers set title and text first; this does the part both outcomes share, swapping Stop for
// Confirm.
void Probe3DProgressDlg::showOutcome(bool succeeded)
{
    stopButton->hide();
    confirmButton->show();
    statusIcon->setStyleSheet(succeeded ? QStringLiteral("image: url(:/images/Basic/success.svg);")
                                        : QStringLiteral("image: url(:/images/Basic/warning.svg);"));
    // A non-zero maximum ends the busy animation. No value is set, so the outcome colour is given
    // to the bar's background, which fills it whole, rather than to the chunk.
    progressBar->setMaximum(100);
    const QString radius = QString::number(progressBar->height() / 2.0);
    progressBar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border-radius: %2px; border: none; }")
                                   .arg(succeeded ? QStringLiteral("#18CB59") : QStringLiteral("#FF8109"), radius));
}
