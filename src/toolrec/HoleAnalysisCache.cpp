/*
 * Reduces the inputs of a hole analysis to a hex digest and keeps finished analyses in a map under
 * it. The digest depends on the order of the add calls, so equal inputs must be fed in the same
 * order to find their entry. Entries stay until clear.
 */
#include "HoleAnalysisCache.h"

#include <QtEndian>

#include <algorithm>
#include <map>

namespace {

constexpr std::int64_t kPiece = 0x100000;

std::map<QString, HoleFeatureAnalysis> &entries()
{
    static std::map<QString, HoleFeatureAnalysis> cache;
    return cache;
}

} // namespace

SelectionDigest::SelectionDigest() : m_hash(QCryptographicHash::Sha256) {}

void SelectionDigest::addBytes(const char *data, std::int64_t size)
{
    // addData takes an int length, so large buffers go in pieces; the hash is the same as for one
    // call.
    for (std::int64_t done = 0; done < size; done += kPiece)
        m_hash.addData(data + done, int(std::min(kPiece, size - done)));
}

void SelectionDigest::addBool(bool value)
{
    const char b = value ? 1 : 0;
    addBytes(&b, 1);
}

void SelectionDigest::addInt(std::int32_t value)
{
    char raw[4];
    qToLittleEndian<qint32>(value, raw);
    addBytes(raw, 4);
}

void SelectionDigest::addCount(std::uint64_t value)
{
    char raw[8];
    qToLittleEndian<quint64>(value, raw);
    addBytes(raw, 8);
}

void SelectionDigest::addDouble(double value)
{
    char raw[8];
    // Hashes the bit pattern: 0.0 and -0.0 give different digests, which costs a rebuild but never
    // a wrong hit.
    qToLittleEndian<double>(value, raw);
    addBytes(raw, 8);
}

void SelectionDigest::addText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The length keeps neighbours apart: ab, c and a, bc would otherwise feed the same bytes.
    addCount(std::uint64_t(utf8.size()));
    addBytes(utf8.constData(), utf8.size());
}

void SelectionDigest::addFloats(const float *values, std::int64_t count)
{
    addCount(std::uint64_t(count));
    // Little-endian hosts only feed the raw array; the digest is never kept across runs.
    addBytes(reinterpret_cast<const char *>(values), count * std::int64_t(sizeof(float)));
}

void SelectionDigest::addInts(const std::int32_t *values, std::int64_t count)
{
    addCount(std::uint64_t(count));
    addBytes(reinterpret_cast<const char *>(values), count * std::int64_t(sizeof(std::int32_t)));
}

QString SelectionDigest::result() const
{
    return QString::fromLatin1(m_hash.result().toHex());
}

namespace HoleAnalysisCache {

HoleFeatureAnalysis analysis(const QString &digest, const HoleSource &source,
                             const QList<QByteArray> &meshIds)
{
    // Without this, all selections lacking a digest would share one entry.
    if (digest.isEmpty())
        return HoleFeatureAnalysis::build(source, meshIds);
    auto it = entries().find(digest);
    if (it == entries().end())
        it = entries().emplace(digest, HoleFeatureAnalysis::build(source, meshIds)).first;
    // Returned as a copy, so a later clear does not touch it.
    return it->second;
}

bool contains(const QString &digest)
{
    return entries().count(digest) > 0;
}

void clear()
{
    entries().clear();
}

} // namespace HoleAnalysisCache
