#pragma once

#include <machine/CNCStatus.h>

#include <QDialog>

#include <functional>

class MenuTitleWdg;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class UnitDoubleSpinBox;

// Fixes the work origin before a job: by a base point of the bed (a jobui::WorkOriginAnchor
// code) and an offset from it, or by an XYZ probe cycle. It changes nothing itself; the owner
// applies sigAnchorConfigured through its origin route and sends sigXYZProbe. The base point
// and the offsets are checked again on show and on OK, so a disabled or stale choice is
// never reported. GUI thread only.
class OperationDetailsCfgWorkOriginDlg : public QDialog
{
    Q_OBJECT

public:
    using StatusSource = std::function<CNCStatus()>;

    explicit OperationDetailsCfgWorkOriginDlg(QWidget *parent = nullptr, StatusSource status = {});
    ~OperationDetailsCfgWorkOriginDlg() override;

    void setFourAxisMode(bool fourAxis);
    // The checked and enabled base point's code; the first enabled one when the checked one
    // is disabled.
    int anchorIndex() const;

signals:
    void sigAnchorConfigured(int anchorIndex, double x, double y);
    void sigXYZProbe(QString command);
    void sigCloseMaskLayer();

private slots:
    void on_pushButton_AutoSetByOffect_clicked();
    void on_pushButton_SetByXYZProbe_clicked();
    void on_pushButton_Details_Cancel_clicked();
    void on_btnTxtMain_Details_OK_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildForm();
    void retranslate();
    // Re-enables the base points for the job and the machine and refills the offsets of the
    // chosen one from the machine's current origin.
    void revalidate();
    void fillOffsets(int code);
    void setOffsetRanges(const CNCStatus &status);

    StatusSource status;
    bool fourAxis = false;
    MenuTitleWdg *widget_title = nullptr;
    QPushButton *pushButton_AutoSetByOffect = nullptr;
    QPushButton *pushButton_SetByXYZProbe = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    // In jobui::WorkOriginAnchor code order, 1..4.
    QRadioButton *anchorButtons[4] = {};
    QLabel *label_OffsetX = nullptr;
    QLabel *label_OffsetY = nullptr;
    UnitDoubleSpinBox *doubleSpin_X_Offset = nullptr;
    UnitDoubleSpinBox *doubleSpin_Y_Offset = nullptr;
    QLabel *label_Prompt = nullptr;
    QLabel *label_ProbeHeight = nullptr;
    QLabel *label_ToolDiameter = nullptr;
    UnitDoubleSpinBox *doubleSpin_ProbeHeight = nullptr;
    UnitDoubleSpinBox *doubleSpin_ToolDiameter = nullptr;
    QLabel *label_Prompt_2 = nullptr;
    QPushButton *pushButton_Details_Cancel = nullptr;
    QPushButton *btnTxtMain_Details_OK = nullptr;
};
