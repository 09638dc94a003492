// What the job page draws into the panel's bed diagram.
#include "MachiningTaskManager.h"

#include "WorkOriginAnchors.h"
#include "internal/MachiningTaskForm.h"

#include <widgets/UnitDoubleSpinBox.h>

#include <QBuffer>
#include <QCheckBox>
#include <QImageReader>
#include <QPixmap>
#include <QRadioButton>
#include <QStackedWidget>

void MachiningTaskManager::setDiagram(MachineDiagramWidget *target)
{
    diagram = target;
}

void MachiningTaskManager::setDiagramScanMargin(bool emphasised)
{
    if (diagram)
        diagram->setScanMargin(emphasised);
}

// The offsets start at the machine's current work origin for reference 1, and otherwise at the
// topLeft of the program bounds placed on that origin. With the origin at (100, 50), bounds from
// (10, 5) and offsets (2, 3), reference 1 gives (102, 53) and the other case (112, 58).
QPointF MachiningTaskManager::zProbePosition() const
{
    const QPointF c = jobui::currentWorkOrigin(now());
    const QPointF offsets(form->dZProbeXOffset->value(), form->dZProbeYOffset->value());
    if (zProbeReference() == 1)
        return c + offsets;
    return c + programBounds.topLeft() + offsets;
}

StockOverlay MachiningTaskManager::stockOverlay(const QPointF &corner) const
{
    StockOverlay stock;
    stock.visible = true;
    stock.rect = QRectF(corner, QSizeF(header.stockLength, header.stockWidth));
    stock.label = header.materialUuid;
    if (!header.materialImage.isEmpty()) {
        // The image comes with the program; its size is checked before it is decoded.
        QByteArray bytes = header.materialImage;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // QImageReader::size does not decode the picture. A format that cannot tell its size gives
        // an invalid one, and the stock is then drawn without a picture.
        const QSize size = reader.size();
        if (size.isValid() && size.width() <= kMaxStockImageSide && size.height() <= kMaxStockImageSide) {
            const QImage image = reader.read();
            if (!image.isNull())
                stock.pixmap = QPixmap::fromImage(image);
        }
    }
    return stock;
}

// Relies on the null check of diagram in refreshDiagram, as the next two methods do.
void MachiningTaskManager::drawStockAtAnchor()
{
    const CNCStatus s = now();
    const auto anchor = originReference() == 2 ? jobui::WorkOriginAnchor::Anchor2
                                               : jobui::WorkOriginAnchor::Anchor1;
    diagram->setStock(stockOverlay(jobui::anchorBasePoint(anchor, s)));
}

// The corner is relative to the work origin, so it is the origin's place in the stock with its
// signs turned. For 100 x 60 stock, code 2 gives (-50, -30) and code 4 gives (-100, -60); a code
// outside 1 to 4 leaves (0, 0).
void MachiningTaskManager::drawStockAroundOrigin()
{
    const double length = header.stockLength;
    const double width = header.stockWidth;
    QPointF corner;
    switch (header.originCorner) {
    case 1: corner = QPointF(-length, 0); break;
    case 2: corner = QPointF(-length / 2, -width / 2); break;
    case 3: corner = QPointF(0, -width); break;
    case 4: corner = QPointF(-length, -width); break;
    default: break;
    }
    diagram->setStockRelative(stockOverlay(corner));
}

// A deeper insertion moves the start of the stock further into the head body. Half the width is
// taken off so that the stock is centred on the rotary axis: axis Y 80 and width 30 give a corner
// at Y 65.
void MachiningTaskManager::drawRotaryStock()
{
    const QPointF corner(diagram->rotaryHeadX() + MachineDiagramWidget::kRotaryHeadBodyWidth - insertionDepth(),
                         diagram->rotaryAxisY() - header.stockWidth / 2);
    diagram->setStock(stockOverlay(corner));
}

void MachiningTaskManager::refreshLevelingGrid()
{
    if (!diagram)
        return;
    diagram->setAutoLevelGrid(levelingPoints(0), levelingPoints(1));
    const int page = currentPage();
    const bool checked = form->chkSwitch_autoLevel->isChecked();
    // The wizard shows the grid only while its switch is on. The other kinds show it on the probe
    // page whatever the switch says, and a four-axis job never does.
    const bool shown = !fourAxis
                       && ((page == PageAutoProbe && (kind != Wizard || checked))
                           || ((page == PageAssist || page == PageRun) && checked));
    diagram->setAutoLevelVisible(shown);
}

// Follows the page rule of the leveling grid but also serves four-axis jobs, where only the
// visibility is switched and no point is computed.
void MachiningTaskManager::refreshZProbeMarker()
{
    if (!diagram)
        return;
    const int page = currentPage();
    const bool checked = form->chkSwitch_autoZProbe->isChecked();
    const bool shown = (page == PageAutoProbe && (kind != Wizard || checked))
                       || ((page == PageAssist || page == PageRun) && checked);
    if (!shown)
        diagram->setZProbeVisible(false);
    else if (fourAxis)
        diagram->setZProbeVisible(true);
    else
        diagram->setZProbePoint(zProbePosition(), true);
}

void MachiningTaskManager::refreshDiagram()
{
    if (!diagram)
        return;
    diagram->setLegendMode(kind == Wizard ? 1 : kind == SetOriginShortcut ? 2 : 0);
    if (fourAxis)
        diagram->setOutlineVariant(jawSetup());
    const int page = currentPage();
    const bool onAnchor = mountChoice() != 2;
    if (page != PageSetStock) {
        diagram->setWorkOriginVisible(true);
        diagram->setToolpathAreaVisible(true);
        diagram->setLegendVisible(true);
        diagram->setScanMargin(form->chkSwitch_scanMargin->isChecked());
        const int r = originReference();
        diagram->setActiveAnchor(r == 1 || r == 2 ? r : 0);
        const QPointF current = jobui::currentWorkOrigin(now());
        // While an edit differs from the machine, the work origin mark shows the edited point and
        // the placement point keeps the machine's present one. Once they agree, a single mark is
        // left.
        if (page == PageSetOrigin && originModified && !originMatchesMachine()) {
            diagram->setPlacementPoint(current);
            diagram->setWorkOrigin(editedOrigin(), true);
            diagram->setTargetAreaVisible(true);
        } else {
            diagram->clearPlacementPoint();
            diagram->setWorkOrigin(current, true);
            diagram->setTargetAreaVisible(false);
        }
        refreshLevelingGrid();
        refreshZProbeMarker();
        if (fourAxis && stockRectKnown)
            drawRotaryStock();
        else if (!fourAxis && stockRectKnown && onAnchor)
            kind == Settings ? drawStockAroundOrigin() : drawStockAtAnchor();
        else
            diagram->clearStockOverlay();
        return;
    }
    diagram->setWorkOriginVisible(false);
    diagram->setZProbeVisible(false);
    diagram->setToolpathAreaVisible(false);
    diagram->setAutoLevelVisible(false);
    diagram->setLegendVisible(true);
    diagram->clearPlacementPoint();
    diagram->setTargetAreaVisible(false);
    // Mount choices count from 0 and diagram anchors from 1, with 0 for no active anchor.
    diagram->setActiveAnchor(fourAxis ? 0 : mountChoice() == 0 ? 1 : mountChoice() == 1 ? 2 : 0);
    if (fourAxis && stockRectKnown)
        drawRotaryStock();
    else if (!fourAxis && stockRectKnown && onAnchor)
        drawStockAtAnchor();
    else
        diagram->clearStockOverlay();
}
