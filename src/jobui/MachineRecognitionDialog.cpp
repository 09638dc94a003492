/*
 * Shows the recognition image with numbered markers beside a radio list of the same points, and
 * lets the user confirm one. setRecognitionResult() stores the data, rebuilds the list and passes
 * everything to RecognitionImageView; a click then runs selectPoint(), which enables Confirm and
 * redraws the markers. The index into m_points is the shared key: it is the button id, the marker
 * number less one and the selection that selectedPoint() reads. Widgets are created without text,
 * and retranslate() fills in all of it, both after a rebuild and on a language change.
 */
#include "MachineRecognitionDialog.h"

#include "Probe3DTaskManager.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char *const kContext = "Probe3DTaskManager";
// Compared with the referenceSurface of a point; it is a data value and must not be translated.
const char kTopRim[] = "parent_top_rim";
const char kPointListStyle[] =
    "QRadioButton { font-size: 12px; spacing: 8px; padding: 4px 6px; border-radius: 4px; }"
    "QRadioButton:hover { background-color: #F4F5F6; }"
    "QRadioButton::indicator { width: 14px; height: 14px; }";

QString text(const char *source)
{
    return QCoreApplication::translate(kContext, source);
}

// Collects all remarks that apply, in a fixed order. The reason comes last and is shown as
// received, without translation.
QStringList notesOf(const MachineRecognitionPoint &point)
{
    QStringList notes;
    if (point.regionUnconfirmed)
        notes << text(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Unconfirmed"));
    if (point.regionFlag1)
        notes << text(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Experimental result"));
    if (point.ownFlag)
        notes << text(
            QT_TRANSLATE_NOOP("Probe3DTaskManager", "Height touches the search boundary"));
    if (point.regionFlag3)
        notes << text(QT_TRANSLATE_NOOP("Probe3DTaskManager",
                                        "Machine coordinates are for demonstration only"));
    if (point.referenceSurface == QLatin1String(kTopRim))
        notes << text(QT_TRANSLATE_NOOP("Probe3DTaskManager",
                                        "Points are located on the surrounding top rim."));
    if (point.rectangleCentre)
        notes << text(
            QT_TRANSLATE_NOOP("Probe3DTaskManager", "Center derived from the rectangle corners."));
    if (!point.reason.isEmpty())
        notes << point.reason;
    return notes;
}

} // namespace

MachineRecognitionDialog::MachineRecognitionDialog(QWidget *parent) : QDialog(parent)
{
    setModal(true);
    resize(760, 460);

    auto *main = new QVBoxLayout(this);
    auto *content = new QHBoxLayout;
    content->setSpacing(16);
    m_imageView = new RecognitionImageView(this);
    content->addWidget(m_imageView, 3);
    auto *side = new QWidget(this);
    content->addWidget(side, 2);
    main->addLayout(content, 1);

    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    m_pointsTitle = new QLabel(side);
    sideLayout->addWidget(m_pointsTitle);
    auto *list = new QWidget(side);
    list->setStyleSheet(QLatin1String(kPointListStyle));
    m_pointsLayout = new QVBoxLayout(list);
    m_pointsLayout->setContentsMargins(0, 0, 0, 0);
    m_pointsLayout->setSpacing(0);
    m_pointsLayout->setAlignment(Qt::AlignTop);
    sideLayout->addWidget(list, 0, Qt::AlignTop);
    sideLayout->addStretch(1);
    m_noteLabel = new QLabel(side);
    m_noteLabel->setWordWrap(true);
    sideLayout->addWidget(m_noteLabel);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 12, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch();
    m_cancelButton = new QPushButton(this);
    QPushButton *cancel = m_cancelButton;
    cancel->setObjectName(QStringLiteral("btnTxtCancelRecognition"));
    cancel->setFixedSize(80, 28);
    // Push buttons in a dialog are auto-default unless told otherwise; with this off on both,
    // Enter elsewhere in the dialog neither cancels nor confirms.
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    m_confirmButton = new QPushButton(this);
    m_confirmButton->setObjectName(QStringLiteral("btnMainConfirmWidget"));
    m_confirmButton->setFixedSize(80, 28);
    m_confirmButton->setAutoDefault(false);
    // Stays off until selectPoint() gets a usable choice.
    m_confirmButton->setEnabled(false);
    buttons->addWidget(m_confirmButton);
    main->addLayout(buttons, 0);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirmButton, &QPushButton::clicked, this, &QDialog::accept);
    // Must come after all widgets are created, since it sets the text of the title, both buttons
    // and the note and updates the image view.
    retranslate();
}

void MachineRecognitionDialog::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed, so an open dialog changes
    // language without being rebuilt.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

// Can run at any time, also before the first result: the empty label and the button group are
// tested before use. The selection and the Confirm state aren't touched.
void MachineRecognitionDialog::retranslate()
{
    setWindowTitle(text(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Machine Recognition")));
    m_pointsTitle->setText(text(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Recognition Points")));
    m_cancelButton->setText(text(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Cancel")));
    m_confirmButton->setText(text(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Confirm")));
    if (m_emptyLabel)
        m_emptyLabel->setText(text(QT_TRANSLATE_NOOP("Probe3DTaskManager", "No recognition points")));
    // Without a group the loop doesn't run at all.
    for (int i = 0; m_pointGroup && i < m_points.size(); ++i) {
        QAbstractButton *button = m_pointGroup->button(i);
        if (!button)
            continue;
        const MachineRecognitionPoint &point = m_points.at(i);
        // "X&Y Axis" is a name, not a shortcut.
        button->setText(text(QT_TRANSLATE_NOOP("Probe3DTaskManager", "P%1. %2"))
                            .arg(i + 1)
                            .arg(Probe3DTaskManager::recognitionPointLabel(point.code)
                                     .replace(QLatin1Char('&'), QLatin1String("&&"))));
        // The status tip holds the remarks alone because showNote() reads it back for the selected
        // point; the tooltip also gets the full label in front.
        QStringList notes = notesOf(point);
        button->setStatusTip(notes.join(QLatin1Char('\n')));
        if (!point.label.isEmpty())
            notes.prepend(point.label);
        button->setToolTip(notes.join(QLatin1Char('\n')));
    }
    // Has to follow the loop, as it copies the status tip of the selected button, which was just
    // rewritten in the new language.
    showNote();
    // The view translates its waiting text while painting, so a repaint is enough.
    m_imageView->update();
}

// Rebuilds the note from m_note instead of keeping the shown text, which lets retranslate() call
// it again in another language. m_message is shown as it was received.
void MachineRecognitionDialog::showNote()
{
    switch (m_note) {
    case Note::Recognizing:
        m_noteLabel->setText(text(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Recognizing workpieces...")));
        return;
    case Note::Message:
        m_noteLabel->setText(m_message);
        return;
    case Note::Selection: {
        // Without a matching button the tip stays empty and only the message is shown.
        QAbstractButton *button = m_pointGroup ? m_pointGroup->button(m_selectedIndex) : nullptr;
        const QString tip = button ? button->statusTip() : QString();
        m_noteLabel->setText(tip.isEmpty() ? m_message : m_message + QLatin1Char('\n') + tip);
        return;
    }
    }
}

MachineRecognitionDialog::~MachineRecognitionDialog() = default;

// Replaces the whole content. The old selection is dropped, because its index would refer to a
// different point in the new list.
void MachineRecognitionDialog::setRecognitionResult(
    const QImage &image, const QList<MachineRecognitionPoint> &points, const QString &message,
    const QList<MachineRecognitionOutline> &outlines)
{
    m_image = image;
    m_points = points;
    m_message = message;
    m_outlines = outlines;
    m_selectedIndex = -1;
    m_note = Note::Message;
    // The label is deleted by the loop below; a pointer left behind would be used by
    // retranslate().
    m_emptyLabel = nullptr;

    // takeAt() hands over the layout item but doesn't delete its widget, so both are deleted here.
    while (QLayoutItem *item = m_pointsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A new group for each result restarts the ids at 0 and takes the old signal connection away
    // with it, so one click calls selectPoint() once.
    delete m_pointGroup;
    m_pointGroup = new QButtonGroup(this);
    m_pointGroup->setExclusive(true);

    if (m_points.isEmpty()) {
        // Created without a parent; adding it to the layout gives it one. The radio buttons below
        // are handled the same way.
        m_emptyLabel = new QLabel;
        m_emptyLabel->setWordWrap(true);
        m_pointsLayout->addWidget(m_emptyLabel);
    } else {
        for (int i = 0; i < m_points.size(); ++i) {
            auto *button = new QRadioButton;
            button->setFixedHeight(28);
            button->setCursor(Qt::PointingHandCursor);
            // The id equals the index in m_points, which retranslate(), showNote() and
            // selectPoint() rely on.
            m_pointGroup->addButton(button, i);
            m_pointsLayout->addWidget(button);
        }
        connect(m_pointGroup, &QButtonGroup::idClicked, this,
                &MachineRecognitionDialog::selectPoint);
    }
    m_confirmButton->setEnabled(false);
    m_imageView->setRecognitionData(m_image, m_points, m_selectedIndex, m_outlines);
    // Last step: it gives the new buttons their text and tips and then shows the message.
    retranslate();
}

// Also clears the earlier image, points and selection, so Confirm is off while only a message is
// shown.
void MachineRecognitionDialog::showRecognitionMessage(const QString &message)
{
    setRecognitionResult(QImage(), {}, message, {});
}

// Changes the note only; the image, the list and the selection stay until the next result arrives.
void MachineRecognitionDialog::showRecognizing()
{
    m_note = Note::Recognizing;
    showNote();
}

void MachineRecognitionDialog::selectPoint(int index)
{
    m_selectedIndex = index;
    // A point can't be confirmed without an image, even if the list has entries.
    m_confirmButton->setEnabled(!m_image.isNull() && index >= 0 && index < m_points.size());
    m_note = Note::Selection;
    showNote();
    m_imageView->setRecognitionData(m_image, m_points, m_selectedIndex, m_outlines);
}

// Returns false and leaves *point unchanged when nothing is selected or point is null. On success
// the caller gets a copy, which outlives later results.
bool MachineRecognitionDialog::selectedPoint(MachineRecognitionPoint *point) const
{
    if (!point || m_selectedIndex < 0 || m_selectedIndex >= m_points.size())
        return false;
    *point = m_points.at(m_selectedIndex);
    return true;
}

RecognitionImageView::RecognitionImageView(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(360, 260);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Keeps its own copies of the data, so painting doesn't depend on the dialog; update() only
// schedules the repaint.
void RecognitionImageView::setRecognitionData(const QImage &image,
                                              const QList<MachineRecognitionPoint> &points,
                                              int selectedIndex,
                                              const QList<MachineRecognitionOutline> &outlines)
{
    m_image = image;
    m_points = points;
    m_selectedIndex = selectedIndex;
    m_outlines = outlines;
    update();
}

// Largest centred rectangle with the image's proportions: a 1920 x 1080 image in a 480 x 400 view
// becomes 480 x 270, placed at y = (400 - 270) / 2 = 65. Empty without an image.
QRect RecognitionImageView::targetRect() const
{
    if (m_image.isNull())
        return QRect();
    const QSize scaled = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
}

void RecognitionImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(QStringLiteral("#f3f5f7")));
    // Returns before the scale factors are computed, which would otherwise divide by a zero image
    // size.
    if (m_image.isNull()) {
        painter.setPen(QColor(QStringLiteral("#69727c")));
        painter.drawText(
            rect(), Qt::AlignCenter,
            text(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Waiting for recognition image")));
        return;
    }
    const QRect target = targetRect();
    painter.drawImage(target, m_image);
    // Separate factors, since the target size is rounded to whole pixels. In the example of
    // targetRect() both are 0.25, and image pixel (800, 400) lands at (200, 165).
    const double sx = double(target.width()) / m_image.width();
    const double sy = double(target.height()) / m_image.height();
    const auto map = [&](double x, double y) {
        return QPointF(target.left() + sx * x, target.top() + sy * y);
    };

    // Confines the clip to the outlines; the markers below may reach past the image edge without
    // being cut off.
    painter.save();
    painter.setClipRect(target);
    painter.setBrush(Qt::NoBrush);
    for (const MachineRecognitionOutline &outline : m_outlines) {
        QPolygonF polygon;
        for (const QPointF &p : outline.points)
            polygon << map(p.x(), p.y());
        // Unconfirmed regions are dashed as well as differently coloured, so the difference
        // doesn't rest on colour alone.
        QPen pen(QColor(QLatin1String(outline.unconfirmed ? "#d48806" : "#389e0d")), 1.5,
                 outline.unconfirmed ? Qt::DashLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.drawPolygon(polygon, Qt::OddEvenFill);
    }
    painter.restore();

    for (int i = 0; i < m_points.size(); ++i) {
        const QPointF at = map(m_points.at(i).pixel.x(), m_points.at(i).pixel.y());
        // Skips a marker whose centre is off the image; its list entry remains, and the other
        // numbers don't shift.
        if (!QRectF(target).contains(at))
            continue;
        const bool selected = i == m_selectedIndex;
        const double radius = selected ? 10 : 8;
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(QColor(QLatin1String(selected ? "#e5484d" : "#1677ff")));
        painter.drawEllipse(at, radius, radius);
        painter.setPen(Qt::white);
        // Centred on the marker, with the same number as the "P1." style entry in the list.
        painter.drawText(QRectF(at.x() - 10, at.y() - 9, 20, 18), Qt::AlignCenter,
                         QString::number(i + 1));
    }
}
