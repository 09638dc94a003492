#include "ControlWidget.h"

#include "GCodeGLWidget.h"
#include "internal/Log.h"

#include <gcode/reader/GcodeViewer.h>
#include <logging/DisplayText.h>
#include <widgets/MyMessageBox.h>

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char kConnectQuestion[] =
    QT_TRANSLATE_NOOP("ControlWidget",
                      "No machine is currently connected. Do you want to connect to a machine?");
const char kConnectTitle[] = QT_TRANSLATE_NOOP("ControlWidget", "Information");
const char kNoFile[] = QT_TRANSLATE_NOOP("ControlWidget", "No G-code file open.");
const char kLoading[] = QT_TRANSLATE_NOOP("ControlWidget", "Loading %1...");
const char kLoaded[] = QT_TRANSLATE_NOOP("ControlWidget", "%1: %2 lines, about %3 min");
const char kCancelled[] = QT_TRANSLATE_NOOP("ControlWidget", "Loading %1 was cancelled.");
const char kFailed[] = QT_TRANSLATE_NOOP("ControlWidget", "Cannot open %1: %2");
const char kCancel[] = QT_TRANSLATE_NOOP("ControlWidget", "Cancel");
const char kShowRapid[] = QT_TRANSLATE_NOOP("ControlWidget", "Show rapid moves");

} // namespace

ControlWidget::ControlWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pGcodeView = new GCodeGLWidget(this);
    m_pGcodeView->setObjectName(QStringLiteral("gcodeView"));
    layout->addWidget(m_pGcodeView, 1);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName(QStringLiteral("gcodeStatus"));
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("gcodeProgress"));
    m_pProgress->setRange(0, 1000);
    m_pProgress->setTextVisible(false);
    m_pProgress->setMaximumWidth(240);
    m_pProgress->hide();
    m_pCancel = new QPushButton(this);
    m_pCancel->setObjectName(QStringLiteral("gcodeCancel"));
    m_pCancel->hide();
    m_pShowRapid = new QCheckBox(this);
    m_pShowRapid->setObjectName(QStringLiteral("gcodeShowRapid"));
    m_pShowRapid->setChecked(true);
    bar->addWidget(m_pStatus, 1);
    bar->addWidget(m_pProgress);
    bar->addWidget(m_pCancel);
    bar->addWidget(m_pShowRapid);
    layout->addLayout(bar);

    connect(m_pCancel, &QPushButton::clicked, m_pGcodeView, &GCodeGLWidget::cancelLoad);
    connect(m_pShowRapid, &QCheckBox::toggled, m_pGcodeView, &GCodeGLWidget::setShowRapidMoves);
    connect(m_pGcodeView, &GCodeGLWidget::loadProgress, this, [this](double fraction) {
        m_pProgress->setValue(int(std::lround(fraction * 1000.0)));
    });
    connect(m_pGcodeView, &GCodeGLWidget::loadFinished, this, &ControlWidget::onLoadFinished);
    retranslate();
}

ControlWidget::~ControlWidget() = default;

void ControlWidget::openGCodeFile(const QString &path)
{
    if (path.isEmpty())
        return;
    m_emStatus = Status::Loading;
    m_strStatusFile = DisplayText::safeName(QFileInfo(path).fileName());
    m_pProgress->setValue(0);
    m_pProgress->show();
    m_pCancel->show();
    retranslate();
    m_pGcodeView->loadGCode(path);
}

void ControlWidget::onLoadFinished(bool ok, bool cancelled, const QString &error)
{
    // A load that was replaced by a newer one ends cancelled while the newer one runs on.
    if (m_pGcodeView->isLoading())
        return;
    m_pProgress->hide();
    m_pCancel->hide();
    if (ok) {
        m_emStatus = Status::Loaded;
        m_strStatusFile =
            DisplayText::safeName(QFileInfo(m_pGcodeView->currentFile()).fileName());
    } else {
        m_emStatus = cancelled ? Status::Cancelled : Status::Failed;
        m_strStatusError = error;
    }
    retranslate();
}

void ControlWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ControlWidget::retranslate()
{
    m_pCancel->setText(tr(kCancel));
    m_pShowRapid->setText(tr(kShowRapid));
    switch (m_emStatus) {
    case Status::Empty:
        m_pStatus->setText(tr(kNoFile));
        break;
    case Status::Loading:
        m_pStatus->setText(tr(kLoading).arg(m_strStatusFile));
        break;
    case Status::Loaded: {
        const GcodeViewer *viewer = m_pGcodeView->viewer();
        const int lines = viewer ? viewer->totalLines() : 0;
        const double minutes = viewer ? viewer->estimatedSeconds / 60.0 : 0.0;
        m_pStatus->setText(tr(kLoaded)
                               .arg(m_strStatusFile)
                               .arg(QLocale().toString(lines))
                               .arg(QLocale().toString(minutes, 'f', 1)));
        break;
    }
    case Status::Cancelled:
        m_pStatus->setText(tr(kCancelled).arg(m_strStatusFile));
        break;
    case Status::Failed:
        m_pStatus->setText(tr(kFailed).arg(m_strStatusFile, m_strStatusError));
        break;
    }
}

void ControlWidget::sendToMachine(const QString &strGCodePath)
{
    qCDebug(lcControl).noquote() << "# strGCodePath : " + strGCodePath;
    MyMessageBox::question(this, tr(kConnectTitle), tr(kConnectQuestion),
                           QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
}

void ControlWidget::setSoftwareVersion(const QString &version)
{
    strSoftwareVersion = version;
}

void ControlWidget::setViewPaused(bool paused)
{
    Q_UNUSED(paused)
}

void ControlWidget::setCurrentPage(int index)
{
    if (index < 0 || index >= kPageCount)
        return;
    nCurrentPage = index;
}
