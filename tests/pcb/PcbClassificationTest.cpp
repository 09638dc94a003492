// Layer classification from suffix, content and name, file identity, and the import messages.

#include <pcb/PcbFileClassification.h>
#include <pcb/PcbImportMessages.h>

#include <support/CaseName.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Writes small files into a temporary directory and checks which board side and layer type are
// read from them, then covers the helpers beside that: name tokens, supported suffixes, content
// digests and path normalisation. The message tests need no files: they fill a string list and
// compare the HTML in it. Files are closed before they are classified or hashed, because those
// functions open them again by path.
TEST(PcbClassification, FromSuffixContentAndName)
{
    struct Case
    {
        const char *file;
        const char *content;
        PcbSourceSide side;
        PcbLayerType type;
        // True when the hints disagree. A side or type may still be reported then: bottom_top.gbr
        // takes both from its content and is flagged all the same.
        bool conflict;
    };
    // In top_drill.gtl the suffix says copper and the name says drill, so the type is Unknown
    // while the undisputed Top stays. Mask beside paste settles on paste without a conflict, but
    // cu beside silk does not settle. Layer words count inside a G04 comment, not in loose text.
    const Case cases[] = {
        {"board.GTL", "", PcbSourceSide::Top, PcbLayerType::Copper, false},
        {"board.drl", "", PcbSourceSide::SharedMechanical, PcbLayerType::Drill, false},
        {"board.gko", "", PcbSourceSide::SharedMechanical, PcbLayerType::Outline, false},
        {"board.gdd", "%TF.FileFunction,Copper,L1,Top*%", PcbSourceSide::Unknown,
         PcbLayerType::Unknown, false},
        {"board-F_Cu.gbr", "%TF.FileFunction,Copper,L1,Top*%", PcbSourceSide::Top,
         PcbLayerType::Copper, false},
        {"top_drill.gtl", "", PcbSourceSide::Top, PcbLayerType::Unknown, true},
        {"bottom_top.gbr", "%TF.FileFunction,Soldermask,Bot*%", PcbSourceSide::Bottom,
         PcbLayerType::Soldermask, true},
        {"board_mask_paste.gbr", "", PcbSourceSide::Unknown, PcbLayerType::Solderpaste, false},
        {"board_cu_silk.gbr", "", PcbSourceSide::Unknown, PcbLayerType::Unknown, true},
        {"drill.txt", "%\nM48\nMETRIC\n", PcbSourceSide::SharedMechanical, PcbLayerType::Drill,
         false},
        {"board.gbr", "%TF.FileFunction,Plated,1,2,PTH,Drill*%", PcbSourceSide::SharedMechanical,
         PcbLayerType::Drill, false},
        {"board.gbr", "etch/top silkscreen_top", PcbSourceSide::Unknown, PcbLayerType::Unknown,
         false},
        {"board.gbr", "G04 soldermask_bottom*", PcbSourceSide::Bottom, PcbLayerType::Soldermask,
         false},
        {"TopLayer.art", "", PcbSourceSide::Top, PcbLayerType::Unknown, false},
        {"board_assy.art", "", PcbSourceSide::Unknown, PcbLayerType::Ignore, false},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.file));
        const QString path = dir.filePath(c.file);
        QFile file(path);
        // Several rows share board.gbr; WriteOnly alone truncates, so no row sees the content of
        // the one before.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        const PcbFileClassification result = classifyPcbFile(path);
        EXPECT_EQ(result.sourceSide, c.side);
        EXPECT_EQ(result.layerType, c.type);
        EXPECT_EQ(result.conflict, c.conflict);
    }
    // Words split where the case changes, and a run of capitals keeps together up to the next
    // word: PCBTop gives pcb and top.
    EXPECT_EQ(fileNameTokenString("TopLayer.GTL"), "_top_layer_gtl_");
    EXPECT_EQ(fileNameTokenString("PCBTop.gbr"), "_pcb_top_gbr_");
    EXPECT_TRUE(containsNameToken(fileNameTokenString("F.Cu-board.gbr"), QString("f_cu")));
    EXPECT_TRUE(isSupportedPcbFileSuffix("x.GBR"));
    EXPECT_FALSE(isSupportedPcbFileSuffix("x.pdf"));
}

TEST(PcbClassification, FileIdentity)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.gbr");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A digest of only a leading part of these 300000 bytes would not match.
    const QByteArray content(300000, 'x');
    file.write(content);
    file.close();
    EXPECT_EQ(
        fileContentSha256(path),
        QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
    // An unreadable file gives an empty string, which no real digest is, not even that of an empty
    // file.
    EXPECT_TRUE(fileContentSha256(dir.filePath("missing.gbr")).isEmpty());
    // Neither sub nor none exists on disk, so the dots must be resolved from the text of the path
    // alone.
    EXPECT_EQ(normalizedFilePath(dir.path() + "/sub/../a.gbr"), normalizedFilePath(path));
    EXPECT_EQ(normalizedFilePath(dir.path() + "/none/../b.gbr"), dir.path() + "/b.gbr");
}

TEST(PcbImportMessages, EscapesEveryTextAndCapsTheList)
{
    QStringList messages;
    addImportMessage(&messages, "a < b\nnext");
    EXPECT_EQ(messages.value(0),
              "<table align=\"center\" cellspacing=\"0\" cellpadding=\"0\"><tr><td "
              "align=\"center\">a &lt; b<br>next</td></tr></table>");
    // A file name that looks like markup stays text.
    addImportMessage(&messages, "  <table onmouseover=x>.gbr: Cannot open the ZIP file.");
    EXPECT_TRUE(messages.value(1).contains("&lt;table onmouseover=x&gt;.gbr"));

    QStringList many;
    for (int k = 0; k < 25; ++k)
        addImportMessage(&many, QString::number(k));
    // 25 calls leave 20 messages and one closing notice; further calls add nothing.
    ASSERT_EQ(many.size(), 21);
    EXPECT_TRUE(many.last().contains("Further import messages were omitted."));
    // A null list must be accepted and ignored.
    addImportMessage(nullptr, "nothing");
}

TEST(PcbImportMessages, TitledListsSizeToTheirContent)
{
    QStringList messages;
    // Seven units for each character keep the expected widths independent of fonts.
    const auto width = [](const QString &text) { return text.size() * 7; };
    addImportMessageList(&messages, "Empty", {}, width);
    EXPECT_TRUE(messages.isEmpty());
    addImportMessageList(&messages, "Skipped duplicate files: already imported into this project.",
                         {QString(200, 'n') + ".gbr"}, width);
    addImportMessageList(&messages, "T", {"<b>.gbr"}, width);
    ASSERT_EQ(messages.size(), 2);
    // The long name alone would need 204 * 7 = 1428, so the width is held at 420.
    EXPECT_TRUE(messages[0].startsWith("<table width=\"420\""));
    // Bullet, space and the seven characters of the name make 9, so 63 + 24 = 87. The text is
    // measured before escaping, which would lengthen it.
    EXPECT_TRUE(messages[1].startsWith(QString("<table width=\"%1\"").arg(7 * 9 + 24)));
    EXPECT_TRUE(messages[1].contains(QString(QChar(0x2022)) + " &lt;b&gt;.gbr"));
}

// Drill text files that open with comments, or have no header, are drill layers.
TEST(PcbClassification, DrillTextByContentPastComments)
{
    // In turn: comments ahead of M48; blank lines, a percent sign and an indented M48 with CRLF
    // endings; and no M48 at all, only a tool definition and coordinates.
    const char *const contents[] = {
        "; drill file\n;FILE_FORMAT=2:4\nM48\nINCH,TZ\n",
        "\r\n%\r\n; made by hand\r\n  M48\r\n",
        "%\nT1C0.028F200S100\nX002250Y002300\nM30\n",
    };
    QTemporaryDir dir;
    for (const char *content : contents) {
        SCOPED_TRACE(content);
        const QString path = dir.filePath("board.txt");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        const PcbFileClassification result = classifyPcbFile(path);
        EXPECT_EQ(result.sourceSide, PcbSourceSide::SharedMechanical);
        EXPECT_EQ(result.layerType, PcbLayerType::Drill);
    }
}
