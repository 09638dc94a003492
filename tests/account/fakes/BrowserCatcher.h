#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// Stands in for the system browser: records every URL the program opens for
// the given schemes, while it lives.
class BrowserCatcher : public QObject
{
    Q_OBJECT

public:
    explicit BrowserCatcher(const QStringList &schemes) : m_schemes(schemes)
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "openUrl");
    }
    ~BrowserCatcher() override
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> urls;

public slots:
    void openUrl(const QUrl &url) { urls.append(url); }

private:
    QStringList m_schemes;
};
