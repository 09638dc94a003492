#pragma once

#include <machine/CNCStatus.h>

#include <QMap>
#include <QString>
#include <widgets/DrawerDialogBase.h>

#include <functional>
#include <string>

class QAbstractButton;

// The monitor panel's set-point drawers. They build no command text: each emits the user's
// change as plain values, which the panel checks against the machine state and passes on; the
// panel feeds their status slots on every report. A user change holds back the next reports
// for a while so the control does not jump back before the machine has taken the change.
// Times come from an injectable millisecond clock. GUI thread only.
namespace monitor {
using DrawerClock = std::function<qint64()>;

// A hold that a user change starts and that ends a fixed time after it; a change while it runs
// does not prolong it.
struct DrawerHold
{
    qint64 since = -1;
    bool active(qint64 now, qint64 lengthMs) const { return since >= 0 && now - since < lengthMs; }
    void start(qint64 now, qint64 lengthMs)
    {
        if (!active(now, lengthMs))
            since = now;
    }
};
} // namespace monitor

// Feed override in percent, 50..200, with the target feed.
class SetControlPatametWdg : public DrawerDialogBase
{
    Q_OBJECT

public:
    SetControlPatametWdg(QString name, QString valueText, QWidget *parent = nullptr);
    ~SetControlPatametWdg() override;
    void setClock(monitor::DrawerClock clock);

signals:
    void sigSendControlSpeedValue(int scale);
    void sigPopupClosed();

public slots:
    void sltUpdateFeedState(FeedState feedState);

private slots:
    void onSliderReleased();
    void on_pushButton_Add_clicked();
    void on_pushButton_Lessen_clicked();
    void on_btnBrdrReset_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Form;
    QString strName;
    Form *ui = nullptr;
    monitor::DrawerClock clock;
    void retranslateDrawer();
    monitor::DrawerHold scaleHold;
    void step(int delta);
};

// Spindle override in percent, 50..200, with target speed, temperature and the vacuum and
// external-output switches the machine model has.
class SetControlPatemetPrincipalAxisWdg : public DrawerDialogBase
{
    Q_OBJECT

public:
    explicit SetControlPatemetPrincipalAxisWdg(int model, QWidget *parent = nullptr);
    ~SetControlPatemetPrincipalAxisWdg() override;
    void setMachineModel(int model);
    void setClock(monitor::DrawerClock clock);

signals:
    void sigSendSpindleScale(int scale);
    void sigSendSpindleVal(bool switch_on, int rpm = 0);
    void sigExtOutMode(bool mode);
    void sigPopupClosed();

public slots:
    void sltUpdateSpindleState(CNCStatus state);

private slots:
    void onSliderReleased();
    void on_pushButton_Add_clicked();
    void on_pushButton_Lessen_clicked();
    void on_btnBrdrReset_clicked();
    void on_chkSwitch_vacuum_clicked(bool checked);
    void on_chkSwitch_extout_clicked(bool checked);

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Form;
    Form *ui = nullptr;
    monitor::DrawerClock clock;
    void retranslateDrawer();
    monitor::DrawerHold scaleHold;
    monitor::DrawerHold vacuumHold;
    monitor::DrawerHold extOutHold;
    void step(int delta);
};

// Laser power scale in percent, 10..100, with the laser-mode and laser-test switches.
class SetControlPatemetLaserWdg : public DrawerDialogBase
{
    Q_OBJECT

public:
    explicit SetControlPatemetLaserWdg(QWidget *parent = nullptr);
    ~SetControlPatemetLaserWdg() override;
    void setClock(monitor::DrawerClock clock);

signals:
    void sigSendLaserScale(int scale);
    void sigSendEnbleLaserVal(bool switch_onint, int power = 0);
    void sigSendLaserVal(bool scale);
    void sigPopupClosed();

public slots:
    void sltUpdateLaserState(LaserState laserState);

private slots:
    void onSliderReleased();
    void on_pushButton_Add_clicked();
    void on_pushButton_Lessen_clicked();
    void on_btnBrdrReset_clicked();
    void on_chkSwitch_Enble_Laser_clicked(bool checked);
    void on_chkSwitch_Laser_clicked(bool checked);

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Form;
    Form *ui = nullptr;
    // Time of the user's last action on each control.
    QMap<QObject *, qint64> lastTouch;
    qint64 holdInterval = 2000;
    monitor::DrawerClock clock;
    void retranslateDrawer();
    void touch(QObject *control);
    bool recent(QObject *control) const;
    void enableLaserControls(bool on);
    void step(int delta);
};

// Work coordinate of one axis ("X", "Y", "Z" or "A"): set to a typed value or zero; the Z drawer
// also shows and clears the levelling data, the A drawer sends a rapid move.
class SetPointWdg : public DrawerDialogBase
{
    Q_OBJECT

public:
    SetPointWdg(QString name, QString valueText, QWidget *parent = nullptr);
    ~SetPointWdg() override;

signals:
    void sigSendControlPointValue(QString name, double value);
    void sigZClear();
    void sigFastMove(double value);
    void sigPopupClosed();

public slots:
    void sltUpdateZMaxDelta(double maxDelta);

private slots:
    void on_btnBrdrSetPointAxis_clicked();
    void on_btnBrdrZero_clicked();
    void on_btnBrdrFastMove_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Form;
    QString strName;
    Form *ui = nullptr;
    void retranslateDrawer();
};

// The tool in the spindle: its length offset, calibrate, drop, and two lists that change to a
// tool or declare the one already in the spindle. Which tools are offered follows the model.
class SetControlPatemetPrincipalAxisTLOWdg : public DrawerDialogBase
{
    Q_OBJECT
    Q_PROPERTY(int changeHeight READ changeHeight WRITE setChangeHeight)
    Q_PROPERTY(int setHeight READ setHeight WRITE setSetHeight)

public:
    explicit SetControlPatemetPrincipalAxisTLOWdg(int model, QWidget *parent = nullptr);
    ~SetControlPatemetPrincipalAxisTLOWdg() override;
    // variantOption: the status's model option bit that takes the 3D probe off model 1.
    void setMachineModel(int model, bool variantOption = false);
    int changeHeight() const;
    void setChangeHeight(int height);
    int setHeight() const;
    void setSetHeight(int height);
    bool isAnimating() const { return bAnimating; }
    // Asks for the number of "Other Tool"; false when cancelled. Tests answer instead.
    using NumberAsker = std::function<bool(QWidget *parent, int *number)>;
    void setNumberAsker(NumberAsker asker) { numberAsker = std::move(asker); }

signals:
    void sigCalibrate();
    void sigDrop();
    void sigchangeTLO(std::string str);
    void sigSetTLO(std::string str);
    void sigPopupClosed();

public slots:
    void sltUpdateToolInfo(ToolInfo toolInfo);

private slots:
    void on_pushButton_Calibrate_clicked();
    void on_pushButton_Drop_clicked();
    void on_pushButton_Change_clicked();
    void on_pushButton_Set_clicked();
    void onToolButtonClickedC();
    void onToolButtonClickedS();

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Form;
    int nChangeHeight = 0;
    int nSetHeight = 0;
    bool bAnimating = false;
    Form *ui = nullptr;
    NumberAsker numberAsker;
    // The tool-number question is open: losing activation to it does not close the drawer.
    bool bAsking = false;
    void collapseLists();
    void togglePanel(int list);
    // The code of a tool button, or empty when cancelled.
    std::string toolCode(QAbstractButton *button);
    void retranslateDrawer();
};
