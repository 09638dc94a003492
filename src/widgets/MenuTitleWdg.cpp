/*
 * Provides a title bar of fixed height with a caption, a small close button and a thin line
 * beneath. Form::setupUi() builds the widgets and connects the close button by name; the setters
 * then change the title row. A click on the button only emits sigCloseWindow(), so whoever listens
 * decides what to close.
 */
#include "MenuTitleWdg.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kBarHeight = 48;
constexpr int kInitialWidth = 333;
constexpr int kCloseButtonSide = 20;

} // namespace

struct MenuTitleWdg::Form
{
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *lab_MenuTitle = nullptr;
    QPushButton *btnImgCloseWindow = nullptr;
    QLabel *label_line = nullptr;

    void setupUi(QWidget *host)
    {
        if (host->objectName().isEmpty())
            host->setObjectName(QStringLiteral("MenuTitleWdg"));
        host->resize(kInitialWidth, kBarHeight);
        // Equal minimum and maximum height hold the bar at 48 pixels while its width stays free.
        host->setMinimumSize(QSize(0, kBarHeight));
        host->setMaximumSize(QSize(QWIDGETSIZE_MAX, kBarHeight));

        verticalLayout = new QVBoxLayout(host);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        // With this gap and the 1 pixel line, 48 - 12 - 1 = 35 pixels remain for the title row.
        verticalLayout->setSpacing(12);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        // -1 keeps the layout's own default for top and bottom.
        horizontalLayout->setContentsMargins(0, -1, 0, -1);

        lab_MenuTitle = new QLabel(host);
        lab_MenuTitle->setObjectName(QStringLiteral("lab_MenuTitle"));
        horizontalLayout->addWidget(lab_MenuTitle);

        btnImgCloseWindow = new QPushButton(host);
        btnImgCloseWindow->setObjectName(QStringLiteral("btnImgCloseWindow"));
        btnImgCloseWindow->setMaximumSize(QSize(kCloseButtonSide, kCloseButtonSide));
        horizontalLayout->addWidget(btnImgCloseWindow);

        verticalLayout->addLayout(horizontalLayout);

        label_line = new QLabel(host);
        label_line->setObjectName(QStringLiteral("label_line"));
        label_line->setMaximumSize(QSize(QWIDGETSIZE_MAX, 1));
        label_line->setStyleSheet(QStringLiteral("background-color: rgb(229, 231, 233);"));
        verticalLayout->addWidget(label_line);

        lab_MenuTitle->setText(MenuTitleWdg::tr("Title"));
        // Runs last because it finds the close button by its object name, which must match the
        // slot's name.
        QMetaObject::connectSlotsByName(host);
    }
};

MenuTitleWdg::MenuTitleWdg(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Form>())
{
    ui->setupUi(this);
}

MenuTitleWdg::~MenuTitleWdg() = default;

void MenuTitleWdg::setTitle(const QString &title)
{
    ui->lab_MenuTitle->setText(title);
}

QString MenuTitleWdg::title() const
{
    return ui->lab_MenuTitle->text();
}

// Hides the QWidget method of the same name and moves only the title row, so the line below keeps
// the full width. A call through a QWidget pointer reaches the base version instead.
void MenuTitleWdg::setContentsMargins(int left, int top, int right, int bottom)
{
    ui->horizontalLayout->setContentsMargins(left, top, right, bottom);
}

void MenuTitleWdg::setCloseButtonVisible(const bool &visible)
{
    ui->btnImgCloseWindow->setVisible(visible);
}

// The layout stays owned by the bar. Widgets a caller adds to it become children of the bar and
// share the row's margins.
QHBoxLayout *MenuTitleWdg::titleLayout() const
{
    return ui->horizontalLayout;
}

void MenuTitleWdg::on_btnImgCloseWindow_clicked()
{
    emit sigCloseWindow();
}
