/*
 * Shows a narrow column of tool buttons, scrolls it when it is too tall, and reports clicks as
 * menu ids with a screen position. The kTools table drives it: Form::setupUi() creates the buttons
 * from it, retranslateUi() fills in their texts, and setupMenu() then adds the scroll timers, the
 * exclusive button group and the hover images. A click reaches its on_..._clicked() slot through
 * Qt's connection by name and leaves through emitButtonClicked(). The owner calls adjustToHeight()
 * to choose between the full and the scrolling column, and sltCloseMenuCheckable() to release a
 * checked button.
 */
#include "MenuListWidget.h"

#include "internal/HoverIconManager.h"
#include "internal/Log.h"
#include "internal/Resources.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>

#include <array>

namespace {

constexpr int kMenuWidth = 62;
constexpr int kInitialHeight = 711;
constexpr int kToolButtonHeight = 56;
constexpr int kScrollButtonMinHeight = 10;
constexpr int kScrollButtonMaxHeight = 15;
constexpr int kToolIconSide = 24;
// Scroll steps in pixels: one jump on press, then one step per timer tick while held.
constexpr int kScrollJump = 30;
constexpr int kHeldScrollStep = 10;
constexpr int kScrollIntervalMs = 50;
// Room left below the column when it fits.
constexpr int kBottomRoom = 20;
// Sizes the tool table, the button array, the hover order and the separator list together. An
// entry missing from the table would still compile but be zero-filled, and its id 0 would index
// toolButtons at -1.
constexpr int kToolCount = 11;
// Ids 1..9 open a dialog beside their button; undo and redo only act.
constexpr int kLastPlacedId = 9;

// setupMenu() puts only tool buttons whose object name contains this into the group, so each
// strObjectName has to carry it.
const QString kToolButtonPrefix = QStringLiteral("MenuBtn_");
const QString kImageFolder = QStringLiteral(":/images/MenuImage/");
const char kSeparatorStyle[] = "background-color: rgb(229, 231, 233);";

// One row per tool. The text fields are only marked for translation here and are looked up by
// translated() at run time, so the context in the marks must stay the one used there.
struct MenuTool
{
    // Equals the row's index plus one. The code reaches rows and buttons by id - 1, so reordering
    // rows without renumbering them would pair a button with another tool's texts and images.
    int nId;
    // Also the middle part of the slot name: "MenuBtn_Move" is served by
    // on_MenuBtn_Move_clicked().
    const char *strObjectName;
    const char *strCaption;
    const char *strToolTip;
    // Translated like the captions, so a language may assign another key. Null means the tool has
    // no shortcut.
    const char *strShortcut;
    const char *strNormalImage;
    const char *strHoverImage;
    // Key that sltCloseMenuCheckable() compares with. It need not resemble the object name:
    // MenuBtn_Track answers to "TraceDlg".
    const char *strDialogName;
};

// Menu order. Image names are spelt as the resource files are ("nomal", "Ratation").
const std::array<MenuTool, kToolCount> kTools = {{
    {1, "MenuBtn_Object", QT_TRANSLATE_NOOP("MenuListWidget", "Object"), nullptr, nullptr,
     "MenuImage_Layers_normal.svg", "MenuImage_Layers_hover.svg", "ObjectDlg"},
    {2, "MenuBtn_Add", QT_TRANSLATE_NOOP("MenuListWidget", "Add"), nullptr, nullptr,
     "MenuImage_Add_normal.svg", "MenuImage_Add_hover.svg", "AddDlg"},
    {3, "MenuBtn_Create", QT_TRANSLATE_NOOP("MenuListWidget", "Create"), nullptr, nullptr,
     "MenuImage_Create_nomal.svg", "MenuImage_Create_hover.svg", "CreateDlg"},
    {4, "MenuBtn_Move", QT_TRANSLATE_NOOP("MenuListWidget", "Move"),
     QT_TRANSLATE_NOOP("MenuListWidget", "Move(M)"), QT_TRANSLATE_NOOP("MenuListWidget", "M"),
     "MenuImage_Move_normal.svg", "MenuImage_Move_hover.svg", "MoveDlg"},
    {5, "MenuBtn_Rotation", QT_TRANSLATE_NOOP("MenuListWidget", "Rotation"),
     QT_TRANSLATE_NOOP("MenuListWidget", "Rotation(R)"), QT_TRANSLATE_NOOP("MenuListWidget", "R"),
     "MenuImage_Ratation_normal.svg", "MenuImage_Ratation_hover.svg", "RotateDlg"},
    {6, "MenuBtn_Scale", QT_TRANSLATE_NOOP("MenuListWidget", "Scale"),
     QT_TRANSLATE_NOOP("MenuListWidget", "Scale(S)"), QT_TRANSLATE_NOOP("MenuListWidget", "S"),
     "MenuImage_Zoom_normal.svg", "MenuImage_Zoom_hover.svg", "ScaleDlg"},
    {7, "MenuBtn_Array", QT_TRANSLATE_NOOP("MenuListWidget", "Array"), nullptr, nullptr,
     "MenuImage_Array_normal.svg", "MenuImage_Array_hover.svg", "ArrayDlg"},
    {8, "MenuBtn_Track", QT_TRANSLATE_NOOP("MenuListWidget", "Trace"), nullptr, nullptr,
     "MenuImage_Track_normal.svg", "MenuImage_Track_hover.svg", "TraceDlg"},
    {9, "MenuBtn_Mirror", QT_TRANSLATE_NOOP("MenuListWidget", "Mirror"), nullptr, nullptr,
     "MenuImage_Mirror_normal.svg", "MenuImage_Mirror_hover.svg", "MirrorDlg"},
    {10, "MenuBtn_Undo", QT_TRANSLATE_NOOP("MenuListWidget", "Undo"), nullptr, nullptr,
     "MenuImage_Previous_normal.svg", "MenuImage_Previous_hover.svg", "Undo"},
    {11, "MenuBtn_Redo", QT_TRANSLATE_NOOP("MenuListWidget", "Redo"), nullptr, nullptr,
     "MenuImage_Redo_normal.svg", "MenuImage_Redo_hover.svg", "Redo"},
}};

// Hover images are registered in this order (create before add).
constexpr std::array<int, kToolCount> kHoverRegistrationOrder = {1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11};

// Null gives an empty string, so optional table fields can be passed without a check.
QString translated(const char *text)
{
    return text ? QCoreApplication::translate("MenuListWidget", text) : QString();
}

// The height a layout gives the widget when it has the room: its size hint within its limits.
// Current geometry would not do: the scrolled column stretches to whatever the menu was before.
int naturalHeight(const QWidget *widget)
{
    // A scroll button whose hint is 24 counts as 15, its maximum; a hint of 6 would count as 10,
    // its minimum. The result does not depend on the widget being visible.
    return qBound(widget->minimumHeight(), widget->sizeHint().height(), widget->maximumHeight());
}

QLabel *makeSeparator(QWidget *parent, const char *objectName)
{
    auto *line = new QLabel(parent);
    line->setObjectName(QLatin1String(objectName));
    line->setMinimumSize(QSize(0, 1));
    line->setMaximumSize(QSize(QWIDGETSIZE_MAX, 1));
    line->setStyleSheet(QLatin1String(kSeparatorStyle));
    return line;
}

QToolButton *makeToolButton(QWidget *parent, const char *objectName)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setMinimumSize(QSize(kMenuWidth, kToolButtonHeight));
    // Checkable, so a clicked tool stays marked until another tool is clicked or
    // sltCloseMenuCheckable() clears it.
    button->setCheckable(true);
    button->setAutoExclusive(true);
    return button;
}

QPushButton *makeScrollButton(QWidget *parent, const char *objectName)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setMinimumSize(QSize(0, kScrollButtonMinHeight));
    button->setMaximumSize(QSize(QWIDGETSIZE_MAX, kScrollButtonMaxHeight));
    button->setCheckable(true);
    button->setAutoExclusive(true);
    return button;
}

} // namespace

// Holds plain pointers to widgets that the menu owns through Qt's parent tree; deleting the Form
// deletes none of them.
struct MenuListWidget::Form
{
    QGridLayout *gridLayout = nullptr;
    QWidget *widget = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QToolButton *MenuBtn_Object = nullptr;
    QPushButton *pushButton_Up = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents_2 = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QWidget *widget_menuWdg = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QPushButton *pushButton_Down = nullptr;
    // In menu order: index = menu id - 1.
    std::array<QToolButton *, kToolCount> toolButtons{};

    void setupUi(QWidget *menu)
    {
        if (menu->objectName().isEmpty())
            menu->setObjectName(QStringLiteral("MenuListWidget"));
        menu->resize(kMenuWidth, kInitialHeight);
        // Minimum and maximum width are both 62, which fixes the width; the height stays free for
        // adjustToHeight().
        menu->setMinimumSize(QSize(kMenuWidth, 0));
        menu->setMaximumSize(QSize(kMenuWidth, QWIDGETSIZE_MAX));

        gridLayout = new QGridLayout(menu);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setContentsMargins(0, 0, 0, 0);

        widget = new QWidget(menu);
        widget->setObjectName(QStringLiteral("widget"));
        verticalLayout_3 = new QVBoxLayout(widget);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(10);
        verticalLayout_3->setContentsMargins(0, 0, 0, 0);

        // Object is placed outside the scroll area, so it stays in view while the other ten tools
        // scroll. This is why the loop below starts at index 1.
        MenuBtn_Object = makeToolButton(widget, kTools[0].strObjectName);
        MenuBtn_Object->setMaximumSize(QSize(kMenuWidth, kToolButtonHeight));
        MenuBtn_Object->setStyleSheet(QString());
        verticalLayout_3->addWidget(MenuBtn_Object);
        toolButtons[0] = MenuBtn_Object;

        pushButton_Up = makeScrollButton(widget, "pushButton_Up");
        verticalLayout_3->addWidget(pushButton_Up);

        scrollArea = new QScrollArea(widget);
        scrollArea->setObjectName(QStringLiteral("scrollArea"));
        scrollArea->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        // Lets the contents follow the size of the viewport, which makes the geometry set below
        // only a starting value.
        scrollArea->setWidgetResizable(true);
        // Has no parent until setWidget() hands it to the scroll area. Until then a search through
        // the menu's children cannot find it or the buttons inside it.
        scrollAreaWidgetContents_2 = new QWidget;
        scrollAreaWidgetContents_2->setObjectName(QStringLiteral("scrollAreaWidgetContents_2"));
        scrollAreaWidgetContents_2->setGeometry(QRect(0, 0, 62, 576));
        verticalLayout_2 = new QVBoxLayout(scrollAreaWidgetContents_2);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);

        widget_menuWdg = new QWidget(scrollAreaWidgetContents_2);
        widget_menuWdg->setObjectName(QStringLiteral("widget_menuWdg"));
        widget_menuWdg->setMinimumSize(QSize(0, 0));
        widget_menuWdg->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        verticalLayout = new QVBoxLayout(widget_menuWdg);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        // Separators follow create, scale and mirror.
        const std::array<const char *, kToolCount> separatorAfter = {
            nullptr, nullptr, "label", nullptr, nullptr, "label_2",
            nullptr, nullptr, "label_3", nullptr, nullptr};
        // The index is the menu id minus one: index 2 is create (id 3), so the separator "label"
        // comes right after it.
        for (int index = 1; index < kToolCount; ++index) {
            toolButtons[index] = makeToolButton(widget_menuWdg, kTools[index].strObjectName);
            verticalLayout->addWidget(toolButtons[index]);
            if (separatorAfter[index])
                verticalLayout->addWidget(makeSeparator(widget_menuWdg, separatorAfter[index]));
        }
        // Takes up spare height so that the buttons stay together at the top. Its 40 pixel hint is
        // part of the height adjustToHeight() measures.
        verticalLayout->addItem(
            new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        verticalLayout_2->addWidget(widget_menuWdg);
        scrollArea->setWidget(scrollAreaWidgetContents_2);
        verticalLayout_3->addWidget(scrollArea);

        pushButton_Down = makeScrollButton(widget, "pushButton_Down");
        verticalLayout_3->addWidget(pushButton_Down);

        gridLayout->addWidget(widget, 0, 0, 1, 1);

        retranslateUi();
        // Must follow both the naming of the buttons and setWidget(): it searches the menu's
        // descendants by object name, and ten tool buttons become descendants only when the scroll
        // area takes the contents.
        QMetaObject::connectSlotsByName(menu);
    }

    // Runs once during setup and again on each language change, so it only overwrites texts and
    // creates nothing.
    void retranslateUi()
    {
        for (const MenuTool &tool : kTools) {
            QToolButton *button = toolButtons[tool.nId - 1];
            button->setText(translated(tool.strCaption));
            if (tool.strToolTip)
                button->setToolTip(translated(tool.strToolTip));
            // Has to come after setText(), which replaces the button's shortcut with the one
            // implied by the caption, or clears it if there is none. Setting it earlier would lose
            // the M, R and S keys.
            if (tool.strShortcut)
                button->setShortcut(QKeySequence(translated(tool.strShortcut)));
        }
    }
};

MenuListWidget::MenuListWidget(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Form>())
{
    initWidgetResources();
    ui->setupUi(this);
    // Works on the finished form: it looks up the buttons as children and uses the scroll area, so
    // it cannot run before setupUi().
    setupMenu();
}

// Defined here because the unique_ptr needs the complete Form to delete it, and the header only
// declares that type.
MenuListWidget::~MenuListWidget() = default;

void MenuListWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && ui)
        ui->retranslateUi();
    QWidget::changeEvent(event);
}

void MenuListWidget::setupMenu()
{
    // Fixed texts of the form, shown only where no style sheet gives the buttons an image.
    ui->pushButton_Up->setText(QStringLiteral("向上"));
    ui->pushButton_Down->setText(QStringLiteral("向下"));
    // Both stay hidden until adjustToHeight() finds that the column does not fit.
    ui->pushButton_Up->hide();
    ui->pushButton_Down->hide();

    // Named so that tests can follow the held scrolling tick by tick.
    m_pUpTimer = new QTimer(this);
    m_pUpTimer->setObjectName(QStringLiteral("MenuListWidgetUpTimer"));
    m_pUpTimer->setInterval(kScrollIntervalMs);
    m_pUpTimer->setSingleShot(false);
    // Ten pixels every 50 ms is about 200 pixels a second while the button is held.
    connect(m_pUpTimer, &QTimer::timeout, this, [this] { scrollBy(-kHeldScrollStep); });
    m_pDownTimer = new QTimer(this);
    m_pDownTimer->setObjectName(QStringLiteral("MenuListWidgetDownTimer"));
    m_pDownTimer->setInterval(kScrollIntervalMs);
    m_pDownTimer->setSingleShot(false);
    connect(m_pDownTimer, &QTimer::timeout, this, [this] { scrollBy(kHeldScrollStep); });

    // The bars are hidden but keep their range and value, which is what scrollBy() works on.
    ui->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Auto-exclusivity works among buttons of one parent, and Object has a different parent from
    // the other tools. The group makes all eleven exclude one another, while the scroll buttons
    // stay out of it and do not disturb the checked tool.
    m_pButtonGroup = new QButtonGroup(this);
    m_pButtonGroup->setExclusive(true);
    int groupId = 0;
    // The search goes depth first in creation order, so Object gets group id 0 and the rest follow
    // in menu order up to 10 for redo. The step between group id and menu id relies on this;
    // creating the buttons in another order would break it.
    const QList<QToolButton *> buttons = findChildren<QToolButton *>();
    for (QToolButton *button : buttons) {
        if (button->objectName().contains(kToolButtonPrefix))
            m_pButtonGroup->addButton(button, groupId++);
    }

    setupHoverIcons();
}

void MenuListWidget::setupHoverIcons()
{
    // Creates the manager once, with the menu as its parent and so its owner.
    if (!m_pHoverIconManager)
        m_pHoverIconManager = new HoverIconManager(this);
    // Each id picks a table row and a button by the same index: id 3 uses row 2 and button 2. The
    // order list must therefore name each id from 1 to 11 once.
    for (int id : kHoverRegistrationOrder) {
        const MenuTool &tool = kTools[static_cast<std::size_t>(id - 1)];
        m_pHoverIconManager->registerButton(ui->toolButtons[static_cast<std::size_t>(id - 1)],
                                            kImageFolder + QLatin1String(tool.strNormalImage),
                                            kImageFolder + QLatin1String(tool.strHoverImage),
                                            kToolIconSide, kToolIconSide);
    }
}

void MenuListWidget::setMenuButtonEnabled(const int &id, const bool &enabled)
{
    // Id 3 passes and reaches group id 2, the create button; 0 and 12 are dropped here before any
    // lookup.
    if (id < 1 || id > kToolCount)
        return;
    if (QAbstractButton *button = menuButton(id - 1))
        button->setEnabled(enabled);
}

void MenuListWidget::setAllMenuButtonsEnabled(bool enabled)
{
    for (int id = 1; id <= kToolCount; ++id)
        setMenuButtonEnabled(id, enabled);
}

// Disabling a parent disables its children, but a child disabled on its own stays so when the
// parent comes back. Hence the buttons are set one by one as well, and enabling the menu also
// undoes earlier setMenuButtonEnabled(id, false) calls.
void MenuListWidget::setMenuEnabled(bool enabled)
{
    setEnabled(enabled);
    setAllMenuButtonsEnabled(enabled);
}

// With tool buttons at their 56 pixel minimum the scrolled part measures 10 * 56 + 3 separators +
// 40 of spacer = 603, and Object makes it 659. Given 700 pixels the menu becomes 659 + 20 = 679
// tall and the scroll area may reach 603. Given 500, the scroll buttons appear and the scroll area
// is limited to 500 - 56 less their two heights.
void MenuListWidget::adjustToHeight(int availableHeight)
{
    const int objectHeight = naturalHeight(ui->MenuBtn_Object);
    int contentHeight = objectHeight;
    for (int index = 0; index < ui->verticalLayout_2->count(); ++index) {
        if (const QWidget *item = ui->verticalLayout_2->itemAt(index)->widget())
            contentHeight += naturalHeight(item);
    }

    if (contentHeight > availableHeight) {
        ui->pushButton_Up->show();
        ui->pushButton_Down->show();
        resize(width(), availableHeight);
        ui->scrollArea->setMaximumHeight(availableHeight - objectHeight
                                         - naturalHeight(ui->pushButton_Up)
                                         - naturalHeight(ui->pushButton_Down));
    } else {
        ui->pushButton_Up->hide();
        ui->pushButton_Down->hide();
        resize(width(), contentHeight + kBottomRoom);
        ui->scrollArea->setMaximumHeight(contentHeight - objectHeight);
    }
}

QToolButton *MenuListWidget::objectButton() const
{
    return ui->MenuBtn_Object;
}

QAbstractButton *MenuListWidget::menuButton(int groupId) const
{
    return m_pButtonGroup->button(groupId);
}

// Unlike emitButtonClicked(), this sends the button's real position for undo and redo too.
void MenuListWidget::sltToolButtonClicked()
{
    QAbstractButton *checked = m_pButtonGroup->checkedButton();
    if (!checked)
        return;
    // Listeners answer menu ids, which are one above the group ids.
    emit sigMenubuttonClickedById(m_pButtonGroup->id(checked) + 1,
                                  checked->mapToGlobal(QPoint(0, 0)));
}

void MenuListWidget::sltCloseMenuCheckable(const QString &dlgName)
{
    for (const MenuTool &tool : kTools) {
        if (dlgName != QLatin1String(tool.strDialogName))
            continue;
        // An exclusive group refuses to uncheck its checked button.
        m_pButtonGroup->setExclusive(false);
        // setChecked() emits no clicked signal, so listeners get no menu id from this. If the
        // button was not checked, nothing changes and another checked tool stays as it is.
        ui->toolButtons[static_cast<std::size_t>(tool.nId - 1)]->setChecked(false);
        m_pButtonGroup->setExclusive(true);
        return;
    }
}

void MenuListWidget::scrollBy(int step)
{
    QScrollBar *bar = ui->scrollArea->verticalScrollBar();
    // setValue() keeps the value within the bar's range, so steps past either end simply stop
    // there.
    bar->setValue(bar->value() + step);
}

// Expects an id from 1 to 11, as the slots below pass, and does not check it. Id 4 sends the
// top-left corner of button 3 in the array; ids 10 and 11 send (0, 0).
void MenuListWidget::emitButtonClicked(int id)
{
    const QToolButton *button = ui->toolButtons[static_cast<std::size_t>(id - 1)];
    const QPoint globalPos = id <= kLastPlacedId ? button->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    emit sigMenubuttonClickedById(id, globalPos);
}

// The jump makes a short tap move the column at once; the timer then adds steps. Holding for about
// 200 ms scrolls 30 + 4 * 10 = 70 pixels, unless the top is reached first.
void MenuListWidget::on_pushButton_Up_pressed()
{
    scrollBy(-kScrollJump);
    m_pUpTimer->start();
}

void MenuListWidget::on_pushButton_Down_pressed()
{
    scrollBy(kScrollJump);
    m_pDownTimer->start();
}

// Ends the repetition; without it the repeating timer would go on scrolling after the button is
// let go.
void MenuListWidget::on_pushButton_Up_released()
{
    if (m_pUpTimer->isActive())
        m_pUpTimer->stop();
}

void MenuListWidget::on_pushButton_Down_released()
{
    if (m_pDownTimer->isActive())
        m_pDownTimer->stop();
}

// Bound by name only, as are the other on_ slots: renaming the slot or its button would still
// compile but cut the connection. The number passed must match the button's nId in kTools.
void MenuListWidget::on_MenuBtn_Object_clicked()
{
    emitButtonClicked(1);
}

void MenuListWidget::on_MenuBtn_Add_clicked()
{
    emitButtonClicked(2);
}

void MenuListWidget::on_MenuBtn_Create_clicked()
{
    emitButtonClicked(3);
}

void MenuListWidget::on_MenuBtn_Move_clicked()
{
    qCDebug(lcWidgets) << "MenuListWidget::on_MenuBtn_Move_clicked";
    emitButtonClicked(4);
}

void MenuListWidget::on_MenuBtn_Rotation_clicked()
{
    emitButtonClicked(5);
}

void MenuListWidget::on_MenuBtn_Scale_clicked()
{
    emitButtonClicked(6);
}

void MenuListWidget::on_MenuBtn_Array_clicked()
{
    emitButtonClicked(7);
}

void MenuListWidget::on_MenuBtn_Track_clicked()
{
    emitButtonClicked(8);
}

void MenuListWidget::on_MenuBtn_Mirror_clicked()
{
    emitButtonClicked(9);
}

void MenuListWidget::on_MenuBtn_Undo_clicked()
{
    emitButtonClicked(10);
}

void MenuListWidget::on_MenuBtn_Redo_clicked()
{
    emitButtonClicked(11);
}
