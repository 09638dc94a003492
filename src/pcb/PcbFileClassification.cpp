/*
 * Works out which side and which kind of layer a board file holds from three sources: its suffix,
 * hints in its first 64 KiB, and the words in its name. classifyPcbFile merges them in that order.
 * A source fills in what is still unknown, and one that contradicts an earlier source resets the
 * value to Unknown and raises the conflict flag, which is never lowered again. Drill and outline
 * layers end up as shared mechanical whatever side was found. The remaining functions list the
 * accepted suffixes, bring paths to one form and hash file contents.
 */
#include "PcbFileClassification.h"

#include "ExcellonReader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string_view>

namespace {

// Lower case and without the dot, as lowerSuffix returns them; an entry written otherwise would
// never match.
const QStringList kSupportedSuffixes = {
    "art", "drl", "pcb", "wt5", "gbr", "grb", "gdl", "top", "bot", "cmp", "sol", "gtl",
    "gbl", "pho", "gko", "gml", "gto", "gbo", "gpt", "gpb", "gts", "gbs", "gtp", "gbp",
    "gm1", "gm2", "gm3", "gm4", "txt", "xln", "rou", "gd1", "gg1", "gdd"};

// Ties a suffix to one side and one type. Supported suffixes without a rule, such as "gbr" and
// "txt", say nothing by themselves and leave the decision to content and name.
struct SuffixRule
{
    const char *suffix;
    PcbSourceSide side;
    PcbLayerType type;
};

const SuffixRule kSuffixRules[] = {
    {"gtl", PcbSourceSide::Top, PcbLayerType::Copper},
    {"cmp", PcbSourceSide::Top, PcbLayerType::Copper},
    {"top", PcbSourceSide::Top, PcbLayerType::Copper},
    {"gbl", PcbSourceSide::Bottom, PcbLayerType::Copper},
    {"sol", PcbSourceSide::Bottom, PcbLayerType::Copper},
    {"bot", PcbSourceSide::Bottom, PcbLayerType::Copper},
    {"gts", PcbSourceSide::Top, PcbLayerType::Soldermask},
    {"gbs", PcbSourceSide::Bottom, PcbLayerType::Soldermask},
    {"gto", PcbSourceSide::Top, PcbLayerType::Silkscreen},
    {"gbo", PcbSourceSide::Bottom, PcbLayerType::Silkscreen},
    {"gtp", PcbSourceSide::Top, PcbLayerType::Solderpaste},
    {"gpt", PcbSourceSide::Top, PcbLayerType::Solderpaste},
    {"gbp", PcbSourceSide::Bottom, PcbLayerType::Solderpaste},
    {"gpb", PcbSourceSide::Bottom, PcbLayerType::Solderpaste},
    {"drl", PcbSourceSide::SharedMechanical, PcbLayerType::Drill},
    {"xln", PcbSourceSide::SharedMechanical, PcbLayerType::Drill},
    {"gko", PcbSourceSide::SharedMechanical, PcbLayerType::Outline},
    {"gml", PcbSourceSide::SharedMechanical, PcbLayerType::Outline},
    {"gm1", PcbSourceSide::SharedMechanical, PcbLayerType::Outline},
    {"gm2", PcbSourceSide::SharedMechanical, PcbLayerType::Outline},
    {"gm3", PcbSourceSide::SharedMechanical, PcbLayerType::Outline},
    {"gm4", PcbSourceSide::SharedMechanical, PcbLayerType::Outline},
    {"rou", PcbSourceSide::SharedMechanical, PcbLayerType::Outline},
};

// The word lists are matched against whole tokens of the name. An entry with an underscore, such
// as "f_cu", spans two neighbouring tokens, so it fits "F.Cu" and "F_Cu" alike.
const QStringList kTopWords = {"top", "front", "f_cu", "f_mask", "f_silks", "f_paste"};
const QStringList kBottomWords = {"bottom", "back", "b_cu", "b_mask", "b_silks", "b_paste"};
const QStringList kPasteWords = {"paste",     "solderpaste", "solder_paste",
                                 "pastemask", "paste_mask",  "cream"};
const QStringList kCopperWords = {"cu",   "copper",   "signal",     "f_cu",
                                  "b_cu", "toplayer", "bottomlayer"};
const QStringList kMaskWords = {"mask",         "soldermask", "solder_mask",
                                "solderresist", "solder",     "stop"};
const QStringList kSilkWords = {"silk", "silks", "silkscreen", "legend", "overlay"};
const QStringList kDrillWords = {"drill", "pth", "npth"};
const QStringList kOutlineWords = {"outline",  "board_outline", "edge_cuts",
                                   "edgecuts", "profile",       "route"};
const QStringList kAssemblyWords = {"assembly", "assy"};

constexpr qint64 kHintBytes = 65536;

QString lowerSuffix(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

// Merges a further opinion on the side. Unknown takes the hint, and SharedMechanical stays
// whatever the hint says. Top against Bottom gives Unknown with a conflict; a later hint may fill
// the side again, but the conflict stays.
void mergeSide(PcbFileClassification &result, PcbSourceSide hint)
{
    if (result.sourceSide == PcbSourceSide::Unknown) {
        result.sourceSide = hint;
    } else if (hint != PcbSourceSide::Unknown &&
               result.sourceSide != PcbSourceSide::SharedMechanical && result.sourceSide != hint) {
        result.sourceSide = PcbSourceSide::Unknown;
        result.conflict = true;
    }
}

} // namespace

const QStringList &supportedPcbFileSuffixes()
{
    return kSupportedSuffixes;
}

bool isSupportedPcbFileSuffix(const QString &path)
{
    // Compares the suffix only; the file is not opened and need not exist.
    return kSupportedSuffixes.contains(lowerSuffix(path));
}

// Turns a file name into lower-case words with one underscore around each: "BoardTop-F.Cu.gbr"
// becomes "_board_top_f_cu_gbr_". The suffix becomes a word as well.
QString fileNameTokenString(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    QString tokens = QStringLiteral("_");
    auto endsWithSeparator = [&tokens] { return tokens.endsWith(QLatin1Char('_')); };
    for (int k = 0; k < name.size(); ++k) {
        const QChar c = name[k];
        if (c.isLetterOrNumber()) {
            if (c.isUpper() && k > 0 && name[k - 1].isLetterOrNumber()) {
                const QChar previous = name[k - 1];
                // A capital starts a new word after a small letter, or as the last of a run of
                // capitals when a small letter follows: "PCBTop" gives "_pcb_top_", split before
                // the T only. After a digit there is no split, so "L1Top" stays "_l1top_".
                const bool nextLower = k + 1 < name.size() && name[k + 1].isLower();
                if ((previous.isLower() || (previous.isUpper() && nextLower)) &&
                    !endsWithSeparator())
                    tokens += QLatin1Char('_');
            }
            tokens += c.toLower();
        } else if (!endsWithSeparator()) {
            tokens += QLatin1Char('_');
        }
    }
    if (!endsWithSeparator())
        tokens += QLatin1Char('_');
    return tokens;
}

bool containsNameToken(const QString &tokens, const QString &keyword)
{
    // The underscores on both sides make this a whole-word search: "cu" is found in "_f_cu_" but
    // not in "_cutout_".
    return tokens.contains(QLatin1Char('_') + keyword + QLatin1Char('_'));
}

bool containsNameToken(const QString &tokens, const QStringList &keywords)
{
    for (const QString &keyword : keywords)
        if (containsNameToken(tokens, keyword))
            return true;
    return false;
}

PcbContentHint readPcbContentHints(const QString &path)
{
    PcbContentHint hint;
    QFile file(path);
    // A file that cannot be opened gives the default hint, not an error, so the classification
    // goes on with suffix and name.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return hint;
    const QByteArray bytes = file.read(kHintBytes);
    // Latin-1 turns every byte into one character, so the conversion cannot fail on odd bytes. The
    // keywords below are all lower case to match this copy.
    const QString text = QString::fromLatin1(bytes).toLower();

    // Drill text files often open with comments, and some have no header at all.
    const std::string_view raw(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Comes before the attribute search, so drill data in a ".txt" file is settled here.
    if (lowerSuffix(path) == QLatin1String("txt") &&
        (startsWithExcellonHeader(raw) || looksLikeHeaderlessExcellon(raw)))
        return {PcbSourceSide::SharedMechanical, PcbLayerType::Drill};

    const QString key = QStringLiteral("tf.filefunction,");
    const int at = text.indexOf(key);
    if (at >= 0) {
        QString value = text.mid(at + key.size());
        const int star = value.indexOf(QLatin1Char('*'));
        const int newline = value.indexOf(QLatin1Char('\n'));
        // The value ends at the star, or at the line end when there is none. With neither, left
        // gets -1 and keeps the whole rest.
        value = value.left(star >= 0 ? star : newline);
        QStringList fields = value.split(QLatin1Char(','));
        for (QString &field : fields)
            field = field.trimmed();
        const QString first = fields.value(0);
        // A function not listed here leaves the type as it was. The return further down still
        // applies, so the phrases below are not consulted once the attribute is present.
        if (first == QLatin1String("copper"))
            hint.layerType = PcbLayerType::Copper;
        else if (first == QLatin1String("soldermask"))
            hint.layerType = PcbLayerType::Soldermask;
        else if (first == QLatin1String("legend"))
            hint.layerType = PcbLayerType::Silkscreen;
        else if (first == QLatin1String("paste"))
            hint.layerType = PcbLayerType::Solderpaste;
        else if (first == QLatin1String("profile") || first == QLatin1String("route"))
            hint.layerType = PcbLayerType::Outline;
        else if (first == QLatin1String("drawing"))
            hint.layerType = PcbLayerType::Ignore;
        // The word drill is needed as well: "Plated,1,2,PTH,Drill" is a drill layer, while a
        // plated function without that field sets no type.
        if ((first == QLatin1String("plated") || first == QLatin1String("nonplated")) &&
            fields.contains(QStringLiteral("drill")))
            hint.layerType = PcbLayerType::Drill;
        const bool top =
            fields.contains(QStringLiteral("top")) || fields.contains(QStringLiteral("front"));
        const bool bottom = fields.contains(QStringLiteral("bot")) ||
                            fields.contains(QStringLiteral("bottom")) ||
                            fields.contains(QStringLiteral("back"));
        // Both sides or neither leave the side open. "Copper,L2,Inr", an inner layer, gives Copper
        // with an unknown side.
        hint.sourceSide = top && !bottom   ? PcbSourceSide::Top
                          : bottom && !top ? PcbSourceSide::Bottom
                                           : PcbSourceSide::Unknown;
        // Holes and board edges go through the whole board, so a side found in the fields does not
        // count.
        if (hint.layerType == PcbLayerType::Drill || hint.layerType == PcbLayerType::Outline)
            hint.sourceSide = PcbSourceSide::SharedMechanical;
        return hint;
    }

    // Two phrases that name the same kind of layer, one for each side, for files without the
    // attribute.
    struct Pair
    {
        const char *top;
        const char *bottom;
        PcbLayerType type;
    };
    const Pair pairs[] = {
        {"etch/top", "etch/bottom", PcbLayerType::Copper},
        {"pastemask_top", "pastemask_bottom", PcbLayerType::Solderpaste},
        {"soldermask_top", "soldermask_bottom", PcbLayerType::Soldermask},
        {"silkscreen_top", "silkscreen_bottom", PcbLayerType::Silkscreen},
    };
    int found = 0;
    for (const Pair &pair : pairs) {
        const bool top = text.contains(QLatin1String(pair.top));
        const bool bottom = text.contains(QLatin1String(pair.bottom));
        if (!top && !bottom)
            continue;
        // Counts kinds, not phrases: a text with both "etch/top" and "etch/bottom" counts once and
        // gives Copper with an unknown side.
        ++found;
        hint.layerType = pair.type;
        hint.sourceSide = top && !bottom   ? PcbSourceSide::Top
                          : bottom && !top ? PcbSourceSide::Bottom
                                           : PcbSourceSide::Unknown;
    }
    // With two or more kinds the hint holds only the last one, which would be an arbitrary pick,
    // so a fresh hint is returned. "etch/top" beside "soldermask_top" therefore says nothing.
    if (found != 1)
        return PcbContentHint();
    return hint;
}

PcbFileClassification classifyPcbFile(const QString &path)
{
    PcbFileClassification result;
    const QString ext = lowerSuffix(path);
    // These suffixes are accepted as supported but stay unclassified: neither the content nor the
    // name is looked at.
    if (ext == QLatin1String("gd1") || ext == QLatin1String("gg1") || ext == QLatin1String("gdd"))
        return result;
    // No break is needed, as each suffix stands in the table once.
    for (const SuffixRule &rule : kSuffixRules) {
        if (ext == QLatin1String(rule.suffix)) {
            result.sourceSide = rule.side;
            result.layerType = rule.type;
        }
    }

    const PcbContentHint content = readPcbContentHints(path);
    mergeSide(result, content.sourceSide);
    if (result.layerType == PcbLayerType::Unknown) {
        result.layerType = content.layerType;
    } else if (content.layerType != PcbLayerType::Unknown &&
               content.layerType != result.layerType) {
        // The type is open again, so the name below may still fill it. A "gtl" file whose content
        // says soldermask and whose name says copper ends as Copper, with the conflict still set.
        result.layerType = PcbLayerType::Unknown;
        result.conflict = true;
    }

    const QString tokens = fileNameTokenString(path);
    const bool top = containsNameToken(tokens, kTopWords);
    const bool bottom = containsNameToken(tokens, kBottomWords);
    PcbSourceSide nameSide = PcbSourceSide::Unknown;
    // A name with words for both sides gives no side at all, so the one found by suffix or content
    // stays, though flagged.
    if (top && bottom)
        result.conflict = true;
    else if (top)
        nameSide = PcbSourceSide::Top;
    else if (bottom)
        nameSide = PcbSourceSide::Bottom;

    // Kept apart because paste names often hold mask words: "top_paste_mask" contains "mask" and
    // "solder_paste" contains "solder". Without this exclusion such names would match two sets and
    // count as a conflict.
    const bool paste = containsNameToken(tokens, kPasteWords);
    const std::pair<bool, PcbLayerType> sets[] = {
        {containsNameToken(tokens, kCopperWords), PcbLayerType::Copper},
        {!paste && containsNameToken(tokens, kMaskWords), PcbLayerType::Soldermask},
        {containsNameToken(tokens, kSilkWords), PcbLayerType::Silkscreen},
        {paste, PcbLayerType::Solderpaste},
        {containsNameToken(tokens, kDrillWords), PcbLayerType::Drill},
        {containsNameToken(tokens, kOutlineWords), PcbLayerType::Outline},
        {containsNameToken(tokens, kAssemblyWords), PcbLayerType::Ignore},
    };
    int matches = 0;
    PcbLayerType nameType = PcbLayerType::Unknown;
    // The last match wins, which does no harm because nameType is used only when exactly one set
    // matched.
    for (const auto &set : sets) {
        if (set.first) {
            ++matches;
            nameType = set.second;
        }
    }
    // "drill_outline.gbr" matches two sets, so the name gives no type, and a type already known
    // from suffix or content is kept.
    if (matches >= 2) {
        result.conflict = true;
        nameType = PcbLayerType::Unknown;
    }

    mergeSide(result, nameSide);
    if (result.layerType == PcbLayerType::Unknown) {
        result.layerType = nameType;
    } else if (nameType != PcbLayerType::Unknown && nameType != result.layerType) {
        result.layerType = PcbLayerType::Unknown;
        result.conflict = true;
        return result;
    }
    // Comes last so that it overrides a side taken from any source: "drill_top.gbr" first gets Top
    // from its name and ends as shared mechanical. A conflict raised on the way is not taken back.
    if (result.layerType == PcbLayerType::Drill || result.layerType == PcbLayerType::Outline)
        result.sourceSide = PcbSourceSide::SharedMechanical;
    return result;
}

// Gives one spelling per file, with symbolic links resolved, so that paths can be compared.
// canonicalFilePath is empty for a file that does not exist, and then the cleaned absolute path
// has to do.
QString normalizedFilePath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

// The hash as 64 lower-case hex digits. An empty string means the file could not be opened or
// fully read; an empty file still has a hash, so the two cases stay apart.
QString fileContentSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // In pieces: a file of any size is hashed in constant memory.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}
