#pragma once

// Files the import tests write into their temporary folder.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

// Writes content to name in dir; answers the path as the readers take it.
inline std::wstring writeTestFile(const QTemporaryDir &dir, const QString &name,
                                  const QByteArray &content)
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    return f.fileName().toStdWString();
}
