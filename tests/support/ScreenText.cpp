/*
 * Checks the labels and buttons below a widget for text that does not fit and, in a Chinese
 * interface, for lines left untranslated. Each finding becomes one line of text, so an empty list
 * means no problem was found.
 */
#include "support/ScreenText.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QWidget>

namespace fenrik::test {

namespace {

// One character of the basic CJK ideograph block is enough, so a line mixing Chinese with Latin
// words passes.
bool hasChinese(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

} // namespace

QStringList screenTextProblems(QWidget *root, bool chinese, const QRegularExpression &neutral)
{
    QStringList found;
    auto check = [&](QWidget *w, const QString &text, int need, int have) {
        // Visibility is taken relative to root, so root itself need not be shown.
        if (!w->isVisibleTo(root) || text.isEmpty())
            return;
        if (need > have)
            found << QStringLiteral("cut off: %1 '%2' needs %3 has %4")
                         .arg(w->objectName(), text)
                         .arg(need)
                         .arg(have);
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            // Lines matching `neutral` may stay without Chinese; a blank line is tested too, so
            // the pattern has to cover it.
            if (chinese && !hasChinese(t) && !neutral.match(t).hasMatch())
                found << QStringLiteral("English: %1 '%2'").arg(w->objectName(), line);
        }
    };
    for (QLabel *label : root->findChildren<QLabel *>()) {
        // Stays 0 for a label that wraps its words, so its width is never reported.
        int need = 0;
        if (!label->wordWrap())
            for (const QString &line : label->text().split(QLatin1Char('\n')))
                need = qMax(need, label->fontMetrics().horizontalAdvance(line));
        check(label, label->text(), need, label->contentsRect().width());
    }
    // Names starting with "qt_" belong to buttons that Qt creates itself.
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (!button->objectName().startsWith(QLatin1String("qt_")))
            check(button, button->text(), button->sizeHint().width(), button->width());
    return found;
}

void saveScreenshot(QWidget *widget, const QString &name, const QString &language)
{
    // Without this variable no picture is written.
    const QString dir = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget->grab().save(dir + QStringLiteral("/%1_%2.png").arg(name, language));
}

} // namespace fenrik::test
