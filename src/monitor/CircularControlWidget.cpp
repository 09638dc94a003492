/*
 * Builds a pad of direction buttons around a home button, with a step list below, and turns clicks
 * into signals; it sends nothing to a machine itself. The list's item data holds each step in mm
 * as a double, while its text is only a label that retranslate rebuilds. The constructor therefore
 * fills the data first, then selects the default and sets the texts.
 */
#include "internal/CircularControlWidget.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QPushButton>

#include <cmath>

namespace {

// Steps in mm, largest first; the pad starts on a small one.
constexpr double kSteps[] = {10.0, 5.0, 1.0, 0.5, 0.1, 0.05, 0.01, 0.005};
// Has to equal an entry of kSteps, or selectStep finds no match and the box stays on its first
// entry, 10 mm.
constexpr double kDefaultStep = 1.0;

} // namespace

CircularControlWidget::CircularControlWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CircularControlWidget"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(addJogButton("btnJogYPlus", "Y+"), 0, 1);
    grid->addWidget(addJogButton("btnJogXMinus", "X-"), 1, 0);
    grid->addWidget(addJogButton("btnJogXPlus", "X+"), 1, 2);
    grid->addWidget(addJogButton("btnJogYMinus", "Y-"), 2, 1);
    grid->addWidget(addJogButton("btnJogZPlus", "Z+"), 0, 3);
    grid->addWidget(addJogButton("btnJogZMinus", "Z-"), 2, 3);
    homeButton = new QPushButton(this);
    homeButton->setObjectName(QStringLiteral("btnJogHome"));
    connect(homeButton, &QPushButton::clicked, this, [this] { emit sigSetHomeAllAxes(); });
    grid->addWidget(homeButton, 1, 1);
    stepBox = new QComboBox(this);
    stepBox->setObjectName(QStringLiteral("cmbJogStep"));
    for (double step : kSteps)
        stepBox->addItem(QString(), step);
    grid->addWidget(stepBox, 3, 0, 1, 4);
    selectStep(kDefaultStep);
    retranslate();
}

double CircularControlWidget::currentStep() const
{
    return stepBox->currentData().toDouble();
}

// A step that is not in the list leaves the selection unchanged and returns false.
bool CircularControlWidget::selectStep(double step)
{
    for (int i = 0; i < stepBox->count(); ++i) {
        // The tolerance absorbs rounding in a computed step; even the closest entries, 0.005 and
        // 0.01, are much further apart.
        if (std::abs(stepBox->itemData(i).toDouble() - step) < 1e-9) {
            stepBox->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

QPushButton *CircularControlWidget::addJogButton(const char *objectName, const char *direction)
{
    auto *button = new QPushButton(QString::fromLatin1(direction), this);
    button->setObjectName(QString::fromLatin1(objectName));
    const std::string text(direction);
    // The lambda owns its copy of the direction, and reads the step at the click, not when the
    // button is built.
    connect(button, &QPushButton::clicked, this,
            [this, text] { emit sigSetJog(text, currentStep(), false); });
    return button;
}

void CircularControlWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CircularControlWidget::retranslate()
{
    homeButton->setText(tr("Home"));
    homeButton->setToolTip(tr("Home all axes"));
    for (int i = 0; i < stepBox->count(); ++i)
        stepBox->setItemText(i, tr("%1 mm").arg(stepBox->itemData(i).toDouble()));
    stepBox->setToolTip(tr("Jog step"));
}
