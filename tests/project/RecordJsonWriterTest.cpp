// The record writer's bytes against QJsonDocument::toJson(Indented) of the same values.

#include "SampleProject.h"

#include <project/internal/RecordJsonWriter.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

namespace {

// The expected side of the comparisons. Qt's indented text ends with a newline after the closing
// brace.
QByteArray qtBytes(const QJsonObject &obj)
{
    return QJsonDocument(obj).toJson(QJsonDocument::Indented);
}

// appendValue writes a bare value from depth 0, so the newline that ends Qt's document is added
// here; without it the two sides would differ by that one byte.
QByteArray ourBytes(const QJsonObject &obj)
{
    QByteArray out;
    RecordJson::appendValue(out, obj, 0);
    return out + '\n';
}

TEST(RecordJsonWriter, ValuesWrittenAsQJsonDocument)
{
    QJsonObject obj;
    // The values sit where number output tends to change form: both zeros, 2^53 and its
    // neighbours, 2^64, the smallest subnormal and normal doubles, the largest double, and
    // 0.30000000000000004, which needs 17 digits to read back exactly. NaN and infinity have no
    // JSON number form, and Qt writes them as null.
    const double numbers[] = {0.0, -0.0, 1.0, -3.0, 0.1, 1.0 / 3.0, -2.5e-8, 1e-7, 123456.789,
                              1e15, 1e16, 9007199254740991.0, 9007199254740992.0,
                              9007199254740994.0, 1e19, 1.8446744073709552e19, 1e20, 1.5e300,
                              -1.5e300, 4.9e-324, 2.2250738585072014e-308,
                              std::numeric_limits<double>::max(), 2147483647.0, -2147483648.0,
                              std::nan(""), std::numeric_limits<double>::infinity(), 3.175, 25.4,
                              0.30000000000000004, 100.0, 1e5, 65535.5};
    QJsonArray list;
    for (double d : numbers)
        list.append(d);
    obj.insert(QStringLiteral("numbers"), list);
    // The lowest int is spelled as a subtraction because 2147483648 does not fit an int.
    // 9007199254740993 is 2^53 + 1, so a value that passed through a double would come out as
    // 9007199254740992.
    obj.insert(QStringLiteral("ints"), QJsonArray{0, -1, 2147483647, -2147483647 - 1,
                                                  QJsonValue(qint64(1) << 40),
                                                  QJsonValue(qint64(9007199254740993LL))});
    QString text;
    for (int unit = 0; unit < 0x300; ++unit)
        text += QChar(ushort(unit));
    for (ushort unit : {0x2028, 0x2029, 0xd7ff, 0xe000, 0xfeff, 0xfffe, 0xffff})
        text += QChar(unit);
    text += QString::fromUtf8("\xf0\x9f\x98\x80 \xe2\x82\xac");
    // A high half before a plain letter, a low half with no high one before it, and a high half
    // that ends the text, so a look ahead for the partner has to stop at the end.
    text += QChar(ushort(0xd800)); // lone halves
    text += QLatin1Char('x');
    text += QChar(ushort(0xdc00));
    text += QChar(ushort(0xdbff));
    obj.insert(QStringLiteral("text"), text);
    obj.insert(QStringLiteral("empty"), QString());
    obj.insert(QStringLiteral("flags"), QJsonArray{true, false, QJsonValue()});
    obj.insert(QStringLiteral("nested"),
               QJsonObject{{QStringLiteral("a"), QJsonArray{QJsonArray{}, QJsonObject{}}},
                           {QStringLiteral("b"), QJsonObject{{QStringLiteral("c"), 1}}},
                           {QString::fromUtf8("\xc3\xa9\"key\n"), 2},
                           {QString(), 3}});
    obj.insert(QStringLiteral("emptyArray"), QJsonArray());
    obj.insert(QStringLiteral("emptyObject"), QJsonObject());
    EXPECT_EQ(ourBytes(obj), qtBytes(obj));
    EXPECT_EQ(ourBytes(QJsonObject()), qtBytes(QJsonObject()));
}

// Numbers of every magnitude, and the bits of random doubles, as QJsonDocument writes them.
TEST(RecordJsonWriter, RandomNumbersWrittenAsQJsonDocument)
{
    std::mt19937_64 random(85);
    std::uniform_real_distribution<double> mantissa(-1000.0, 1000.0);
    // With exponent 308 a mantissa of 500 gives 5e310, which overflows to infinity, and near -330
    // the product falls to zero, so both ends of the double range are crossed.
    std::uniform_int_distribution<int> exponent(-330, 308);
    QJsonArray list;
    for (int i = 0; i < 4000; ++i) {
        list.append(mantissa(random));
        list.append(mantissa(random) * std::pow(10.0, exponent(random)));
        list.append(std::round(mantissa(random) * 1000.0) / 1000.0);
        const std::uint64_t bits = random();
        double d;
        // The bits are copied because reading an integer through a double pointer is undefined.
        // The pattern may turn out NaN, infinite or subnormal.
        std::memcpy(&d, &bits, sizeof d);
        list.append(d);
    }
    for (int p = -325; p <= 308; ++p) {
        for (double m : {1.0, 1.5, 9.999, 1.234567, -5.0})
            list.append(m * std::pow(10.0, p));
    }
    const QJsonObject obj{{QStringLiteral("numbers"), list}};
    EXPECT_EQ(ourBytes(obj), qtBytes(obj));
}

TEST(RecordJsonWriter, SampleProjectWrittenAsQJsonDocument)
{
    const QJsonObject sample = fenrik::test::sampleProjectJson(3, 4);
    EXPECT_EQ(ourBytes(sample), qtBytes(sample));
}

// Members inserted out of order, repeated, removed by an undefined value and nested, as
// QJsonObject::insert keeps them.
TEST(RecordJsonWriter, ObjectWriterOrdersAsQJsonObject)
{
    QJsonObject qt;
    // The outermost writer takes depth 1, while appendValue takes 0 for a whole value. Nested
    // writers below take their parent's depth() + 1, which their indentation rests on.
    RecordJson::ObjectWriter ours(1);
    auto both = [&](const char *key, const QJsonValue &value) {
        qt.insert(QLatin1String(key), value);
        ours.insert(QLatin1String(key), value);
    };
    both("zeta", 1);
    both("alpha", QStringLiteral("a"));
    both("Beta", true);
    // A repeated key replaces the earlier value, so "alpha" must appear once, with 2.5.
    both("alpha", 2.5);
    both("gone", 3);
    // Inserting an undefined value into a QJsonObject removes the key; for "never", which was not
    // there, it changes nothing.
    both("gone", QJsonValue(QJsonValue::Undefined));
    both("never", QJsonValue(QJsonValue::Undefined));
    both("a_b", QJsonValue());
    // Keys sort by character code: "Beta" comes before "alpha", and "a_b" before "ab" because the
    // underscore precedes the letter b.
    both("ab", QJsonArray{1, 2});
    both("\xe9t\xe9", 4); // Latin-1 past ASCII
    // From here the values are passed as plain int, bool, double and string, not wrapped in
    // QJsonValue as the lambda does.
    qt.insert(QLatin1String("int"), 7);
    ours.insert(QLatin1String("int"), 7);
    qt.insert(QLatin1String("flag"), false);
    ours.insert(QLatin1String("flag"), false);
    qt.insert(QLatin1String("real"), 0.1);
    ours.insert(QLatin1String("real"), 0.1);
    qt.insert(QLatin1String("name"), QStringLiteral("n\"ame"));
    ours.insert(QLatin1String("name"), QStringLiteral("n\"ame"));

    RecordJson::ObjectWriter child(ours.depth() + 1);
    child.insert(QLatin1String("y"), 1);
    child.insert(QLatin1String("x"), QJsonObject{{QStringLiteral("k"), QJsonArray{}}});
    ours.insert(QLatin1String("child"), std::move(child));
    qt.insert(QLatin1String("child"),
              QJsonObject{{QStringLiteral("y"), 1},
                          {QStringLiteral("x"), QJsonObject{{QStringLiteral("k"), QJsonArray{}}}}});
    RecordJson::ObjectWriter ten(ours.depth() + 1);
    RecordJson::ObjectWriter nine(ours.depth() + 1);
    // As text "10" sorts before "9", although it is the larger number. Both writers are empty and
    // must come out like empty objects.
    ours.insert(QStringLiteral("10"), std::move(ten));
    ours.insert(QStringLiteral("9"), std::move(nine));
    qt.insert(QStringLiteral("10"), QJsonObject());
    qt.insert(QStringLiteral("9"), QJsonObject());

    RecordJson::ArrayWriter items(ours.depth() + 1);
    RecordJson::ObjectWriter item(items.depth() + 1);
    item.insert(QLatin1String("k"), 1);
    items.append(std::move(item));
    items.append(QJsonValue(2));
    ours.insert(QLatin1String("items"), std::move(items));
    qt.insert(QLatin1String("items"), QJsonArray{QJsonObject{{QStringLiteral("k"), 1}}, 2});
    RecordJson::ArrayWriter none(ours.depth() + 1);
    ours.insert(QLatin1String("none"), std::move(none));
    qt.insert(QLatin1String("none"), QJsonArray());

    // document() is compared without an added newline, so it has to end its text as Qt does.
    EXPECT_EQ(ours.document(), qtBytes(qt));
}

} // namespace
