#pragma once

#include <widgets/BaseRoundedWgt.h>

class QRadioButton;
class UnitDoubleSpinBox;

// The array dialog of the work area's left menu: copies of the selection on a grid of columns
// and rows ("Custom") or as many as fit on the stock ("Filling Stock"), the spacing being the
// gap between neighbours; each OK one undoable step through the work-area controller. GUI
// thread only.
class ArrayDlg : public BaseRoundedWgt
{
    Q_OBJECT

public:
    explicit ArrayDlg(QWidget *parent = nullptr);
    ~ArrayDlg() override;

    UnitDoubleSpinBox *gapField(int axis) const { return axis == 0 ? m_gapX : m_gapY; }
    UnitDoubleSpinBox *countField(int axis) const { return axis == 0 ? m_columns : m_rows; }
    QRadioButton *customButton() const { return m_custom; }
    QRadioButton *fillButton() const { return m_fill; }

signals:
    void sigcloseBtnCheckable(QString dlgName);

public slots:
    void on_btnArrayOK_clicked();
    void sltCloseWindow();

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void on_rbnFillStock_clicked();
    void on_rbnCustom_clicked();

private:
    UnitDoubleSpinBox *m_gapX = nullptr;
    UnitDoubleSpinBox *m_gapY = nullptr;
    UnitDoubleSpinBox *m_columns = nullptr;
    UnitDoubleSpinBox *m_rows = nullptr;
    QRadioButton *m_custom = nullptr;
    QRadioButton *m_fill = nullptr;
};
