// Packs one JSON rule set into a rules blob with the build's key:
//   fenrik_rules_pack <rules.json> <out.dat>
// A rule set that is not a JSON object is refused, so a broken file never ships.

#include "internal/RulesCrypto.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fenrik_rules_pack <rules.json> <out.dat>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray json = in.readAll();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject()) {
        std::fprintf(stderr, "%s: not a JSON object: %s\n", argv[1],
                     qPrintable(parseError.errorString()));
        return 1;
    }
    QString error;
    const QByteArray blob = RulesCrypto::encrypt(doc.toJson(QJsonDocument::Compact), &error);
    if (blob.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(error));
        return 1;
    }
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(blob) != blob.size() || !out.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
