/*
 * Collects the differences of all UTF-8 bytes in one value; only a difference in length ends the
 * comparison early.
 */
#include "internal/SameSecret.h"

#include <QByteArray>

bool sameSecret(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    if (x.size() != y.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < x.size(); ++i)
        diff |= static_cast<unsigned char>(x.at(i) ^ y.at(i));
    return diff == 0;
}
