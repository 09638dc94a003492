#pragma once

#include <machine/CNCStatus.h>

#include <QDialog>

#include <functional>

class MenuTitleWdg;
class QLabel;
class QPushButton;
class QRadioButton;
class UnitDoubleSpinBox;

// Where the Z probe touches before a job: the work origin (1) or the path origin (2), plus X and
// Y offsets in mm from it. The dialog holds the choice only in its widgets; OK reports it through
// sigZProbeConfigured and Cancel emits sigCloseMaskLayer. The offsets stay within the machine's
// bed. GUI thread only.
class OperationDetailsCfgZProbeDlg : public QDialog
{
    Q_OBJECT

public:
    using StatusSource = std::function<CNCStatus()>;

    explicit OperationDetailsCfgZProbeDlg(QWidget *parent = nullptr, StatusSource status = {});
    ~OperationDetailsCfgZProbeDlg() override;

    // index 1 work origin, 2 path origin, anything else keeps the choice.
    void setZProbeConfig(int index, double x, double y);

signals:
    void sigZProbeConfigured(int Index, double x, double y);
    void sigCloseMaskLayer();

private slots:
    void on_btnTxtMain_ZProbe_OK_clicked();
    void on_pushButton_ZProbe_Cancel_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void applyBedRange();

    StatusSource status;
    MenuTitleWdg *widget_title = nullptr;
    QRadioButton *rbWorkOrigin = nullptr;
    QRadioButton *rbPathOrigin = nullptr;
    QLabel *label_WorkOrigin = nullptr;
    QLabel *label_PathOrigin = nullptr;
    UnitDoubleSpinBox *doubleSpin_XOffset = nullptr;
    UnitDoubleSpinBox *doubleSpin_YOffset = nullptr;
    QPushButton *pushButton_ZProbe_Cancel = nullptr;
    QPushButton *btnTxtMain_ZProbe_OK = nullptr;
};
