// The analysis cache answers from an entry only for the same digest, so anything fed to the
// digest (a claim, a moved origin, a setting) makes the next query analyse again.

#include <toolrec/HoleAnalysisCache.h>

#include <gtest/gtest.h>

namespace {

class CountingSource final : public HoleSource
{
public:
    mutable int calls = 0;
    double diameter = 2.0;
    std::vector<MeasuredHole> holes(const QList<QByteArray> &) const override
    {
        ++calls;
        MeasuredHole h;
        h.meshName = "m";
        h.holeGroup = 1;
        h.diameter = diameter;
        h.depth = 3;
        return {h};
    }
};

QString digestOf(bool claimed, double originX)
{
    SelectionDigest d;
    d.addText(QStringLiteral("mesh-1"));
    d.addDouble(originX);
    d.addBool(claimed);
    return d.result();
}

} // namespace

TEST(HoleAnalysisCache, EntriesAreKeyedByTheDigest)
{
    HoleAnalysisCache::clear();
    CountingSource source;
    const QString before = digestOf(false, 0);
    EXPECT_EQ(before.size(), 64);
    EXPECT_EQ(before, digestOf(false, 0));
    EXPECT_EQ(HoleAnalysisCache::analysis(before, source, {"m"}).smallHoles.size(), 1u);
    HoleAnalysisCache::analysis(before, source, {"m"});
    EXPECT_EQ(source.calls, 1);

    // A drill operation claims the hole: another digest, a fresh analysis.
    const QString claimed = digestOf(true, 0);
    EXPECT_NE(claimed, before);
    HoleAnalysisCache::analysis(claimed, source, {"m"});
    EXPECT_EQ(source.calls, 2);
    EXPECT_NE(digestOf(false, 0.001), before);

    // No digest, no cache.
    HoleAnalysisCache::analysis(QString(), source, {"m"});
    HoleAnalysisCache::analysis(QString(), source, {"m"});
    EXPECT_EQ(source.calls, 4);
    EXPECT_FALSE(HoleAnalysisCache::contains(QString()));
    HoleAnalysisCache::clear();
    EXPECT_FALSE(HoleAnalysisCache::contains(before));
}

TEST(SelectionDigest, LongInputsHashInPiecesLikeOneBlock)
{
    const QByteArray big(3 * 1048576 + 17, 'x');
    SelectionDigest pieces;
    pieces.addBytes(big.constData(), big.size());
    QCryptographicHash whole(QCryptographicHash::Sha256);
    whole.addData(big);
    EXPECT_EQ(pieces.result(), QString::fromLatin1(whole.result().toHex()));
    // Texts carry their length: "ab" + "c" differs from "a" + "bc".
    SelectionDigest a, b;
    a.addText("ab");
    a.addText("c");
    b.addText("a");
    b.addText("bc");
    EXPECT_NE(a.result(), b.result());
}
