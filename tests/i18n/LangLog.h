#pragma once

#include <support/LogCapture.h>

#include <QString>

namespace langtest {

// The language code's log category; its debug lines are part of what the tests pin.
inline const QString kLangCategory = QStringLiteral("fenrik.app.lang");

// True when a line of the language category contains `text`.
inline bool langLogged(const fenrik::test::LogCapture &log, const QString &text)
{
    return !log.messagesIn(kLangCategory).filter(text).isEmpty();
}

} // namespace langtest
