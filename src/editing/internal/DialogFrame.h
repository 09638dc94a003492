#pragma once

// What every edit dialog's frame shares: the title bar in the top row of its layout and the
// style sheet's background painted behind it.

#include <QString>

class MenuTitleWdg;
class QVBoxLayout;
class QWidget;
class UnitDoubleSpinBox;

namespace editing {

// A title bar named titleWdg of that height at the top of the layout.
MenuTitleWdg *addTitleBar(QWidget *dialog, QVBoxLayout *layout, const QString &title, int height);

// Paints PE_Widget of the current style over the dialog.
void paintStyledBackground(QWidget *dialog);

// A field of at least 248 x 32 px, at most 32 px high, with the axis letter on its left.
UnitDoubleSpinBox *axisField(QWidget *parent, const QString &objectName, const QString &axis);

// The value as the field shows it (fixed notation with its decimals), as the dialogs hand on.
float shownValue(const UnitDoubleSpinBox *field);

} // namespace editing
