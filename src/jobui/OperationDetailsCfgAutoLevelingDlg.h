#pragma once

#include <QDialog>

class CusComboBox;
class MenuTitleWdg;
class QLabel;
class QPushButton;

// The grid of the automatic bed levelling before a job: points along X and Y and the clearance
// height, over the area of the loaded program, with the distance between neighbouring points.
// The choice lives only in the drop-downs; OK reports it through sigUpdateLevelingConfig and
// Cancel emits sigCloseMaskLayer. GUI thread only.
class OperationDetailsCfgAutoLevelingDlg : public QDialog
{
    Q_OBJECT

public:
    explicit OperationDetailsCfgAutoLevelingDlg(QWidget *parent = nullptr);
    ~OperationDetailsCfgAutoLevelingDlg() override;

    // Work coordinates, mm.
    void setLevelingArea(double xMin, double yMin, double xMax, double yMax);

signals:
    // nHeight in whole mm.
    void sigUpdateLevelingConfig(int nx, int ny, int nHeight);
    void sigCloseMaskLayer();

private slots:
    void on_btnTxtMain_AutoLeveling_OK_clicked();
    void on_pushButton_AutoLeveling_Cancel_clicked();
    void on_comboBox_Ponints_X_currentIndexChanged(const QString &arg1);
    void on_comboBox_Ponints_Y_currentIndexChanged(const QString &arg1);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    double m_dXMin = 0;
    double m_dYMin = 0;
    double m_dXMax = 0;
    double m_dYMax = 0;
    MenuTitleWdg *widget_title = nullptr;
    QLabel *label_ClearanceHeight = nullptr;
    CusComboBox *comboBox_ClearanceHeight = nullptr;
    CusComboBox *comboBox_Ponints_X = nullptr;
    CusComboBox *comboBox_Ponints_Y = nullptr;
    QLabel *headers[4] = {};
    QLabel *label_AutoLeveling_MinX = nullptr;
    QLabel *label_AutoLeveling_MaxX = nullptr;
    QLabel *label_AutoLeveling_StepX = nullptr;
    QLabel *label_AutoLeveling_MinY = nullptr;
    QLabel *label_AutoLeveling_MaxY = nullptr;
    QLabel *label_AutoLeveling_StepY = nullptr;
    QPushButton *pushButton_AutoLeveling_Cancel = nullptr;
    QPushButton *btnTxtMain_AutoLeveling_OK = nullptr;
};
