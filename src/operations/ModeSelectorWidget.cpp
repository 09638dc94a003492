/*
 * Builds a window of machining-mode cards and reports the user's pick, or a cancel, through
 * signals. The constructor lays out the form and fills it from static tables with one card per
 * mode; showModes then sets each card's state, sizes and centres the window and shows it. A click
 * on a card's button goes through chooseMode, which closes the window and emits the mode, while a
 * close without a choice ends in closeEvent. Separately, an event filter and a short timer show
 * and hide the info icon on the card under the pointer, with the links between button, icon and
 * timer kept in dynamic properties.
 */
#include "ModeSelectorWidget.h"

#include "internal/OperationsResources.h"

#include <widgets/CustomGridWidget.h>
#include <widgets/ScreenFit.h>

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// QT_TRANSLATE_NOOP marks the text for extraction and leaves it in English; showModes translates
// it with tr(). The context string has to equal the class name, since that is the context tr()
// looks in.
const char kUnavailableTip[] =
    QT_TRANSLATE_NOOP("ModeSelectorWidget", "Unavailable for the selected file or axis configuration.");
// The fixed width makes the long descriptions wrap in the tool tip. The description is inserted as
// rich text, so markup characters in it would be interpreted.
const char kDescriptionWrapper[] = "<div style='width: 260px;'>%1</div>";
const char kInfoIconPath[] = ":/images/Basic/info.svg";

// Dynamic properties of the hover logic.
const char kPropCustomData[] = "customData";
// Set on a card's button and holds its info label as a QObject pointer. It has to be read back as
// QObject * and then cast, because the variant stores exactly that type.
const char kPropInfoButton[] = "infoButton";
// True on the info labels, which lets eventFilter tell the two kinds of watched widget apart.
const char kPropIsInfoButton[] = "isInfoButton";
// Id of the label's running hide timer, 0 when there is none.
const char kPropHideTimerId[] = "hideTimerId";
// Set on the info label by scheduleInfoHide: the button over which the pointer also keeps the icon
// visible.
const char kPropHideTargetBtn[] = "hideTargetBtn";

// The info icon stays this long after the pointer has left card and icon, so
// crossing the gap between them does not make it flicker.
constexpr int kInfoHideDelayMs = 80;

// Three cards with two gaps of 10 take 3 * 260 + 2 * 10 = 800 pixels; with the side margins of 24
// that is 848, just inside the fixed window width of 850. A wider card or gap needs a wider
// window.
constexpr int kCardWidth = 260;
// Sum of a card's parts: the button's 150, the layout spacing of 10 and the title's 20. Change it
// together with those.
constexpr int kCardHeight = 180;
constexpr int kCardButtonHeight = 150;
// Three cards across and both sections in view, where the screen has room.
constexpr QSize kPreferredSize(850, 692);
constexpr int kInfoIconSize = 20;
constexpr int kInfoIconInset = 11;
// The band of the custom cards' pictures that carries their word, in picture pixels.
constexpr int kPictureWordTop = 82;
constexpr int kPictureWordHeight = 20;

// One card's static data. The texts are untranslated literals that initModeCards passes through
// tr() as it builds the cards, so the language in force at that moment is the one shown.
struct ModeEntry
{
    ModeSelectorType code;
    const char *title;
    const char *iconPath;
    const char *description;
    // The word under the picture, drawn over it so that it is translated; the picture has none.
    const char *pictureWord = nullptr;
};

// Guided cards fill the grid row by row in this order; the custom ones follow.
const ModeEntry kGuidedModes[] = {
    {ModeVector2D, QT_TRANSLATE_NOOP("ModeSelectorWidget", "2D Vector Machining"),
     ":/images/PathImage/Machining2Dmodels.svg",
     QT_TRANSLATE_NOOP("ModeSelectorWidget",
                       "Import vector graphics for pocketing, cutouts, contouring, and more. Ideal "
                       "for signs, fine lettering, patterns, and similar projects.(Supports DXF, "
                       "SVG, JPG, BMP, and PNG files)")},
    {Mode3DModel, QT_TRANSLATE_NOOP("ModeSelectorWidget", "3D Model Machining"),
     ":/images/PathImage/Maching3Dmodels.svg",
     QT_TRANSLATE_NOOP("ModeSelectorWidget",
                       "Import 3D models for planar, surface, contour, and other machining "
                       "operations. Ideal for mechanical parts, product prototypes, molds, and "
                       "similar projects.(Supports STEP, STP files)")},
    {ModeRelief3Axis, QT_TRANSLATE_NOOP("ModeSelectorWidget", "3-Axis Relief Carving"),
     ":/images/PathImage/3drelief_mode.png",
     QT_TRANSLATE_NOOP("ModeSelectorWidget",
                       "Import 3D models for relief carving. Ideal for portraits, artistic "
                       "patterns, decorative panels, and similar projects.(Supports STL, STEP, "
                       "STP, and OBJ files)")},
    {ModeRotary4Axis, QT_TRANSLATE_NOOP("ModeSelectorWidget", "4-Axis Rotary Carving"),
     ":/images/PathImage/4drelief_mode.png",
     QT_TRANSLATE_NOOP("ModeSelectorWidget",
                       "Import 3D models for continuous rotary carving. Ideal for figures, "
                       "animals, ornaments, cylindrical workpieces, and similar projects.(Supports "
                       "STL, STEP, STP, and OBJ files)")},
    {ModeLaser, QT_TRANSLATE_NOOP("ModeSelectorWidget", "Laser Engraving & Cutting"),
     ":/images/PathImage/Machining_Laser.png",
     QT_TRANSLATE_NOOP("ModeSelectorWidget",
                       "Import vector graphics or images for engraving, marking, and cutting. "
                       "Ideal for text, patterns, signs, thin sheets, and similar "
                       "projects.(Supports DXF, SVG, JPG, BMP, and PNG files)")},
    {ModePCB, QT_TRANSLATE_NOOP("ModeSelectorWidget", "Machining PCB"),
     ":/images/PathImage/MachingPCB.svg",
     QT_TRANSLATE_NOOP("ModeSelectorWidget", "Compatible with Gerber files")},
};

const ModeEntry kCustom3Axis = {
    ModeCustom3Axis, QT_TRANSLATE_NOOP("ModeSelectorWidget", "Custom 3-Axis Machining"),
    ":/images/PathImage/3_mode.svg",
    QT_TRANSLATE_NOOP("ModeSelectorWidget",
                      "Import 2D or 3D models and freely configure machining strategies. Ideal for "
                      "complex parts, specialized processes, and advanced machining projects."),
    QT_TRANSLATE_NOOP("ModeSelectorWidget", "3-Axis")};

const ModeEntry kCustom4Axis = {
    ModeCustom4Axis, QT_TRANSLATE_NOOP("ModeSelectorWidget", "Custom 4-Axis Machining"),
    ":/images/PathImage/4_mode.svg",
    QT_TRANSLATE_NOOP("ModeSelectorWidget",
                      "Import 3D models and freely configure 4-axis machining strategies. Ideal "
                      "for complex rotary parts, full 3D carvings, and advanced machining "
                      "projects."),
    QT_TRANSLATE_NOOP("ModeSelectorWidget", "4-Axis")};

// Rectangle in screen coordinates, so that it can be compared with QCursor::pos().
QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Returns null for a widget without the property. The stored pointer is not cleared on deletion;
// it stays good because the label is a child of the button and lives as long as it does.
QLabel *infoLabelOf(const QWidget *button)
{
    return qobject_cast<QLabel *>(button->property(kPropInfoButton).value<QObject *>());
}

// Null until scheduleInfoHide has stored a button on the label, so callers check the result.
QToolButton *hideTargetOf(const QLabel *label)
{
    return qobject_cast<QToolButton *>(label->property(kPropHideTargetBtn).value<QObject *>());
}

QLabel *makeSectionLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setMinimumHeight(18);
    label->setMaximumHeight(20);
    return label;
}

} // namespace

// The order matters: the resources are registered before the cards load their ":/images" icons,
// setupForm creates the containers that initModeCards fills, and connectSlotsByName comes last
// because it matches existing children by object name. Qt::Window keeps this a separate window
// even when it has a parent.
ModeSelectorWidget::ModeSelectorWidget(QWidget *parent) : QWidget(parent, Qt::Window)
{
    registerOperationsResources();
    setupForm();
    initModeCards();
    QMetaObject::connectSlotsByName(this);
}

ModeSelectorWidget::~ModeSelectorWidget() = default;

// Null for a mode that has no card.
QWidget *ModeSelectorWidget::modeCard(ModeSelectorType mode) const
{
    return mapModeCards.value(mode, nullptr);
}

// Creates the fixed skeleton: a heading, the scroll area with the guided grid and the custom row,
// and the Cancel button. The first heading and Cancel lie outside the scroll area and so stay in
// view, while the custom heading scrolls with its cards.
void ModeSelectorWidget::setupForm()
{
    setObjectName(QStringLiteral("ModeSelectorWidget"));
    // Lets the style sheet paint this plain QWidget subclass's background.
    setAttribute(Qt::WA_StyledBackground);
    resize(kPreferredSize);
    // Equal minimum and maximum pin the width; only the height gives way on a small screen.
    setMinimumWidth(850);
    setMaximumWidth(850);
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Fixed);
    setSizePolicy(policy);

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(9);
    verticalLayout->setContentsMargins(24, 24, 24, 24);

    label_wizard = makeSectionLabel(QStringLiteral("label_wizard"), tr("Guided Mode"), this);
    verticalLayout->addWidget(label_wizard);

    // Both sections scroll together, so the window fits a short screen at a large scale.
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    // Created without a parent because setWidget() below takes ownership of it.
    auto *sections = new QWidget;
    sections->setObjectName(QStringLiteral("sections"));
    auto *sectionsLayout = new QVBoxLayout(sections);
    sectionsLayout->setSpacing(9);
    sectionsLayout->setContentsMargins(0, 0, 0, 0);
    wgtWizard = new CustomGridWidget(sections, 3);
    wgtWizard->setObjectName(QStringLiteral("wgtWizard"));
    sectionsLayout->addWidget(wgtWizard);
    // The layout has to be installed on the widget before this call, as QScrollArea requires.
    // Adding further items to that layout afterwards is fine.
    scrollArea->setWidget(sections);
    verticalLayout->addWidget(scrollArea, 1);

    label_custom =
        makeSectionLabel(QStringLiteral("label_custom"), tr("Custom Mode"), sections);
    sectionsLayout->addWidget(label_custom);

    auto *customRow = new QWidget(sections);
    customRow->setObjectName(QStringLiteral("widget"));
    customRow->setFixedHeight(kCardHeight);
    auto *customLayout = new QHBoxLayout(customRow);
    customLayout->setSpacing(10);
    customLayout->setContentsMargins(0, 0, 0, 0);
    // Iterates over the addresses of the two members so that each receives its own container. The
    // container's layout is needed later, when initModeCards puts the card into it.
    for (QWidget **slot : {&wgt3AxisCustom, &wgt4AxisCustom}) {
        auto *container = new QWidget(customRow);
        container->setFixedWidth(kCardWidth);
        auto *containerLayout = new QVBoxLayout(container);
        containerLayout->setContentsMargins(0, 0, 0, 0);
        customLayout->addWidget(container);
        *slot = container;
    }
    wgt3AxisCustom->setObjectName(QStringLiteral("wgt3AxisCustom"));
    wgt4AxisCustom->setObjectName(QStringLiteral("wgt4AxisCustom"));
    // Takes up the remaining width, which keeps the two custom cards at the left.
    customLayout->addStretch(1);
    sectionsLayout->addWidget(customRow);
    sectionsLayout->addStretch(1);

    auto *buttonRow = new QWidget(this);
    buttonRow->setObjectName(QStringLiteral("widget_2"));
    buttonRow->setMaximumHeight(32);
    auto *buttonLayout = new QHBoxLayout(buttonRow);
    buttonLayout->setSpacing(0);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->addStretch(1);
    btnMainCancel = new QPushButton(tr("Cancel"), buttonRow);
    // The name is functional: connectSlotsByName uses it to find on_btnMainCancel_clicked, and a
    // rename would silently break the button.
    btnMainCancel->setObjectName(QStringLiteral("btnMainCancel"));
    btnMainCancel->setFixedSize(97, 32);
    buttonLayout->addWidget(btnMainCancel);
    verticalLayout->addWidget(buttonRow);
}

// Fills the containers made by setupForm. It runs once, from the constructor; later changes of
// what is offered go through showModes, which alters the existing cards.
void ModeSelectorWidget::initModeCards()
{
    setWindowTitle(tr("Choose a Machining Mode"));
    setWindowFlag(Qt::Window);
    // Blocks input to the application's other windows while this one is shown. show() itself
    // returns at once, so callers learn the outcome from the signals.
    setWindowModality(Qt::ApplicationModal);

    wgtWizard->setColumnCount(3);
    wgtWizard->setLayoutContentsMargins(0, 0, 0, 0);
    wgtWizard->setHorizontalSpacing(10);
    wgtWizard->setVerticalSpacing(20);

    for (const ModeEntry &mode : kGuidedModes) {
        wgtWizard->addItemWidget(createModeCard(QLatin1String(mode.iconPath), mode.code,
                                                tr(mode.title), tr(mode.description)));
    }
    const std::pair<QWidget *, const ModeEntry *> customCards[] = {
        {wgt3AxisCustom, &kCustom3Axis}, {wgt4AxisCustom, &kCustom4Axis}};
    for (const auto &[container, mode] : customCards) {
        QWidget *card = createModeCard(QLatin1String(mode->iconPath), mode->code, tr(mode->title),
                                       tr(mode->description));
        // Adding the card to this layout also moves it from this window to the container as its
        // parent.
        container->layout()->addWidget(card);
        if (mode->pictureWord)
            addPictureWord(card->findChild<QToolButton *>(QStringLiteral("btnMachiningModeItem")),
                           tr(mode->pictureWord));
    }

    // Lets the sections widget follow the viewport's size. With the horizontal bar switched off,
    // content wider than the viewport could not be reached.
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One row of cards stays in view however short the screen.
    scrollArea->setMinimumHeight(kCardHeight + 20);
}

// Builds a card (picture button, hidden info icon, title), wires its events and registers it in
// mapModeCards under its code. A second card with the same code would replace the first in the
// map, and showModes would no longer reach the first.
QWidget *ModeSelectorWidget::createModeCard(const QString &iconPath, ModeSelectorType code,
                                            const QString &title, const QString &description)
{
    auto *card = new QWidget(this);
    card->setFixedSize(kCardWidth, kCardHeight);
    card->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(10);

    auto *button = new QToolButton(card);
    button->setObjectName(QStringLiteral("btnMachiningModeItem"));
    button->setFixedSize(kCardWidth, kCardButtonHeight);
    // Without tracking, move events arrive only while a mouse button is held, and hovering would
    // not bring up the info icon.
    button->setMouseTracking(true);
    button->setIcon(QIcon(iconPath));
    button->setIconSize(QSize(156, 105));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // chooseMode reads the mode back from here, as an int.
    button->setProperty(kPropCustomData, static_cast<int>(code));
    cardLayout->addWidget(button, 0, Qt::AlignHCenter);

    auto *info = new QLabel(button);
    info->setObjectName(QStringLiteral("btnInfoIcon"));
    info->setFixedSize(kInfoIconSize, kInfoIconSize);
    info->setCursor(Qt::PointingHandCursor);
    info->setPixmap(QIcon(QLatin1String(kInfoIconPath)).pixmap(kInfoIconSize, kInfoIconSize));
    info->setAlignment(Qt::AlignCenter);
    info->hide();
    info->setToolTip(QLatin1String(kDescriptionWrapper).arg(description));
    // Top right corner of the button: x = 260 - 20 - 11 = 229, y = 11. Both widgets need their
    // fixed sizes set first, since the position is computed from their current widths.
    info->move(button->width() - info->width() - kInfoIconInset, kInfoIconInset);
    info->setProperty(kPropIsInfoButton, true);
    info->setProperty(kPropHideTimerId, 0);
    button->setProperty(kPropInfoButton, QVariant::fromValue<QObject *>(info));

    auto *titleWidget = new QWidget(card);
    auto *titleLayout = new QVBoxLayout(titleWidget);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(6);
    auto *titleLabel = new QLabel(title, titleWidget);
    titleLabel->setObjectName(QStringLiteral("WizardLabel"));
    titleLabel->setFixedSize(kCardWidth, 20);
    titleLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    titleLayout->addWidget(titleLabel);
    cardLayout->addWidget(titleWidget);

    // Both are watched because the pointer may rest on either one while the icon stays visible.
    button->installEventFilter(this);
    info->installEventFilter(this);
    connect(button, &QToolButton::clicked, this, [this, button] { chooseMode(button); });

    mapModeCards.insert(code, card);
    return card;
}

// Lays a translated word over the picture as a child of the button, so its position is relative to
// the button. A null button is ignored, which covers a failed findChild in the caller.
void ModeSelectorWidget::addPictureWord(QToolButton *button, const QString &word)
{
    if (!button)
        return;
    // Where the picture's own word stood: the lower band of the 156 x 105 picture, centred in
    // the button.
    const QSize picture = button->iconSize();
    // For a 260 x 150 button this gives (52, 22), the vertical 45 / 2 being rounded down. The
    // word's label then starts at y = 22 + 82 = 104.
    const QPoint origin((button->width() - picture.width()) / 2,
                        (button->height() - picture.height()) / 2);
    auto *label = new QLabel(word, button);
    label->setObjectName(QStringLiteral("lblPictureWord"));
    label->setAlignment(Qt::AlignCenter);
    // Clicks and pointer moves over the word go to the button beneath, so that part of the card
    // still selects the mode and still triggers the hover logic.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("QLabel#lblPictureWord { color: #2f6fde; font-size: 14px; "
                                        "background: transparent; }"));
    label->setGeometry(origin.x(), origin.y() + kPictureWordTop, picture.width(),
                       kPictureWordHeight);
}

// Starts a new showing. A mode in neither set stays visible but disabled, with a tool tip giving
// the reason; a mode in hidden is not shown even if it is also available.
void ModeSelectorWidget::showModes(const QSet<ModeSelectorType> &available,
                                   const QSet<ModeSelectorType> &hidden)
{
    // Re-arms the window: after a choice, chooseMode ignores clicks until this is reset.
    bChosen = false;
    for (auto it = mapModeCards.cbegin(); it != mapModeCards.cend(); ++it) {
        const auto code = static_cast<ModeSelectorType>(it.key());
        QWidget *card = it.value();
        const bool enabled = available.contains(code);
        card->setEnabled(enabled);
        card->setToolTip(enabled ? QString() : tr(kUnavailableTip));
        card->setVisible(!hidden.contains(code));
    }
    // The container has a fixed width and would go on taking up its place in the row if only the
    // card inside it were hidden.
    wgt4AxisCustom->setVisible(!hidden.contains(ModeCustom4Axis));

    QScreen *screen = QGuiApplication::primaryScreen();
    if (QWidget *parent = parentWidget()) {
        // screenAt() returns null when the point lies on no screen; the primary screen is then
        // kept.
        if (QScreen *under = QGuiApplication::screenAt(parent->geometry().center()))
            screen = under;
    }

    QSize windowSize = sizeHint();
    if (windowSize.isValid() && !windowSize.isEmpty()) {
        // Tall enough to show both sections without scrolling where the screen has room.
        const int sections = scrollArea->widget()->sizeHint().height() +
                             2 * scrollArea->frameWidth() - scrollArea->sizeHint().height();
        windowSize.rheight() += qMax(0, sections);
        // The preferred size acts as a lower bound here: a hint of 850 x 600 still gives 850 x
        // 692.
        resize(windowSize.expandedTo(kPreferredSize));
    } else {
        adjustSize();
    }

    // Without a screen there is no area to fit or centre in, so placement is left to the window
    // system.
    if (!screen) {
        show();
        return;
    }
    fitToAvailableScreen(this, screen);
    // Read again because fitting may have changed the size.
    windowSize = size();
    const QRect area = screen->availableGeometry();
    // On an available area of 1920 x 1040 at the origin, a window of 850 x 692 goes to (535, 174).
    // Adding the area's own origin keeps this right on a second screen or beside a task bar.
    setGeometry(area.x() + (area.width() - windowSize.width()) / 2,
                area.y() + (area.height() - windowSize.height()) / 2, windowSize.width(),
                windowSize.height());
    show();
    // Again with the frame the window system gave it.
    fitToAvailableScreen(this, screen);
    // Frame margins are not known before the window is shown, so the centring is repeated with the
    // outer size. A frame of 866 x 731 in the same area moves to (527, 154).
    const QRect frame = frameGeometry();
    move(area.x() + (area.width() - frame.width()) / 2,
         area.y() + (area.height() - frame.height()) / 2);
}

// Connected by name in the constructor. It emits nothing itself; closeEvent reports the cancel.
void ModeSelectorWidget::on_btnMainCancel_clicked()
{
    close();
}

// Accepts one choice per showing, so a second click before the next showModes does nothing. The
// signal goes out after close(), so receivers run once this modal window has been told to close.
void ModeSelectorWidget::chooseMode(QToolButton *button)
{
    if (bChosen || !button->isEnabled())
        return;
    // Set before closing, so the close is not taken for a cancel.
    bChosen = true;
    close();
    emit sigModeSelector(static_cast<ModeSelectorType>(button->property(kPropCustomData).toInt()));
}

// Reports a cancel for each way of closing a shown window without a choice, the Cancel button and
// the title bar alike. An event that was not accepted leaves the window open and reports nothing.
void ModeSelectorWidget::closeEvent(QCloseEvent *event)
{
    // A close event also reaches a window that is not shown; that ends no showing.
    const bool wasShown = isVisible();
    QWidget::closeEvent(event);
    if (event->isAccepted() && !bChosen && wasShown)
        emit sigCanceled();
}

// Drives the info icons from the pointer events of the buttons and the icons. It only observes:
// each path ends in the base implementation, so clicks and painting go on as usual.
bool ModeSelectorWidget::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return QWidget::eventFilter(watched, event);
    const bool isInfoLabel = widget->property(kPropIsInfoButton).toBool();

    switch (event->type()) {
    case QEvent::MouseMove:
        if (!isInfoLabel) {
            auto *button = qobject_cast<QToolButton *>(widget);
            // A disabled card yields no label here, so its icon does not appear on hover.
            QLabel *label = button && button->isEnabled() ? infoLabelOf(button) : nullptr;
            if (label) {
                // Any move over the button revokes a pending hide, also when the icon is already
                // visible.
                cancelInfoHide(label);
                if (!label->isVisible())
                    showInfoLabel(label);
            }
        }
        break;
    case QEvent::Enter:
        if (isInfoLabel) {
            auto *label = qobject_cast<QLabel *>(widget);
            if (label) {
                cancelInfoHide(label);
                if (!label->isVisible())
                    showInfoLabel(label);
            }
        }
        break;
    case QEvent::Leave:
        if (isInfoLabel) {
            auto *label = qobject_cast<QLabel *>(widget);
            if (!label)
                break;
            QToolButton *target = hideTargetOf(label);
            // The icon lies inside its button, so leaving the icon often means still being over
            // the card. The cursor position decides whether the pointer has really gone.
            if (target && globalRect(target).contains(QCursor::pos()))
                cancelInfoHide(label);
            else
                scheduleInfoHide(target, label);
        } else if (auto *button = qobject_cast<QToolButton *>(widget)) {
            QLabel *label = infoLabelOf(button);
            if (!label || !label->isVisible())
                break;
            // The opposite crossing, from the button onto its icon, must not start the hide timer
            // either.
            if (globalRect(label).contains(QCursor::pos()))
                cancelInfoHide(label);
            else
                scheduleInfoHide(button, label);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Keeps at most one icon visible across all cards by first hiding the one recorded in
// pShownInfoLabel.
void ModeSelectorWidget::showInfoLabel(QLabel *label)
{
    hideShownInfoLabel();
    label->show();
    label->raise();
    pShownInfoLabel = label;
}

void ModeSelectorWidget::hideShownInfoLabel()
{
    if (!pShownInfoLabel)
        return;
    // Stop the timer while the pointer is still set; otherwise it would go on firing for an icon
    // that is already hidden.
    cancelInfoHide(pShownInfoLabel);
    pShownInfoLabel->hide();
    pShownInfoLabel = nullptr;
}

// Starts the delay afresh on each call: a leave at 0 ms followed by another at 50 ms puts the
// check at about 130 ms. A null button is allowed, and then only the icon's own area counts in
// timerEvent.
void ModeSelectorWidget::scheduleInfoHide(QToolButton *button, QLabel *label)
{
    cancelInfoHide(label);
    const int timerId = startTimer(kInfoHideDelayMs, Qt::CoarseTimer);
    label->setProperty(kPropHideTimerId, timerId);
    label->setProperty(kPropHideTargetBtn, QVariant::fromValue<QObject *>(button));
    pPendingInfoLabel = label;
}

// Does no harm when nothing is pending: an id of 0 skips killTimer, and the pending pointer is
// cleared only if it refers to this label.
void ModeSelectorWidget::cancelInfoHide(QLabel *label)
{
    const int timerId = label->property(kPropHideTimerId).toInt();
    if (timerId > 0) {
        killTimer(timerId);
        label->setProperty(kPropHideTimerId, 0);
    }
    if (pPendingInfoLabel == label)
        pPendingInfoLabel = nullptr;
}

// Decides on the hide once the delay has run out. Timers that do not carry the pending label's id
// are passed on to the base class.
void ModeSelectorWidget::timerEvent(QTimerEvent *event)
{
    QLabel *label = pPendingInfoLabel;
    if (!label || event->timerId() != label->property(kPropHideTimerId).toInt()) {
        QWidget::timerEvent(event);
        return;
    }
    // startTimer() timers repeat, so this one is stopped by hand to fire once. The stored id is
    // reset too, because Qt may reuse the number and a later cancelInfoHide would then kill some
    // other timer.
    killTimer(event->timerId());
    label->setProperty(kPropHideTimerId, 0);
    const QPoint cursor = QCursor::pos();
    QToolButton *target = hideTargetOf(label);
    // The pointer may have come back during the delay, so its position is checked again. If it is
    // over the button or the icon, the icon stays until the next leave schedules another check.
    const bool keep = (target && globalRect(target).contains(cursor))
                      || globalRect(label).contains(cursor);
    if (!keep) {
        label->hide();
        if (pShownInfoLabel == label)
            pShownInfoLabel = nullptr;
    }
    pPendingInfoLabel = nullptr;
}
