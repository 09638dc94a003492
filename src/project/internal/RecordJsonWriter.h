#pragma once

// Records written straight to the bytes of a project file, as
// QJsonDocument::toJson(QJsonDocument::Indented) writes the same values: four
// spaces a level, keys in QJsonObject's order, a repeated key once with its last
// value, numbers and text formatted alike. No object tree is built on the way.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace RecordJson {

class ArrayWriter;

// Written text as a list of pieces, so that a nested object's text is moved into its
// parent rather than copied at each level; made flat once, at the end.
class Pieces
{
public:
    void append(const char *data, int size);
    void append(const QByteArray &bytes) { append(bytes.constData(), bytes.size()); }
    void append(char c) { append(&c, 1); }
    void appendSpaces(int count);
    // Room for `size` more bytes in the last part.
    void reserve(int size);
    // Moves the pieces of `other` after these.
    void take(Pieces &&other);
    QByteArray flat() const;

private:
    std::vector<QByteArray> m_parts;
    // The last part may still grow: it is not another writer's.
    bool m_tailOwned = false;
};

// The members of one object at a nesting level (the top object's members are at 1).
class ObjectWriter
{
public:
    explicit ObjectWriter(int depth = 1) : m_depth(depth) {}

    int depth() const { return m_depth; }

    void insert(QLatin1String key, bool value);
    void insert(QLatin1String key, int value);
    void insert(QLatin1String key, double value);
    void insert(QLatin1String key, const QString &value);
    void insert(QLatin1String key, const QJsonValue &value);
    void insert(QLatin1String key, const QJsonObject &value) { insert(key, QJsonValue(value)); }
    void insert(QLatin1String key, const QJsonArray &value) { insert(key, QJsonValue(value)); }
    // An object or array written one level down (made with depth() + 1); its text is
    // taken, leaving it empty.
    void insert(QLatin1String key, ObjectWriter &&child);
    void insert(QLatin1String key, ArrayWriter &&child);
    // A key that is not a constant (a number, a mesh name).
    void insert(const QString &key, ObjectWriter &&child);
    // The same with the child's text, finished (finishInto) elsewhere, perhaps on another
    // thread.
    void insert(const QString &key, Pieces &&finishedChild);
    // A record that writes itself through writeJson(), one level down.
    template <typename Key, typename Record> void insertRecord(const Key &key, Record &record)
    {
        ObjectWriter child(m_depth + 1);
        record.writeJson(child);
        insert(key, std::move(child));
    }

    // Moves the object's text from "{" to "}", without a line break after it, to `out`.
    void finishInto(Pieces &out);
    // The whole document, as QJsonDocument::toJson(Indented) ends it.
    QByteArray document();

private:
    struct Member
    {
        QLatin1String key;
        QString ownedKey; // set when the key is not a constant
        int offset = 0;
        int length = 0;
        // A nested object or array: its text in m_children.
        int child = -1;
    };
    QByteArray &begin(QLatin1String key);
    void beginChild(QLatin1String key, const QString &ownedKey, Pieces &&text);

    int m_depth;
    QByteArray m_values;
    std::vector<Member> m_members;
    std::vector<Pieces> m_children;
};

class ArrayWriter
{
public:
    explicit ArrayWriter(int depth) : m_depth(depth) {}

    int depth() const { return m_depth; }
    void append(const QJsonValue &value);
    void append(ObjectWriter &&child);
    // A record that writes itself through writeJson(), as one element.
    template <typename Record> void appendRecord(Record &record)
    {
        ObjectWriter child(m_depth + 1);
        record.writeJson(child);
        append(std::move(child));
    }
    void finishInto(Pieces &out);

private:
    void next();

    int m_depth;
    int m_count = 0;
    Pieces m_items;
    QByteArray m_scratch;
};

// A value as the Indented format writes it, nested objects and arrays at `depth`.
void appendValue(QByteArray &out, const QJsonValue &value, int depth);
void appendNumber(QByteArray &out, double value);
void appendString(QByteArray &out, const QString &text);

} // namespace RecordJson
