#pragma once

#include "../ModuleBase.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

// Command-line flavours. Any int may arrive through the enum; values outside
// 0 to 4 have no table and no name.
enum class EscapeMode : int
{
    GRBL = 0,
    Fenrik = 1, // the machine firmware's own
    Linux = 2,
    Windows = 3,
    Auto = 4, // chosen per text by detectMode
};

// How one character is written in one flavour.
struct EscapeRule
{
    char character = 0;
    // Never empty.
    QByteArray escaped;
    QString description;
    // 0 real-time character, 1 special character, 2 space, 3 path separator.
    int category = 1;
    // A disabled rule is not used for escaping, but still for unescaping.
    bool enabled = true;
};

using EscapeTable = QHash<char, EscapeRule>;

// Turns command texts into the form a command-line flavour expects and back.
// Characters without a rule that are control characters become "\xhh" (two
// lower-case hex digits); other bytes, 0x80-0xFF included, pass unchanged.
// Texts are byte strings. No locking: only the owner calls it.
class EscapeSystemManager : public ModuleBase
{
    Q_OBJECT

public:
    // Longest text escapeString and unescapeString take.
    static constexpr int MAX_INPUT_LENGTH = 10000;

    explicit EscapeSystemManager(QObject *parent = nullptr);
    ~EscapeSystemManager() override;

    void initialize() override;
    void cleanup() override;

    // Empty or over-long input gives escapeError and the text back unchanged.
    QByteArray escapeString(const QByteArray &text, EscapeMode mode);
    QString escapeString(const QString &text, EscapeMode mode);
    QByteArray unescapeString(const QByteArray &text, EscapeMode mode);

    // The flavour a text is written in, or the current mode when none shows.
    EscapeMode detectMode(const QByteArray &text) const;
    QByteArray escapeSequenceFor(char character, EscapeMode mode) const;
    bool isSpecialCharacter(char character, EscapeMode mode) const;
    bool isEscaped(const QByteArray &text, EscapeMode mode) const;
    // The character an escape sequence stands for; 0 when none.
    char parseEscapeSequence(const QByteArray &sequence, EscapeMode mode) const;

    QByteArray escapeArgument(const QByteArray &argument, EscapeMode mode);
    QByteArray buildCommand(const QByteArray &command, const QList<QByteArray> &arguments,
                            EscapeMode mode);
    QList<QByteArray> escapeList(const QList<QByteArray> &texts, EscapeMode mode);

    QByteArray convertPath(const QByteArray &path, EscapeMode mode);
    // Slash form: C:\data\a.nc becomes /C/data/a.nc; else slashes become backslashes.
    static QByteArray normalizePath(const QByteArray &path, bool toSlashForm);

    // Adds or replaces a rule in the active table and every flavour table. An
    // empty escaped text is refused: unescaping could never advance past it.
    void addRule(char character, const QByteArray &escaped, const QString &description,
                 int category);
    void setMode(EscapeMode mode);
    // Back to the built-in tables; added rules are gone.
    void resetTables();

signals:
    void modeChanged(QString mode);
    void escapePerformed(QString original, QString escaped, QString mode);
    void unescapePerformed(QString original, QString unescaped, QString mode);
    void escapeError(QString error, QString context);

private:
    void buildTables();
    void rebuildReverseMap();
    bool validateInput(const QByteArray &text, const QString &context);
    QByteArray applyEscapeTable(const QByteArray &text, int mode);
    QByteArray unescapeText(const QByteArray &text, int mode);
    int resolveAuto(int mode) const;
    // The name setMode reports; empty outside 0 to 4.
    static QString modeName(int mode);
    // The name escapePerformed and unescapePerformed carry.
    static QString signalModeName(int mode);

    int currentMode = static_cast<int>(EscapeMode::Fenrik);
    EscapeTable activeTable;
    QHash<QByteArray, char> reverseMap;
    QHash<int, EscapeTable> flavourTables;
};
