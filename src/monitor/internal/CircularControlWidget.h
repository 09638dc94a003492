#pragma once

#include <QWidget>

#include <string>

class QComboBox;
class QPushButton;

// The jog pad: X and Y in both directions around a home button, Z up and down, and the
// step. Each press asks for one relative jog of the chosen step; the pad sends nothing
// itself. The step list holds its distances as item data, so a translated text never
// changes how far the machine moves.
class CircularControlWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CircularControlWidget(QWidget *parent = nullptr);

    // Millimetres of the selected step.
    double currentStep() const;
    // Selects the step of that distance; false when the list has none.
    bool selectStep(double step);

signals:
    // direction: "X+", "X-", "Y+", "Y-", "Z+" or "Z-".
    void sigSetJog(std::string direction, double step, bool isRotaryAxis = false);
    void sigSetHomeAllAxes();

protected:
    void changeEvent(QEvent *event) override;

private:
    QPushButton *addJogButton(const char *objectName, const char *direction);
    void retranslate();

    QComboBox *stepBox = nullptr;
    QPushButton *homeButton = nullptr;
};
