#pragma once

#include <QAction>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

class ControlWidget;
class HomeWidget;
class ProjectManager;

// The main window's form, built in code. Object names are fixed: tests, style sheets and the
// by-name slot connections rely on them. Widgets are owned by the window.
class Ui_MainWindow
{
public:
    QWidget *centralWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *widgetTitleBtn = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *btnHome = nullptr;
    QPushButton *btnProjectMenu = nullptr;
    QPushButton *btnDesign = nullptr;
    QPushButton *btnPriview = nullptr;
    QPushButton *btnControl = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnSetting = nullptr;
    QPushButton *btnMessage = nullptr;
    QPushButton *btnHelp = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    HomeWidget *widgetHome = nullptr;
    QWidget *widgetPriview = nullptr;
    ControlWidget *widgetControl = nullptr;

    QAction *actionNew = nullptr;
    QAction *actionOpen = nullptr;
    QAction *actionSave = nullptr;
    QAction *actionSaveAs = nullptr;
    QAction *actionMaterialLib = nullptr;
    QAction *actionCutterLib = nullptr;
    QAction *actionEnglish = nullptr;
    QAction *actionChinese = nullptr;
    QAction *actionChineseT = nullptr;
    QAction *actionJapanese = nullptr;
    QAction *actionScale100 = nullptr;
    QAction *actionScale125 = nullptr;
    QAction *actionScale150 = nullptr;
    QAction *actionScale175 = nullptr;
    QAction *actionScale200 = nullptr;
    QAction *actionGuide = nullptr;
    QAction *actionWiki = nullptr;
    QAction *actionDiscord = nullptr;
    QAction *actionFB = nullptr;
    QAction *actionAbout = nullptr;
    QAction *actionDark = nullptr;
    QAction *actionLight = nullptr;
    QAction *actionSystemTheme = nullptr;
    // The developer tools of the Settings menu.
    QAction *actionRftTools = nullptr;
    QAction *actionWorkbench = nullptr;
    // Lives on the window only, in no menu: Ctrl+Q and Alt+F4.
    QAction *actionQuit = nullptr;

    QMenu *menuProject = nullptr;
    QMenu *menuSetting = nullptr;
    QMenu *menuLanguage = nullptr;
    QMenu *menuDisplayScale = nullptr;
    QMenu *menuDeveloper = nullptr;
    QMenu *menuHelp = nullptr;

    // Builds the widgets and actions on `window` (page 0 current) and sets their texts; the
    // home page lists the recent files of `project`.
    void setupUi(QMainWindow *window, ProjectManager &project);
    void retranslateUi(QMainWindow *window);
};
