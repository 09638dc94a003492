/*
 * Keeps the last pushed frame and redraws from it on every paint, so a resize needs no new frame.
 * updateFrame() and clearFrame() only swap that image and request a repaint; a null image is what
 * selects the text. A left press is passed on as a signal for the owner to act on.
 */
#include "VideoOverlayWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

VideoOverlayWidget::VideoOverlayWidget(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("VideoOverlayWidget"));
    resize(400, 300);
    setWindowTitle(tr("Form"));
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_gridLayout->setSpacing(0);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setAutoFillBackground(true);
    m_label->setScaledContents(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setText(tr("No Signal"));
    m_gridLayout->addWidget(m_label, 0, 0, 1, 1);
    // The text is painted, so it stays centred over the black background.
    m_label->hide();
    setAttribute(Qt::WA_StyledBackground);
}

void VideoOverlayWidget::updateFrame(const QImage &frame)
{
    m_frame = frame;
    update();
}

void VideoOverlayWidget::clearFrame()
{
    m_frame = QImage();
    update();
}

void VideoOverlayWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull()) {
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPointSize(16);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, tr("No Signal"));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fits the whole picture and leaves black bars on the spare sides: a 1920x1080 frame in a
    // 400x300 widget becomes 400x225 and is drawn from y = 37.
    const QSize scaled = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                       scaled.height());
    painter.drawImage(target, m_frame);
}

void VideoOverlayWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    // The base handler ignores the event, so the parent widget still gets the press.
    QWidget::mousePressEvent(event);
}
