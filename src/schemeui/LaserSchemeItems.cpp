/*
 * Provides the settings panels for two laser operations, one for images and one for vectors, each
 * editing speed and power for a set of chosen objects. Both take a scheme struct in through
 * setSchemeInfo() and build a new one from the widgets in schemeInfo(); the object list itself
 * lives in the chooser of the base frame. The vector panel adds a line or fill mode and a scroll
 * area. Each panel fixes its own height in updateHeight() and reports it by signal, so that call
 * has to follow a change of contents or collapsed state.
 */
#include "internal/LaserSchemeItems.h"

#include "ObjectChooserRow.h"
#include "internal/SchemeItemParts.h"
#include "internal/SchemeResources.h"

#include <operations/PathControlHeaderWgt.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Qt's default maximum widget size; setting it as a maximum height lifts an earlier fixed height.
constexpr int kUnlimited = 16777215;
// Pixels. Stands in for the available height when no list viewport encloses the item, and limits
// the settings area once it has to scroll.
constexpr int kSettingsCap = 300;

QLabel *settingLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    label->setMinimumHeight(18);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

UnitDoubleSpinBox *settingBox(const QString &name, const QString &unit, double min, double max)
{
    auto *box = new UnitDoubleSpinBox;
    box->setObjectName(name);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    box->setMinimumHeight(32);
    box->setUnitText(unit);
    box->setRange(min, max);
    return box;
}

// "Speed" and "Power" with their inputs, as both laser items show them.
QVBoxLayout *laserRateRows(UnitDoubleSpinBox *&speed, UnitDoubleSpinBox *&power,
                           const QString &speedText, const QString &speedUnit,
                           const QString &powerText, const QString &powerUnit)
{
    auto *values = new QVBoxLayout;
    values->setSpacing(12);
    values->addWidget(settingLabel(QStringLiteral("label_speed"), speedText));
    // Zero speed lies outside the range, while zero power is allowed.
    speed = settingBox(QStringLiteral("lineEdit_speed"), speedUnit, 0.01, 99999.99);
    values->addWidget(speed);
    values->addWidget(settingLabel(QStringLiteral("label_power"), powerText));
    power = settingBox(QStringLiteral("lineEdit_power"), powerUnit, 0.0, 100.0);
    values->addWidget(power);
    return values;
}

} // namespace

using schemeui_internal::clearSizeLimits;

LaserImageSchemeItemWgt::LaserImageSchemeItemWgt(ProjectManager &project, const QString &title,
                                                 const int &count,
                                                 const std::vector<std::string> &ids,
                                                 QWidget *parent)
    : SchemeItemFrame(project, parent)
{
    setObjectName(QStringLiteral("LaserImageSchemeItemWgt"));
    resize(329, 220);
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("widget"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    m_bodyLayout->setSpacing(12);
    m_bodyLayout->setContentsMargins(12, 0, 12, 0);
    m_bodyLayout->addLayout(laserRateRows(lineEdit_speed, lineEdit_power, tr("Speed"), tr("mm/min"),
                                          tr("Power"), tr("%")));
    buildFrame(m_body, m_bodyLayout);

    // The inputs get their starting values before setupConnections() runs, so connections made
    // there do not see these first changes.
    lineEdit_speed->setValue(1000.0);
    lineEdit_power->setValue(30.0);
    chooser()->setChooseObjList(ids, count, true);
    updateHeight();
    setupConnections();
    setItemTitle(title);
    chooser()->setChooseMode(1);
}

LaserImageSchemeItemWgt::~LaserImageSchemeItemWgt() = default;

LaserImageScheme LaserImageSchemeItemWgt::schemeInfo() const
{
    LaserImageScheme info;
    info.nSelectObjCount = chooser()->chosenCount();
    info.lstSelectMashID = chooser()->selectedObjectIds();
    // Laser schemes go out without tools.
    info.lstTools.clear();
    info.power = lineEdit_power->value();
    info.speed = lineEdit_speed->value();
    return info;
}

void LaserImageSchemeItemWgt::setSchemeInfo(const LaserImageScheme &info)
{
    initialise(info.nSelectObjCount, info.lstSelectMashID, info.speed, info.power);
}

void LaserImageSchemeItemWgt::initialise(const int &count, const std::vector<std::string> &ids,
                                         double speed, double power)
{
    lineEdit_power->setValue(power);
    lineEdit_speed->setValue(speed);
    chooser()->setChooseObjList(ids, count, true);
    updateHeight();
}

void LaserImageSchemeItemWgt::updateHeight()
{
    outerLayout()->invalidate();
    m_bodyLayout->invalidate();
    if (isCollapsed()) {
        setFixedHeight(header()->height());
    } else {
        // The body still carries the fixed height of the previous call. Both limits are lifted
        // first, or the size hint would repeat the old height instead of following the contents.
        m_body->setMaximumHeight(kUnlimited);
        m_body->setMinimumHeight(0);
        outerLayout()->invalidate();
        outerLayout()->activate();
        const int h = outerLayout()->sizeHint().height();
        m_body->setFixedHeight(h);
        // With a hint of 180, a spacing of 6 and a header of 40, the item becomes 180 + 6 + 40 + 2
        // = 228 high.
        setFixedHeight(h + outerLayout()->spacing() + header()->height() + 2);
    }
    emit sigHeightChanged(size());
}

LaserVectorSchemeItemWgt::LaserVectorSchemeItemWgt(ProjectManager &project, const QString &title,
                                                   const int &count,
                                                   const std::vector<std::string> &ids,
                                                   QWidget *parent)
    : SchemeItemFrame(project, parent)
{
    setObjectName(QStringLiteral("LaserVectorSchemeItemWgt"));
    // Comes before the mode pictures below, whose style sheets load from :/images resource paths.
    registerSchemeResources();
    resize(321, 485);
    scrollArea = new QScrollArea;
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    m_contents = new QWidget;
    m_contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto *contentsLayout = new QVBoxLayout(m_contents);
    contentsLayout->setSpacing(0);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("widget"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    m_bodyLayout->setSpacing(12);
    m_bodyLayout->setContentsMargins(12, 12, 12, 12);
    chkSwitch_autoSelect = new QCheckBox(tr("Automatically select the same object"));
    chkSwitch_autoSelect->setObjectName(QStringLiteral("chkSwitch_autoSelect"));
    m_bodyLayout->addWidget(chkSwitch_autoSelect);
    m_bodyLayout->addLayout(laserRateRows(lineEdit_speed, lineEdit_power, tr("Speed"), tr("mm/min"),
                                          tr("Power"), tr("%")));
    auto *modeTitle = new QLabel(tr("Processing Mode"));
    modeTitle->setObjectName(QStringLiteral("label_3"));
    m_bodyLayout->addWidget(modeTitle);
    auto *modes = new QHBoxLayout;
    modes->setSpacing(8);
    // Builds one picture with its radio button beneath, stores both in the members passed by
    // reference and appends the column to the modes row.
    const auto modeColumn = [&](const QString &name, QLabel *&image, const QString &imageName,
                                const QString &sheet, QRadioButton *&button,
                                const QString &buttonName, const QString &text) {
        auto *column = new QWidget;
        column->setObjectName(name);
        auto *layout = new QVBoxLayout(column);
        layout->setSpacing(8);
        layout->setContentsMargins(0, 0, 0, 0);
        image = new QLabel;
        image->setObjectName(imageName);
        image->setMinimumSize(120, 120);
        image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        image->setAlignment(Qt::AlignCenter);
        image->setStyleSheet(sheet);
        layout->addWidget(image);
        button = new QRadioButton(text);
        button->setObjectName(buttonName);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout->addWidget(button, 0, Qt::AlignHCenter);
        modes->addWidget(column);
    };
    modeColumn(QStringLiteral("verticalWidget"), label_img_line, QStringLiteral("label_img_line"),
               QStringLiteral("image: url(:/images/PathInfo/Line.svg);"), radioButton_line,
               QStringLiteral("radioButton_line"), tr("Line"));
    modeColumn(QStringLiteral("verticalWidget_2"), label_img_pull, QStringLiteral("label_img_pull"),
               QStringLiteral("image: url(:/images/PathInfo/Fill.svg);"), radioButton_fill,
               QStringLiteral("radioButton_fill"), tr("Fill"));
    m_bodyLayout->addLayout(modes);
    contentsLayout->addWidget(m_body);
    scrollArea->setWidget(m_contents);
    buildFrame(scrollArea, m_bodyLayout);

    // The radio buttons sit in different column widgets, and Qt makes them exclusive by themselves
    // only among siblings. Without this group, Line and Fill could both be checked. The ids match
    // laserMode: 0 line, 1 fill.
    m_modes = new QButtonGroup(this);
    m_modes->addButton(radioButton_line, 0);
    m_modes->addButton(radioButton_fill, 1);
    // Lets a press on a picture select its mode, see eventFilter().
    label_img_line->installEventFilter(this);
    label_img_pull->installEventFilter(this);
    // Starts at speed 100, power 20, line mode. As the item is not visible yet, the height is only
    // scheduled here and gets measured after the rest of the constructor, including the hiding of
    // the check box, is done.
    initialise(count, ids, 100.0, 20.0, false, 0);
    setupConnections();
    connect(chkSwitch_autoSelect, &QCheckBox::toggled, this,
            &LaserVectorSchemeItemWgt::sltAutoSelectObj);
    setItemTitle(title);
    chkSwitch_autoSelect->hide();
    scrollArea->setFrameShape(QFrame::NoFrame);
    m_bodyLayout->setAlignment(Qt::AlignTop);
    chooser()->setChooseMode(1);
}

LaserVectorSchemeItemWgt::~LaserVectorSchemeItemWgt() = default;

LaserVectorScheme LaserVectorSchemeItemWgt::schemeInfo() const
{
    LaserVectorScheme info;
    info.nSelectObjCount = chooser()->chosenCount();
    info.lstSelectMashID = chooser()->selectedObjectIds();
    info.lstTools.clear();
    info.speed = lineEdit_speed->value();
    info.power = lineEdit_power->value();
    // Taken from the member, which initialise() and the check box slot keep in step with the
    // hidden check box.
    info.autoSelectObj = m_autoSelect;
    info.laserMode = radioButton_line->isChecked() ? 0 : 1;
    return info;
}

void LaserVectorSchemeItemWgt::setSchemeInfo(const LaserVectorScheme &info)
{
    initialise(info.nSelectObjCount, info.lstSelectMashID, info.speed, info.power,
               info.autoSelectObj, info.laserMode);
}

void LaserVectorSchemeItemWgt::initialise(const int &count, const std::vector<std::string> &ids,
                                          double speed, double power, bool autoSelect, int mode)
{
    // Set directly because the slot cannot be relied on for it: it is not connected during the
    // constructor's call, and toggled is not emitted when the check state stays the same.
    m_autoSelect = autoSelect;
    lineEdit_power->setValue(power);
    lineEdit_speed->setValue(speed);
    chkSwitch_autoSelect->setChecked(autoSelect);
    // A mode other than 0 or 1 leaves the current choice alone: with Fill checked, a mode of 2 is
    // read back as 1.
    if (mode == 0)
        radioButton_line->setChecked(true);
    else if (mode == 1)
        radioButton_fill->setChecked(true);
    chooser()->setChooseObjList(ids, count, true);
    if (isVisible())
        updateHeight();
    else
        scheduleUpdateHeight();
}

void LaserVectorSchemeItemWgt::sltAutoSelectObj(bool autoSelectObj)
{
    m_autoSelect = autoSelectObj;
}

void LaserVectorSchemeItemWgt::scheduleUpdateHeight()
{
    // Runs on a later pass of the event loop, and not at all if the item is destroyed first.
    // Several requests may queue up; an expanded item whose height is already right returns early
    // from the later ones.
    QTimer::singleShot(0, this, &LaserVectorSchemeItemWgt::updateHeight);
}

int LaserVectorSchemeItemWgt::availableHeight() const
{
    // The header stays visible above the settings, so its height is taken off: a viewport of 600
    // and a header of 40 leave 560. A viewport shorter than the header gives 0, not a negative
    // height.
    if (QWidget *viewport = schemeui_internal::enclosingListViewport(this))
        return std::max(0, viewport->height() - header()->height());
    return kSettingsCap;
}

void LaserVectorSchemeItemWgt::updateHeight()
{
    const int w = width() >= 1 ? width() : minimumWidth();
    const int headerHeight = header()->height();
    if (isCollapsed()) {
        setFixedHeight(headerHeight);
        emit sigHeightChanged(QSize(w, headerHeight));
        return;
    }
    clearSizeLimits(m_contents);
    clearSizeLimits(m_body);
    scrollArea->setWidgetResizable(false);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_bodyLayout->invalidate();
    m_bodyLayout->activate();
    const QMargins margins = m_bodyLayout->contentsMargins();
    int content = margins.top() + margins.bottom();
    int shown = 0;
    for (int i = 0; i < m_bodyLayout->count(); ++i) {
        QLayoutItem *item = m_bodyLayout->itemAt(i);
        // isVisibleTo() asks whether the widget would show if this item did, so the measurement
        // also works while the item is hidden. The hidden check box is skipped, and nested
        // layouts, which have no widget, are counted.
        if (item->spacerItem() || (item->widget() && !item->widget()->isVisibleTo(this)))
            continue;
        content += item->sizeHint().height();
        ++shown;
    }
    // Gaps lie only between shown entries. Three entries of 40, 130 and 150 with margins of 12 and
    // spacing of 12 give 24 + 320 + 24 = 368.
    if (shown > 1)
        content += m_bodyLayout->spacing() * (shown - 1);
    content = std::max(content, m_bodyLayout->minimumSize().height());

    const int available = availableHeight();
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    scrollArea->setWidgetResizable(true);
    int h = content;
    // Content of 280 with 350 available is shown whole, without a scroll bar. Content of 400 with
    // 250 available gets 250 and scrolls. The lower bound of 1 covers an available height of 0.
    if (content <= available) {
        scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        h = std::min(std::max(available, 1), kSettingsCap);
    }
    clearSizeLimits(m_contents);
    clearSizeLimits(m_body);
    scrollArea->setFixedHeight(h);
    const int total = headerHeight + h;
    // Stops here when nothing changed. A listener that resizes the list on sigHeightChanged can
    // cause a viewport resize, which schedules this method again; without the return the two could
    // keep triggering each other.
    if (height() == total && scrollArea->height() == h)
        return;
    setFixedHeight(total);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
    emit sigHeightChanged(QSize(w, total));
}

bool LaserVectorSchemeItemWgt::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == label_img_line)
            radioButton_line->setChecked(true);
        else if (watched == label_img_pull)
            radioButton_fill->setChecked(true);
    } else if (event->type() == QEvent::Resize && watched == m_viewport) {
        scheduleUpdateHeight();
    }
    // The event is passed on to the base class, so the handling above does not consume it.
    return SchemeItemFrame::eventFilter(watched, event);
}

void LaserVectorSchemeItemWgt::showEvent(QShowEvent *event)
{
    SchemeItemFrame::showEvent(event);
    // Looked up on show, as the item may not sit in a list yet when constructed. The search
    // repeats on later shows until a viewport is found, and the filter is then installed once.
    if (!m_viewport) {
        m_viewport = schemeui_internal::enclosingListViewport(this);
        if (m_viewport)
            m_viewport->installEventFilter(this);
    }
    scheduleUpdateHeight();
}
