// The record reader's view of a document against QJsonDocument's on the same bytes:
// the same documents accepted and refused, the same values and conversions.

#include "SampleProject.h"
#include <project/internal/RecordJson.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

QJsonObject qtObject(const QByteArray &bytes, bool *ok)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    *ok = error.error == QJsonParseError::NoError && doc.isObject();
    return doc.object();
}

// The object's values found for a set of keys at once are the ones found one by one: its
// ASCII keys backwards, each twice, with keys it does not hold before, among and after them.
void expectSameValues(const RecordJson::Object &ours, const QJsonObject &qt, const QString &where)
{
    QByteArrayList names{"", "no such key", "\x01"};
    for (auto it = qt.constBegin(); it != qt.constEnd(); ++it) {
        const QString &key = it.key();
        if (std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
            names.prepend(key.toLatin1());
            names.prepend(key.toLatin1() + "~");
            names.append(key.toLatin1());
        }
    }
    names.append("\x7f\x7f");
    std::vector<QLatin1String> keys;
    for (const QByteArray &name : names)
        keys.emplace_back(name.constData(), name.size());
    const RecordJson::KeySet set(keys);
    std::vector<RecordJson::Value> found(keys.size());
    ours.values(set, found.data());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const QString key(keys[i]);
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(found[i].isUndefined(), !qt.contains(key)) << where.toStdString();
        EXPECT_EQ(found[i].toQJson(), qt.value(key)) << where.toStdString();
    }
}

// Every value of `ours` converts as the matching one of Qt's does.
void expectSameValue(const RecordJson::Value &ours, const QJsonValue &qt, const QString &where)
{
    SCOPED_TRACE(where.toStdString());
    ASSERT_EQ(ours.type(), qt.type());
    EXPECT_EQ(ours.toBool(true), qt.toBool(true));
    EXPECT_EQ(ours.toBool(false), qt.toBool(false));
    EXPECT_EQ(ours.toInt(-7), qt.toInt(-7));
    const double d = ours.toDouble(-7.5);
    EXPECT_EQ(d, qt.toDouble(-7.5));
    EXPECT_EQ(std::signbit(d), std::signbit(qt.toDouble(-7.5)));
    EXPECT_EQ(ours.toString(QStringLiteral("-")), qt.toString(QStringLiteral("-")));
    EXPECT_EQ(ours.toStdString(), qt.toString().toStdString());
    if (qt.isArray()) {
        const QJsonArray array = qt.toArray();
        const RecordJson::Array view = ours.toArray();
        ASSERT_EQ(view.size(), array.size());
        int i = 0;
        for (const RecordJson::Value &element : view) {
            expectSameValue(element, array.at(i), where + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'));
            expectSameValue(view.at(i), array.at(i), where);
            ++i;
        }
    }
    if (qt.isObject()) {
        const QJsonObject object = qt.toObject();
        const RecordJson::Object view = ours.toObject();
        const auto members = view.members();
        ASSERT_EQ(int(members.size()), object.size());
        auto it = object.constBegin();
        for (const auto &member : members) {
            EXPECT_EQ(member.key, it.key());
            expectSameValue(member.value, it.value(), where + QLatin1Char('.') + member.key);
            expectSameValue(view.value(member.key), it.value(), where + QLatin1Char('.') + member.key);
            ++it;
        }
        expectSameValues(view, object, where);
        std::size_t visited = 0;
        RecordJson::forEachMember(view, [&](const QString &key, const RecordJson::Value &value) {
            ASSERT_LT(visited, members.size());
            EXPECT_EQ(key, members[visited].key);
            EXPECT_EQ(value.toQJson(), members[visited].value.toQJson());
            ++visited;
        });
        EXPECT_EQ(visited, members.size());
    }
}

void expectSameAsQt(const QByteArray &bytes)
{
    SCOPED_TRACE(bytes.left(200).toStdString());
    bool qtOk = false;
    const QJsonObject qt = qtObject(bytes, &qtOk);
    QString error;
    const auto doc = RecordJson::Document::parse(bytes, &error);
    ASSERT_EQ(doc != nullptr, qtOk) << error.toStdString();
    if (!doc)
        return;
    // Built by inserts, as toQJson() builds it: a parsed object may order keys past the
    // Basic Multilingual Plane otherwise.
    QJsonObject rebuilt;
    for (auto it = qt.constBegin(); it != qt.constEnd(); ++it)
        rebuilt.insert(it.key(), it.value());
    EXPECT_EQ(doc->root().toQJson(), rebuilt);
    // Every member through its lookup.
    for (auto it = qt.constBegin(); it != qt.constEnd(); ++it)
        expectSameValue(doc->root().value(it.key()), it.value(), it.key());
    EXPECT_TRUE(doc->root().value(QLatin1String("no such key")).isUndefined());
    expectSameValues(doc->root(), qt, QString());
}

TEST(RecordJson, ReadsAndRefusesAsQJsonDocument)
{
    const char *const documents[] = {
        "{}", " \r\n\t{ } \n", "\xef\xbb\xbf{\"a\":1}", "[1]", "\"a\"", "", "   ", "{", "}",
        "{\"a\":1,\"a\":2}", "{\"b\":1,\"a\":2,\"b\":3}", "{\"a\":1} x", "{\"a\":1,}", "{,}",
        "{\"a\" 1}", "{\"a\":}", "{a:1}", "{\"a\":1 \"b\":2}", "\f{\"a\":1}", "{\"a\":1}\f",
        // numbers
        "{\"a\":0,\"b\":-0,\"c\":-0.0,\"d\":0.0,\"e\":1e5,\"f\":1E+2,\"g\":-0e-0,\"h\":0.}",
        "{\"a\":9007199254740992,\"b\":-9007199254740992}",
        "{\"a\":-9223372036854775809,\"b\":12345678901234567890123,\"c\":1e19}",
        "{\"a\":2147483647,\"b\":2147483648,\"c\":-2147483648,\"d\":-2147483649,\"e\":3.5}",
        "{\"a\":2147483647.0,\"b\":2147483648.0,\"c\":-2147483648.0,\"d\":3.0,\"e\":1e300}",
        "{\"a\":4.9e-324,\"b\":2.2250738585072014e-308,\"c\":1.7976931348623157e308}",
        "{\"a\":1e-320,\"b\":0e999999,\"c\":0.1,\"d\":0.30000000000000004,\"e\":123.456e-7}",
        "{\"a\":.5}", "{\"a\":-.5}", "{\"a\":1.}", "{\"a\":1.e5}", "{\"a\":1e400}",
        "{\"a\":1e-400}", "{\"a\":-1e400}", "{\"a\":1e}", "{\"a\":1e+}", "{\"a\":+1}",
        "{\"a\":00}", "{\"a\":-01}", "{\"a\":01}", "{\"a\":1e5.5}", "{\"a\":0x10}",
        "{\"a\":Infinity}", "{\"a\":NaN}", "{\"a\":-}", "{\"a\":.}", "{\"a\":-.}", "{\"a\":.e1}",
        "{\"a\":1", "{\"a\":-",
        // literals
        "{\"a\":true,\"b\":false,\"c\":null}", "{\"a\":tru}", "{\"a\":nul}", "{\"a\":True}",
        "{\"a\":truex}",
        // strings
        "{\"a\":\"x\x01y\",\"b\":\"\x7f\",\"c\":\"\t\"}", "{\"a\":\"\xef\xbf\xbf\"}",
        "{\"a\":\"\\ud800\"}", "{\"a\":\"\\uDE00\\uD83D\"}", "{\"a\":\"\\uD83D\\uDE00\"}",
        "{\"a\":\"\\uD83Dx\"}", "{\"a\":\"\\u00e9\\u0000\\/\\\\\\\"\\b\\f\\n\\r\\t\"}",
        "{\"a\":\"\\x\\q\\ \"}", "{\"a\":\"\\\xc3\xa9\"}", "{\"a\":\"\\\xd5u0061\"}", "{\"a\":\"\\\x80x\"}",
        "{\"a\":\"\\\xe6u0061\"}", "{\"a\":\"\\u12\"}", "{\"a\":\"\\u12g4\"}",
        "{\"b\":\"\xef\xbb\xbf\xef\xbb\xbfx\",\"c\":\"\\n\xef\xbb\xbfy\",\"d\":\"\xef\xbb\xbfz\\n\"}",
        "{\"a\":\"ab", "{\"a\":\"\\", "{\"a\":\"\\u", "{\"a\":\"\xed\xa0\x80\"}",
        "{\"a\":\"\xc0\x80\"}", "{\"a\":\"\xc1\xbf\"}", "{\"a\":\"\xe0\x9f\xbf\"}",
        "{\"a\":\"\xf0\x8f\xbf\xbf\"}", "{\"a\":\"\xf4\x90\x80\x80\"}", "{\"a\":\"\xf5\x80\x80\x80\"}",
        "{\"a\":\"\x80\"}", "{\"a\":\"\xc3\"}", "{\"a\":\"\xe2\x82\"}", "{\"a\":\"\xff\"}",
        "{\"a\":\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"}",
        // keys
        "{\"\":1}", "{\"\\u0061\":1,\"a\":2}", "{\"a\":1,\"\\u0061\":2}", "{\"\xc3\xa9\":1,\"z\":2}",
        "{\"\xef\xbd\x81\":1,\"\xf0\x9f\x98\x80\":2}", "{\"b\":1,\"a\":2}", "{\"ab\":1,\"a\":2}",
        "{\"a\":1,\"ab\":2,\"b\":3}", "{\"\\u00e9\":1,\"\xc3\xa9\":2}",
        // keys past U+FFFF before keys from U+E000, when both are escaped
        "{\"x\":{\"\\ue000\":1,\"\\ud800\\udc00\":2}}",
        // containers
        "{\"a\":[],\"b\":{},\"c\":[[],{}],\"d\":[1,\"x\",null,true,[2,[3]],{\"e\":[4]}]}",
        "{\"a\":[1,]}", "{\"a\":[,1]}", "{\"a\":[1 2]}", "{\"a\":[1}", "{\"a\":{\"b\":1]}",
        "{\"a\":{\"b\":{\"c\":{\"d\":[1,2,{\"e\":\"f\"}]}},\"g\":2},\"h\":[{\"i\":1},{\"i\":2}]}",
    };
    for (const char *document : documents)
        expectSameAsQt(QByteArray(document));
    // Whole numbers about the 18 digits summed while scanned, and the ends of 64 bits.
    const char *const wholeNumbers[] = {
        "{\"a\":999999999999999999,\"b\":-999999999999999999,\"c\":1000000000000000000}",
        "{\"d\":-1000000000000000001,\"e\":9223372036854775807,\"f\":-9223372036854775808}",
        "{\"g\":9223372036854775808,\"h\":18446744073709551617,\"i\":-0,\"j\":7}",
        "{\"a\":[9007199254740991,-9007199254740991,0,-7,42,100000000000000000000]}",
    };
    for (const char *document : wholeNumbers)
        expectSameAsQt(QByteArray(document));
    // An embedded NUL byte, inside a string and after the document.
    expectSameAsQt(QByteArray("{\"a\":\"x\0y\"}", 11));
    expectSameAsQt(QByteArray("{\"a\":1}\0", 8));
    // A backslash before a byte past ASCII: read as QJsonDocument reads it, a key of it too.
    // Such a key holds a lone surrogate, so it has no UTF-8 spelling to be looked up by.
    const QByteArray oddKeys("{\"\\\xff\":1,\"b\\\x80\":2}");
    bool qtOk = false;
    const QJsonObject qt = qtObject(oddKeys, &qtOk);
    ASSERT_TRUE(qtOk);
    const auto doc = RecordJson::Document::parse(oddKeys);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root().toQJson(), qt);
    // Two such keys differ only in their lone surrogate: both are kept, as QJsonDocument keeps
    // them, also where a repeat of one follows.
    const QByteArray loneKeys("{\"\\\x8f\":1,\"\\\x94\":2,\"\\\x8f\":3}");
    const QJsonObject qtLone = qtObject(loneKeys, &qtOk);
    ASSERT_TRUE(qtOk);
    ASSERT_EQ(qtLone.size(), 2);
    const auto lone = RecordJson::Document::parse(loneKeys);
    ASSERT_TRUE(lone);
    const auto members = lone->root().members();
    ASSERT_EQ(members.size(), 2u);
    for (const auto &member : members)
        EXPECT_EQ(member.value.toQJson(), qtLone.value(member.key)) << member.key.toStdString();
}

// A document QJsonDocument reads, which the record reader refuses for `reason`.
void expectRefused(const QByteArray &bytes, const char *reason)
{
    SCOPED_TRACE(bytes.left(200).toStdString());
    bool qtOk = false;
    qtObject(bytes, &qtOk);
    EXPECT_TRUE(qtOk);
    QString error;
    EXPECT_FALSE(RecordJson::Document::parse(bytes, &error));
    EXPECT_TRUE(error.startsWith(QLatin1String(reason))) << error.toStdString();
}

// A literal's bytes, NULs too.
template <std::size_t N> QByteArray withNuls(const char (&text)[N])
{
    return QByteArray(text, int(N - 1));
}

// QJsonDocument compares keys without escapes only up to a NUL byte, then by length: it
// merges such a key with another and may not find it again by its own text. A key it wrote
// never holds a raw NUL, so such keys are refused; one escaped, or a NUL in a value, reads.
TEST(RecordJson, KeyWithANulByteIsRefused)
{
    using namespace std::string_literals;
    bool qtOk = false;
    // Why: two different keys become one, and a key listed is not found.
    EXPECT_EQ(qtObject(withNuls("{\"a\0x\":1,\"a\0y\":2}"), &qtOk).size(), 1);
    const QJsonObject listed = qtObject(withNuls("{\"k\1\0\7\":1,\"k\1\0\0\0\":2}"), &qtOk);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed.value(listed.begin().key()).isUndefined());

    // As the fuzz target found it: a record's key, NULs and all, beside its tools.
    const QByteArray nulRun(15, '\0');
    const QByteArray found =
        "{\"project\":{\"lstCoordinate\":{\"1\":{\"path\":[{\"steptype\":0,\"" +
        QByteArray(17, 'O') + "id\":\"x\",\"lstToo\1" + QByteArray(6, '\0') + '\7' + nulRun +
        QByteArray(47, 'O') + "id\":\"x\",\"lstToo\1" + QByteArray(6, '\0') + '\7' + nulRun +
        nulRun + ")" + nulRun + "ls\":" + "[{\"id\":\"t\",\"diameter\":1}]}]}}}}";
    const std::string refused[] = {
        "{\"\0\":1}"s,
        "{\"a\0\":1}"s,
        "{\"\0a\":1}"s,
        "{\"a\0x\":1,\"a\0y\":2}"s,
        "{\"k\1\0\7\":1,\"k\1\0\0\0\":2}"s,
        "{\"b\0\":1,\"b\":2,\"a\":3}"s,
        // escaped too, and deep inside
        "{\"a\\n\0\":1}"s,
        "{\"a\\\0\":1}"s,
        "{\"" + std::string(40, 'a') + "\\\0\":1}"s,
        "{\"x\":[{\"y\":{\"\0\":true}}]}"s,
    };
    for (const std::string &document : refused)
        expectRefused(QByteArray(document.data(), int(document.size())), RecordJson::kKeyWithNul);
    expectRefused(found, RecordJson::kKeyWithNul);

    const std::string read[] = {
        "{\"a\\u0000x\":1,\"a\\u0000y\":2}"s,
        "{\"a\\u0000\":1,\"a\":2,\"\\u0000\":3}"s,
        "{\"b\\u0000\":1,\"b\":2,\"a\\u0000b\":3,\"a\1\":4}"s,
        "{\"a\":\"\0\",\"b\":[\"x\0\"]}"s,
        "{\"k\1\7\":1,\"k\1\":2,\"\x1e\x17\":3,\"\\u0001\":4}"s,
    };
    for (const std::string &document : read)
        expectSameAsQt(QByteArray(document.data(), int(document.size())));
    // The found record with its NULs escaped, as QJsonDocument writes them.
    expectSameAsQt(QByteArray(found).replace(QByteArray(1, '\0'), "\\u0000"));
}

// QJsonDocument keeps the last value of a repeated key only in objects of up to 16
// members: past that it sorts them unstably and keeps an arbitrary one. The last is read
// there too, every other member as QJsonDocument reads it.
TEST(RecordJson, KeyRepeatedInALargeObjectReadsItsLastValue)
{
    // Everything as QJsonDocument reads it, but `key`, which holds `last`.
    const auto expectLastRead = [](const QByteArray &document, const QString &key,
                                   const QJsonValue &last) {
        SCOPED_TRACE(document.toStdString());
        bool qtOk = false;
        QJsonObject expected = qtObject(document, &qtOk);
        ASSERT_TRUE(qtOk);
        expected.insert(key, last);
        const auto doc = RecordJson::Document::parse(document);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->root().toQJson(), expected);
        EXPECT_EQ(doc->root().value(key).toQJson(), last);
        const RecordJson::KeySet set({QLatin1String("k0"), QLatin1String("id")});
        RecordJson::Value found[2];
        doc->root().values(set, found);
        EXPECT_EQ(found[0].toQJson(), expected.value("k0"));
        EXPECT_EQ(found[1].toQJson(), expected.value("id"));
    };
    // As the fuzz target found it: "id" seven times among other keys, one of them escaped;
    // QJsonDocument reads the first.
    const QByteArrayList keys{"id", "e",  "id",      "c",  "f", "id", "a", "id", "d",
                              "h",  "id", "\\u0062", "id", "a", "id", "d", "g"};
    QByteArrayList members;
    for (int i = 0; i < keys.size(); ++i)
        members.append('"' + keys[i] + "\":\"" + (i == 0 ? "t" : "x") + '"');
    const QByteArray found = '{' + members.join(',') + '}';
    bool qtOk = false;
    EXPECT_EQ(qtObject(found, &qtOk).value("id"), QJsonValue("t"));
    expectLastRead(found, QStringLiteral("id"), QJsonValue("x"));
    // One member fewer and QJsonDocument keeps the last.
    members.removeLast();
    expectSameAsQt('{' + members.join(',') + '}');

    // Objects about 16 members, a key repeated first and last or side by side, plain or
    // escaped, and with every key distinct.
    for (int size = 2; size <= 20; ++size) {
        for (int kind = 0; kind < 4; ++kind) {
            SCOPED_TRACE((QByteArray::number(size) + '/' + QByteArray::number(kind)).toStdString());
            QByteArrayList texts;
            for (int i = 0; i < size; ++i)
                texts.append("\"k" + QByteArray::number(i % 2 ? size - 1 - i / 2 : i / 2) +
                             "\":" + QByteArray::number(i));
            const QByteArray last = QByteArray::number(size);
            if (kind == 0)
                texts.last() = "\"k0\":" + last;
            else if (kind == 1)
                texts[1] = "\"k0\":" + last;
            else if (kind == 2)
                texts.last() = "\"\\u006b0\":" + last;
            const QByteArray document = '{' + texts.join(',') + '}';
            if (size <= 16 || kind == 3)
                expectSameAsQt(document);
            if (kind < 3)
                expectLastRead(document, QStringLiteral("k0"), size);
        }
    }
}

// Keys that share their first eight bytes or end inside them, in small objects and in ones
// searched by halves, in order and not, found one by one and together.
TEST(RecordJson, KeysSharingTheirStartReadAsQJsonDocument)
{
    for (int members : {6, 60}) {
        for (bool reversed : {false, true}) {
            QByteArrayList keys;
            for (int i = 0; i < members; ++i) {
                const QByteArray n = QByteArray::number(i);
                switch (i % 4) {
                case 0:
                    keys.append("sharedPrefix_" + n);
                    break;
                case 1:
                    keys.append("shared" + n);
                    break;
                case 2:
                    keys.append(QByteArray("sharedPr").left(1 + i % 8) + n);
                    break;
                default:
                    // Across the sixteenth byte too, at equal lengths.
                    keys.append(QByteArray("sharedPrefix_and_more").left(9 + i % 12) + n);
                    keys.append(QByteArray("sharedPrefix_and_more").left(9 + i % 12) + n + 'x');
                    break;
                }
            }
            keys.append("sharedPr");
            keys.append("sharedPrefix_");
            keys.append("sharedPrefix_and");
            std::sort(keys.begin(), keys.end());
            if (reversed)
                std::reverse(keys.begin(), keys.end());
            QByteArrayList texts;
            for (int i = 0; i < keys.size(); ++i)
                texts.append('"' + keys[i] + "\":" + QByteArray::number(i));
            expectSameAsQt('{' + texts.join(',') + '}');
        }
    }
}

// Text read in blocks of bytes: a quote, an escape, a byte past ASCII or a bad byte at
// every place of a long run.
TEST(RecordJson, LongTextReadAsQJsonDocument)
{
    const char *const specials[] = {"\\\"", "\\n", "\\u00e9", "\xc3\xa9", "\xe2\x82\xac",
                                    "\xf0\x9f\x98\x80", "\xc3", "\x80", "\x01", "\\"};
    for (const char *special : specials) {
        for (int before = 0; before < 20; ++before) {
            const QByteArray text = QByteArray(before, 'a') + special + QByteArray(19 - before, 'b');
            expectSameAsQt("{\"" + text + "\":\"" + text + "\",\"k\":\"" + text + "\"}");
        }
    }
}

// Decimals of every length about the 15 digits a double holds exactly, with a fraction of
// every length, signs, leading and trailing zeros and exponents, as QJsonDocument reads them.
TEST(RecordJson, DecimalsReadAsQJsonDocument)
{
    quint64 state = 12345;
    const auto digit = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return char('0' + (state >> 33) % 10);
    };
    QByteArrayList numbers{"0.5",
                           "-0.0",
                           "1.0",
                           "2.50",
                           "0.000000000000001",
                           "999999999999999.9",
                           "123456789012345.6",
                           "0.1000000000000000",
                           "3.175e0",
                           "9007199254740993.0"};
    for (int whole = 1; whole <= 9; ++whole) {
        for (int fraction = 1; fraction + whole <= 18; ++fraction) {
            for (int sample = 0; sample < 4; ++sample) {
                QByteArray number = sample % 2 ? "-" : "";
                number += char('1' + (whole + fraction + sample) % 9);
                for (int i = 1; i < whole; ++i)
                    number += digit();
                number += '.';
                for (int i = 0; i < fraction; ++i)
                    number += sample == 2 && i == 0 ? '0' : digit();
                numbers.append(number);
            }
        }
    }
    numbers.append("0." + QByteArray(14, '0') + '1');
    QByteArrayList members;
    for (int i = 0; i < numbers.size(); ++i)
        members.append("\"k" + QByteArray::number(i) + "\":" + numbers[i]);
    expectSameAsQt('{' + members.join(',') + '}');
}

TEST(RecordJson, NestingBoundAsQJsonDocument)
{
    for (int depth : {1022, 1023, 1024, 1025, 5000}) {
        SCOPED_TRACE(depth);
        const QByteArray doc =
            "{\"a\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
        bool qtOk = false;
        qtObject(doc, &qtOk);
        EXPECT_EQ(RecordJson::Document::parse(doc) != nullptr, qtOk);
    }
}

TEST(RecordJson, RefusesPastItsBounds)
{
    RecordJson::Limits limits;
    limits.values = 5;
    // The object, two keys and two values: five.
    EXPECT_TRUE(RecordJson::Document::parse("{\"a\":1,\"b\":2}", nullptr, limits));
    QString error;
    EXPECT_FALSE(RecordJson::Document::parse("{\"a\":1,\"b\":[2]}", &error, limits));
    EXPECT_FALSE(error.isEmpty());
    limits = RecordJson::Limits();
    limits.stringBytes = 4;
    // Short documents, and the same with room after them for a text's block to be read.
    for (const QByteArray &after : {QByteArray(), QByteArray(20, ' ')}) {
        EXPECT_TRUE(RecordJson::Document::parse("{\"abcd\":\"a\\nb\"}" + after, nullptr, limits));
        EXPECT_TRUE(RecordJson::Document::parse("{\"abcd\":\"abcd\"}" + after, nullptr, limits));
        EXPECT_FALSE(RecordJson::Document::parse("{\"a\":\"abcde\"}" + after, nullptr, limits));
        EXPECT_FALSE(RecordJson::Document::parse("{\"abcde\":1}" + after, nullptr, limits));
    }
    limits = RecordJson::Limits();
    limits.depth = 3;
    EXPECT_TRUE(RecordJson::Document::parse("{\"a\":[[1]]}", nullptr, limits));
    EXPECT_FALSE(RecordJson::Document::parse("{\"a\":[[[1]]]}", nullptr, limits));
}

// A document read after a larger one let its room go (its values and keys laid out where
// the other's were, its bytes filled into the other's) reads as its own bytes do.
TEST(RecordJson, DocumentInTheRoomOfALargerOneReadsAsQJsonDocument)
{
    const QByteArray large =
        QJsonDocument(fenrik::test::sampleProjectJson(3, 4)).toJson(QJsonDocument::Indented);
    // Its own copy of the bytes, which it alone holds when it goes.
    ASSERT_TRUE(RecordJson::Document::parse(QByteArray(large.constData(), large.size())));
    const QByteArray small("{\"a\":[1,{\"b\":\"c\"}],\"d\":2.5}");
    QByteArray bytes = RecordJson::Document::spareBytes();
    EXPECT_GE(bytes.capacity(), large.size());
    bytes.resize(small.size());
    std::copy(small.cbegin(), small.cend(), bytes.begin());
    const auto doc = RecordJson::Document::parse(bytes);
    ASSERT_TRUE(doc);
    bool qtOk = false;
    EXPECT_EQ(doc->root().toQJson(), qtObject(small, &qtOk));
    EXPECT_TRUE(qtOk);
    expectSameAsQt(small);
    expectSameAsQt(large);
}

TEST(RecordJson, SampleProjectReadsAsQJsonDocument)
{
    const QJsonObject sample = fenrik::test::sampleProjectJson(3, 4);
    for (auto format : {QJsonDocument::Indented, QJsonDocument::Compact}) {
        const QByteArray bytes = QJsonDocument(sample).toJson(format);
        expectSameAsQt(bytes);
    }
}

} // namespace
