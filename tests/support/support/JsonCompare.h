#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <gtest/gtest.h>

namespace fenrik::test {

// Compares two JSON values member by member and names the first path where
// they differ ("project.lstCoordinate.0.name: "a" != "b""). Keys listed in
// `ignore` are skipped at any depth.
::testing::AssertionResult jsonEqual(const QJsonValue &expected, const QJsonValue &actual,
                                     const QStringList &ignore = {});

} // namespace fenrik::test
