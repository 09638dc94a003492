#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class Ui_AboutWidget;

// The Help menu's About dialog: product name, the version and remark from setting.ini beside
// the program, and a user line. GUI thread only.
class AboutWidget : public QDialog
{
    Q_OBJECT

public:
    explicit AboutWidget(QWidget *parent = nullptr);
    ~AboutWidget() override;

    // Where setting.ini is read; the program's folder unless a test points elsewhere. An empty
    // folder restores the default.
    static void setSettingFolder(const QString &folder);
    static QString settingFilePath();

private:
    std::unique_ptr<Ui_AboutWidget> ui;
    QString m_strVersion;
    QString m_strRemark;
};
