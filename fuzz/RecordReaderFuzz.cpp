// libFuzzer target for the reader of project settings: any bytes must be read or refused
// as QJsonDocument reads or refuses them, without crashing, and a project read from the
// parsed bytes must equal the project read from Qt's object of the same bytes and be written
// by the record writer as QJsonDocument writes it.

#include <project/ProjectData.h>
#include <project/internal/RecordJson.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Records read without an id are given a fresh random one, by either reader.
QJsonValue withoutFreshIds(const QJsonValue &value)
{
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &element : value.toArray())
            array.append(withoutFreshIds(element));
        return array;
    }
    if (!value.isObject())
        return value;
    QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString text = it.value().toString();
        if (it.key() == QLatin1String("id") && text.size() == 38 && text.startsWith(QLatin1Char('{')))
            it.value() = QStringLiteral("{}");
        else
            it.value() = withoutFreshIds(it.value());
    }
    return object;
}

bool repeatsKeyInLargeObject(const RecordJson::Value &value);

bool repeatsKeyInLargeObject(const RecordJson::Object &object)
{
    const auto members = object.members();
    if (object.size() > 16 && members.size() < std::size_t(object.size()))
        return true;
    for (const auto &member : members) {
        if (repeatsKeyInLargeObject(member.value))
            return true;
    }
    return false;
}

bool repeatsKeyInLargeObject(const RecordJson::Value &value)
{
    if (value.isObject())
        return repeatsKeyInLargeObject(value.toObject());
    if (value.isArray()) {
        for (const RecordJson::Value &element : value.toArray()) {
            if (repeatsKeyInLargeObject(element))
                return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Per-input log lines would only slow the search down.
    QLoggingCategory::setFilterRules(QStringLiteral("fenrik.*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QJsonParseError error;
    const QJsonDocument qt = QJsonDocument::fromJson(bytes, &error);
    const bool qtRead = error.error == QJsonParseError::NoError && qt.isObject();
    // Small bounds, so that the search reaches them.
    RecordJson::Limits limits;
    limits.depth = 64;
    limits.values = 4096;
    limits.stringBytes = 1024;
    const auto doc = RecordJson::Document::parse(bytes, nullptr, limits);
    if (!doc) {
        // Refused past the bounds only, as Qt refuses it, or for a key Qt cannot tell apart.
        QString why;
        if (qtRead && !RecordJson::Document::parse(bytes, &why) &&
            !(why.startsWith(QLatin1String(RecordJson::kKeyWithNul)) && bytes.contains('\0'))) {
            std::fprintf(stderr, "refused what QJsonDocument reads: %s\n", qPrintable(why));
            std::abort();
        }
        return 0;
    }
    if (!qtRead) {
        std::fprintf(stderr, "accepted what QJsonDocument refuses: %s\n",
                     qPrintable(error.errorString()));
        std::abort();
    }

    // A key that starts with a byte order mark: QJsonDocument looks it up by its bytes but
    // lists it without the mark, so no reading of it agrees with both; no real file has one.
    if (bytes.contains("\"\xef\xbb\xbf"))
        return 0;
    // Of a key repeated in an object of more than 16 members Qt keeps an arbitrary value, the
    // record reader the last.
    if (repeatsKeyInLargeObject(doc->root()))
        return 0;
    const QJsonObject object = qt.object();
    ProjectData fromObject;
    fromObject.fromJson(object.value(QStringLiteral("project")).toObject());
    ProjectData fromBytes;
    fromBytes.fromJson(doc->root().value(QLatin1String("project")).toObject());
    const QJsonValue expected = withoutFreshIds(fromObject.toJson());
    const QJsonValue got = withoutFreshIds(fromBytes.toJson());
    if (expected != got) {
        std::fprintf(stderr, "the parsed bytes read another project:\n%s\n---\n%s\n",
                     QJsonDocument(expected.toObject()).toJson().constData(),
                     QJsonDocument(got.toObject()).toJson().constData());
        std::abort();
    }
    // The project read from the bytes is written by the record writer as QJsonDocument writes it.
    QJsonObject document;
    document.insert(QStringLiteral("project"), fromBytes.toJson());
    const QByteArray qtText = QJsonDocument(document).toJson(QJsonDocument::Indented);
    const QByteArray ourText = fromBytes.settingsDocument();
    if (ourText != qtText) {
        std::fprintf(stderr, "the record writer wrote other bytes:\n%s\n---\n%s\n",
                     qtText.constData(), ourText.constData());
        std::abort();
    }
    return 0;
}
