/*
 * Turns encrypted rules into a JSON object, either from bytes handed in or from a file in the
 * program's compiled-in resources. Both loaders decrypt, parse and check for an object, and write
 * to the caller's object only after the last check has passed, so a failed load leaves the rules
 * it already held untouched. The file loader also registers the resources first and logs its
 * failures.
 */
#include "internal/RulesLoading.h"

#include "internal/RulesCrypto.h"
#include "internal/Log.h"

#include <QFile>
#include <QJsonDocument>

// Q_INIT_RESOURCE must be expanded outside any namespace, hence this separate function at file
// scope.
static void initToolrecRulesResource()
{
    Q_INIT_RESOURCE(toolrec_rules);
}

namespace RulesLoading {

void initRulesResources()
{
    // The comma expression runs the registration while the static is initialised, so repeated
    // calls register once.
    static const bool done = (initToolrecRulesResource(), true);
    Q_UNUSED(done);
}

bool loadRulesBlob(QJsonObject &rules, const QByteArray &blob, QString *error)
{
    QString why;
    const QByteArray plain = RulesCrypto::decrypt(blob, &why);
    if (plain.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(plain);
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("Decrypted rules are not a JSON object");
        return false;
    }
    rules = doc.object();
    return true;
}

} // namespace RulesLoading

bool loadRulesFile(QJsonObject &rules, const QString &path, QString *error)
{
    RulesLoading::initRulesResources();
    QFile file(path);
    // Only resource paths pass, and the size is tested before opening, so an oversized blob is not
    // read into memory.
    if (!path.startsWith(QLatin1String(":/")) || file.size() > RulesCrypto::kMaxBlobBytes ||
        !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcToolrec) << "Failed to open rules file:" << path;
        if (error)
            *error = QStringLiteral("Failed to open rules file: %1").arg(path);
        return false;
    }
    const QByteArray blob = file.readAll();
    QString why;
    const QByteArray plain = RulesCrypto::decrypt(blob, &why);
    if (plain.isEmpty()) {
        qCWarning(lcToolrec) << "Failed to decrypt rules file:" << path << why;
        if (error)
            *error = QStringLiteral("Failed to decrypt rules file: %1 %2").arg(path, why);
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(plain);
    if (!doc.isObject()) {
        qCWarning(lcToolrec) << "Failed to parse decrypted rules JSON:" << path;
        if (error)
            *error = QStringLiteral("Failed to parse decrypted rules JSON: %1").arg(path);
        return false;
    }
    rules = doc.object();
    return true;
}
