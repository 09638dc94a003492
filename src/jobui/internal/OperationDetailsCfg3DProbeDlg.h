#pragma once

#include <QDialog>
#include <QPointer>

class ScaledPictureLabel;
class MachineController;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// One cycle of the 3D touch probe: outside corner, inside corner or centre, with the X, Y and
// Z offsets and the probe diameter (mm). OK starts the cycle on the machine; without a live
// link it says so and stays open. GUI thread only.
class OperationDetailsCfg3DProbeDlg : public QDialog
{
    Q_OBJECT

public:
    // controller: not owned, may be null.
    explicit OperationDetailsCfg3DProbeDlg(MachineController *controller, QWidget *parent = nullptr);

private slots:
    void onOutsideRadioToggled(int id);
    void onInsideRadioToggled(int id);
    void onCenterRadioToggled(int id);
    void onOkClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Page
    {
        QButtonGroup *group = nullptr;
        ScaledPictureLabel *picture = nullptr;
        // X offset, Y offset, Z offset, probe diameter.
        QLineEdit *edits[4] = {};
        QLabel *labels[4] = {};
        QWidget *rows[4] = {};
        QLabel *note = nullptr;
    };
    void buildPage(int index);
    void retranslate();
    void showPicture(Page &page, const QString &path);
    void refuse(const QString &text);

    QPointer<MachineController> controller;
    QStackedWidget *stack = nullptr;
    Page pages[3];
    QPushButton *pageButtons[3] = {};
    QPushButton *cancelButton = nullptr;
    QPushButton *okButton = nullptr;
    QLabel *refusalLabel = nullptr;
};
