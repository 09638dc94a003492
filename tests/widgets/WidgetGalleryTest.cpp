// Renders every widget of the kit under the application style sheet into
// gallery/<ClassName>.png below the test's working folder, for a reviewer to look at, and the
// states a reviewer checks beyond a widget's first look into gallery/<ClassName>-<state>.png.

#include "StyleTestSupport.h"
#include "WidgetsTestSupport.h"

#include <widgets/BaseDragDropListWidget.h>
#include <widgets/internal/BaseDragItem.h>
#include <widgets/internal/BaseMenuWdg.h>
#include <widgets/BaseRoundedWgt.h>
#include <widgets/internal/BubbleTooltipWidget.h>
#include <widgets/CusComboBox.h>
#include <widgets/CustomClickedLabels.h>
#include <widgets/CustomFileDragWidget.h>
#include <widgets/CustomGridWidget.h>
#include <widgets/DrawerDialogBase.h>
#include <widgets/ExpandableListWidget.h>
#include <widgets/internal/HoverButton.h>
#include <widgets/internal/InfoTooltipIcon.h>
#include <widgets/InterfaceElement.h>
#include <widgets/JsonUiCompositeCard.h>
#include <widgets/internal/JsonUiSlider.h>
#include <widgets/JsonUiStateBox.h>
#include <widgets/JsonUiStateBox2.h>
#include <widgets/JsonUiSwitch.h>
#include <widgets/LoadingSpinner.h>
#include <widgets/LockerButton.h>
#include <widgets/internal/MaterialItemWidget.h>
#include <widgets/internal/MenuIconButton.h>
#include <widgets/MenuListWidget.h>
#include <widgets/MenuTitleWdg.h>
#include <widgets/internal/MessageDrawer.h>
#include <widgets/MessageDrawerBox.h>
#include <widgets/MessageItem.h>
#include <widgets/MyMessageBox.h>
#include <widgets/internal/NoWheelSlider.h>
#include <widgets/internal/OverlayWidget.h>
#include <widgets/SettingBoolItem.h>
#include <widgets/SettingDescription.h>
#include <widgets/SettingNumericItem.h>
#include <widgets/SettingOptionsItem.h>
#include <widgets/SettingStringItem.h>
#include <widgets/SettingTitleItem.h>
#include <widgets/internal/SignAwareDoubleSpinBox.h>
#include <widgets/SimpleRenameEdit.h>
#include <widgets/ToastNotification.h>
#include <widgets/TooltipButton.h>
#include <widgets/TooltipLabel.h>
#include <widgets/UnitClickableSlider.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <widgets/internal/UnitLineEdit.h>
#include <widgets/UnitSpinBox.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using WidgetFactory = std::function<std::unique_ptr<QWidget>()>;

// Pairs a picture name with the factory that builds the widget for it. RendersEveryWidget walks a
// list of these, so covering a further widget takes one factory and one line in galleryEntries().
struct GalleryEntry
{
    // Serves both as the trace label of a failing entry and as the base name of the PNG, so two
    // entries with the same text would write to the same file.
    const char *className;
    // Called once per pass of the test loop. The caller owns the result, which has no parent, and
    // a null result ends the test.
    WidgetFactory make;
};

// Shared by the toast, the message drawer and its box, so that each of them is rendered with a
// text of more than one sentence. The two literals are joined by the compiler, so the space after
// "and" at the end of the first one keeps the words apart.
const QString kLongMessage = QStringLiteral(
    "Version 2.4.0 is available. It brings faster toolpath generation for pockets and "
    "contours, better V-carving on thin strokes and several fixes for the rotary axis.");

// The box is only built here; the test shows it with show(). Running it modally would block the
// loop, because nobody is there to press a button.
std::unique_ptr<QWidget> makeMessageBox()
{
    auto box = std::make_unique<MyMessageBox>(
        MyMessageBox::Question, QStringLiteral("Save project"),
        QStringLiteral("Save the changes to \"bracket.fks\" before closing?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Yes is one of the three buttons handed to the constructor above; keep the two in step when
    // the button set changes.
    box->setDefaultButton(QMessageBox::Yes);
    return box;
}

// The range goes in before the value, here and in the next two factories. A Qt spin box clamps a
// value to the range it has at that moment, so the wider range has to be in place first.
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
    // 12000 lies well above 99, the maximum a plain QSpinBox starts with, which is why the order
    // of range and value matters most here.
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

// Also used by the "CusComboBox-open" state, where openThePopup() casts the result back to
// CusComboBox and selects index 1. Keep the type and at least two entries.
std::unique_ptr<QWidget> makeCusComboBox()
{
    auto box = std::make_unique<CusComboBox>();
    box->addItems({QStringLiteral("Flat end mill"), QStringLiteral("Ball end mill"),
                   QStringLiteral("V-bit 30°")});
    box->setFixedWidth(200);
    return box;
}

// Fills the drawer with a small form. The layout is installed on the drawer and the children are
// created with it as parent, so deleting the drawer deletes them too.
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
    // Called last, when the rows and the fixed width are both in place, so a height taken from the
    // contents sees the finished form.
    drawer->updateDrawerHeight();
    return drawer;
}

std::unique_ptr<QWidget> makeToastNotification()
{
    return std::make_unique<ToastNotification>(
        4, kLongMessage, QStringLiteral("https://example.com/download"), QString());
}

// Two messages with different shapes: a short one that brings its own link caption, and a long one
// whose caption is a null string.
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
    // One button with a single-digit count. makeTooltipButtonBadges() covers the dot without a
    // count and the large count.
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
    // The edit is rendered at rest here; startEditing() in the "SimpleRenameEdit-editing" state
    // shows the same class while a name is being typed.
    auto edit = std::make_unique<SimpleRenameEdit>(QStringLiteral("Layer 1 - outline"));
    edit->setFixedWidth(160);
    return edit;
}

// ------------------------------------------------------------------ diagnosis cards

InterfaceElement element(const QString &id, const QString &type, const QString &value,
                         const QString &icon)
{
    // Builds the part of a description that the card factories share. Callers add what depends on
    // the kind of card afterwards, such as valueType, format, unit or cmd.
    InterfaceElement e;
    e.id = id;
    e.type = type;
    // The title repeats the id, so a rendered card can be traced back to its factory by the text
    // on it.
    e.title = id;
    e.description = QStringLiteral("Shows what the machine reports for ") + id;
    // `value` has the form key:index. "fan:1" splits into "fan" and "1", giving valueKey "fan" and
    // valueIndex 1. Without a colon the second part is an empty string, whose toInt() is 0, so
    // "fan" alone means the first value of that key.
    const QStringList parts = value.split(QLatin1Char(':'));
    e.valueKey = parts.value(0);
    e.valueIndex = parts.value(1).toInt();
    e.icon = icon;
    return e;
}

// The machine status that the cards are fed with. The key and index given to element() must exist
// here: "fan:0" finds "1" for the switch, and "fan:1" finds "60" for the slider. A new card that
// reads another key needs a line in this map.
const JsonStatusMap kStatus = {
    {QStringLiteral("light"), {QStringLiteral("1")}},
    {QStringLiteral("door"), {QStringLiteral("1")}},
    {QStringLiteral("spindle"), {QStringLiteral("12000")}},
    {QStringLiteral("fan"), {QStringLiteral("1"), QStringLiteral("60")}},
};

// Feeds a card the shared status and fixes its width, leaving the height to the card. It is a
// template because it takes the concrete pointer type; Card has to offer updateFromStatus() and
// derive from QWidget, so that the pointer converts to the factory's return type.
template <typename Card> std::unique_ptr<QWidget> sized(std::unique_ptr<Card> card, int width)
{
    card->updateFromStatus(kStatus);
    card->setFixedWidth(width);
    return card;
}

// Reads "light:0", which is "1" in kStatus, with the value type set to bool.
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
    // With the status value 12000 and the unit below, filling in both placeholders gives "12000
    // rpm".
    e.format = QStringLiteral("{value} {unit}");
    e.unit = QStringLiteral("rpm");
    return sized(std::make_unique<JsonUiStateBox2>(e), 320);
}

// One card made from two descriptions. Both read the status key "fan", the switch at index 0 and
// the slider at index 1, so one status update serves both halves. The slider half gets a null icon
// name, while the switch half names the fan picture.
std::unique_ptr<QWidget> makeJsonUiCompositeCard()
{
    InterfaceElement sw = element(QStringLiteral("sw_spindlefan"), QStringLiteral("switch"),
                                  QStringLiteral("fan:0"), QStringLiteral("fan.svg"));
    sw.valueType = QStringLiteral("bool");
    InterfaceElement slider = element(QStringLiteral("sl_spindlefan"), QStringLiteral("slider"),
                                      QStringLiteral("fan:1"), QString());
    slider.valueType = QStringLiteral("int");
    slider.cmd = QStringLiteral("M106 S{value}");
    // 664 equals two cards of 320 plus the grid spacing of 24 used in makeDiagnosisPage(): 2 * 320
    // + 24. The card thus gets the width of two single cards side by side.
    return sized(std::make_unique<JsonUiCompositeCard>(sw, slider), 664);
}

// The slider as a card of its own, with an icon. It reads the same "fan:1" value, 60, as the
// slider half of the composite card.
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
    // 30 in a range of 0 to 100 puts the handle about a third of the way along, so the parts of
    // the groove before and after it can both be seen.
    auto slider = std::make_unique<NoWheelSlider>(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(30);
    slider->setFixedWidth(200);
    return slider;
}

// ------------------------------------------------------------------ setting rows

// Gives a page `width` and the height its wrapped texts need at that width, as the page's
// scroll area does; a window on its own would take the height for its narrowest width.
void fitToWidth(QWidget *page, int width)
{
    // The width has to be fixed first, since the height is then worked out for exactly that width.
    page->setFixedWidth(width);
    // Polishing applies the style sheet's fonts and paddings. Without it the measuring below would
    // use the unstyled metrics and the height could be wrong once the page is shown.
    page->ensurePolished();
    // QWidget::heightForWidth() returns -1 when nothing in the layout trades width for height, for
    // example on a page without wrapped text. The next line then falls back to the height of the
    // size hint.
    const int height = page->heightForWidth(width);
    page->resize(width, height > 0 ? height : page->sizeHint().height());
}

// Rows live on the machine parameter page, whose object name the style sheet keys on, stacked
// at their natural height above a stretch.
std::unique_ptr<QWidget> onParameterPage(AbstractSettingItem *row)
{
    // Puts one setting row on a page of its own. The row must come from new without an owner:
    // setParent() hands it to the page, which deletes it. Unlike makeParameterPage(), no
    // FakeMachineValues object is set up here.
    auto page = std::make_unique<QWidget>();
    // The name has to be set before fitToWidth() polishes the page, because Qt matches style rules
    // on object names at polishing and does not look again when the name changes later.
    page->setObjectName(QStringLiteral("widget_ControlParameterSettings"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(page.get());
    row->setParent(page.get());
    // Loads the value before the page is measured, so the height is taken with the row's contents
    // in place.
    row->loadValue();
    layout->addWidget(row);
    layout->addStretch();
    fitToWidth(page.get(), 560);
    return page;
}

SettingDescription setting(SettingDescription::Type type, const QString &key, const QString &title,
                           const QVariant &value)
{
    // Fills the fields that the rows have in common. Defaults are passed as strings whatever the
    // type, such as "2.5" for a number or "true" for a switch; a title row passes a null key and
    // an invalid QVariant. The options list is left for the caller to fill.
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
    // The default, "115200", is spelled exactly like one of the entries; keep it so when the list
    // changes.
    d.options =
        QStringList{QStringLiteral("9600"), QStringLiteral("57600"), QStringLiteral("115200")};
    return onParameterPage(new SettingOptionsItem(d));
}

// ------------------------------------------------------------------ frames and cards

QPixmap samplePicture(const QSize &size)
{
    // A new QPixmap has undefined contents, so the fill below has to cover the whole rectangle.
    // QPixmap also needs a running application object, so call this from factories and not from a
    // static initialiser.
    QPixmap picture(size);
    QPainter painter(&picture);
    // The gradient runs from the top left to the bottom right corner in two opaque colours, so a
    // picture that is cropped, mirrored or turned by a widget can be told from the original.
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
    // The buttons are made without a parent and given straight to the grid. They all have the same
    // fixed size, so uneven gaps in the picture come from the grid and not from the captions.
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
    // The size hint is asked for last, after the picture and caption sizes are set, so that it can
    // take them into account.
    card->resize(card->sizeHint());
    return card;
}

std::unique_ptr<QWidget> makeHoverButton()
{
    auto button = std::make_unique<HoverButton>();
    button->setPicture(samplePicture(QSize(120, 120)));
    button->setImportCaption(QStringLiteral("Import image"));
    // Brings up the overlay directly, so the picture does not depend on where the mouse is.
    // makePlainHoverButton() builds the same button without this call.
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
    // 1200 of 3000 places the handle at 40 percent of the way.
    slider->setRange(0, 3000);
    slider->setValue(1200);
    slider->setFixedWidth(200);
    return slider;
}

std::unique_ptr<QWidget> makeUnitLineEdit()
{
    // The plain form, without a unit; makeUnitLineEditWithUnit() renders the other one.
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
    // Level 1 is what makeMaterialRows() gives to the entries below a group, whose own row has
    // level 0.
    row->setItemLevel(1, true);
    row->setSelected(true);
    return row;
}

// Two groups, of which "Wood" stays without children. makeExpandableListWithSelection() builds on
// this list and looks for the entry "Brass", so renaming that entry here would leave that state
// with nothing selected.
std::unique_ptr<QWidget> makeExpandableListWidget()
{
    auto list = std::make_unique<ExpandableListWidget>();
    list->setItemWidgetsEnabled(true);
    list->addGroup(QStringLiteral("Metals"), QStringLiteral("g-metals"));
    list->addGroup(QStringLiteral("Wood"), QStringLiteral("g-wood"));
    // The first argument repeats a name passed to addGroup(), which is how a child refers to its
    // group. The groups are therefore added first, and the spelling must match.
    list->addChild(QStringLiteral("Metals"), QStringLiteral("Aluminium 6061"),
                   QStringLiteral("m-alu"), true);
    list->addChild(QStringLiteral("Metals"), QStringLiteral("Brass"), QStringLiteral("m-brass"),
                   false);
    list->expandGroup(0, false);
    list->resize(260, 180);
    return list;
}

// Makes a label without a parent, to be handed over to a list by the caller. At 240 wide it fits
// the list of 260 that makeBaseDragDropListWidget() sets up.
QLabel *rowCard(const QString &text)
{
    auto *label = new QLabel(text);
    label->setMargin(12);
    label->setFixedSize(240, 44);
    return label;
}

std::unique_ptr<QWidget> makeBaseDragDropListWidget()
{
    // Three cards of 44 take 132 of the 180 pixels in height, which leaves 48 for spacing and
    // frame. The "BaseDragDropListWidget-current" state reuses this list and needs at least two
    // rows.
    auto list = std::make_unique<BaseDragDropListWidget>();
    list->setSpacing(4);
    for (const char *name : {"1  2D pocket", "2  2D contour", "3  Drilling"})
        list->addItemWidget(rowCard(QString::fromLatin1(name)));
    list->resize(260, 180);
    return list;
}

// A row's name longer than the row: the kit's eliding label cuts it with an ellipsis and keeps
// it whole as tool tip.
std::unique_ptr<QWidget> makeBaseDragItem()
{
    auto item = std::make_unique<BaseDragItem>();
    auto *layout = new QVBoxLayout(item.get());
    // The side margins leave 240 - 2 * 12 = 216 pixels for the name. The top margin of 24 keeps
    // the label clear of the strip that hoverTheHandle() points at, 8 pixels below the upper edge.
    layout->setContentsMargins(12, 24, 12, 8);
    layout->addWidget(
        new TooltipLabel(QStringLiteral("2D contour - T1 flat end mill"), item.get()));
    item->setFixedSize(240, 60);
    return item;
}

// Too narrow for the handle's text, which is cut off with an ellipsis once lit.
std::unique_ptr<QWidget> makeNarrowBaseDragItem()
{
    auto item = std::make_unique<BaseDragItem>();
    // Still wide and high enough to contain the point (30, 8) that hoverTheHandle() moves the
    // cursor to. A width of 30 or less would put the cursor outside the item.
    item->setFixedSize(50, 40);
    return item;
}

// ------------------------------------------------------------------ menus and panels

std::unique_ptr<QWidget> makeLockerButton()
{
    // makeOpenLockerButton() casts the result back to LockerButton, so this has to keep returning
    // exactly that class.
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
    // A style sheet background is not painted by a plain QWidget subclass on its own; this
    // attribute makes Qt draw it. The selector in the next line names the class, so the colour is
    // not set on the child widgets.
    menu->setAttribute(Qt::WA_StyledBackground);
    menu->setStyleSheet(QStringLiteral("MenuListWidget { background: #F4F5F6; }"));
    // Enough height for the ordinary look. makeScrollingMenu() calls this again with 360 on the
    // same widget.
    menu->adjustToHeight(760);
    // With a null result no entry is checked and the menu is still rendered.
    if (QAbstractButton *move = menu->menuButton(3))
        move->setChecked(true);
    return menu;
}

std::unique_ptr<QWidget> makeLoadingSpinner()
{
    auto spinner = std::make_unique<LoadingSpinner>();
    spinner->setLineWidth(4);
    // The animation is running when the picture is taken, so the PNG holds a single frame and the
    // spinner's position may differ from one run to the next.
    spinner->start();
    return spinner;
}

std::unique_ptr<QWidget> makeMessageDrawer()
{
    auto drawer = std::make_unique<MessageDrawer>();
    // The null pixmap makes this an entry without a picture, next to one that has both a picture
    // and a long text. The last argument is false for both; addFloatingEntry() passes true to get
    // an entry in a window of its own.
    drawer->addMessage(QStringLiteral("The job finished in 42 minutes."), QPixmap(), false);
    drawer->addMessage(kLongMessage, samplePicture(QSize(100, 100)), false);
    drawer->resize(420, 320);
    return drawer;
}

std::unique_ptr<QWidget> makeOverlayWidget()
{
    // Sets a colour and calls showOverlay(), whereas makeDefaultOverlay() does neither and relies
    // on the test's show().
    auto overlay = std::make_unique<OverlayWidget>();
    overlay->setColor(QColor(0x1D, 0x1F, 0x21));
    overlay->showOverlay();
    return overlay;
}

// ------------------------------------------------------------------ states for review

// A fixed-size panel laying out `widgets` from top to bottom (left to right when `across`).
std::unique_ptr<QWidget> panelOf(std::initializer_list<QWidget *> widgets, const QSize &size,
                                 bool across = false)
{
    // Takes over the widgets: each is given the panel as parent and is deleted with it, so callers
    // pass freshly created ones.
    auto panel = std::make_unique<QWidget>();
    // The casts give both branches of the conditional one common type; QHBoxLayout and QVBoxLayout
    // pointers do not convert to each other.
    QBoxLayout *layout = across ? static_cast<QBoxLayout *>(new QHBoxLayout(panel.get()))
                                : static_cast<QBoxLayout *>(new QVBoxLayout(panel.get()));
    for (QWidget *widget : widgets) {
        widget->setParent(panel.get());
        layout->addWidget(widget);
    }
    // A starting size. When the layout needs more room than this, Qt enlarges the window to the
    // layout's minimum as it is shown.
    panel->resize(size);
    return panel;
}

// Every kind of diagnosis card on one page, two columns, as the diagnosis page lays them out.
std::unique_ptr<QWidget> makeDiagnosisPage()
{
    auto page = std::make_unique<QWidget>();
    auto *grid = new QGridLayout(page.get());
    // The same 24 pixels that go into the width of 664 in makeJsonUiCompositeCard().
    grid->setSpacing(24);
    InterfaceElement light = element(QStringLiteral("sw_light"), QStringLiteral("switch"),
                                     QStringLiteral("light:0"), QStringLiteral("light.svg"));
    light.valueType = QStringLiteral("bool");
    // A copy, so it also reads "light:0" and gets the same value as the first switch. Only the id
    // and title are replaced below; the description still mentions sw_light.
    InterfaceElement antiStatic = light;
    antiStatic.id = antiStatic.title = QStringLiteral("sw_anti-static");
    InterfaceElement door = element(QStringLiteral("st_door"), QStringLiteral("StateBox"),
                                    QStringLiteral("door:0"), QStringLiteral("light.svg"));
    door.valueType = QStringLiteral("int");
    InterfaceElement spindle = element(QStringLiteral("st_spindle"), QStringLiteral("StateBox2"),
                                       QStringLiteral("spindle:0"), QStringLiteral("spindle.svg"));
    spindle.format = QStringLiteral("{value} {unit}");
    spindle.unit = QStringLiteral("rpm");
    InterfaceElement fan = element(QStringLiteral("sw_spindlefan"), QStringLiteral("switch"),
                                   QStringLiteral("fan:0"), QStringLiteral("fan.svg"));
    fan.valueType = QStringLiteral("bool");
    InterfaceElement fanSpeed = element(QStringLiteral("sl_spindlefan"), QStringLiteral("slider"),
                                        QStringLiteral("fan:1"), QString());
    fanSpeed.valueType = QStringLiteral("int");
    // The cards are created with the page as parent, so the page owns them and the list only holds
    // them for the loop below.
    const QList<AbstractJsonWidget *> cards{
        new JsonUiSwitch(light, page.get()), new JsonUiSwitch(antiStatic, page.get()),
        new JsonUiStateBox(door, page.get()), new JsonUiStateBox2(spindle, page.get()),
        new JsonUiCompositeCard(fan, fanSpeed, page.get())};
    int row = 0;
    int column = 0;
    for (AbstractJsonWidget *card : cards) {
        // Starts a new row when the card no longer fits into the two columns. Spans of 1, 1, 1, 1
        // and 2 give the cells (0,0), (0,1), (1,0) and (1,1), then (2,0) across both columns: at
        // the last card column is 2, and 2 + 2 > 2. Each span is expected to be 1 or 2.
        if (column + card->columnSpan() > 2) {
            ++row;
            column = 0;
        }
        grid->addWidget(card, row, column, 1, card->columnSpan());
        column += card->columnSpan();
        card->updateFromStatus(kStatus);
    }
    page->resize(760, 340);
    return page;
}

// The parameter page: a row of each kind with separators, showing the machine's values.
std::unique_ptr<QWidget> makeParameterPage()
{
    // Has to be alive while the rows load their values and is destroyed when this function
    // returns, before the test renders the page. Hence loadValue() is called for every row in here
    // and not later.
    widgetstest::FakeMachineValues machine;
    // These values differ from the defaults given below: 12.5 against 2.5, "TRUE" against "false"
    // and 57600 against 115200. A row that showed its default would therefore stand out in the
    // picture. gallery.machine_label is left out and has an empty default, which gives a row
    // without any value.
    machine.config = {{QStringLiteral("gallery.spindle_ramp"), QStringLiteral("12.5")},
                      {QStringLiteral("gallery.air_assist"), QStringLiteral("TRUE")},
                      {QStringLiteral("gallery.baud"), QStringLiteral("57600")}};
    SettingDescription options =
        setting(SettingDescription::Options, QStringLiteral("gallery.baud"),
                QStringLiteral("Serial speed"), QStringLiteral("115200"));
    options.options =
        QStringList{QStringLiteral("9600"), QStringLiteral("57600"), QStringLiteral("115200")};
    // A description long enough to wrap, at the editor.
    SettingDescription ramp =
        setting(SettingDescription::Numeric, QStringLiteral("gallery.spindle_ramp"),
                QStringLiteral("Spindle ramp time"), QStringLiteral("2.5"));
    ramp.description = QStringLiteral(
        "Time the spindle takes to reach its speed before the first move. Raise it for heavy "
        "spindles that need longer to spin up.");
    // Plain pointers for the moment; the loop below gives each row to the page. The order here is
    // the order from top to bottom.
    const std::vector<AbstractSettingItem *> rows = {
        new SettingTitleItem(
            setting(SettingDescription::Title, QString(), QStringLiteral("Spindle"), QVariant())),
        new SettingNumericItem(ramp),
        new SettingBoolItem(setting(SettingDescription::Bool, QStringLiteral("gallery.air_assist"),
                                    QStringLiteral("Air assist"), QStringLiteral("false"))),
        new SettingOptionsItem(options),
        new SettingStringItem(setting(SettingDescription::String,
                                      QStringLiteral("gallery.machine_label"),
                                      QStringLiteral("Machine label"), QString()))};
    auto page = std::make_unique<QWidget>();
    page->setObjectName(QStringLiteral("widget_ControlParameterSettings"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(page.get());
    for (AbstractSettingItem *row : rows) {
        row->loadValue();
        row->setParent(page.get());
        layout->addWidget(row);
        // A separator is a label one pixel high, named so that a style rule can address it. It
        // follows every row, the last one included, so five rows bring five lines.
        auto *line = new QLabel(page.get());
        line->setObjectName(QStringLiteral("label_line"));
        line->setFixedHeight(1);
        layout->addWidget(line);
    }
    page->resize(560, 420);
    return page;
}

// The four MyMessageBox states use the same texts and buttons and differ in the icon alone, so
// their pictures can be compared side by side.
std::unique_ptr<QWidget> makeMessageBoxWith(MyMessageBox::Icon icon)
{
    auto box = std::make_unique<MyMessageBox>(
        icon, QStringLiteral("Review"),
        QStringLiteral("The toolpath machining area overlaps the tool rack warning area."),
        QMessageBox::Ok | QMessageBox::Cancel);
    box->setInformativeText(QStringLiteral("Check the stock position and tool length."));
    box->setDefaultButton(QMessageBox::Ok);
    return box;
}

std::unique_ptr<QWidget> makeDragListWithCurrentRow()
{
    std::unique_ptr<QWidget> list = makeBaseDragDropListWidget();
    // The cast holds because makeBaseDragDropListWidget() creates exactly this class. Rows count
    // from 0, so this is the second one, "2  2D contour".
    static_cast<BaseDragDropListWidget *>(list.get())->setCurrentRow(1);
    return list;
}

// The handle lights up when the cursor enters over it.
QWidget *hoverTheHandle(QWidget *item)
{
    // The position is given in the item's own coordinates, so the item must already be shown for
    // the conversion to screen coordinates to be right. The cursor moves first and the enter event
    // follows, so a handler that asks where the cursor is finds it over the handle. Sending the
    // event explicitly avoids relying on the window system to deliver one.
    QCursor::setPos(item->mapToGlobal(QPoint(30, 8)));
    QApplication::processEvents();
    widgetstest::sendEnter(item);
    return item;
}

std::unique_ptr<QWidget> makeClickedLabelsOneInactive()
{
    // Both cards get the same picture and sizes; the call after the loop switches off the second
    // one only, so the two looks appear next to each other.
    CustomClickedLabels *cards[2] = {new CustomClickedLabels, new CustomClickedLabels};
    const char *captions[2] = {"Corner", "Centre"};
    for (int i = 0; i < 2; ++i) {
        cards[i]->setPictureBaseSize(118, 118);
        cards[i]->setCaptionSize(118, 20);
        cards[i]->setContent(i, QLatin1String(captions[i]), QStringLiteral("probePicture"),
                             QStringLiteral("probeCaption"));
        cards[i]->setPictureStyleSheet(
            QStringLiteral("background: #1777FC; image: url(:/images/Basic/btnImportImg.svg);"));
    }
    cards[1]->setPictureActive(false);
    // Two pictures of 118 take 236 of the 280 pixels in width, leaving 44 for margins and spacing.
    return panelOf({cards[0], cards[1]}, QSize(280, 170), true);
}

// A group opened and one of its entries selected, as after two clicks.
std::unique_ptr<QWidget> makeExpandableListWithSelection()
{
    std::unique_ptr<QWidget> widget = makeExpandableListWidget();
    auto *list = static_cast<ExpandableListWidget *>(widget.get());
    // The name is compared both with the item's text and with its NameRole data, so the entry is
    // found whichever of the two holds it. count() is read again on each pass, so the loop stays
    // within the list if selecting changes the number of rows. Without a match nothing is selected
    // and the list is rendered as it is.
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == QStringLiteral("Brass") ||
            list->item(row)->data(ExpandableListWidget::NameRole).toString() ==
                QStringLiteral("Brass"))
            list->selectChild(list->item(row));
    }
    // Taller than the 180 set by the factory, to make room for the entries of the group.
    widget->resize(260, 260);
    return widget;
}

std::unique_ptr<QWidget> makePlainHoverButton()
{
    auto button = std::make_unique<HoverButton>();
    button->setPicture(samplePicture(QSize(120, 120)));
    button->setImportCaption(QStringLiteral("Import image"));
    return button;
}

std::unique_ptr<QWidget> makeOpenLockerButton()
{
    std::unique_ptr<QWidget> button = makeLockerButton();
    static_cast<LockerButton *>(button.get())->setFoldIcon(true);
    return button;
}

// A group row, an official entry, a selected own entry and an entry being named.
std::unique_ptr<QWidget> makeMaterialRows()
{
    auto *group = new MaterialItemWidget(QString(), QStringLiteral("Aluminium"), false);
    group->setItemLevel(0, true);
    auto *official = new MaterialItemWidget(QStringLiteral("   "), QStringLiteral("6061-T6"), true);
    official->setItemLevel(1, false);
    auto *own =
        new MaterialItemWidget(QStringLiteral("   "), QStringLiteral("My cast plate"), false);
    own->setItemLevel(1, true);
    own->setSelected(true);
    auto *naming =
        new MaterialItemWidget(QStringLiteral("   "), QStringLiteral("NEW Aluminium"), false);
    // startNaming() finds the row by this name, so the two strings must stay the same.
    naming->setObjectName(QStringLiteral("naming"));
    return panelOf({group, official, own, naming}, QSize(248, 150));
}

// Runs as the `shown` step, because a text field can only take the keyboard focus once its window
// is visible. The panel must contain a row named "naming", as the result of findChild() is used
// directly.
QWidget *startNaming(QWidget *panel)
{
    panel->findChild<MaterialItemWidget *>(QStringLiteral("naming"))->sltEditLineEdit(true);
    QApplication::processEvents();
    return panel;
}

// A caption that fits and one cut off with an ellipsis.
std::unique_ptr<QWidget> makeMenuIconButtonCaptions()
{
    // Two buttons with the same picture and different captions, "Object" and "Rotation(R)", so the
    // caption is the one thing that varies.
    QWidget *buttons[2] = {};
    const char *captions[2] = {"Object", "Rotation(R)"};
    for (int i = 0; i < 2; ++i) {
        auto *button = new MenuIconButton;
        button->setImage(QStringLiteral(":/images/MenuImage/MenuImage_Ratation_normal.svg"));
        button->setLabelText(QLatin1String(captions[i]));
        buttons[i] = button;
    }
    return panelOf({buttons[0], buttons[1]}, QSize(140, 76), true);
}

std::unique_ptr<QWidget> makeScrollingMenu()
{
    std::unique_ptr<QWidget> menu = makeMenuListWidget();
    // Replaces the height of 760 that makeMenuListWidget() has just set, leaving the menu less
    // than half of it.
    static_cast<MenuListWidget *>(menu.get())->adjustToHeight(360);
    return menu;
}

// The floating entry is a window of its own; it is what gets rendered.
QWidget *addFloatingEntry(QWidget *drawer)
{
    // The text holds a line break, so the entry is rendered with a forced second line as well as a
    // long first paragraph.
    static_cast<MessageDrawer *>(drawer)->addMessage(
        kLongMessage + QStringLiteral("\nSecond line of the report."), QPixmap(), true);
    QApplication::processEvents();
    // The floating entry is a direct child of the drawer and yet a window, which tells it from the
    // drawer's ordinary children. The first such child is returned. It stays owned by the drawer,
    // so it must not be used after the drawer is gone.
    for (QWidget *child : drawer->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            return child;
    }
    // Reaching this means no floating window was created; renderInto() then reports the null
    // widget as a failure of this state.
    return nullptr;
}

// Titles and texts with markup show as typed; only openable links are offered.
std::unique_ptr<QWidget> makeMessageDrawerBoxWithMarkup()
{
    // Three entries with three kinds of link: https, the firmware scheme and plain http. The
    // second repeats its sentence six times to fill several lines, and the third carries tags in
    // both title and message, so any markup that took effect would show up as bold text or a link.
    auto box = std::make_unique<MessageDrawerBox>();
    box->addMessage(4, QStringLiteral("new version :"), QStringLiteral("Studio 2.4.0 is ready."),
                    QStringLiteral("https://example.com/download"), QString());
    box->addMessage(3, QStringLiteral("new version :"),
                    QStringLiteral("Firmware 1.8 fixes the spindle warm-up. ").repeated(6),
                    QStringLiteral("firmware://update"), QStringLiteral("Update firmware"));
    box->addMessage(0, QStringLiteral("<b>x</b>"), QStringLiteral("<a href=\"http://x\">y</a>"),
                    QStringLiteral("http://plain.example"), QStringLiteral("not clickable"));
    return box;
}

std::unique_ptr<QWidget> makeDefaultOverlay()
{
    // Nothing but the size is set, so the picture shows the colour the class starts with.
    auto overlay = std::make_unique<OverlayWidget>();
    overlay->resize(160, 100);
    return overlay;
}

std::unique_ptr<QWidget> makeRenameEditsOneEditing()
{
    auto *editing = new SimpleRenameEdit(QStringLiteral("Drill holes 0.8 mm"));
    // The name startEditing() looks for. The other edit has none and stays at rest, for
    // comparison.
    editing->setObjectName(QStringLiteral("editing"));
    return panelOf({new SimpleRenameEdit(QStringLiteral("Top copper isolation")), editing},
                   QSize(220, 80));
}

QWidget *startEditing(QWidget *panel)
{
    // The free function shares its name with the member it calls. It runs after show(), so that
    // the field can take the focus, and needs a child named "editing".
    panel->findChild<SimpleRenameEdit *>(QStringLiteral("editing"))->startEditing();
    QApplication::processEvents();
    return panel;
}

// A dot, a count and a count past what the badge shows.
std::unique_ptr<QWidget> makeTooltipButtonBadges()
{
    // The dot is switched on without a count, while the other two get a count and no explicit call
    // to show the badge.
    auto *dot = new TooltipButton(QStringLiteral("Firmware log"));
    dot->setBadgeVisible(true);
    auto *count = new TooltipButton(QStringLiteral("Messages"));
    count->setBadgeCount(7);
    auto *many = new TooltipButton(QStringLiteral("Alerts"));
    many->setBadgeCount(250);
    for (TooltipButton *button : {dot, count, many})
        button->setMinimumSize(110, 40);
    return panelOf({dot, count, many}, QSize(380, 60), true);
}

std::unique_ptr<QWidget> makeShortTooltipLabel()
{
    // The counterpart to makeTooltipLabel(): the same width of 150, but a text short enough to
    // need no ellipsis.
    auto label = std::make_unique<TooltipLabel>(QStringLiteral("Short name"));
    label->setFixedWidth(150);
    return label;
}

std::unique_ptr<QWidget> makeInfoIconBesideItsCard()
{
    return panelOf({new QLabel(QStringLiteral("Spindle fan")),
                    new InfoTooltipIcon(QStringLiteral("Explains the card"))},
                   QSize(240, 60), true);
}

std::unique_ptr<QWidget> makeUnitLineEditWithUnit()
{
    auto edit = std::make_unique<UnitLineEdit>();
    edit->setUnitText(QStringLiteral("mm/min"));
    edit->setText(QStringLiteral("1200"));
    edit->setFixedWidth(200);
    return edit;
}

// A picture for a direction label, in a folder of this run's own.
QString radiusIconPath()
{
    // Static, so the folder outlives every widget that was given a path into it. QTemporaryDir
    // removes the folder and its contents when the object is destroyed at program exit.
    static const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("unit_box_radius.svg"));
    QFile icon(path);
    // Written on the first call; later calls find the file and only return its path. The QFile is
    // closed when the function ends, which flushes the data before the caller can load the
    // picture. If the file cannot be opened, the path is returned all the same and nothing exists
    // there.
    if (!icon.exists() && icon.open(QIODevice::WriteOnly)) {
        icon.write(
            "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
            "<circle cx='8' cy='8' r='6' fill='none' stroke='#0078D7' stroke-width='1.5'/>"
            "<line x1='8' y1='8' x2='14' y2='8' stroke='#0078D7' stroke-width='1.5'/></svg>");
    }
    return path;
}

// The number inputs in each of their looks: plain, with an axis letter or a picture, the "-"
// placeholder, step buttons, the focused unit colour, integer and disabled.
std::unique_ptr<QWidget> makeNumberInputs()
{
    auto *plain = new UnitDoubleSpinBox;
    plain->setValue(12.5);
    auto *axis = new UnitDoubleSpinBox;
    axis->setDirectionText(QStringLiteral("X"));
    axis->setValue(-3.25);
    auto *empty = new UnitDoubleSpinBox;
    // Sets the text itself instead of a number, since no numeric value would give a lone minus
    // sign.
    empty->setValueText(QStringLiteral("-"));
    auto *feed = new UnitDoubleSpinBox;
    feed->setDecimals(0);
    feed->setUnitText(QStringLiteral("mm/min"));
    feed->setButtonsVisible(true);
    feed->setValue(1200);
    auto *radius = new UnitDoubleSpinBox;
    // Takes the place of the axis letter used by `axis`, so both kinds of direction mark appear on
    // one panel.
    radius->setDirectionIcon(radiusIconPath());
    radius->setValue(4);
    auto *focused = new UnitDoubleSpinBox;
    // focusTheFocusedBox() looks the box up by this name once the panel is shown; focus cannot be
    // given while it is still being built.
    focused->setObjectName(QStringLiteral("focused"));
    focused->setUnitType(1);
    focused->setValue(0.75);
    auto *integer = new UnitSpinBox;
    integer->setUnitText(QStringLiteral("%"));
    integer->setValue(42);
    auto *disabled = new UnitSpinBox;
    disabled->setValue(3);
    disabled->setEnabled(false);
    return panelOf({plain, axis, empty, feed, radius, focused, integer, disabled}, QSize(240, 360));
}

QWidget *focusTheFocusedBox(QWidget *panel)
{
    // Keyboard focus goes to a widget in the active window, so the panel is activated before the
    // focus is set. In the other order the box could be rendered without its focused look.
    QApplication::setActiveWindow(panel);
    auto *box = panel->findChild<UnitDoubleSpinBox *>(QStringLiteral("focused"));
    // The focus goes to the Qt spin box inside the UnitDoubleSpinBox, the part that takes the
    // typing, and not to the surrounding widget.
    box->findChild<QAbstractSpinBox *>()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    return panel;
}

// The open list of the drop-down is a pop-up window of its own; it is what gets rendered.
QWidget *openThePopup(QWidget *widget)
{
    auto *box = static_cast<CusComboBox *>(widget);
    // Selected before the list opens, so the pop-up shows an entry other than the first as the
    // current one.
    box->setCurrentIndex(1);
    box->showPopup();
    QApplication::processEvents();
    QWidget *view = box->view();
    // QComboBox places its list view inside a container that forms the pop-up, so the parent gives
    // the whole pop-up with its frame. Should the view have no parent, its own window is rendered.
    return view->parentWidget() ? view->parentWidget() : view->window();
}

// Like GalleryEntry, with an added step for looks that only exist once the widget is on screen,
// such as focus, hover, an open pop-up or a running edit.
struct ReviewState
{
    // The class name, a hyphen and the state. The hyphen keeps these pictures apart from the plain
    // ones in the same folder.
    const char *name;
    WidgetFactory make;
    // Runs once the widget is shown and returns the widget to render; none renders the widget.
    std::function<QWidget *(QWidget *)> shown;
};

// The table is built on the first call and holds factories, not widgets, so nothing is created
// until the test reaches a state. An empty pair of braces leaves `shown` without a target, which
// the test checks before calling it. The message box states use lambdas because
// makeMessageBoxWith() takes an argument and a WidgetFactory takes none.
const std::vector<ReviewState> &reviewStates()
{
    static const std::vector<ReviewState> states = {
        {"AbstractJsonWidget-page", makeDiagnosisPage, {}},
        {"AbstractSettingItem-page", makeParameterPage, {}},
        {"BaseDragDropListWidget-current", makeDragListWithCurrentRow, {}},
        {"BaseDragItem-hover", makeBaseDragItem, hoverTheHandle},
        {"BaseDragItem-narrow", makeNarrowBaseDragItem, hoverTheHandle},
        {"CusComboBox-open", makeCusComboBox, openThePopup},
        {"CustomClickedLabels-inactive", makeClickedLabelsOneInactive, {}},
        {"ExpandableListWidget-selected", makeExpandableListWithSelection, {}},
        {"HoverButton-plain", makePlainHoverButton, {}},
        {"InfoTooltipIcon-card", makeInfoIconBesideItsCard, {}},
        {"LockerButton-open", makeOpenLockerButton, {}},
        {"MaterialItemWidget-rows", makeMaterialRows, startNaming},
        {"MenuIconButton-captions", makeMenuIconButtonCaptions, {}},
        {"MenuListWidget-scrolling", makeScrollingMenu, {}},
        {"MessageDrawer-floating", makeMessageDrawer, addFloatingEntry},
        {"MessageDrawerBox-markup", makeMessageDrawerBoxWithMarkup, {}},
        {"MyMessageBox-information",
         [] { return makeMessageBoxWith(MyMessageBox::Information); },
         {}},
        {"MyMessageBox-warning", [] { return makeMessageBoxWith(MyMessageBox::Warning); }, {}},
        {"MyMessageBox-critical", [] { return makeMessageBoxWith(MyMessageBox::Critical); }, {}},
        {"MyMessageBox-success", [] { return makeMessageBoxWith(MyMessageBox::Success); }, {}},
        {"OverlayWidget-default", makeDefaultOverlay, {}},
        {"SimpleRenameEdit-editing", makeRenameEditsOneEditing, startEditing},
        {"TooltipButton-badges", makeTooltipButtonBadges, {}},
        {"TooltipLabel-short", makeShortTooltipLabel, {}},
        {"UnitDoubleSpinBox-looks", makeNumberInputs, focusTheFocusedBox},
        {"UnitLineEdit-unit", makeUnitLineEditWithUnit, {}},
    };
    return states;
}

// A render is empty when it is null, fully transparent, or no different from a plain widget
// of the same size that draws nothing.
bool isEmptyRender(const QImage &render)
{
    // Goes from the cheapest test to the dearest: size, then alpha, then a comparison with a
    // freshly grabbed blank widget.
    if (render.isNull() || render.width() <= 0 || render.height() <= 0)
        return true;
    // Both images are brought to the same format, because QImage treats images of different
    // formats as unequal even if they look alike.
    const QImage argb = render.convertToFormat(QImage::Format_ARGB32);
    bool anyOpaque = false;
    // Both loops stop at the first pixel that is not fully transparent, so an ordinary render
    // leaves the scan almost at once and only a transparent one is read to the end.
    for (int y = 0; y < argb.height() && !anyOpaque; ++y) {
        for (int x = 0; x < argb.width() && !anyOpaque; ++x)
            anyOpaque = qAlpha(argb.pixel(x, y)) > 0;
    }
    if (!anyOpaque)
        return true;
    QWidget blank;
    // The render is measured in device pixels, a widget in logical ones. At a ratio of 2, an image
    // of 240 x 80 comes from a widget of 120 x 40, and grabbing a blank of that size gives 240 x
    // 80 again. Without the division the sizes would differ and no render would count as equal.
    blank.resize(render.size() / render.devicePixelRatio());
    // The blank is drawn under the style sheet in force at this moment, so a widget that shows
    // nothing but the common window background counts as empty too.
    return blank.grab().toImage().convertToFormat(QImage::Format_ARGB32) == argb;
}

// Built once, on the first call, and rendered in this order. Each name should occur once, since it
// becomes the file name.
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

QDir galleryFolder()
{
    QDir folder = QDir::current();
    // mkpath() also succeeds when the folder already exists, so repeated runs work and overwrite
    // the pictures. EXPECT is used because the fatal ASSERT macros need a function that returns
    // void. On failure cd() leaves `folder` at the working folder, and the test is marked as
    // failed already.
    EXPECT_TRUE(folder.mkpath(QStringLiteral("gallery")));
    folder.cd(QStringLiteral("gallery"));
    return folder;
}

// Checks and saves one picture. The enclosing SCOPED_TRACE adds the entry's name to any failure,
// so the messages here need not repeat it.
void renderInto(const QDir &folder, const QString &name, QWidget *widget)
{
    // A fatal failure leaves this function only, not the test that called it, so the remaining
    // pictures are still made.
    ASSERT_NE(widget, nullptr);
    const QImage image = widget->grab().toImage();
    // Does not stop the function, so an empty picture is saved as well and can be looked at.
    EXPECT_FALSE(isEmptyRender(image)) << "empty render";
    const QString path = folder.absoluteFilePath(name + QStringLiteral(".png"));
    // The .png suffix decides the format that is written.
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

TEST(WidgetGallery, RendersEveryWidget)
{
    const QString sheet = styletest::loadWhiteStyle();
    // Stops at once when no style sheet was loaded; the pictures would otherwise be made without
    // the look they are meant to show.
    ASSERT_FALSE(sheet.isEmpty());
    // A named object that lives to the end of the test, so it outlasts the loop and each widget
    // made in it.
    styletest::AppStyleSheet applied(sheet);

    // The emptiness check must see a widget that draws nothing as empty, or it proves nothing.
    QWidget blank;
    blank.resize(120, 40);
    // Done under the applied sheet and before the first entry, so isEmptyRender() is tried in the
    // same conditions in which it is used.
    ASSERT_TRUE(isEmptyRender(blank.grab().toImage()));

    const QDir folder = galleryFolder();
    for (const GalleryEntry &entry : galleryEntries()) {
        SCOPED_TRACE(entry.className);
        // Deleted at the end of each pass, before the next entry is built, so no earlier widget is
        // left on the screen.
        std::unique_ptr<QWidget> widget = entry.make();
        ASSERT_NE(widget, nullptr);
        widget->show();
        // Lets pending layout, resize and paint events run, so the widget has its final geometry
        // when it is grabbed.
        QApplication::processEvents();
        renderInto(folder, QLatin1String(entry.className), widget.get());
    }
}

TEST(WidgetGallery, RendersTheReviewedStates)
{
    const QString sheet = styletest::loadWhiteStyle();
    ASSERT_FALSE(sheet.isEmpty());
    styletest::AppStyleSheet applied(sheet);

    const QDir folder = galleryFolder();
    // Taken before the first state, since hoverTheHandle() moves the real cursor.
    const QPoint cursor = QCursor::pos();
    for (const ReviewState &state : reviewStates()) {
        SCOPED_TRACE(state.name);
        std::unique_ptr<QWidget> widget = state.make();
        ASSERT_NE(widget, nullptr);
        widget->show();
        QApplication::processEvents();
        // Whatever `shown` returns is the widget itself or something that belongs to it, so it is
        // not deleted here and is gone when `widget` leaves the scope. The step comes after show()
        // and a round of events because focus, hover and pop-ups need a visible window.
        QWidget *target = state.shown ? state.shown(widget.get()) : widget.get();
        renderInto(folder, QLatin1String(state.name), target);
        // A state may have moved the cursor; the next one starts from the same place.
        QCursor::setPos(cursor);
    }
}

} // namespace
