/*
 * Runs two kinds of trace on two stacked pages: images with adjustable levels, and the contour of
 * a solid or face. startImageTrace or startModelTrace picks the page and must run before the
 * dialog is of use, since the page index decides what preview and closing do. On the image page a
 * changed value leads to preview, which selects the images in m_imageIds again and hands the field
 * values to the controller. OK, Cancel and the title bar's close button settle the previews or the
 * view state first and then end in finish.
 */
#include "internal/TraceDlg.h"

#include "internal/EditModals.h"
#include "internal/DialogFrame.h"

#include <widgets/MenuTitleWdg.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <widgets/UnitSpinBox.h>
#include <workarea/DesignAreaController.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char *const kTraceDlg = "TraceDlg";

DesignAreaController *traceController() { return DesignAreaController::instance(); }

QPushButton *pageButton(QWidget *parent, QHBoxLayout *row, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(32);
    row->addWidget(b);
    return b;
}

} // namespace

TraceDlg::TraceDlg(QWidget *parent) : BaseRoundedWgt(parent)
{
    setObjectName(QString::fromLatin1(kTraceDlg));
    resize(280, 320);
    setFixedWidth(280);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    // Narrower side margins than the other panels: "Delete Image After Tracking" needs them.
    column->setContentsMargins(8, 16, 8, 16);
    m_title = editing::addTitleBar(this, column, tr("Trace Image"), 32);
    connect(m_title, &MenuTitleWdg::sigCloseWindow, this, &TraceDlg::sltCloseWindow);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("stackedWidget"));
    column->addWidget(m_pages);

    auto *page2D = new QWidget(m_pages);
    page2D->setObjectName(QStringLiteral("page2D"));
    auto *image = new QVBoxLayout(page2D);
    image->setSpacing(12);
    image->setContentsMargins(0, 0, 0, 0);
    // Builds one level row and hands the two new widgets back through the reference parameters.
    // Field and slider drive each other; the loop ends because QSlider emits nothing when set to
    // the value it already has. Code that blocks their signals must therefore set both.
    auto levelRow = [&](const QString &text, UnitSpinBox *&field, QSlider *&slider,
                        const char *fieldName, const char *sliderName) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(text, page2D));
        field = new UnitSpinBox(page2D);
        field->setObjectName(QString::fromLatin1(fieldName));
        field->setMinimumWidth(60);
        field->setUnitText(QString());
        field->setButtonsVisible(false);
        field->setRange(0, 255);
        slider = new QSlider(Qt::Horizontal, page2D);
        slider->setObjectName(QString::fromLatin1(sliderName));
        slider->setRange(0, 255);
        row->addWidget(field);
        row->addWidget(slider, 1);
        image->addLayout(row);
        connect(field, &UnitSpinBox::valueChanged, slider, &QSlider::setValue);
        connect(slider, &QSlider::valueChanged, field, &UnitSpinBox::setValue);
    };
    levelRow(tr("Deadline"), m_cutOff, m_cutOffSlider, "spinBox_cutOffValue",
             "horizontalSlider_cutOff");
    levelRow(tr("Threshold"), m_threshold, m_thresholdSlider, "spinBox_thresholdValue",
             "horizontalSlider_threshold");
    // A row without a slider. Three decimals are needed to show the step of 0.025 and the limit of
    // 1.334.
    auto valueRow = [&](const QString &text, UnitDoubleSpinBox *&field, const char *name,
                        double max, double step) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(text, page2D));
        field = new UnitDoubleSpinBox(page2D);
        field->setObjectName(QString::fromLatin1(name));
        field->setUnitText(QString());
        field->setButtonsVisible(false);
        field->setDecimals(3);
        field->setRange(0, max);
        field->setSingleStep(step);
        row->addWidget(field, 1);
        image->addLayout(row);
    };
    valueRow(tr("Smoothness"), m_smoothness, "doubleSpin_Smoothness", 1.334, 0.025);
    valueRow(tr("Optimize"), m_optimize, "doubleSpin_Optimize", 99, 0.2);
    // Set before the preview connections below exist, so it starts no trace.
    m_smoothness->setValue(1.0);
    m_deleteImages = new QCheckBox(tr("Delete Image After Tracking"), page2D);
    m_deleteImages->setObjectName(QStringLiteral("checkBoxAfterTraceDeleteImage"));
    image->addWidget(m_deleteImages);
    auto *imageButtons = new QHBoxLayout;
    QPushButton *cancel = pageButton(page2D, imageButtons, "pushButton_cancel", tr("Cancel"));
    QPushButton *ok = pageButton(page2D, imageButtons, "pushButton_ok", tr("OK"));
    image->addLayout(imageButtons);
    m_pages->addWidget(page2D);

    auto *page3D = new QWidget(m_pages);
    page3D->setObjectName(QStringLiteral("page3D"));
    auto *model = new QVBoxLayout(page3D);
    model->setSpacing(12);
    model->setContentsMargins(0, 0, 0, 0);
    // One above the other: side by side the captions do not fit.
    auto *kinds = new QVBoxLayout;
    m_model = new QRadioButton(tr("Choose Solid"), page3D);
    m_model->setObjectName(QStringLiteral("radioButton_model"));
    m_face = new QRadioButton(tr("Choose Face"), page3D);
    m_face->setObjectName(QStringLiteral("radioButton_face"));
    // Both buttons have page3D as parent, which makes them exclusive.
    for (QRadioButton *b : {m_model, m_face}) {
        b->setMinimumHeight(32);
        kinds->addWidget(b);
    }
    m_model->setChecked(true);
    model->addLayout(kinds);
    auto *modelButtons = new QHBoxLayout;
    QPushButton *cancel3D = pageButton(page3D, modelButtons, "pushButton_cancel_3D", tr("Cancel"));
    QPushButton *ok3D = pageButton(page3D, modelButtons, "pushButton_ok_3D", tr("OK"));
    model->addLayout(modelButtons);
    m_pages->addWidget(page3D);
    // On the model page preview returns at once, so nothing is traced until startImageTrace
    // switches to page 0.
    m_pages->setCurrentIndex(1);

    // A handle held down traces nothing until it is let go; the flags follow the press and the
    // release whether or not the slider has the focus, so no flag stays set.
    connect(m_cutOffSlider, &QSlider::sliderPressed, this, [this] { m_cutOffDragging = true; });
    connect(m_thresholdSlider, &QSlider::sliderPressed, this,
            [this] { m_thresholdDragging = true; });
    // Moving the handle updated the field without tracing, so the release runs the one preview for
    // the final value.
    connect(m_cutOffSlider, &QSlider::sliderReleased, this, [this] {
        m_cutOffDragging = false;
        preview(true);
    });
    connect(m_thresholdSlider, &QSlider::sliderReleased, this, [this] {
        m_thresholdDragging = false;
        preview(true);
    });
    connect(m_cutOff, &UnitSpinBox::valueChanged, this, [this] {
        if (!m_cutOffDragging)
            preview(true);
    });
    connect(m_threshold, &UnitSpinBox::valueChanged, this, [this] {
        if (!m_thresholdDragging)
            preview(true);
    });
    // Smoothness and optimize do not touch the two levels, so there is nothing to clamp.
    connect(m_smoothness, qOverload<double>(&UnitDoubleSpinBox::valueChanged), this,
            [this] { preview(false); });
    connect(m_optimize, qOverload<double>(&UnitDoubleSpinBox::valueChanged), this,
            [this] { preview(false); });
    connect(ok, &QPushButton::clicked, this, &TraceDlg::on_pushButton_ok_clicked);
    connect(cancel, &QPushButton::clicked, this, &TraceDlg::on_pushButton_cancel_clicked);
    connect(ok3D, &QPushButton::clicked, this, &TraceDlg::on_pushButton_ok_3D_clicked);
    connect(cancel3D, &QPushButton::clicked, this, &TraceDlg::on_pushButton_cancel_3D_clicked);
    // One choice toggles both buttons. Only the newly checked one acts, so the controller is
    // called once per change.
    connect(m_model, &QRadioButton::toggled, this, [](bool checked) {
        if (!checked)
            return;
        traceController()->clearSelectionHighlight();
        traceController()->setSceneViewFlags(true, false);
    });
    connect(m_face, &QRadioButton::toggled, this, [](bool checked) {
        if (!checked)
            return;
        traceController()->clearSelectionHighlight();
        traceController()->setSceneViewFlags(false, false);
    });
}

TraceDlg::~TraceDlg() = default;

// Page 0 is the image page because the constructor adds it first; the order of the addWidget calls
// matters.
bool TraceDlg::isImagePage() const { return m_pages->currentIndex() == 0; }

// The tracing calls take no image ids and deleteSelection works on the selection, so the images
// are selected again before them, whatever was picked in the meantime.
void TraceDlg::reselectImages()
{
    traceController()->clearSelectionHighlight();
    traceController()->selectMeshesByUuid(m_imageIds);
}

// Does nothing on the model page or without images. With clamping, the cut-off never stays above
// the threshold: a cut-off of 80 becomes 50 when the threshold drops to 50, and one typed as 200
// over a threshold of 128 falls back to 128.
void TraceDlg::preview(bool clampCutOff)
{
    if (!isImagePage() || m_imageIds.empty())
        return;
    if (clampCutOff && m_cutOff->value() >= m_threshold->value()) {
        // Blocked so that the correction does not start a second preview; field and slider are
        // then set by hand to stay equal.
        const QSignalBlocker a(m_cutOff), b(m_cutOffSlider);
        m_cutOff->setValue(m_threshold->value());
        m_cutOffSlider->setValue(m_threshold->value());
    }
    reselectImages();
    traceController()->tracing().previewTrace(m_cutOff->value(), m_threshold->value(), m_colour,
                                              false, m_smoothness->value(), m_optimize->value());
}

// The ids and the page must be set before the final preview, which returns early without them.
// Smoothness, optimize and the delete box keep what the user last chose; only the levels and the
// colour are reset.
void TraceDlg::startImageTrace(const std::vector<std::string> &imageIds)
{
    m_imageIds = imageIds;
    m_title->setTitle(tr("Trace Image"));
    m_pages->setCurrentIndex(0);
    setFixedSize(280, 320);
    m_colour = QColor(255, 0, 255, 255);
    {
        // Unblocked, these four calls could start several traces with half-reset levels.
        const QSignalBlocker a(m_cutOff), b(m_cutOffSlider), c(m_threshold), d(m_thresholdSlider);
        m_cutOff->setValue(0);
        m_cutOffSlider->setValue(0);
        m_threshold->setValue(128);
        m_thresholdSlider->setValue(128);
    }
    // The opening preview traces with the values the fields show, as OK will.
    preview(false);
}

void TraceDlg::startModelTrace()
{
    m_imageIds.clear();
    m_title->setTitle(tr("Trace"));
    m_pages->setCurrentIndex(1);
    m_model->setChecked(true);
    // Needed although the button handler sets the same flags: if the solid button was already
    // checked, toggled is not emitted.
    traceController()->setSceneViewFlags(true, false);
    setFixedSize(280, 220);
}

// The common end of all exits. The dialog is only hidden, so its fields keep their values for the
// next start.
void TraceDlg::finish()
{
    emit sigcloseBtnCheckable(QString::fromLatin1(kTraceDlg));
    hide();
}

void TraceDlg::on_pushButton_ok_clicked()
{
    reselectImages();
    // The band must not be empty: the same correction as each preview.
    const int threshold = m_threshold->value();
    // A cut-off can still exceed the threshold here, for instance during a drag, when no preview
    // has clamped it. 200 over 128 is applied as 128 while the fields stay as they are.
    const int cutOff = std::min(m_cutOff->value(), threshold);
    traceController()->tracing().applyTrace(cutOff, threshold, m_colour, m_smoothness->value(),
                                            m_optimize->value());
    // The images are removed or hidden only after the trace was applied, and the update signal
    // follows both, so receivers see the finished state.
    if (m_deleteImages->isChecked())
        traceController()->edits().deleteSelection();
    else
        traceController()->tracing().hideTracedImages();
    emit sigupdateImageTraceMesh();
    finish();
}

void TraceDlg::on_pushButton_cancel_clicked()
{
    reselectImages();
    traceController()->tracing().discardTracePreviews();
    finish();
}

// Puts the view flags back to those of the solid choice. The highlight is cleared only after
// choosing faces; in solid mode it stays.
void TraceDlg::leaveModelPage()
{
    traceController()->setSceneViewFlags(true, false);
    if (m_face->isChecked())
        traceController()->clearSelectionHighlight();
}

void TraceDlg::on_pushButton_ok_3D_clicked()
{
    // On -1 the dialog stays open with its flags untouched, so the user can pick a model and press
    // OK again.
    if (traceController()->tracing().traceModelContour() == -1) {
        EditModals::warn(this, tr("error"), tr("No 3D model selected"));
        return;
    }
    leaveModelPage();
    emit sigupdateImageTraceMesh();
    finish();
}

void TraceDlg::on_pushButton_cancel_3D_clicked()
{
    leaveModelPage();
    finish();
}

// Acts as the Cancel button of the current page does, so closing leaves no preview behind.
void TraceDlg::sltCloseWindow()
{
    if (!isImagePage()) {
        leaveModelPage();
    } else {
        reselectImages();
        traceController()->tracing().discardTracePreviews();
    }
    finish();
}

void TraceDlg::paintEvent(QPaintEvent *) { editing::paintStyledBackground(this); }
