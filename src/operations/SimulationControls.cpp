#include "SimulationControls.h"

#include "SimulationView.h"

#include <simulation/dexel/DexelVisualizer.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The picture's box in the side panel.
constexpr int kPictureSize = 280;
// The frame timer of a run.
constexpr int kPollMilliseconds = 40;
// Moves one Step cuts.
constexpr int kStepMoves = 10;

// The visualizer's status texts, translated; an error text passes as it is.
const char *const kStatusTexts[] = {
    QT_TRANSLATE_NOOP("SimulationControls", "Idle"),
    QT_TRANSLATE_NOOP("SimulationControls", "GCode Ready (Paused)"),
    QT_TRANSLATE_NOOP("SimulationControls", "Load GCode first"),
    QT_TRANSLATE_NOOP("SimulationControls", "GCode Loading"),
    QT_TRANSLATE_NOOP("SimulationControls", "Loading stock"),
    QT_TRANSLATE_NOOP("SimulationControls", "Stock ready"),
    QT_TRANSLATE_NOOP("SimulationControls", "Preparing tool collision data"),
    QT_TRANSLATE_NOOP("SimulationControls", "Milling"),
    QT_TRANSLATE_NOOP("SimulationControls", "Paused"),
    QT_TRANSLATE_NOOP("SimulationControls", "Finished"),
    QT_TRANSLATE_NOOP("SimulationControls", "Stopped"),
};

QString translatedStatus(const std::string &text)
{
    for (const char *known : kStatusTexts)
        if (text == known)
            return QCoreApplication::translate("SimulationControls", known);
    return QString::fromStdString(text);
}

} // namespace

SimulationControls::SimulationControls(QWidget *parent)
    : QWidget(parent), m_visualizer(std::make_unique<stocksim::DexelVisualizer>())
{
    setObjectName(QStringLiteral("SimulationControls"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    auto *title = new QLabel(tr("Milling Simulation"), this);
    title->setObjectName(QStringLiteral("labelSimulationTitle"));
    column->addWidget(title);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("labelSimulationPicture"));
    m_picture->setFixedSize(kPictureSize, kPictureSize);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setStyleSheet(QStringLiteral("background-color: #202428;"));
    column->addWidget(m_picture, 0, Qt::AlignHCenter);
    m_view = new SimulationView(*m_visualizer, this);
    m_view->setFixedSize(kPictureSize, kPictureSize);
    m_view->hide();
    column->addWidget(m_view, 0, Qt::AlignHCenter);
    m_backend = new QLabel(this);
    m_backend->setObjectName(QStringLiteral("labelSimulationBackend"));
    m_backend->setWordWrap(true);
    m_backend->hide();
    column->addWidget(m_backend);
    connect(m_view, &SimulationView::backendChanged, this, &SimulationControls::showBackend);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("labelSimulationStatus"));
    m_status->setWordWrap(true);
    column->addWidget(m_status);
    m_move = new QLabel(this);
    m_move->setObjectName(QStringLiteral("labelSimulationMove"));
    column->addWidget(m_move);

    // Two by two: four buttons side by side do not fit the panel at the buttons' width.
    auto *buttons = new QGridLayout();
    m_play = new QPushButton(tr("Play"), this);
    m_play->setObjectName(QStringLiteral("btnSimulationPlay"));
    m_pause = new QPushButton(tr("Pause"), this);
    m_pause->setObjectName(QStringLiteral("btnSimulationPause"));
    m_step = new QPushButton(tr("Step"), this);
    m_step->setObjectName(QStringLiteral("btnSimulationStep"));
    m_stop = new QPushButton(tr("Stop"), this);
    m_stop->setObjectName(QStringLiteral("btnSimulationStop"));
    int place = 0;
    for (QPushButton *b : {m_play, m_pause, m_step, m_stop}) {
        b->setMinimumHeight(28);
        buttons->addWidget(b, place / 2, place % 2);
        ++place;
    }
    column->addLayout(buttons);
    auto *speedRow = new QHBoxLayout();
    auto *speedLabel = new QLabel(tr("Speed"), this);
    speedRow->addWidget(speedLabel);
    m_speed = new QComboBox(this);
    m_speed->setObjectName(QStringLiteral("comboSimulationSpeed"));
    for (int factor : {1, 2, 4, 8, 12})
        m_speed->addItem(tr("%1x").arg(factor));
    speedRow->addWidget(m_speed, 1);
    column->addLayout(speedRow);

    m_timer = new QTimer(this);
    m_timer->setInterval(kPollMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &SimulationControls::poll);
    connect(m_play, &QPushButton::clicked, this, [this] {
        m_visualizer->play();
        m_timer->start();
        refresh();
    });
    connect(m_pause, &QPushButton::clicked, this, [this] {
        m_visualizer->pause();
        refresh();
    });
    connect(m_step, &QPushButton::clicked, this, [this] {
        m_visualizer->step(kStepMoves);
        m_timer->start();
        refresh();
    });
    connect(m_stop, &QPushButton::clicked, this, &SimulationControls::stopSimulation);
    connect(m_speed, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        m_visualizer->setSpeedPreset(stocksim::DexelMillingSession::SpeedPreset(index));
    });
    refresh();
}

SimulationControls::~SimulationControls()
{
    delete m_view;
}

void SimulationControls::showBackend()
{
    const SimulationView::Backend backend = m_view->backend();
    const bool shown = backend == SimulationView::Backend::Gpu ||
                       (backend == SimulationView::Backend::Cpu && m_view->framesShown() > 0);
    m_view->setVisible(shown);
    m_picture->setVisible(!shown);
    if (backend == SimulationView::Backend::Unavailable) {
        m_backend->setText(tr("3D preview unavailable: %1").arg(m_view->failureText()));
        m_backend->show();
    } else if (backend == SimulationView::Backend::Cpu) {
        m_backend->setText(tr("3D preview on the CPU (the GPU preview failed: %1)")
                               .arg(m_view->failureText()));
        m_backend->show();
    } else {
        m_backend->hide();
    }
}

void SimulationControls::loadProgram(const std::string &program)
{
    m_visualizer->stop();
    m_view->setProgram(program);
    if (program.empty()) {
        refresh();
        return;
    }
    m_visualizer->load(program);
    m_timer->start();
    refresh();
}

void SimulationControls::stopSimulation()
{
    m_visualizer->stop();
    m_timer->stop();
    refresh();
}

QString SimulationControls::statusText() const
{
    return translatedStatus(m_visualizer->statusText());
}

void SimulationControls::poll()
{
    if (m_visualizer->poll()) {
        const stocksim::StockPicture &p = m_visualizer->picture();
        if (p.width > 0 && p.height > 0) {
            const QImage image(reinterpret_cast<const uchar *>(p.pixels.data()), p.width, p.height,
                               p.width * 4, QImage::Format_ARGB32);
            m_picture->setPixmap(QPixmap::fromImage(image.scaled(
                kPictureSize, kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
    }
    m_view->refresh();
    // A finished, stopped or failed run needs no more frames.
    if (m_visualizer->isFinished() || m_visualizer->hasError())
        m_timer->stop();
    refresh();
}

void SimulationControls::refresh()
{
    m_status->setText(tr("Status: %1").arg(statusText()));
    m_move->setText(
        m_visualizer->totalMoves() > 0
            ? tr("Move %1 of %2").arg(m_visualizer->currentMove()).arg(m_visualizer->totalMoves())
            : QString());
    const bool loaded = m_visualizer->isLoaded();
    m_play->setEnabled(loaded);
    m_pause->setEnabled(loaded);
    m_step->setEnabled(loaded);
    m_stop->setEnabled(loaded);
}
