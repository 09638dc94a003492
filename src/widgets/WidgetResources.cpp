#include "WidgetResources.h"

#include "internal/Resources.h"

#include <QFile>

void registerWidgetResources()
{
    initWidgetResources();
}

QString programStyleSheet()
{
    QString sheet;
    for (const char *name :
         {":/whiteStyle.qss", ":/window.qss", ":/home.qss", ":/operations.qss"}) {
        QFile file(QString::fromLatin1(name));
        if (file.open(QIODevice::ReadOnly))
            sheet += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    }
    return sheet;
}
