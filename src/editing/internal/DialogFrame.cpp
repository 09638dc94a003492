/*
 * Holds the frame pieces the edit dialogs share, as free functions without state; the widgets they
 * create belong to the parent passed in.
 */
#include "internal/DialogFrame.h"

#include <widgets/MenuTitleWdg.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace editing {

MenuTitleWdg *addTitleBar(QWidget *dialog, QVBoxLayout *layout, const QString &title, int height)
{
    auto *bar = new MenuTitleWdg(dialog);
    bar->setObjectName(QStringLiteral("titleWdg"));
    bar->setFixedHeight(height);
    bar->setTitle(title);
    layout->addWidget(bar);
    return bar;
}

// Call it from the dialog's paintEvent only, since it opens a painter on the widget.
void paintStyledBackground(QWidget *dialog)
{
    QStyleOption option;
    option.initFrom(dialog);
    QPainter painter(dialog);
    dialog->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, dialog);
}

UnitDoubleSpinBox *axisField(QWidget *parent, const QString &objectName, const QString &axis)
{
    auto *field = new UnitDoubleSpinBox(parent);
    field->setObjectName(objectName);
    field->setMinimumSize(248, 32);
    field->setMaximumHeight(32);
    field->setDirectionText(axis);
    return field;
}

// Reads the text, not the stored value, so hidden decimals are dropped. Text that is no number
// gives 0.
float shownValue(const UnitDoubleSpinBox *field)
{
    return field->valueText().toFloat();
}

} // namespace editing
