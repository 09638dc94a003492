#pragma once

#include <QString>

#include <functional>

class QWidget;
class Tool;

// Every modal run of the sections goes through these hooks, so tests answer them instead of
// blocking. Empty hooks run the program's own boxes and the tool library. GUI thread only.
struct SectionModals
{
    enum class Kind { Information, Warning };
    using MessageFn =
        std::function<void(Kind kind, QWidget *parent, const QString &title, const QString &text)>;
    // True for Yes.
    using QuestionFn = std::function<bool(QWidget *parent, const QString &title, const QString &text)>;
    // Runs the library with `current` preselected; true and `chosen` filled when a tool was chosen.
    using ChooseToolFn = std::function<bool(QWidget *parent, const Tool *current, Tool &chosen)>;

    static MessageFn &message();
    static QuestionFn &question();
    static ChooseToolFn &chooseTool();

    static void inform(QWidget *parent, const QString &title, const QString &text);
    static void warn(QWidget *parent, const QString &title, const QString &text);
    static bool ask(QWidget *parent, const QString &title, const QString &text);
    static bool pickTool(QWidget *parent, const Tool *current, Tool &chosen);
    // Empties every hook.
    static void reset();
};
