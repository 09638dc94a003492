#include "internal/MainWindow.h"

#include "internal/MainWindowTexts.h"
#include "internal/MainWindowUi.h"
#include "internal/SettingsKeys.h"

#include <i18n/Translator.h>
#include <platform/AppDataPaths.h>
#include <project/ProjectManager.h>
#include <widgets/MyMessageBox.h>

#include <QCoreApplication>
#include <QSettings>

namespace {

constexpr char kScaleRestartText[] = QT_TRANSLATE_NOOP(
    "MainWindow", "Modify display scale will restart the program, are you sure to modify?");
constexpr char kLanguageText[] = QT_TRANSLATE_NOOP(
    "MainWindow", "The language setting will take effect the next time the application starts.");
constexpr int kScaleDefault = 100;

} // namespace

void MainWindow::syncDisplayScaleAction()
{
    QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
    const bool enabled = config.value(QLatin1String(SettingsKeys::kScaleEnable), false).toBool();
    const int scale = config.value(QLatin1String(SettingsKeys::kScale), kScaleDefault).toInt();
    QAction *action = ui->actionScale100;
    if (enabled) {
        switch (scale) {
        case 125:
            action = ui->actionScale125;
            break;
        case 150:
            action = ui->actionScale150;
            break;
        case 175:
            action = ui->actionScale175;
            break;
        case 200:
            action = ui->actionScale200;
            break;
        default:
            break;
        }
    }
    action->setChecked(true);
}

void MainWindow::__sltDisplayScaleChanged(QAction *action)
{
    int scale = kScaleDefault;
    if (action == ui->actionScale125)
        scale = 125;
    else if (action == ui->actionScale150)
        scale = 150;
    else if (action == ui->actionScale175)
        scale = 175;
    else if (action == ui->actionScale200)
        scale = 200;
    else if (action != ui->actionScale100)
        return;
    const bool enabled = scale != kScaleDefault;

    MyMessageBox ask(MyMessageBox::Information, tr(MainWindowTexts::kTips), tr(kScaleRestartText),
                     0, nullptr, kBoxFlags);
    QPushButton *yes = ask.addTextButton(tr(MainWindowTexts::kYes), MyMessageBox::AcceptRole);
    ask.addTextButton(tr(MainWindowTexts::kCancel), MyMessageBox::RejectRole);
    ask.exec();
    if (ask.clickedButton() != yes) {
        syncDisplayScaleAction();
        return;
    }
    // Restarting drops the auto-save with the temp folder, so unsaved work must be saved or
    // knowingly discarded first; anything else calls the restart off.
    if (m_project.isProjectModified() && !offerSaveBeforeExit()) {
        syncDisplayScaleAction();
        return;
    }

    {
        QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
        config.setValue(QLatin1String(SettingsKeys::kScaleEnable), enabled);
        config.setValue(QLatin1String(SettingsKeys::kScale), scale);
        config.setValue(QLatin1String(SettingsKeys::kRestart), true);
        config.sync();
    }
    m_bRestarting = true;
    close();
    QCoreApplication::quit();
}

void MainWindow::__sltLanguageChanged(QAction *action)
{
    MyMessageBox tell(MyMessageBox::Information, tr(MainWindowTexts::kTips), tr(kLanguageText),
                      QMessageBox::Yes, nullptr, kBoxFlags);
    tell.setButtonText(QMessageBox::Yes, tr(MainWindowTexts::kYes));
    tell.exec();

    const QList<QAction *> actions = {ui->actionEnglish, ui->actionChinese, ui->actionChineseT,
                                      ui->actionJapanese};
    const int index = actions.indexOf(action);
    if (index < 0)
        return;
    saveLanguageSetting(index);
    for (QAction *each : actions)
        each->setChecked(false);
    action->setChecked(true);
}
