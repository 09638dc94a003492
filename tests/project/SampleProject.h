#pragma once

#include <QJsonObject>

class ProjectData;

namespace fenrik::test {

// A project settings object of kind 2D milling with `designItems` machining
// sides, each holding two layers and `operationsPerItem` operation records of
// all kinds, scheme records with tools, a stock material and a picture.
QJsonObject sampleProjectJson(int designItems = 3, int operationsPerItem = 4);

// Fills `data` from sampleProjectJson().
void loadSampleProject(ProjectData &data, int designItems = 3, int operationsPerItem = 4);

// Id of the stock material category the sample uses.
inline const char *sampleMaterialCategoryId() { return "mat-cat-wood"; }

// Makes the library's material categories hold just the sample's, so opening
// a sample project keeps its stock material.
void useSampleMaterialLibrary();

} // namespace fenrik::test
