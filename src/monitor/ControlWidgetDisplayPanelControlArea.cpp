// The control area of the monitor panel and its fold button; the program's picture over the view.
#include "ControlWidgetDisplayPanel.h"

#include "internal/CircularControlWidget.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

constexpr char kExpandedLook[] =
    "background-color: transparent;image: url(:/images/ControlImage/Control_Expand.svg);";
constexpr char kCollapsedLook[] =
    "background-color: transparent;image: url(:/images/ControlImage/Control_Collapse.svg);";
constexpr int kCollapseButtonSize = 20;
// A program's picture is a small preview: larger text or sizes are refused before decoding.
constexpr int kMaxThumbnailTextBytes = 8 * 1024 * 1024;
// A side of exactly 2048 still passes. At four bytes a pixel the largest accepted picture takes 16
// MiB once decoded.
constexpr int kMaxThumbnailSide = 2048;

} // namespace

// Nests the two ready-made layouts into the folding parts, so readouts and commands must not
// belong to another layout yet, and jogPad must already exist.
void ControlWidgetDisplayPanel::buildControlArea(QVBoxLayout *column, QLayout *readouts, QLayout *commands)
{
    labelControl = new QLabel(this);
    labelControl->setObjectName(QStringLiteral("label_control"));
    btnCollapseExpand = new QPushButton(this);
    btnCollapseExpand->setObjectName(QStringLiteral("btnCollapseExpand"));
    btnCollapseExpand->setFixedSize(kCollapseButtonSize, kCollapseButtonSize);
    connect(btnCollapseExpand, &QPushButton::clicked, this,
            &ControlWidgetDisplayPanel::on_btnCollapseExpand_clicked);
    auto *headerRow = new QHBoxLayout;
    headerRow->addWidget(labelControl);
    headerRow->addStretch(1);
    headerRow->addWidget(btnCollapseExpand);

    // The two parts that fold, each a plain widget around its layout.
    const auto foldingPart = [this](QWidget *&part, const char *name) {
        // part refers to the panel's own member pointer, so this assignment is what sets
        // groupBoxControl and widgetBtnGroup; the returned layout is there for the caller to fill.
        part = new QWidget(this);
        part->setObjectName(QLatin1String(name));
        auto *layout = new QVBoxLayout(part);
        layout->setContentsMargins(0, 0, 0, 0);
        return layout;
    };
    QVBoxLayout *control = foldingPart(groupBoxControl, "groupBox_control");
    control->addLayout(readouts);
    control->addWidget(jogPad);
    control->addLayout(buildNudgesAndSwitches());
    foldingPart(widgetBtnGroup, "widget_btnGroup")->addLayout(commands);

    column->addLayout(headerRow);
    column->addWidget(groupBoxControl);
    column->addWidget(widgetBtnGroup);
    // Takes up the height freed by folding, which keeps the header row at the top.
    column->addStretch(1);
}

void ControlWidgetDisplayPanel::on_btnCollapseExpand_clicked()
{
    // Flipped first, because the visibility, the look and the column width below are all derived
    // from it.
    controlsExpanded = !controlsExpanded;
    groupBoxControl->setVisible(controlsExpanded);
    widgetBtnGroup->setVisible(controlsExpanded);
    showCollapseLook();
    // The calibration and probe pages take the column's full width again when shown.
    connect(stackedControl, &QStackedWidget::currentChanged, this,
            &ControlWidgetDisplayPanel::fitControlColumn, Qt::UniqueConnection);
    // No page change comes with the click, so the current page is fitted directly. It runs after
    // the parts are hidden because layouts leave hidden widgets out of their size hints.
    fitControlColumn();
}

void ControlWidgetDisplayPanel::fitControlColumn()
{
    // The column's other pages would keep it wide: narrow it to the folded page.
    const bool folded = !controlsExpanded && stackedControl->currentWidget() == pageMdi;
    // QWIDGETSIZE_MAX is Qt's value for no limit, so unfolding or changing to another page lifts
    // the narrow width.
    stackedControl->setMaximumWidth(folded ? pageMdi->minimumSizeHint().width() : QWIDGETSIZE_MAX);
}

void ControlWidgetDisplayPanel::showCollapseLook()
{
    btnCollapseExpand->setStyleSheet(QLatin1String(controlsExpanded ? kExpandedLook : kCollapsedLook));
    btnCollapseExpand->setToolTip(controlsExpanded ? tr("Hide the controls") : tr("Show the controls"));
    labelControl->setText(tr("Control"));
}

// Each call first drops the picture shown before, so an empty, oversized or undecodable text
// leaves the label hidden and not showing the last program's picture. The label itself is made
// once and reused.
void ControlWidgetDisplayPanel::showThumbnail(const std::string &base64)
{
    if (!thumbnailLabel) {
        // Shares its parent with the video overlay, which is what lets raise() in
        // layoutPreviewAndVideo order the two.
        thumbnailLabel = new QLabel(viewTabs);
        thumbnailLabel->setObjectName(QStringLiteral("thumbnailLabel"));
        thumbnailLabel->setFixedSize(kThumbnailWidth, kThumbnailHeight);
        thumbnailLabel->setAlignment(Qt::AlignCenter);
        thumbnailLabel->setContentsMargins(0, 0, 0, 0);
        // Clicks on the picture go through to what lies under it.
        thumbnailLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        thumbnailLabel->setStyleSheet(QStringLiteral("background: transparent;"));
    }
    thumbnailLabel->clear();
    thumbnailLabel->hide();
    if (base64.empty() || base64.size() > std::size_t(kMaxThumbnailTextBytes))
        return;
    QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(base64));
    // The buffer works on bytes without copying them, so bytes has to outlive the reader.
    // QImageReader opens the buffer itself.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // Asks for the dimensions before the pixels are decoded; a format that cannot report them
    // gives an invalid size and is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxThumbnailSide || size.height() > kMaxThumbnailSide)
        return;
    const QImage image = reader.read();
    // Valid dimensions do not prove valid pixels: a truncated picture can still fail here.
    if (image.isNull())
        return;
    thumbnailLabel->setPixmap(QPixmap::fromImage(
        image.scaled(thumbnailLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    thumbnailLabel->show();
    // The label is in no layout, so it gets its place in the top-right corner only through this
    // call.
    layoutPreviewAndVideo();
}
