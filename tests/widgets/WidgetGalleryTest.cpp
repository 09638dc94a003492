// Renders every widget of the kit under the application style sheet into
// gallery/<ClassName>.png below the test's working folder, for a reviewer to look at.

#include "StyleTestSupport.h"

#include <widgets/BaseDragDropListWidget.h>
#include <widgets/BaseDragItem.h>
#include <widgets/BaseMenuWdg.h>
#include <widgets/BaseRoundedWgt.h>
#include <widgets/BubbleTooltipWidget.h>
#include <widgets/CusComboBox.h>
#include <widgets/CustomClickedLabels.h>
#include <widgets/CustomFileDragWidget.h>
#include <widgets/CustomGridWidget.h>
#include <widgets/DrawerDialogBase.h>
#include <widgets/ExpandableListWidget.h>
#include <widgets/HoverButton.h>
#include <widgets/InfoTooltipIcon.h>
#include <widgets/InterfaceElement.h>
#include <widgets/JsonUiCompositeCard.h>
#include <widgets/JsonUiSlider.h>
#include <widgets/JsonUiStateBox.h>
#include <widgets/JsonUiStateBox2.h>
#include <widgets/JsonUiSwitch.h>
#include <widgets/LoadingSpinner.h>
#include <widgets/LockerButton.h>
#include <widgets/MaterialItemWidget.h>
#include <widgets/MenuIconButton.h>
#include <widgets/MenuListWidget.h>
#include <widgets/MenuTitleWdg.h>
#include <widgets/MessageDrawer.h>
#include <widgets/MessageDrawerBox.h>
#include <widgets/MessageItem.h>
#include <widgets/MyMessageBox.h>
#include <widgets/NoWheelSlider.h>
#include <widgets/OverlayWidget.h>
#include <widgets/SettingBoolItem.h>
#include <widgets/SettingDescription.h>
#include <widgets/SettingNumericItem.h>
#include <widgets/SettingOptionsItem.h>
#include <widgets/SettingStringItem.h>
#include <widgets/SettingTitleItem.h>
#include <widgets/SignAwareDoubleSpinBox.h>
#include <widgets/SimpleRenameEdit.h>
#include <widgets/ToastNotification.h>
#include <widgets/TooltipButton.h>
#include <widgets/TooltipLabel.h>
#include <widgets/UnitClickableSlider.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <widgets/UnitLineEdit.h>
#include <widgets/UnitSpinBox.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using WidgetFactory = std::function<std::unique_ptr<QWidget>()>;

struct GalleryEntry
{
    const char *className;
    WidgetFactory make;
};

const QString kLongMessage = QStringLiteral(
    "Version 2.4.0 is available. It brings faster toolpath generation for pockets and "
    "contours, better V-carving on thin strokes and several fixes for the rotary axis.");

std::unique_ptr<QWidget> makeMessageBox()
{
    auto box = std::make_unique<MyMessageBox>(
        MyMessageBox::Question, QStringLiteral("Save project"),
        QStringLiteral("Save the changes to \"bracket.fks\" before closing?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Yes);
    return box;
}

std::unique_ptr<QWidget> makeUnitDoubleSpinBox()
{
    auto box = std::make_unique<UnitDoubleSpinBox>();
    box->setRange(-500.0, 500.0);
    box->setValue(12.5);
    box->setDirectionText(QStringLiteral("X"));
    box->setFixedWidth(160);
    return box;
}

std::unique_ptr<QWidget> makeUnitSpinBox()
{
    auto box = std::make_unique<UnitSpinBox>();
    box->setRange(0, 24000);
    box->setValue(12000);
    box->setUnitText(QStringLiteral("rpm"));
    box->setFixedWidth(160);
    return box;
}

std::unique_ptr<QWidget> makeSignAwareDoubleSpinBox()
{
    auto box = std::make_unique<SignAwareDoubleSpinBox>();
    box->setRange(0.0, 100.0);
    box->setValue(5.25);
    box->setFixedWidth(140);
    return box;
}

std::unique_ptr<QWidget> makeCusComboBox()
{
    auto box = std::make_unique<CusComboBox>();
    box->addItems({QStringLiteral("Flat end mill"), QStringLiteral("Ball end mill"),
                   QStringLiteral("V-bit 30°")});
    box->setFixedWidth(200);
    return box;
}

std::unique_ptr<QWidget> makeDrawerDialogBase()
{
    auto drawer = std::make_unique<DrawerDialogBase>();
    auto *layout = new QVBoxLayout(drawer.get());
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(new QLabel(QStringLiteral("Spindle speed"), drawer.get()));
    auto *speed = new UnitSpinBox(drawer.get());
    speed->setRange(0, 24000);
    speed->setValue(12000);
    speed->setUnitText(QStringLiteral("rpm"));
    layout->addWidget(speed);
    layout->addWidget(new QPushButton(QStringLiteral("Apply"), drawer.get()));
    drawer->setFixedWidth(240);
    drawer->updateDrawerHeight();
    return drawer;
}

std::unique_ptr<QWidget> makeToastNotification()
{
    return std::make_unique<ToastNotification>(
        4, kLongMessage, QStringLiteral("https://example.com/download"), QString());
}

std::unique_ptr<QWidget> makeMessageDrawerBox()
{
    auto box = std::make_unique<MessageDrawerBox>();
    box->addMessage(0, QStringLiteral("new version :"), QStringLiteral("Firmware 1.8.2 is ready."),
                    QStringLiteral("firmware://update"), QStringLiteral("Update"));
    box->addMessage(4, QStringLiteral("new version :"), kLongMessage,
                    QStringLiteral("https://example.com/download"), QString());
    return box;
}

std::unique_ptr<QWidget> makeMessageItem()
{
    auto item = std::make_unique<MessageItem>(
        3, QStringLiteral("Low disk space"), QStringLiteral("Only 120 MB left on drive C:."),
        QStringLiteral("https://example.com/help"), QStringLiteral("Help"));
    item->setFixedWidth(440);
    return item;
}

// ------------------------------------------------------------------ badges, labels, bubbles

std::unique_ptr<QWidget> makeTooltipButton()
{
    auto button = std::make_unique<TooltipButton>(QStringLiteral("Update log"));
    button->setBadgeCount(5);
    button->setFixedSize(120, 32);
    return button;
}

std::unique_ptr<QWidget> makeTooltipLabel()
{
    // Narrower than its text, so it shows the elided form.
    auto label = std::make_unique<TooltipLabel>(
        QStringLiteral("Bracket with mounting holes, second revision.fks"));
    label->setFixedWidth(150);
    return label;
}

std::unique_ptr<QWidget> makeBubbleTooltipWidget()
{
    return std::make_unique<BubbleTooltipWidget>(
        QStringLiteral("Turns the spindle fan on while a job runs."));
}

std::unique_ptr<QWidget> makeInfoTooltipIcon()
{
    return std::make_unique<InfoTooltipIcon>(QStringLiteral("Turns the spindle fan on."));
}

std::unique_ptr<QWidget> makeSimpleRenameEdit()
{
    auto edit = std::make_unique<SimpleRenameEdit>(QStringLiteral("Layer 1 - outline"));
    edit->setFixedWidth(160);
    return edit;
}

// ------------------------------------------------------------------ diagnosis cards

InterfaceElement element(const QString &id, const QString &type, const QString &value,
                         const QString &icon)
{
    InterfaceElement e;
    e.id = id;
    e.type = type;
    e.title = id;
    e.description = QStringLiteral("Shows what the machine reports for ") + id;
    const QStringList parts = value.split(QLatin1Char(':'));
    e.valueKey = parts.value(0);
    e.valueIndex = parts.value(1).toInt();
    e.icon = icon;
    return e;
}

const JsonStatusMap kStatus = {
    {QStringLiteral("light"), {QStringLiteral("1")}},
    {QStringLiteral("door"), {QStringLiteral("1")}},
    {QStringLiteral("spindle"), {QStringLiteral("12000")}},
    {QStringLiteral("fan"), {QStringLiteral("1"), QStringLiteral("60")}},
};

template <typename Card> std::unique_ptr<QWidget> sized(std::unique_ptr<Card> card, int width)
{
    card->updateFromStatus(kStatus);
    card->setFixedWidth(width);
    return card;
}

std::unique_ptr<QWidget> makeJsonUiSwitch()
{
    InterfaceElement e = element(QStringLiteral("sw_light"), QStringLiteral("switch"),
                                 QStringLiteral("light:0"), QStringLiteral("light.svg"));
    e.valueType = QStringLiteral("bool");
    return sized(std::make_unique<JsonUiSwitch>(e), 320);
}

std::unique_ptr<QWidget> makeJsonUiStateBox()
{
    InterfaceElement e = element(QStringLiteral("st_door"), QStringLiteral("StateBox"),
                                 QStringLiteral("door:0"), QStringLiteral("light.svg"));
    e.valueType = QStringLiteral("int");
    return sized(std::make_unique<JsonUiStateBox>(e), 320);
}

std::unique_ptr<QWidget> makeJsonUiStateBox2()
{
    InterfaceElement e = element(QStringLiteral("st_spindle"), QStringLiteral("StateBox2"),
                                 QStringLiteral("spindle:0"), QStringLiteral("spindle.svg"));
    e.format = QStringLiteral("{value} {unit}");
    e.unit = QStringLiteral("rpm");
    return sized(std::make_unique<JsonUiStateBox2>(e), 320);
}

std::unique_ptr<QWidget> makeJsonUiCompositeCard()
{
    InterfaceElement sw = element(QStringLiteral("sw_spindlefan"), QStringLiteral("switch"),
                                  QStringLiteral("fan:0"), QStringLiteral("fan.svg"));
    sw.valueType = QStringLiteral("bool");
    InterfaceElement slider = element(QStringLiteral("sl_spindlefan"), QStringLiteral("slider"),
                                      QStringLiteral("fan:1"), QString());
    slider.valueType = QStringLiteral("int");
    slider.cmd = QStringLiteral("M106 S{value}");
    return sized(std::make_unique<JsonUiCompositeCard>(sw, slider), 664);
}

std::unique_ptr<QWidget> makeJsonUiSlider()
{
    InterfaceElement e = element(QStringLiteral("sl_fan"), QStringLiteral("slider"),
                                 QStringLiteral("fan:1"), QStringLiteral("fan.svg"));
    e.valueType = QStringLiteral("int");
    e.cmd = QStringLiteral("M106 S{value}");
    return sized(std::make_unique<JsonUiSlider>(e), 320);
}

std::unique_ptr<QWidget> makeNoWheelSlider()
{
    auto slider = std::make_unique<NoWheelSlider>(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(30);
    slider->setFixedWidth(200);
    return slider;
}

// ------------------------------------------------------------------ setting rows

// Rows live on the machine parameter page, whose object name the style sheet keys on.
std::unique_ptr<QWidget> onParameterPage(AbstractSettingItem *row)
{
    auto page = std::make_unique<QWidget>();
    page->setObjectName(QStringLiteral("widget_ControlParameterSettings"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(page.get());
    row->setParent(page.get());
    row->loadValue();
    layout->addWidget(row);
    page->setFixedWidth(560);
    return page;
}

SettingDescription setting(SettingDescription::Type type, const QString &key, const QString &title,
                           const QVariant &value)
{
    SettingDescription d;
    d.type = type;
    d.key = key;
    d.title = title;
    d.description = QStringLiteral("Used when the machine starts a job.");
    d.defaultValue = value;
    return d;
}

std::unique_ptr<QWidget> makeSettingTitleItem()
{
    SettingDescription d =
        setting(SettingDescription::Title, QString(), QStringLiteral("Spindle"), QVariant());
    return onParameterPage(new SettingTitleItem(d));
}

std::unique_ptr<QWidget> makeSettingNumericItem()
{
    SettingDescription d =
        setting(SettingDescription::Numeric, QStringLiteral("gallery.spindle_ramp"),
                QStringLiteral("Spindle ramp time"), QStringLiteral("2.5"));
    return onParameterPage(new SettingNumericItem(d));
}

std::unique_ptr<QWidget> makeSettingBoolItem()
{
    SettingDescription d = setting(SettingDescription::Bool, QStringLiteral("gallery.air_assist"),
                                   QStringLiteral("Air assist"), QStringLiteral("true"));
    return onParameterPage(new SettingBoolItem(d));
}

std::unique_ptr<QWidget> makeSettingStringItem()
{
    SettingDescription d =
        setting(SettingDescription::String, QStringLiteral("gallery.machine_label"),
                QStringLiteral("Machine label"), QStringLiteral("Workshop Q7"));
    return onParameterPage(new SettingStringItem(d));
}

std::unique_ptr<QWidget> makeSettingOptionsItem()
{
    SettingDescription d = setting(SettingDescription::Options, QStringLiteral("gallery.baud"),
                                   QStringLiteral("Serial speed"), QStringLiteral("115200"));
    d.options =
        QStringList{QStringLiteral("9600"), QStringLiteral("57600"), QStringLiteral("115200")};
    return onParameterPage(new SettingOptionsItem(d));
}

// ------------------------------------------------------------------ frames and cards

QPixmap samplePicture(const QSize &size)
{
    QPixmap picture(size);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0.0, QColor(0x17, 0x77, 0xFC));
    gradient.setColorAt(1.0, QColor(0xE5, 0xE7, 0xEB));
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

std::unique_ptr<QWidget> makeBaseRoundedWgt()
{
    auto frame = std::make_unique<BaseRoundedWgt>();
    auto *layout = new QVBoxLayout(frame.get());
    layout->addWidget(new QLabel(QStringLiteral("Move the selection"), frame.get()));
    frame->resize(240, 120);
    return frame;
}

std::unique_ptr<QWidget> makeBaseMenuWdg()
{
    auto bar = std::make_unique<BaseMenuWdg>();
    bar->setTitle(QStringLiteral("Array"));
    return bar;
}

std::unique_ptr<QWidget> makeCustomGridWidget()
{
    auto grid = std::make_unique<CustomGridWidget>(nullptr, 4);
    for (const char *name : {"Pocket", "Contour", "Drilling", "Chamfer", "Thread", "V-carve"}) {
        auto *button = new QPushButton(QString::fromLatin1(name));
        button->setFixedSize(96, 40);
        grid->addItemWidget(button);
    }
    return grid;
}

std::unique_ptr<QWidget> makeCustomClickedLabels()
{
    auto card = std::make_unique<CustomClickedLabels>();
    card->setContent(1, QStringLiteral("Corner probe"), QStringLiteral("lblProbeCorner"),
                     QStringLiteral("lblProbeCornerCaption"));
    card->setPictureStyleSheet(QStringLiteral("image: url(:/images/Basic/msgInfo.svg);"));
    card->setPictureBaseSize(118, 118);
    card->setCaptionSize(118, 20);
    card->resize(card->sizeHint());
    return card;
}

std::unique_ptr<QWidget> makeHoverButton()
{
    auto button = std::make_unique<HoverButton>();
    button->setPicture(samplePicture(QSize(120, 120)));
    button->setImportCaption(QStringLiteral("Import image"));
    button->showOverlay();
    return button;
}

std::unique_ptr<QWidget> makeCustomFileDragWidget()
{
    // Pages put their own prompt inside the drop area.
    auto area = std::make_unique<CustomFileDragWidget>();
    area->setFileType(2);
    auto *layout = new QVBoxLayout(area.get());
    auto *prompt = new QLabel(QStringLiteral("Drop STL, STEP or OBJ files here"), area.get());
    prompt->setAlignment(Qt::AlignCenter);
    layout->addWidget(prompt);
    area->resize(300, 120);
    return area;
}

std::unique_ptr<QWidget> makeUnitClickableSlider()
{
    auto slider = std::make_unique<UnitClickableSlider>(Qt::Horizontal);
    slider->setRange(0, 3000);
    slider->setValue(1200);
    slider->setFixedWidth(200);
    return slider;
}

std::unique_ptr<QWidget> makeUnitLineEdit()
{
    auto edit = std::make_unique<UnitLineEdit>();
    edit->setText(QStringLiteral("25.4"));
    edit->setFixedWidth(140);
    return edit;
}

// ------------------------------------------------------------------ lists

std::unique_ptr<QWidget> makeMaterialItemWidget()
{
    auto row = std::make_unique<MaterialItemWidget>(QStringLiteral("   "),
                                                    QStringLiteral("Aluminium 6061"), false);
    row->setItemLevel(1, true);
    row->setSelected(true);
    return row;
}

std::unique_ptr<QWidget> makeExpandableListWidget()
{
    auto list = std::make_unique<ExpandableListWidget>();
    list->setItemWidgetsEnabled(true);
    list->addGroup(QStringLiteral("Metals"), QStringLiteral("g-metals"));
    list->addGroup(QStringLiteral("Wood"), QStringLiteral("g-wood"));
    list->addChild(QStringLiteral("Metals"), QStringLiteral("Aluminium 6061"),
                   QStringLiteral("m-alu"), true);
    list->addChild(QStringLiteral("Metals"), QStringLiteral("Brass"), QStringLiteral("m-brass"),
                   false);
    list->expandGroup(0, false);
    list->resize(260, 180);
    return list;
}

QLabel *rowCard(const QString &text)
{
    auto *label = new QLabel(text);
    label->setMargin(12);
    label->setFixedSize(240, 44);
    return label;
}

std::unique_ptr<QWidget> makeBaseDragDropListWidget()
{
    auto list = std::make_unique<BaseDragDropListWidget>();
    list->setSpacing(4);
    for (const char *name : {"1  2D pocket", "2  2D contour", "3  Drilling"})
        list->addItemWidget(rowCard(QString::fromLatin1(name)));
    list->resize(260, 180);
    return list;
}

std::unique_ptr<QWidget> makeBaseDragItem()
{
    auto item = std::make_unique<BaseDragItem>();
    auto *layout = new QVBoxLayout(item.get());
    layout->setContentsMargins(12, 24, 12, 8);
    layout->addWidget(new QLabel(QStringLiteral("2D contour - T1 flat end mill"), item.get()));
    item->setFixedSize(240, 60);
    return item;
}

// ------------------------------------------------------------------ menus and panels

std::unique_ptr<QWidget> makeLockerButton()
{
    auto button = std::make_unique<LockerButton>();
    button->setText(QStringLiteral("      Tabs"));
    button->setStyleSheet(QStringLiteral("text-align : left;"));
    button->setMinimumHeight(32);
    button->setFixedWidth(220);
    return button;
}

std::unique_ptr<QWidget> makeMenuTitleWdg()
{
    auto bar = std::make_unique<MenuTitleWdg>();
    bar->setTitle(QStringLiteral("Move"));
    bar->setContentsMargins(16, 12, 16, 0);
    return bar;
}

std::unique_ptr<QWidget> makeMenuIconButton()
{
    auto button = std::make_unique<MenuIconButton>();
    button->setImage(QStringLiteral(":/images/MenuImage/MenuImage_Move_normal.svg"));
    button->setLabelText(QStringLiteral("Move"));
    return button;
}

std::unique_ptr<QWidget> makeMenuListWidget()
{
    auto menu = std::make_unique<MenuListWidget>();
    menu->setAttribute(Qt::WA_StyledBackground);
    menu->setStyleSheet(QStringLiteral("MenuListWidget { background: #F4F5F6; }"));
    menu->adjustToHeight(760);
    if (QAbstractButton *move = menu->menuButton(3))
        move->setChecked(true);
    return menu;
}

std::unique_ptr<QWidget> makeLoadingSpinner()
{
    auto spinner = std::make_unique<LoadingSpinner>();
    spinner->setLineWidth(4);
    spinner->start();
    return spinner;
}

std::unique_ptr<QWidget> makeMessageDrawer()
{
    auto drawer = std::make_unique<MessageDrawer>();
    drawer->addMessage(QStringLiteral("The job finished in 42 minutes."), QPixmap(), false);
    drawer->addMessage(kLongMessage, samplePicture(QSize(100, 100)), false);
    drawer->resize(420, 320);
    return drawer;
}

std::unique_ptr<QWidget> makeOverlayWidget()
{
    auto overlay = std::make_unique<OverlayWidget>();
    overlay->setColor(QColor(0x1D, 0x1F, 0x21));
    overlay->showOverlay();
    return overlay;
}

// A render is empty when it is null, fully transparent, or no different from a plain widget
// of the same size that draws nothing.
bool isEmptyRender(const QImage &render)
{
    if (render.isNull() || render.width() <= 0 || render.height() <= 0)
        return true;
    const QImage argb = render.convertToFormat(QImage::Format_ARGB32);
    bool anyOpaque = false;
    for (int y = 0; y < argb.height() && !anyOpaque; ++y) {
        for (int x = 0; x < argb.width() && !anyOpaque; ++x)
            anyOpaque = qAlpha(argb.pixel(x, y)) > 0;
    }
    if (!anyOpaque)
        return true;
    QWidget blank;
    blank.resize(render.size() / render.devicePixelRatio());
    return blank.grab().toImage().convertToFormat(QImage::Format_ARGB32) == argb;
}

const std::vector<GalleryEntry> &galleryEntries()
{
    static const std::vector<GalleryEntry> entries = {
        {"MyMessageBox", makeMessageBox},
        {"UnitDoubleSpinBox", makeUnitDoubleSpinBox},
        {"UnitSpinBox", makeUnitSpinBox},
        {"SignAwareDoubleSpinBox", makeSignAwareDoubleSpinBox},
        {"CusComboBox", makeCusComboBox},
        {"DrawerDialogBase", makeDrawerDialogBase},
        {"ToastNotification", makeToastNotification},
        {"MessageDrawerBox", makeMessageDrawerBox},
        {"MessageItem", makeMessageItem},
        {"TooltipButton", makeTooltipButton},
        {"TooltipLabel", makeTooltipLabel},
        {"BubbleTooltipWidget", makeBubbleTooltipWidget},
        {"InfoTooltipIcon", makeInfoTooltipIcon},
        {"SimpleRenameEdit", makeSimpleRenameEdit},
        {"JsonUiSwitch", makeJsonUiSwitch},
        {"JsonUiStateBox", makeJsonUiStateBox},
        {"JsonUiStateBox2", makeJsonUiStateBox2},
        {"JsonUiCompositeCard", makeJsonUiCompositeCard},
        {"JsonUiSlider", makeJsonUiSlider},
        {"NoWheelSlider", makeNoWheelSlider},
        {"SettingTitleItem", makeSettingTitleItem},
        {"SettingNumericItem", makeSettingNumericItem},
        {"SettingBoolItem", makeSettingBoolItem},
        {"SettingStringItem", makeSettingStringItem},
        {"SettingOptionsItem", makeSettingOptionsItem},
        {"BaseRoundedWgt", makeBaseRoundedWgt},
        {"BaseMenuWdg", makeBaseMenuWdg},
        {"CustomGridWidget", makeCustomGridWidget},
        {"CustomClickedLabels", makeCustomClickedLabels},
        {"HoverButton", makeHoverButton},
        {"CustomFileDragWidget", makeCustomFileDragWidget},
        {"UnitClickableSlider", makeUnitClickableSlider},
        {"UnitLineEdit", makeUnitLineEdit},
        {"MaterialItemWidget", makeMaterialItemWidget},
        {"ExpandableListWidget", makeExpandableListWidget},
        {"BaseDragDropListWidget", makeBaseDragDropListWidget},
        {"BaseDragItem", makeBaseDragItem},
        {"LockerButton", makeLockerButton},
        {"MenuTitleWdg", makeMenuTitleWdg},
        {"MenuIconButton", makeMenuIconButton},
        {"MenuListWidget", makeMenuListWidget},
        {"LoadingSpinner", makeLoadingSpinner},
        {"MessageDrawer", makeMessageDrawer},
        {"OverlayWidget", makeOverlayWidget},
    };
    return entries;
}

TEST(WidgetGallery, RendersEveryWidget)
{
    const QString sheet = styletest::loadWhiteStyle();
    ASSERT_FALSE(sheet.isEmpty());
    styletest::AppStyleSheet applied(sheet);

    // The emptiness check must see a widget that draws nothing as empty, or it proves nothing.
    QWidget blank;
    blank.resize(120, 40);
    ASSERT_TRUE(isEmptyRender(blank.grab().toImage()));

    QDir folder = QDir::current();
    ASSERT_TRUE(folder.mkpath(QStringLiteral("gallery")));
    folder.cd(QStringLiteral("gallery"));

    for (const GalleryEntry &entry : galleryEntries()) {
        SCOPED_TRACE(entry.className);
        std::unique_ptr<QWidget> widget = entry.make();
        ASSERT_NE(widget, nullptr);
        widget->show();
        QApplication::processEvents();

        const QImage image = widget->grab().toImage();
        EXPECT_FALSE(isEmptyRender(image)) << "empty render";
        const QString path = folder.absoluteFilePath(QLatin1String(entry.className) + ".png");
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
}

} // namespace
