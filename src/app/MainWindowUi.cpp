#include "internal/MainWindowUi.h"

#include "internal/HomeWidget.h"

#include <control/ControlWidget.h>

#include <QCoreApplication>
#include <QIcon>
#include <QMetaObject>

namespace {

QPushButton *makeButton(QWidget *parent, const char *name, int width, bool checkable)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(width, 40);
    button->setCheckable(checkable);
    button->setAutoExclusive(checkable);
    return button;
}

QAction *makeAction(QMainWindow *window, const char *name, const char *icon = nullptr)
{
    auto *action = new QAction(window);
    action->setObjectName(QLatin1String(name));
    if (icon)
        action->setIcon(QIcon(QLatin1String(icon)));
    return action;
}

QWidget *makePage(QWidget *page, const char *name)
{
    page->setObjectName(QLatin1String(name));
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return page;
}

} // namespace

void Ui_MainWindow::setupUi(QMainWindow *window, ProjectManager &project)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(1000, 900);
    window->setMinimumSize(0, 0);
    window->setWindowIcon(QIcon(QStringLiteral(":/images/logo.png")));

    actionNew = makeAction(window, "actionNew", ":/images/menu/iconNew.svg");
    actionOpen = makeAction(window, "actionOpen", ":/images/menu/iconOpen.svg");
    actionSave = makeAction(window, "actionSave", ":/images/menu/iconSave.svg");
    actionSaveAs = makeAction(window, "actionSaveAs", ":/images/menu/iconSave.svg");
    actionMaterialLib =
        makeAction(window, "actionMaterialLib", ":/images/menu/icoMaterialLib.svg");
    actionCutterLib = makeAction(window, "actionCutterLib", ":/images/menu/iconCutterLib.svg");
    actionEnglish = makeAction(window, "actionEnglish", ":/images/menu/iconEn.svg");
    actionChinese = makeAction(window, "actionChinese", ":/images/menu/iconCN.svg");
    actionChineseT = makeAction(window, "actionChineseT", ":/images/menu/iconChineseT.svg");
    actionJapanese = makeAction(window, "actionJapanese", ":/images/menu/iconJapanese.svg");
    actionScale100 = makeAction(window, "actionScale100");
    actionScale125 = makeAction(window, "actionScale125");
    actionScale150 = makeAction(window, "actionScale150");
    actionScale175 = makeAction(window, "actionScale175");
    actionScale200 = makeAction(window, "actionScale200");
    actionGuide = makeAction(window, "actionGuide", ":/images/menu/iconGuide.svg");
    actionWiki = makeAction(window, "actionWiki", ":/images/menu/iconWiki.svg");
    actionDiscord = makeAction(window, "actionDiscord", ":/images/menu/iconDiscord.svg");
    actionFB = makeAction(window, "actionFB", ":/images/menu/iconFB.svg");
    actionAbout = makeAction(window, "actionAbout", ":/images/menu/iconAbout.svg");
    actionDark = makeAction(window, "actionDark");
    actionLight = makeAction(window, "actionLight");
    actionSystemTheme = makeAction(window, "actionSystemTheme");
    actionQuit = makeAction(window, "actionQuit");
    actionRftTools = makeAction(window, "actionRftTools");
    actionWorkbench = makeAction(window, "actionWorkbench");
    actionWorkbench->setCheckable(true);

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    centralWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    widgetTitleBtn = new QWidget(centralWidget);
    widgetTitleBtn->setObjectName(QStringLiteral("widgetTitleBtn"));
    horizontalLayout_2 = new QHBoxLayout(widgetTitleBtn);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 1);

    btnHome = makeButton(widgetTitleBtn, "btnHome", 40, true);
    btnHome->setFlat(false);
    btnHome->setChecked(true);
    btnProjectMenu = makeButton(widgetTitleBtn, "btnProjectMenu", 40, false);
    btnDesign = makeButton(widgetTitleBtn, "btnDesign", 165, true);
    btnPriview = makeButton(widgetTitleBtn, "btnPriview", 165, true);
    btnControl = makeButton(widgetTitleBtn, "btnControl", 165, true);
    horizontalLayout_2->addWidget(btnHome);
    horizontalLayout_2->addWidget(btnProjectMenu);
    horizontalLayout_2->addWidget(btnDesign);
    horizontalLayout_2->addWidget(btnPriview);
    horizontalLayout_2->addWidget(btnControl);
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_2->addItem(horizontalSpacer);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(12);
    btnSave = makeButton(widgetTitleBtn, "btnSave", 40, false);
    btnSetting = makeButton(widgetTitleBtn, "btnSetting", 40, false);
    btnMessage = makeButton(widgetTitleBtn, "btnMessage", 40, false);
    btnHelp = makeButton(widgetTitleBtn, "btnHelp", 40, false);
    horizontalLayout->addWidget(btnSave);
    horizontalLayout->addWidget(btnSetting);
    horizontalLayout->addWidget(btnMessage);
    horizontalLayout->addWidget(btnHelp);
    horizontalLayout_2->addLayout(horizontalLayout);
    verticalLayout->addWidget(widgetTitleBtn);

    stackedWidget = new QStackedWidget(centralWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The pages are made without a parent; the stack takes them over.
    widgetHome = new HomeWidget(project);
    stackedWidget->addWidget(makePage(widgetHome, "widgetHome"));
    widgetPriview = new QWidget();
    stackedWidget->addWidget(makePage(widgetPriview, "widgetPriview"));
    widgetControl = new ControlWidget();
    stackedWidget->addWidget(makePage(widgetControl, "widgetControl"));
    verticalLayout->addWidget(stackedWidget);

    window->setCentralWidget(centralWidget);
    retranslateUi(window);
    stackedWidget->setCurrentIndex(0);
    QMetaObject::connectSlotsByName(window);
}

void Ui_MainWindow::retranslateUi(QMainWindow *window)
{
    window->setWindowTitle(QCoreApplication::translate("MainWindow", "FenrikStudio"));
    actionNew->setText(QCoreApplication::translate("MainWindow", "New"));
    actionNew->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    actionOpen->setText(QCoreApplication::translate("MainWindow", "Open"));
    actionOpen->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    actionSave->setText(QCoreApplication::translate("MainWindow", "Save"));
    actionSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    actionSaveAs->setText(QCoreApplication::translate("MainWindow", "SaveAs"));
    actionSaveAs->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    actionMaterialLib->setText(QCoreApplication::translate("MainWindow", "Material Lib"));
    actionMaterialLib->setToolTip(QCoreApplication::translate("MainWindow", "MaterialLib"));
    actionCutterLib->setText(QCoreApplication::translate("MainWindow", "Tool Lib"));
    actionEnglish->setText(QCoreApplication::translate("MainWindow", "English"));
    actionChinese->setText(QCoreApplication::translate("MainWindow", "Simplified Chinese"));
    actionChinese->setToolTip(QCoreApplication::translate("MainWindow", "Simplified Chinese"));
    actionChineseT->setText(QCoreApplication::translate("MainWindow", "Traditional Chinese"));
    actionChineseT->setToolTip(QCoreApplication::translate("MainWindow", "Traditional Chinese"));
    actionJapanese->setText(QCoreApplication::translate("MainWindow", "Japanese"));
    actionScale100->setText(QCoreApplication::translate("MainWindow", "100%"));
    actionScale125->setText(QCoreApplication::translate("MainWindow", "125%"));
    actionScale125->setToolTip(QCoreApplication::translate("MainWindow", "125%"));
    actionScale150->setText(QCoreApplication::translate("MainWindow", "150%"));
    actionScale175->setText(QCoreApplication::translate("MainWindow", "175%"));
    actionScale175->setToolTip(QCoreApplication::translate("MainWindow", "175%"));
    actionScale200->setText(QCoreApplication::translate("MainWindow", "200%"));
    actionScale200->setToolTip(QCoreApplication::translate("MainWindow", "200%"));
    actionGuide->setText(QCoreApplication::translate("MainWindow", "Guide"));
    actionWiki->setText(QCoreApplication::translate("MainWindow", "Wiki"));
    actionDiscord->setText(QCoreApplication::translate("MainWindow", "Discord"));
    actionFB->setText(QCoreApplication::translate("MainWindow", "FB"));
    actionAbout->setText(QCoreApplication::translate("MainWindow", "About"));
    actionDark->setText(QCoreApplication::translate("MainWindow", "Dark"));
    actionLight->setText(QCoreApplication::translate("MainWindow", "Light"));
    actionSystemTheme->setText(QCoreApplication::translate("MainWindow", "System"));
    actionQuit->setText(QCoreApplication::translate("MainWindow", "Quit"));
    // Alt+F4 too: without a window manager that binds it, the key reaches the program.
    actionQuit->setShortcuts(
        {QKeySequence(QKeySequence::Quit), QKeySequence(QStringLiteral("Alt+F4"))});
    btnDesign->setText(QCoreApplication::translate("MainWindow", "CAM"));
    btnPriview->setText(QCoreApplication::translate("MainWindow", "Preview"));
    btnControl->setText(QCoreApplication::translate("MainWindow", "Device"));
    if (menuProject)
        menuProject->setTitle(QCoreApplication::translate("MainWindow", "Project"));
    if (menuLanguage)
        menuLanguage->setTitle(QCoreApplication::translate("MainWindow", "Language"));
    if (menuDisplayScale)
        menuDisplayScale->setTitle(QCoreApplication::translate("MainWindow", "Display Scale"));
    if (menuDeveloper)
        menuDeveloper->setTitle(QCoreApplication::translate("MainWindow", "Developer Tools"));
    actionRftTools->setText(QCoreApplication::translate("MainWindow", "RFT Tag Tools..."));
    actionWorkbench->setText(QCoreApplication::translate("MainWindow", "Diagnostics Workbench"));
    actionWorkbench->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+D")));
}
