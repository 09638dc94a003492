#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class SignAwareDoubleSpinBox;

// The program's number field: a decimal spin box with a unit text ("mm" by default) drawn inside
// its right end, an optional direction text or picture inside its left end, optional refusal of
// negative values, a "-" placeholder for a field without a value, and a mouse wheel that only
// steps a focused field. All children are owned through the widget tree. GUI thread only.
class UnitDoubleSpinBox : public QWidget
{
    Q_OBJECT

public:
    explicit UnitDoubleSpinBox(QWidget *parent = nullptr);
    ~UnitDoubleSpinBox() override;

    // Stores the range; the editor's minimum is raised to 0 while negatives are not allowed.
    void setRange(double min, double max);
    // Values outside 0..9 are ignored.
    void setDecimals(int n);
    int decimals() const;
    // Steps of 0 or less are ignored.
    void setSingleStep(double step);
    double singleStep() const;
    void setValue(double value);
    double value() const;

    // The value as fixed-point text with the current decimals.
    QString valueText() const;
    // "-" empties the field and shows a dash at its left end (no value to show); any other
    // text is parsed as a number, 0 when it does not parse, then clamped to the range.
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

    // Short prefix inside the left end, such as an axis letter; empty hides it.
    void setDirectionText(const QString &text);
    // Picture (16 by 16, usually a resource path) inside the left end; empty hides it.
    void setDirectionIcon(const QString &imagePath);
    // Pixels added to the direction label's vertical position from its next placing on.
    void setDirectionOffset(int offset);

signals:
    void valueChanged(double value);
    // The value truncated toward zero.
    void valueChanged(int value);
    // Declared for connections only; never emitted.
    void valueChanged(const QString &text);
    void editingFinished();
    // The value as fixed-point text with the current decimals.
    void textChanged(const QString &text);
    // Return was pressed: the text has been committed and the field has lost focus.
    void returnPress();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeUnitLabel();
    void placeDirectionLabel();
    void applyInnerRange();
    void showDirectionLabel(bool show);
    void onInnerValueChanged(double value);
    void onReturnPressed();

    SignAwareDoubleSpinBox *doubleSpinBox = nullptr;
    QLabel *unitLabel = nullptr;
    QLabel *directionLabel = nullptr;
    QString strUnitText;
    int nDecimals = 2;
    double dMinimum;
    double dMaximum;
    bool bAllowNegative = true;
    bool bButtonsVisible = false;
    int nDirectionOffset = 0;
};
