#pragma once

// Helpers shared by several widget tests: stand-ins for the machine's values and for the clock,
// synthetic input the way a user gives it, the card fixtures and a translator that shows the
// contexts used.

#include <widgets/MachineValueSource.h>
#include <widgets/internal/WidgetClock.h>

#include <support/Gui.h>
#include <support/TestData.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMap>
#include <QMouseEvent>
#include <QString>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QTranslator>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace widgetstest {

// Where an elided text ends.
inline const QChar kEllipsis(0x2026);

// Machine values the test sets, installed as the kit's MachineValueSource while it lives; the
// source installed before comes back afterwards.
class FakeMachineValues : public MachineValueSource
{
public:
    FakeMachineValues() : m_previous(MachineValueSource::installed())
    {
        MachineValueSource::install(this);
    }
    ~FakeMachineValues() override { MachineValueSource::install(m_previous); }
    FakeMachineValues(const FakeMachineValues &) = delete;
    FakeMachineValues &operator=(const FakeMachineValues &) = delete;

    QString configValue(const QString &key, const QString &defaultValue) const override
    {
        return config.value(key, defaultValue);
    }
    bool antiStaticAuto() const override { return antiStatic; }

    QMap<QString, QString> config;
    bool antiStatic = false;

private:
    MachineValueSource *m_previous;
};

// A clock the test steps by hand, installed as the WidgetClock while it lives; the steady
// clock comes back afterwards. Install it before creating the widgets that read it.
class FakeWidgetClock
{
public:
    FakeWidgetClock()
    {
        WidgetClock::install([this] { return m_nowMs; });
    }
    ~FakeWidgetClock() { WidgetClock::install({}); }
    FakeWidgetClock(const FakeWidgetClock &) = delete;
    FakeWidgetClock &operator=(const FakeWidgetClock &) = delete;

    void advance(qint64 ms) { m_nowMs += ms; }

private:
    qint64 m_nowMs = 0;
};

// Answers every lookup with "<context>|<source>", so a test sees which context a text used.
class ContextTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return QString::fromLatin1(context) + QLatin1Char('|') + QString::fromUtf8(sourceText);
    }
    bool isEmpty() const override { return false; }
};

// Path of a file of the diagnosis card and setting row fixtures.
inline QString cardsFixturePath(const QString &name)
{
    return QDir::cleanPath(
        fenrik::test::testDataPath(QStringLiteral("../widgets/data/cards/") + name));
}

inline void sendKey(QWidget *target, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// Types digits, letters, '-' and '.' key by key.
inline void typeText(QWidget *target, const QString &text)
{
    for (const QChar ch : text) {
        int key = Qt::Key_unknown;
        if (ch.isDigit())
            key = Qt::Key_0 + ch.digitValue();
        else if (ch == QLatin1Char('-'))
            key = Qt::Key_Minus;
        else if (ch == QLatin1Char('.'))
            key = Qt::Key_Period;
        else if (ch.isLetter())
            key = Qt::Key_A + (ch.toUpper().unicode() - 'A');
        sendKey(target, key, QString(ch));
    }
}

// Returns whether the target accepted the event.
inline bool sendWheel(QWidget *target, int angleDelta)
{
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(pos, QPointF(target->mapToGlobal(pos.toPoint())), QPoint(),
                      QPoint(0, angleDelta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(target, &wheel);
    return wheel.isAccepted();
}

inline void sendEnter(QWidget *target)
{
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(target, &enter);
}

inline void sendLeave(QWidget *target)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(target, &leave);
}

// A mouse event of `button` at `pos` of `target`; `held` are the buttons down after it.
inline void sendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                      Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Clicks a check box on its indicator, as the user does.
inline void clickCheckBox(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    fenrik::test::click(
        box, box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
}

// Runs `respond` on the modal `Dialog` from inside its event loop, once it is shown. The watch
// gives up after a few seconds and fails the test, so a dialog that never opens does not hang
// it; it ends early when `context` goes.
template <typename Dialog>
void whenDialogOpens(QObject *context, const std::function<void(Dialog *)> &respond)
{
    constexpr int kTickMs = 10;
    constexpr int kGiveUpTicks = 500;
    auto *timer = new QTimer(context);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, context, [timer, ticks, respond] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (++*ticks < kGiveUpTicks)
                return;
            ADD_FAILURE() << "no " << Dialog::staticMetaObject.className() << " opened";
        }
        timer->stop();
        timer->deleteLater();
        if (dialog && dialog->isVisible())
            respond(dialog);
    });
    timer->start(kTickMs);
}

// An icon drawn at `side` x `side` pixels, for comparing pictures.
inline QImage iconImage(const QIcon &icon, int side)
{
    return icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace widgetstest
