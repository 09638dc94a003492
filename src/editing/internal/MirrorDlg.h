#pragma once

#include <widgets/BaseRoundedWgt.h>

class QCheckBox;
class QRadioButton;

// The mirror dialog of the work area's left menu: the selection reflected in X ("Horizontal")
// or Y about its own centre or the stock's, in place or as copies, each OK one undoable step
// through the work-area controller. GUI thread only.
class MirrorDlg : public BaseRoundedWgt
{
    Q_OBJECT

public:
    explicit MirrorDlg(QWidget *parent = nullptr);
    ~MirrorDlg() override;

    QRadioButton *horizontalButton() const { return m_horizontal; }
    QRadioButton *verticalButton() const { return m_vertical; }
    QRadioButton *objectCentreButton() const { return m_objectCentre; }
    QRadioButton *stockCentreButton() const { return m_stockCentre; }
    QCheckBox *copyBox() const { return m_copy; }

signals:
    void sigcloseBtnCheckable(QString dlgName);

public slots:
    void on_btnMirrorOK_clicked();
    void sltCloseWindow();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRadioButton *m_horizontal = nullptr;
    QRadioButton *m_vertical = nullptr;
    QRadioButton *m_objectCentre = nullptr;
    QRadioButton *m_stockCentre = nullptr;
    QCheckBox *m_copy = nullptr;
};
