#include "LoadingSpinner.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QColor kDefaultColor(QStringLiteral("#2196F3"));
constexpr int kMinimumSide = 40;
constexpr int kDefaultLineWidth = 2;
constexpr int kStepIntervalMs = 16;
constexpr double kDegreesPerSecond = 120.0;
// Qt arcs count in sixteenths of a degree.
constexpr int kFullCircle = 360 * 16;
constexpr int kHalfAlpha = 100;

} // namespace

LoadingSpinner::LoadingSpinner(QWidget *parent)
    : QWidget(parent)
    , m_nLineWidth(kDefaultLineWidth)
    , m_color(kDefaultColor)
{
    setMinimumSize(kMinimumSide, kMinimumSide);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    m_pTimer = new QTimer(this);
    m_pTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pTimer, &QTimer::timeout, this, &LoadingSpinner::step);
}

LoadingSpinner::~LoadingSpinner() = default;

void LoadingSpinner::start()
{
    if (m_bRunning)
        return;
    m_bRunning = true;
    m_elapsedTimer.start();
    m_pTimer->start(kStepIntervalMs);
    show();
}

void LoadingSpinner::stop()
{
    if (!m_bRunning)
        return;
    m_bRunning = false;
    m_pTimer->stop();
    hide();
}

void LoadingSpinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void LoadingSpinner::setLineWidth(int width)
{
    m_nLineWidth = width;
    update();
}

double LoadingSpinner::advancedAngle(double angle, qint64 elapsedMs)
{
    const double turned = std::fmod(angle + static_cast<double>(elapsedMs) * kDegreesPerSecond
                                                / 1000.0,
                                    360.0);
    return turned < 0.0 ? turned + 360.0 : turned;
}

void LoadingSpinner::step()
{
    if (!m_bRunning)
        return;
    // Turn by measured time, so a late timer does not slow the rotation.
    m_dAngle = advancedAngle(m_dAngle, m_elapsedTimer.restart());
    update();
}

void LoadingSpinner::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (!m_bRunning)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const int side = std::min(width(), height());
    const QPointF centre(side / 2.0, side / 2.0);

    QConicalGradient gradient(centre, m_dAngle - 270.0);
    QColor clear = m_color;
    clear.setAlpha(0);
    QColor half = m_color;
    half.setAlpha(kHalfAlpha);
    gradient.setColorAt(0.0, clear);
    gradient.setColorAt(0.15, clear);
    gradient.setColorAt(0.5, half);
    gradient.setColorAt(0.7, m_color);
    gradient.setColorAt(1.0, m_color);

    QPen pen(QBrush(gradient), static_cast<double>(m_nLineWidth));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    const double inset = m_nLineWidth / 2.0;
    const double ringSide = side - m_nLineWidth;
    painter.drawArc(QRectF(inset, inset, ringSide, ringSide), 0, kFullCircle);
}
