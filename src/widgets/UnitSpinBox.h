#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QSpinBox;

// Integer twin of UnitDoubleSpinBox: a spin box with a unit text ("mm" by default) inside its
// right end and a mouse wheel that only steps a focused field. Unlike the decimal box it takes
// no negatives until allowed, has no "-" placeholder and no Return handling. Children are owned
// through the widget tree. GUI thread only.
class UnitSpinBox : public QWidget
{
    Q_OBJECT

public:
    explicit UnitSpinBox(QWidget *parent = nullptr);
    ~UnitSpinBox() override;

    // Stores the range; the editor's minimum is raised to 0 while negatives are not allowed.
    void setRange(int min, int max);
    // Steps of 0 or less are ignored.
    void setSingleStep(int step);
    int singleStep() const;
    void setValue(int value);
    int value() const;

    QString valueText() const;
    // Parsed as a decimal integer; 0 when it does not parse (so "7.9" gives 0), then clamped.
    void setValueText(const QString &text);

    void setUnitText(const QString &text);
    QString unitText() const;
    // Length-unit code: 0 m, 1 cm, 2 mm; other codes give no unit text.
    void setUnitType(int code);
    static QString unitTypeText(int code);

    // Forbidding negatives also moves a negative value to 0.
    void setAllowNegative(bool allow);
    bool allowNegative() const;
    void setButtonsVisible(bool visible);

    // The direction label starts hidden and these leave its visibility alone.
    void setDirectionText(const QString &text);
    QString directionText() const;
    void setDirectionIcon(const QString &imagePath);
    void setDirectionOffset(int offset);

signals:
    void valueChanged(int value);
    void editingFinished();
    // The value as decimal text.
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeUnitLabel();
    void placeDirectionLabel();
    void applyInnerRange();

    QSpinBox *spinBox = nullptr;
    QLabel *unitLabel = nullptr;
    QLabel *directionLabel = nullptr;
    QString strUnitText;
    int nMinimum;
    int nMaximum;
    bool bAllowNegative = false;
    bool bButtonsVisible = false;
    int nDirectionOffset = 0;
};
