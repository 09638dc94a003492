#pragma once

// Opening rule sets. Rules come from the program's own resources (":/config/...") only:
// a path outside them is refused, so outside files never steer the recommendation.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace RulesLoading {

inline constexpr char kRulesAll[] = ":/config/production_rules.dat";
inline constexpr char kRules2D[] = ":/config/production_rules_2d.dat";
inline constexpr char kRules3D[] = ":/config/production_rules_3d.dat";

// Makes the compiled-in rules resources visible (idempotent).
void initRulesResources();

// Decrypts `blob` and stores its JSON object in `rules`. False, `rules` unchanged, when the
// blob fails its check or its content is not a JSON object; `error` says why.
bool loadRulesBlob(QJsonObject &rules, const QByteArray &blob, QString *error = nullptr);

} // namespace RulesLoading

// Loads the rules resource at `path` into `rules`; false, `rules` unchanged, on failure,
// with a warning in the log and the reason in `error`.
bool loadRulesFile(QJsonObject &rules, const QString &path, QString *error = nullptr);
