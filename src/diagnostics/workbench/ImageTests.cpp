/*
 * Runs two picture tests and shows their results: one smooths the contours of a fixture picture,
 * the other traces a picture the user picks and draws the shapes over it. Each run function loads
 * its picture, passes it to the matching picture function and hands the result to showPicture.
 * Hooks in settings() can take the place of the file dialog and the picture window.
 */
#include "internal/ImageTests.h"

#include "DiagnosticWorkbench.h"

#include <import/trace/BitmapTracer.h>
#include <import/trace/SmoothContours.h>

#include <platform/DialogFolders.h>

#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace workbench {

namespace {

Q_LOGGING_CATEGORY(lcWorkbenchImage, "fenrik.workbench.image")

constexpr char kWindowTitle[] = "contour";
constexpr char kSmoothFixture[] = "test.png";
constexpr double kSmoothShift = 0.8;
constexpr int kTraceThreshold = 128;

// A picture window that goes away at the first key, as the test's picture windows always did;
// it never holds the caller up.
class PictureWindow : public QLabel
{
public:
    PictureWindow()
    {
        // The window is made with new and has no parent, so closing it is what frees it.
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        event->accept();
        close();
    }
};

void showPicture(const QImage &picture)
{
    if (settings().showPicture) {
        settings().showPicture(kWindowTitle, picture);
        return;
    }
    auto *window = new PictureWindow;
    window->setWindowTitle(QString::fromLatin1(kWindowTitle));
    window->setPixmap(QPixmap::fromImage(picture));
    window->show();
}

// Points are rounded to the nearest pixel, so (1.6, 2.3) becomes (2, 2). drawPolygon joins the
// last point to the first, so the ring need not repeat it.
void drawClosed(QPainter &painter, const QPolygonF &ring)
{
    if (ring.isEmpty())
        return;
    QPolygon rounded;
    for (const QPointF &p : ring)
        rounded << p.toPoint();
    painter.drawPolygon(rounded);
}

std::string chooseTracePicture()
{
    if (settings().openFileName)
        return settings().openFileName(std::string(), std::string(), std::string());
    return QFileDialog::getOpenFileName(nullptr, QString(), DialogFolders::startPath(QString()))
        .toStdString();
}

} // namespace

QImage smoothContourPicture(const QImage &picture)
{
    return drawSmoothContours(picture, true, kSmoothShift);
}

QImage tracedContourPicture(const QImage &picture)
{
    BitmapTracer tracer;
    tracer.setThreshold(kTraceThreshold);
    const QImage colour = picture.convertToFormat(QImage::Format_RGB888);
    // A null input stays null through the conversion, so this test covers it as well.
    if (colour.isNull() || !tracer.trace(colour)) {
        qCDebug(lcWorkbenchImage) << "trace failed";
        return QImage();
    }
    QImage out = colour.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const TracedShape &shape : tracer.shapes()) {
        // Set for each shape because drawing the holes changes the pen: outlines are magenta,
        // holes yellow.
        painter.setPen(QPen(QColor(255, 0, 255), 1));
        drawClosed(painter, shape.outline);
        painter.setPen(QPen(QColor(255, 255, 0), 1));
        for (const QPolygonF &hole : shape.holes)
            drawClosed(painter, hole);
    }
    return out;
}

void runSmoothContourTest()
{
    const std::string path = outputPath(kSmoothFixture);
    // An empty path also gives a null picture, so a folder that could not be made ends in the same
    // message.
    const QImage picture(QString::fromStdString(path));
    if (picture.isNull()) {
        std::fprintf(stderr, "test image contour: cannot read %s\n", path.c_str());
        return;
    }
    try {
        showPicture(smoothContourPicture(picture));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "test image contour: %s\n", error.what());
    }
}

void runTraceTest()
{
    // The zero-delay timer opens the dialog from the event loop, so this function returns at once
    // and the dialog does not block its caller.
    QTimer::singleShot(0, [] {
        const std::string path = chooseTracePicture();
        if (path.empty())
            return;
        const QImage picture(QString::fromStdString(path));
        const QImage traced = picture.isNull() ? QImage() : tracedContourPicture(picture);
        if (traced.isNull()) {
            // tracedContourPicture logs its own failures, so only an unreadable picture is logged
            // here.
            if (picture.isNull())
                qCDebug(lcWorkbenchImage) << "trace failed";
            return;
        }
        showPicture(traced);
    });
}

} // namespace workbench
