#pragma once

// Keeping small-hole analyses: a SHA-256 digest of everything an analysis depends on (the
// selection, its geometry, the work coordinates, the recognition settings and the holes other
// operations claim), and a process-wide cache keyed by that digest, so a claim, a moved origin
// or a changed setting is never answered from a stale entry. GUI thread.

#include "HoleFeatureAnalysis.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

// Feeds values to one SHA-256 hash in pieces of at most 1 MiB: numbers as raw little-endian
// bytes, texts as an 8-byte length and their UTF-8 bytes, lists as an 8-byte count and their
// elements.
class SelectionDigest
{
public:
    SelectionDigest();

    void addBytes(const char *data, std::int64_t size);
    void addBool(bool value);
    void addInt(std::int32_t value);
    void addCount(std::uint64_t value);
    void addDouble(double value);
    void addText(const QString &text);
    void addFloats(const float *values, std::int64_t count);
    void addInts(const std::int32_t *values, std::int64_t count);

    // Lower-case hex, 64 characters.
    QString result() const;

private:
    mutable QCryptographicHash m_hash;
};

namespace HoleAnalysisCache {

// The analysis for a digest: from the cache when the digest is known, else built from the
// source and kept. An empty digest (not computable) always builds and keeps nothing.
HoleFeatureAnalysis analysis(const QString &digest, const HoleSource &source,
                             const QList<QByteArray> &meshIds);
bool contains(const QString &digest);
void clear();

} // namespace HoleAnalysisCache
