#pragma once

#include <widgets/SettingDescription.h>

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class AbstractSettingItem;
class MachineController;
class QPushButton;
class QStackedWidget;
class QTimer;

// The Parameter Settings page: tabs of setting rows built from the parameter description
// (config/config.json beside the program), showing the machine's configuration and writing
// changed values back on Apply, one "config-set sd" command each. Values the row cannot hold
// are refused before anything is sent. GUI thread.
class ControlParameterSettings : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCommandGapMs = 20;
    static constexpr int kMachineNameMaxLength = 23;

    // Empty: the description installed with the program.
    explicit ControlParameterSettings(QWidget *parent = nullptr,
                                      const QString &descriptionPath = QString());
    ~ControlParameterSettings() override;

    void setMachineController(MachineController *controller) { m_pMachineControl = controller; }
    void reloadValues();
    // Answers instead of the modal boxes in tests.
    void setInform(std::function<void(const QString &title, const QString &text)> inform)
    {
        m_inform = std::move(inform);
    }
    void setCommandGap(int ms) { m_nCommandGapMs = ms; }

    QStringList tabNames() const { return m_tabNames; }
    AbstractSettingItem *row(const QString &key) const { return m_rows.value(key); }
    QMap<QString, QString> pendingChanges() const { return m_pending; }
    void selectTab(int index);

    // The command for one setting, console-escaped; empty when the key or value is refused.
    static QString buildSetCommand(const QString &key, const QString &value);
    // Why a value cannot go to the machine for that row; empty when it can.
    static QString refusal(const SettingDescription &row, const QString &value);

signals:
    void sigUpdateMachineName(QString machineWifiName);
    // Every command has been sent.
    void applyFinished(int sent, QStringList refused);

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void onValueChanged(const QString &key, const QString &value);
    void onApplyClicked();

private:
    void loadDescription(const QString &path);
    QWidget *buildPage(const QList<SettingDescription> &entries);
    void sendNext();
    void inform(const QString &title, const QString &text);
    void retranslate();

    MachineController *m_pMachineControl = nullptr;
    QMap<QString, AbstractSettingItem *> m_rows;
    QMap<QString, SettingDescription> m_descriptions;
    QMap<QString, QString> m_pending;
    QStringList m_tabNames;
    QList<QPushButton *> m_tabs;
    QStackedWidget *m_pStack = nullptr;
    QPushButton *m_pApply = nullptr;
    QTimer *m_pSendTimer = nullptr;
    QStringList m_queue;
    QStringList m_refused;
    int m_nSent = 0;
    int m_nCommandGapMs = kCommandGapMs;
    std::function<void(const QString &, const QString &)> m_inform;
};
