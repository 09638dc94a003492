#pragma once

// Scheme pages in the main window on the X screen, in the language of the test's parameter
// ("en" or "zh_CN").

#include "../app/window/WindowTestSupport.h"

#include <schemeui/Relief4DSchemeWgt.h>
#include <schemeui/SchemeSession.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTranslator>

namespace fenrik::test {

// The four-axis relief page, when it is the one page of the area's scheme session.
inline Relief4DSchemeWgt *reliefPageOf(const CutterPathDesignArea *area)
{
    const SchemeSession *session = area ? SchemeSession::of(area) : nullptr;
    if (!session || session->pages().size() != 1)
        return nullptr;
    return qobject_cast<Relief4DSchemeWgt *>(session->pages().first());
}

class LanguageWindowTest : public WindowTest, public ::testing::WithParamInterface<QString>
{
protected:
    bool chinese() const { return GetParam() == QLatin1String("zh_CN"); }

    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        // Before the window, so all of it comes up in the language.
        if (chinese()) {
            ASSERT_TRUE(translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        if (window) {
            ProjectManager::instance()->setProjectModified(false);
            window->confirmCloseProject();
        }
        QCoreApplication::removeTranslator(&translator);
        WindowTest::TearDown();
    }

    // No shown label of `root` is clipped; in Chinese none is left English.
    void expectLabelsReadable(QWidget *root) const
    {
        for (QLabel *label : root->findChildren<QLabel *>()) {
            // A file's own name, cut in the middle to fit, is neither ours to translate nor
            // clipped.
            if (!label->isVisibleTo(root) || label->text().trimmed().isEmpty() ||
                label->wordWrap() || label->inherits("MiddleElideLabel"))
                continue;
            EXPECT_LE(label->sizeHint().width(), label->width() + 1)
                << "clipped: " << label->text().toStdString();
            if (chinese()) {
                EXPECT_FALSE(
                    label->text().contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}"))))
                    << "left English: " << label->text().toStdString();
            }
        }
    }

    QTranslator translator;
};

} // namespace fenrik::test
