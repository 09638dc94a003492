#pragma once

// Widget pictures in English and Simplified Chinese with the program's style sheet: each shot
// checks that no text is cut off and, in Chinese, that none is left English. With
// FENRIK_SCREENSHOT_DIR set the pictures are written there. For test programs that link the
// widgets library.

#include "ScreenLanguage.h"
#include "ScreenText.h"

#include <QApplication>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace fenrik::test {

class LanguageScreens : public ::testing::TestWithParam<QString>
{
public:
    static std::string languageName(const ::testing::TestParamInfo<QString> &info)
    {
        return info.param.toStdString();
    }

protected:
    void SetUp() override
    {
        language = std::make_unique<ScreenLanguage>(GetParam());
        ASSERT_TRUE(language->loaded(GetParam()));
    }
    void TearDown() override { language.reset(); }
    // Texts matching neutral (numbers, units, axis letters) count as Chinese.
    void shoot(QWidget *w, const QString &name, const QRegularExpression &neutral)
    {
        w->show();
        QApplication::processEvents();
        saveScreenshot(w, name, GetParam());
        const QStringList found =
            screenTextProblems(w, GetParam() == QLatin1String("zh_CN"), neutral);
        EXPECT_TRUE(found.isEmpty()) << name.toStdString() << ":\n"
                                     << found.join('\n').toStdString();
    }

    std::unique_ptr<ScreenLanguage> language;
};

} // namespace fenrik::test
