/*
 * Checks the diagnosis page from its parts up to the whole widget: the parser of the machine's
 * report, the two-column card layout, and a page built from a JSON configuration. The page reads
 * its sections from the file when it is constructed, makes cards once a model is chosen, and only
 * then takes a state report.
 */
#include <maintenance/ControlEquipmentDiagnosis.h>

#include <machine/CNCStateManager.h>

#include <QApplication>
#include <QFile>
#include <QTranslator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ControlEquipmentDiagnosis, ParsesTheDiagnoseReport)
{
    // The outer blanks and braces go, an entry without a colon is dropped, a key with nothing
    // after the colon keeps one empty value, and the second "a" replaces the first.
    const DiagnoseStateMap map = ControlEquipmentDiagnosis::parseDiagnoseReport(
        QStringLiteral("  {a:1,0|b:35.5|junk|c:|a:7}  "));
    EXPECT_EQ(map.value(QStringLiteral("a")), QStringList{QStringLiteral("7")});
    EXPECT_EQ(map.value(QStringLiteral("b")), QStringList{QStringLiteral("35.5")});
    EXPECT_EQ(map.value(QStringLiteral("c")), QStringList{QString()});
    EXPECT_FALSE(map.contains(QStringLiteral("junk")));
    const DiagnoseStateMap plain = ControlEquipmentDiagnosis::parseDiagnoseReport("{a:1,0|b:35.5}");
    EXPECT_EQ(plain.value(QStringLiteral("a")), (QStringList{"1", "0"}));
}

TEST(ControlEquipmentDiagnosis, PlacesCardsTwoToARow)
{
    // A, B wide, C, D, E: a card that needs both columns starts a row of its own.
    const QList<QPoint> cells = ControlEquipmentDiagnosis::placeCards({1, 2, 1, 1, 1});
    const QList<QPoint> expected{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {0, 3}};
    EXPECT_EQ(cells, expected);
}

TEST(ControlEquipmentDiagnosis, BuildsTheCardsOfTheModelAndIgnoresOthers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("interface_config.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString model = CNCStateManager::machineModelName(2);
    // The model name replaces %1 with blanks around it, so a match has to trim each entry of the
    // comma-separated list.
    file.write(QStringLiteral(R"({"interface_config": {
        "elements": [
            {"id": "sw_light", "type": "switch", "section": "Lights", "value": "light:0",
             "valuetype": "bool", "cmd_on": "M355 S1", "cmd_off": "M355 S0", "machine": "all"},
            {"id": "st_door", "type": "StateBox", "section": "Motion", "value": "door:1",
             "valuetype": "int", "machine": " %1 , other"},
            {"id": "st_other", "type": "StateBox", "section": "Motion", "machine": "other"},
            {"id": "sl_x", "type": "slider", "section": "Motion", "machine": "all"}
        ],
        "sections": [{"id": "Lights"}, {"id": "Motion"}, {"id": "Empty"}]
    }})").arg(model).toUtf8());
    file.close();
    ControlEquipmentDiagnosis page(nullptr, path);
    ASSERT_EQ(page.sections().size(), 3);
    page.buildForModel(2);
    // Two of four elements remain: st_other names another machine, and the slider makes no card
    // although it is meant for all.
    EXPECT_EQ(page.cards().size(), 2);
    page.updateDiagnoseState(QStringLiteral("{light:1|door:0,1}"));
    EXPECT_TRUE(ControlEquipmentDiagnosis::machineMatches(QStringLiteral("all"), model));
    EXPECT_FALSE(ControlEquipmentDiagnosis::machineMatches(QString(), model));
    const QString shots = qEnvironmentVariable("FENRIK_SHOTS_DIR");
    // Pictures are saved only when the environment names a folder for them.
    if (!shots.isEmpty()) {
        page.resize(900, 420);
        page.show();
        QApplication::processEvents();
        EXPECT_TRUE(page.grab().save(shots + QStringLiteral("/diagnosis_en.png")));
        QTranslator translator;
        ASSERT_TRUE(translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
        QCoreApplication::installTranslator(&translator);
        // Lets the page handle the language change before it is grabbed again.
        QApplication::processEvents();
        EXPECT_TRUE(page.grab().save(shots + QStringLiteral("/diagnosis_zh_CN.png")));
        // The translator is a local object, and later tests expect the untranslated texts.
        QCoreApplication::removeTranslator(&translator);
    }
    ControlEquipmentDiagnosis none(nullptr, dir.filePath(QStringLiteral("missing.json")));
    EXPECT_TRUE(none.sections().isEmpty());
}
