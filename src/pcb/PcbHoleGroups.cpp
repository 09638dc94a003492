/*
 * Sorts drilled holes and slots into groups by the tool size that machines them. A name is parsed
 * into a PcbHoleSize, forHoleSize derives the group from it, and addHoleFeatureToGroups files the
 * feature under that group's key. Sorting and duplicate removal then work on the list of drafts,
 * changing it in place. Duplicates are found by geometry: meshes become PcbHoleSignature values,
 * which are compared across all drafts, not just within one.
 */
#include "PcbHoleGroups.h"

#include "PcbDrillOrderings.h"
#include "PcbToolRules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace {

constexpr double kMaxHoleSizeMm = 100.0;
constexpr double kPointTolerance = 1e-5;
constexpr double kSizeTolerance = 1e-6;
// Cell of the duplicate index: far larger than the point tolerance, so two matching boxes
// lie in the same or a neighbouring cell.
constexpr double kIndexCell = 1e-3;

bool usableSize(double size)
{
    return std::isfinite(size) && size > 0.0 && size <= kMaxHoleSizeMm;
}

double distance(const std::array<double, 3> &a, const std::array<double, 3> &b)
{
    const double dx = a[0] - b[0];
    const double dy = a[1] - b[1];
    const double dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

long long cellOf(double v)
{
    // floor keeps cells even across zero: -0.0005 lands in cell -1, not 0. The clamp comes before
    // the cast, because converting a double outside the integer's range is undefined, and it
    // leaves room to add neighbour offsets.
    const double c = std::floor(v / kIndexCell);
    return static_cast<long long>(std::clamp(c, -1e15, 1e15));
}

using CellKey = std::tuple<int, int, long long, long long, long long>;

} // namespace

PcbHoleSize parseHoleSizeFromName(const QString &name)
{
    // Anchored at the end and without nested repeats: linear in the name's length.
    static const QRegularExpression kind(
        QStringLiteral("--\\s*(hole|slot)\\s*--\\s*([0-9]+(?:\\.[0-9]+)?)\\s*mm\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bare(QStringLiteral("--\\s*([0-9]+(?:\\.[0-9]+)?)\\s*mm\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString text = name.trimmed();
    int type = 0;
    QString number;
    // The kind pattern must be tried first: the tail of a name ending in --slot--1.2mm also
    // matches the bare pattern, which would make it a round hole.
    const QRegularExpressionMatch a = kind.match(text);
    if (a.hasMatch()) {
        type = a.captured(1).compare(QLatin1String("slot"), Qt::CaseInsensitive) == 0 ? 2 : 1;
        number = a.captured(2);
    } else {
        const QRegularExpressionMatch b = bare.match(text);
        if (!b.hasMatch())
            return {};
        type = 1;
        number = b.captured(1);
    }
    bool ok = false;
    const double size = number.toDouble(&ok);
    if (!ok || !usableSize(size))
        return {};
    return {type, size};
}

PcbHoleGroupDraft PcbHoleGroupDraft::forHoleSize(const PcbHoleSize &size)
{
    PcbHoleGroupDraft draft;
    if (size.featureType == 0 || !usableSize(size.sizeMm))
        return draft;
    // Rounding comes before the group choice, so sizes that round to the same hundredth share a
    // key: slots of 1.201 and 1.199 mm both give slot-1.200.
    const double x = roundToHundredth(size.sizeMm);
    if (size.featureType == 2) {
        draft.nominalToolDiameterMm = x;
        draft.slotGroup = true;
        draft.groupKey = QStringLiteral("slot-%1").arg(x, 0, 'f', 3);
    } else if (size.featureType == 1 && x <= 0.6) {
        // A 0.32 mm hole gets a 0.3 mm drill and the key drill-rounded-0.300.
        const double drill = x <= 1e-4 ? 0.0 : std::round(x * 10.0) / 10.0;
        draft.nominalToolDiameterMm = drill;
        draft.roundedSmallHoleGroup = true;
        draft.groupKey = QStringLiteral("drill-rounded-%1").arg(drill, 0, 'f', 3);
    } else {
        // For round holes above 0.6 mm the bit is the largest of the three that is not wider than
        // the rounded size: 0.8 gives 0.6, 1.2 gives 1.0 and 3.0 gives 1.5.
        const double corn = x < 1.0 ? 0.6 : (x < 1.5 ? 1.0 : 1.5);
        draft.nominalToolDiameterMm = corn;
        draft.groupKey = QStringLiteral("corn-%1").arg(corn, 0, 'f', 3);
    }
    return draft;
}

void addHoleFeatureToGroups(QList<PcbHoleGroupDraft> &drafts, const PcbHoleSize &size,
                            const PcbGraphicsReference &reference, bool dowelPin)
{
    PcbHoleGroupDraft group = PcbHoleGroupDraft::forHoleSize(size);
    if (group.groupKey.isEmpty())
        return;
    if (dowelPin) {
        group.groupKey = kPcbRegistrationPinsGroupKey;
        group.nominalToolDiameterMm = size.sizeMm;
        group.roundedSmallHoleGroup = false;
        group.slotGroup = false;
    }
    auto it = std::find_if(drafts.begin(), drafts.end(), [&](const PcbHoleGroupDraft &d) {
        return d.groupKey == group.groupKey;
    });
    if (it == drafts.end()) {
        // Appending can move the list's storage, so the iterator is taken again. An existing draft
        // keeps its own diameter and flags, which for pins are those of the first one added.
        drafts << group;
        it = drafts.end() - 1;
    }
    PcbDrillFeature feature;
    feature.featureType = static_cast<PcbDrillFeatureType>(size.featureType);
    feature.featureSizeMm = size.sizeMm;
    feature.objectReference = reference;
    // An invalid feature can leave a newly made draft empty; removeDuplicateHoles deletes such
    // drafts.
    if (feature.isValid())
        it->features << feature;
}

void sortPcbHoleGroupDrafts(QList<PcbHoleGroupDraft> &drafts)
{
    // The candidates' order is the drafts' order: sort views of them, then rebuild.
    std::vector<PcbDrillGroupCandidate> views(static_cast<std::size_t>(drafts.size()));
    // The pointers stay valid because views is sized once and does not grow. Each view's key holds
    // its draft's index as text, which is how the sorted order is mapped back.
    QList<PcbDrillGroupCandidate *> order;
    for (int i = 0; i < drafts.size(); ++i) {
        PcbDrillGroupCandidate &view = views[static_cast<std::size_t>(i)];
        view.key = QString::number(i);
        view.nominalToolDiameterMm = drafts[i].nominalToolDiameterMm;
        view.roundedSmallHoleGroup = drafts[i].roundedSmallHoleGroup;
        view.slot = drafts[i].slotGroup;
        order << &view;
    }
    sortPcbDrillGroupCandidates(order);
    QList<PcbHoleGroupDraft> sorted;
    for (const PcbDrillGroupCandidate *view : order)
        sorted << drafts[view->key.toInt()];
    drafts = sorted;
}

bool PcbHoleSignature::fromMesh(const PcbHoleMesh &mesh, const PcbDrillFeature &feature,
                                PcbHoleSignature &signature)
{
    const int n = static_cast<int>(mesh.worldPoints.size());
    // The length test also guards the first() calls below. The caller's signature is written only
    // at the end, so a false return leaves it as it was.
    if (!mesh.lineSegments || n < 6 || n % 2 != 0)
        return false;
    PcbHoleSignature out;
    out.featureType = static_cast<int>(feature.featureType);
    out.featureSizeMm = feature.featureSizeMm;
    out.boxMin = mesh.worldPoints.first();
    out.boxMax = mesh.worldPoints.first();
    for (const std::array<double, 3> &p : mesh.worldPoints) {
        for (int c = 0; c < 3; ++c) {
            if (!std::isfinite(p[static_cast<std::size_t>(c)]))
                return false;
            out.boxMin[static_cast<std::size_t>(c)] =
                std::min(out.boxMin[static_cast<std::size_t>(c)], p[static_cast<std::size_t>(c)]);
            out.boxMax[static_cast<std::size_t>(c)] =
                std::max(out.boxMax[static_cast<std::size_t>(c)], p[static_cast<std::size_t>(c)]);
        }
    }
    out.points = mesh.worldPoints;
    signature = out;
    return true;
}

bool PcbHoleSignature::matches(const PcbHoleSignature &a, const PcbHoleSignature &b)
{
    // Cheap comparisons run first, since the segment search below is quadratic. The negated <=
    // makes a NaN count as a mismatch.
    if (a.featureType != b.featureType ||
        !(std::fabs(a.featureSizeMm - b.featureSizeMm) <= kSizeTolerance) ||
        a.points.size() != b.points.size() || !(distance(a.boxMin, b.boxMin) <= kPointTolerance) ||
        !(distance(a.boxMax, b.boxMax) <= kPointTolerance))
        return false;
    const int segments = static_cast<int>(a.points.size() / 2);
    // Each segment of b may be used once. Otherwise a with segments s, s, t would match b with s,
    // t, t, although they differ.
    std::vector<char> taken(static_cast<std::size_t>(segments), 0);
    for (int i = 0; i < segments; ++i) {
        const auto &p = a.points[2 * i];
        const auto &q = a.points[2 * i + 1];
        bool found = false;
        for (int j = 0; j < segments && !found; ++j) {
            if (taken[static_cast<std::size_t>(j)])
                continue;
            const auto &u = b.points[2 * j];
            const auto &v = b.points[2 * j + 1];
            if ((distance(p, u) <= kPointTolerance && distance(q, v) <= kPointTolerance) ||
                (distance(p, v) <= kPointTolerance && distance(q, u) <= kPointTolerance)) {
                taken[static_cast<std::size_t>(j)] = 1;
                found = true;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

std::pair<int, int> removeDuplicateHoles(QList<PcbHoleGroupDraft> &drafts,
                                         const PcbHoleMeshResolver &resolve)
{
    int roundDropped = 0;
    int slotsDropped = 0;
    // Every signature seen, indexed by type, point count and the cell of its lower box
    // corner: a new one is compared only with those of its cell and the 26 around it, not
    // with every hole of the board.
    std::vector<PcbHoleSignature> seen;
    // Positions rather than pointers are stored, because seen moves its elements as it grows.
    std::map<CellKey, std::vector<std::size_t>> index;
    const auto keyOf = [](const PcbHoleSignature &s, long long dx, long long dy, long long dz) {
        return CellKey(s.featureType, static_cast<int>(s.points.size()), cellOf(s.boxMin[0]) + dx,
                       cellOf(s.boxMin[1]) + dy, cellOf(s.boxMin[2]) + dz);
    };
    const auto seenBefore = [&](const PcbHoleSignature &s) {
        // Neighbours are searched because a cell border can split near points: 0.0009999 and
        // 0.0010001 mm are only 2e-7 apart but fall into cells 0 and 1.
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    const auto cell = index.find(keyOf(s, dx, dy, dz));
                    if (cell == index.end())
                        continue;
                    for (std::size_t i : cell->second)
                        if (PcbHoleSignature::matches(s, seen[i]))
                            return true;
                }
        return false;
    };

    for (PcbHoleGroupDraft &draft : drafts) {
        QList<PcbDrillFeature> kept;
        for (const PcbDrillFeature &feature : draft.features) {
            // One id that cannot be resolved makes the whole feature unresolvable; whatever was
            // gathered for it is ignored and the feature stays unchanged.
            bool resolvable = !feature.objectReference.meshUuids.isEmpty();
            QList<PcbHoleMesh> meshes;
            for (const QString &id : feature.objectReference.meshUuids) {
                if (!resolvable)
                    break;
                QList<PcbHoleMesh> found;
                if (!resolve || !resolve(id, found) || found.isEmpty())
                    resolvable = false;
                meshes << found;
            }
            if (!resolvable) {
                kept << feature;
                continue;
            }
            QStringList names;
            for (const PcbHoleMesh &mesh : meshes) {
                // A mesh that yields no signature is kept but not recorded, so nothing is compared
                // with it.
                PcbHoleSignature signature;
                const bool signed_ = PcbHoleSignature::fromMesh(mesh, feature, signature);
                if (signed_ && seenBefore(signature)) {
                    if (feature.featureType == PcbDrillFeatureType::Slot)
                        ++slotsDropped;
                    else
                        ++roundDropped;
                    continue;
                }
                names << mesh.name;
                if (signed_) {
                    // seen.size() is the position the signature takes on the next line, and the
                    // key must be computed before the signature is moved. Recording it at once
                    // lets later meshes of the same feature be compared with it too.
                    index[keyOf(signature, 0, 0, 0)].push_back(seen.size());
                    seen.push_back(std::move(signature));
                }
            }
            if (names.isEmpty())
                continue;
            PcbDrillFeature reduced = feature;
            // The ids are replaced by the names of the surviving line meshes, so a feature that
            // referred to a subtree now lists its meshes one by one.
            reduced.objectReference.meshUuids = names;
            kept << reduced;
        }
        draft.features = kept;
    }
    // Going backwards keeps the indices still to visit valid after a removal.
    for (int i = static_cast<int>(drafts.size()) - 1; i >= 0; --i)
        if (drafts[i].features.isEmpty())
            drafts.removeAt(i);
    return {roundDropped, slotsDropped};
}
