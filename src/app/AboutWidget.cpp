/*
 * Builds the fixed-size About dialog and fills its version line from an INI file. Ui_AboutWidget
 * creates the widgets with default texts, then the constructor reads the version and remark once
 * and replaces the version text. The folder of that file is process-wide state, so
 * setSettingFolder affects only dialogs created after it.
 */
#include "internal/AboutWidget.h"

#include "internal/SettingsKeys.h"

#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Only marked for translation here; the constructor looks the text up, so it follows the language
// in force at that time.
constexpr char kVersionPrefix[] = QT_TRANSLATE_NOOP("AboutWidget", "Version:  ");

QString &settingFolderOverride()
{
    // A function-local static is built on first use, so the setter works however early it is
    // called.
    static QString folder;
    return folder;
}

QLabel *makeLine(QWidget *parent, const char *name, int height)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Equal minimum and maximum fix the height while the width stays free to follow the dialog.
    label->setMinimumSize(0, height);
    label->setMaximumSize(QWIDGETSIZE_MAX, height);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

class Ui_AboutWidget
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *lblLogo = nullptr;
    QLabel *lblCompany = nullptr;
    QLabel *lblVersionInfo = nullptr;
    QLabel *lblUserID = nullptr;

    void setupUi(QDialog *dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("AboutWidget"));
        dialog->resize(300, 272);
        dialog->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        dialog->setMaximumSize(300, 273);

        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        const QMargins margins = verticalLayout->contentsMargins();
        // Keeps the style's own margins on three sides and sets only the bottom one.
        verticalLayout->setContentsMargins(margins.left(), margins.top(), margins.right(), 30);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        lblLogo = new QLabel(dialog);
        lblLogo->setObjectName(QStringLiteral("lblLogo"));
        lblLogo->setFixedSize(64, 64);
        horizontalLayout->addWidget(lblLogo);
        verticalLayout->addLayout(horizontalLayout);

        lblCompany = makeLine(dialog, "lblCompany", 40);
        verticalLayout->addWidget(lblCompany);
        lblVersionInfo = makeLine(dialog, "lblVersionInfo", 32);
        verticalLayout->addWidget(lblVersionInfo);
        lblUserID = makeLine(dialog, "lblUserID", 32);
        verticalLayout->addWidget(lblUserID);

        dialog->setWindowTitle(QCoreApplication::translate("AboutWidget", "About"));
        lblCompany->setText(QCoreApplication::translate("AboutWidget", "Fenrik Studio"));
        lblVersionInfo->setText(
            QCoreApplication::translate("AboutWidget", "FenrikStudio Alpha Version 0.0.0.1"));
        lblUserID->setText(QCoreApplication::translate("AboutWidget", "UserID"));
    }
};

AboutWidget::AboutWidget(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui_AboutWidget>())
{
    ui->setupUi(this);

    // With version "1.2" and remark "beta" the line ends in "1.2 (beta)". A missing file or key
    // gives empty strings, so the brackets then stand empty.
    QSettings setting(settingFilePath(), QSettings::IniFormat);
    m_strVersion = setting.value(QLatin1String(SettingsKeys::kVersion)).toString();
    m_strRemark = setting.value(QLatin1String(SettingsKeys::kRemark)).toString();
    ui->lblVersionInfo->setText(QCoreApplication::translate("AboutWidget", kVersionPrefix)
                                + m_strVersion + QStringLiteral(" (") + m_strRemark
                                + QLatin1Char(')'));

    auto *shadow = new QGraphicsDropShadowEffect(ui->lblLogo);
    shadow->setBlurRadius(50);
    shadow->setColor(QColor(0, 0, 0, 46));
    shadow->setOffset(0, 8);
    // The label takes ownership of the effect.
    ui->lblLogo->setGraphicsEffect(shadow);
}

// Defined here, where Ui_AboutWidget is complete, because the unique_ptr needs the full type to
// delete it.
AboutWidget::~AboutWidget() = default;

void AboutWidget::setSettingFolder(const QString &folder)
{
    settingFolderOverride() = folder;
}

QString AboutWidget::settingFilePath()
{
    // An empty override means the folder of the executable, so setting an empty folder restores
    // the default.
    const QString folder = settingFolderOverride().isEmpty()
                               ? QCoreApplication::applicationDirPath()
                               : settingFolderOverride();
    return folder + QLatin1Char('/') + QLatin1String(SettingsKeys::kSettingIni);
}
