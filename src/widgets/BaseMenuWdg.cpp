/*
 * Builds a title bar of fixed height with a label and a close button in one row. The constructor
 * has Ui create the children, which the form then owns, and setTitle() replaces the placeholder
 * caption.
 */
#include "internal/BaseMenuWdg.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>

struct BaseMenuWdg::Ui
{
    static constexpr int kWidth = 302;
    static constexpr int kHeight = 45;

    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label_title = nullptr;
    QPushButton *btn_close = nullptr;

    void setupUi(QWidget *form)
    {
        // A name given before the set-up is kept.
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("BaseMenuWdg"));
        form->resize(kWidth, kHeight);
        // The margins below ask for more as a window, where the style's bottom margin is
        // larger than inside a page: the bar keeps its height either way.
        form->setFixedHeight(kHeight);
        horizontalLayout = new QHBoxLayout(form);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        // -1 keeps the style's own bottom margin.
        horizontalLayout->setContentsMargins(16, 16, 16, -1);
        label_title = new QLabel(form);
        label_title->setObjectName(QStringLiteral("label_title"));
        horizontalLayout->addWidget(label_title);
        btn_close = new QPushButton(form);
        btn_close->setObjectName(QStringLiteral("btn_close"));
        btn_close->setMaximumSize(QSize(20, 20));
        horizontalLayout->addWidget(btn_close);

        // Comes after the children exist, since it writes to them. A later call would put the
        // placeholder title back over one set by setTitle().
        retranslateUi(form);
        // Finds the children by object name, so it runs after all names are set.
        QMetaObject::connectSlotsByName(form);
    }

    void retranslateUi(QWidget *form)
    {
        form->setWindowTitle(QCoreApplication::translate("BaseMenuWdg", "Form"));
        label_title->setText(QCoreApplication::translate("BaseMenuWdg", "Title"));
        btn_close->setText(QCoreApplication::translate("BaseMenuWdg", "×"));
    }
};

BaseMenuWdg::BaseMenuWdg(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui>())
{
    ui->setupUi(this);
}

// Defined here, where Ui is a complete type, as the unique_ptr needs that to delete it.
BaseMenuWdg::~BaseMenuWdg() = default;

void BaseMenuWdg::setTitle(const QString &text)
{
    ui->label_title->setText(text);
}
