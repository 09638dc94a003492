/*
 * Follows the machine's status and raises the non-modal prompt that goes with it: tool change,
 * alarm or sleep. Each status passes through onStatusUpdated(), which refreshes the page and then
 * compares the state with the kind of prompt already shown, so a repeated status does not open a
 * second one. Prompts share one slot, and opening one closes the one before. The kind is cleared
 * on closing and therefore has to be set after showPrompt(), not before.
 */
#include "ControlWidget.h"

#include "internal/ControlTexts.h"
#include "internal/Log.h"

#include <machine/CNCStateManager.h>
#include <machine/CNCStatus.h>
#include <machine/session/MachineController.h>
#include <machine/session/MotionController.h>
#include <monitor/ControlWidgetDisplayPanel.h>
#include <widgets/MyMessageBox.h>

#include <QCoreApplication>
#include <QPushButton>

#include <exception>

using namespace ControlTexts;

namespace {

// The highest halt code answered by unlocking: 20 offers Unlock, 21 offers Reset.
constexpr int kLastUnlockableHalt = 20;

} // namespace

void ControlWidget::closePrompt()
{
    if (m_pPromptDlg) {
        MyMessageBox *box = m_pPromptDlg;
        // Cleared before close(), so code that runs during the close finds no current prompt.
        m_pPromptDlg = nullptr;
        box->close();
        box->deleteLater();
    }
    m_strPromptKind.clear();
}

// Shows one prompt and returns at once. The action runs only for the confirm button; an empty
// otherText leaves out the second button.
void ControlWidget::showPrompt(const QString &title, const QString &text,
                               const QString &confirmText, const QString &otherText,
                               std::function<void()> action)
{
    closePrompt();
    auto *box = new MyMessageBox(MyMessageBox::Warning, title, text, 0, this);
    box->setObjectName(QStringLiteral("machinePrompt"));
    QPushButton *confirm = box->addTextButton(confirmText, MyMessageBox::AcceptRole);
    if (!otherText.isEmpty())
        box->addTextButton(otherText, MyMessageBox::RejectRole);
    box->setDefaultPushButton(confirm);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The action is captured by value because the box outlives this call.
    connect(box, &MyMessageBox::buttonClicked, this,
            [confirm, action](QAbstractButton *button) {
                if (button == confirm && action)
                    action();
            });
    m_pPromptDlg = box;
    // Not waited for: status keeps arriving while the prompt is up.
    box->show();
}

void ControlWidget::sltAlarmInfoReceived(const QString &alarmMessage)
{
    // Sets no kind, so the last branch of onStatusUpdated() does not take this message away when
    // an ordinary state arrives.
    showPrompt(tr(kAlarmTitle), alarmMessage, tr(kOk), QString(), nullptr);
}

void ControlWidget::onStatusUpdated(const CNCStatus &status)
{
    const QString state = QString::fromUtf8(status.stateText);
    applyStateStyle(state);
    updateStateDependentControls(state);
    m_pPanel->updateStatusDisplay(status);
    // Leaving the tool change closes its prompt before the branches below decide on a new one;
    // m_bToolState still holds the previous status here.
    if (state != QLatin1String("Tool") && m_bToolState)
        closePrompt();
    m_bToolState = state == QLatin1String("Tool");
    // The click may come long after this status, so the actions hold a guarded pointer that turns
    // null if the controller is destroyed.
    QPointer<MachineController> control = m_pMachineControl;
    if (state == QLatin1String("Tool")) {
        const int target = status.tool.targetTool;
        // A target of -1 names no tool yet: no kind is recorded, so a later status with a target
        // still opens the prompt.
        if (m_strPromptKind == QLatin1String("Tool") || target == -1)
            return;
        QString name;
        // 0, 8888 and 9999 have names of their own; another target, such as 3, is shown by its
        // number.
        switch (target) {
        case 0:
            name = tr(kProbe);
            break;
        case 8888:
            name = tr(kLaser);
            break;
        case 9999:
            name = tr(k3DProbe);
            break;
        default:
            name = tr(kToolNumber).arg(target);
            break;
        }
        showPrompt(tr(kToolChangeTitle), tr(kToolChangeText).arg(name), tr(kConfirm), tr(kIgnore),
                   [control] {
                       if (control)
                           control->confirmToolChange();
                   });
        m_strPromptKind = QStringLiteral("Tool");
    } else if (state == QLatin1String("Alarm")) {
        // The kind stays set after the user dismisses the box, so the prompt does not return with
        // every status while the state lasts.
        if (m_strPromptKind == QLatin1String("Alarm"))
            return;
        const int code = status.haltReason;
        const QString named = CNCStateManager::translatedHaltReason(code);
        // A code without a translated reason is shown by its number.
        const QString reason = named.isEmpty() ? tr(kUnknownError).arg(code) : named;
        const bool unlock = code <= kLastUnlockableHalt;
        showPrompt(tr(kMachineAlarm), tr(kMachineHalted).arg(reason),
                   tr(unlock ? kUnlock : kReset), tr(kIgnore), [control, unlock] {
                       if (!control || !control->motionController())
                           return;
                       // The motion module refuses by throwing; a click must not end the
                       // program.
                       try {
                           if (unlock) {
                               control->motionController()->unlockMachine();
                           } else {
                               control->motionController()->reset();
                               control->motionController()->systemReset();
                           }
                       } catch (const std::exception &error) {
                           qCWarning(lcControl) << "alarm prompt:" << error.what();
                       }
                   });
        m_strPromptKind = QStringLiteral("Alarm");
    } else if (state == QLatin1String("Sleep")) {
        if (m_strPromptKind == QLatin1String("Sleep"))
            return;
        showPrompt(tr(kMachineSleep), tr(kSleepText), tr(kReset), tr(kIgnore), [control] {
            if (!control || !control->motionController())
                return;
            try {
                // The same reset as the alarm prompt's: it ends the emergency-stop latches too.
                control->motionController()->reset();
                control->motionController()->systemReset();
            } catch (const std::exception &error) {
                qCWarning(lcControl) << "sleep prompt:" << error.what();
            }
        });
        m_strPromptKind = QStringLiteral("Sleep");
    } else if (!m_strPromptKind.isEmpty()) {
        // A state that needs no prompt removes the one left from an earlier state.
        closePrompt();
    }
}
