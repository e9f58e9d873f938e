/*
 * Tests reading yearbox pack files and the wizard that imports them into a project. The pack tests
 * give raw bytes from the helpers here to ParseYearboxPack and then read the result through the
 * Yearbox accessors. The wizard tests drive TfrmImportYearboxes by clicking Next and checking the
 * object name of the active page. ScriptedPrompts supplies file dialog answers and records every
 * message shown, and RecordingTopicList records the calls the wizard makes on the topic list. The
 * YearboxWizard fixture gives each test a temporary program folder and shared folder, plus a
 * project whose birth and death dates make a life span. Its helpers must be called in page order:
 * chooseListed starts from the welcome page, and runToEnd starts from the groups or time page.
 */
#include "workspace/imports/ImportYearboxes.h"
#include "workspace/imports/YearboxPack.h"

#include "store/Categories.h"
#include "store/Config.h"
#include "store/DataFile.h"
#include "store/FlexDatesText.h"
#include "store/Topics.h"
#include "store/WFXml.h"
#include "store/XmlFile.h"
#include "store/ZlibStreams.h"
#include "workspace/controls/FlexEdit.h"
#include "workspace/controls/StatusCategoryBoxes.h"
#include "workspace/controls/lxWizard.h"

#include "common/WizardPages.h"
#include "common/QtPrinters.h"
#include "common/RecordingTopicList.h"
#include "common/ScriptedPrompts.h"
#include "common/TestFiles.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds the compressed form of a pack: the 13 magic bytes followed by the zlib stream of the XML.
// Tests wrap a plain pack in this to check that both forms read the same.
QByteArray packed(const QByteArray &xml)
{
    return QByteArray(YearboxMagic, 13) + ZlibDeflate(xml);
}

// A 16 x 16 bitmap file with magenta corners and a blue middle, as hexadecimal text broken into lines.
QByteArray iconHex()
{
    // RGB888 with fixed colours, so the corner colour and the pixel at (8, 8) can be compared
    // exactly after the import.
    QImage image(16, 16, QImage::Format_RGB888);
    image.fill(QColor(255, 0, 255));
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            image.setPixelColor(x, y, Qt::blue);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    // The whole BMP file, headers included, goes into the byte array. The icon element carries
    // that file.
    image.save(&buffer, "BMP");
    QByteArray hex = bmp.toHex().toUpper();
    QByteArray out;
    // Cuts the digits into 64-digit lines and alternates the separators: offset 0 ends in space,
    // tab, newline; offset 64 ends in CRLF; offset 128 ends in space, tab, newline again. The icon
    // reader must therefore skip mixed whitespace between digits.
    for (qsizetype i = 0; i < hex.size(); i += 64)
        out += hex.mid(i, 64) + (i % 128 ? "\r\n" : " \t\n");
    return out;
}

// The pack most tests use: two groups; dated, aged and undated topics; nested items.
QByteArray samplePack(const QByteArray &icon = QByteArray())
{
    // CRLF line ends and a windows-1252 declaration. The icon element is added only for a non-null
    // argument, and the default QByteArray() is null.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<yearbox>\r\n";
    if (!icon.isNull())
        xml += "  <icon>" + icon + "</icon>\r\n";
    // Each topic here has a part to play. "Moon landing" has nested items. "First job" has an
    // upper-case TITLE and only an age. "Long ago" (1850) falls before the fixture's birth date.
    // The Prompts topic's bytes are windows-1252, which ImportRules expects as é and €. The
    // capitalised Group must not count as a group.
    xml += "  <group><title>Events</title>\r\n"
           "    <topic><title>Moon landing</title><date>20 Jul 1969</date>\r\n"
           "      <item><title>Where were you?</title><item><title>Who with?</title></item></item>\r\n"
           "      <item><title>On television</title></item>\r\n"
           "    </topic>\r\n"
           "    <topic><TITLE>First job</TITLE><age>18</age></topic>\r\n"
           "    <topic><title>Undated memory</title></topic>\r\n"
           "    <topic><title>Long ago</title><date>1850</date></topic>\r\n"
           "  </group>\r\n"
           "  <group><title>Prompts</title>\r\n"
           "    <topic><title>Caf\xE9 \x80 price</title><date>1975</date></topic>\r\n"
           "  </group>\r\n"
           "  <Group><title>Not a group</title><topic><title>Never</title></topic></Group>\r\n"
           "</yearbox>\r\n";
    return xml;
}

// Topic titles in the order of the project's topic list, so tests can compare whole results with
// one QStringList.
QStringList titles(const TWFDataFile &df)
{
    QStringList out;
    for (int i = 0; i < df.Topics()->Count(); ++i)
        out << df.Topics()->GetTopic(i)->Title();
    return out;
}

class YearboxWizard : public ::testing::Test
{
protected:
    // Runs before each test. A failed ASSERT here stops the test before any wizard is built.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath("program"));
        QDir().mkpath(dir.filePath("shared"));
        // Points the wizard's two pack folders at the temporary ones. TearDown clears this again,
        // so no other test sees these folders.
        TfrmImportYearboxes::FolderOverride = {dir.filePath("program"), dir.filePath("shared")};
        df.Open(dir.filePath("project.wfp"));
        TWFConfig *config = df.Config();
        bool error = false;
        // These dates set a life span of 3 Mar 1950 to 4 Apr 2010, which the time page chooses by
        // default. They also give the base for ages: an age of 18 comes out as 3 Mar 1968.
        config->Birthdate = TextToFlexDateRange(u"3 Mar 1950", error).StartDate;
        config->Deathdate = TextToFlexDateRange(u"4 Apr 2010", error).StartDate;
        config->Save();
    }
    void TearDown() override { TfrmImportYearboxes::FolderOverride.clear(); }

    // Writes the bytes under one of the fixture's subfolders and returns the full path, which some
    // tests need to compare or to feed a file dialog.
    QString writePack(const QString &folder, const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(dir.filePath(folder)).filePath(name);
        writeFile(path, bytes);
        return path;
    }
    // Builds a wizard on the fixture's project and recording list and shows it. The caller owns
    // it, and it is destroyed when the pointer goes out of scope.
    std::unique_ptr<TfrmImportYearboxes> wizard()
    {
        auto w = std::make_unique<TfrmImportYearboxes>(&df, &list);
        showWizard(*w);
        return w;
    }
    static void showWizard(TfrmImportYearboxes &w)
    {
        w.show();
        // Waits for the window to be exposed, for up to a minute, so that clicks, focus and
        // default buttons behave as on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
        w.activateWindow();
        QApplication::processEvents();
    }
    // Page checks made straight after a click expect the page change to have already happened.
    static void next(TfrmImportYearboxes &w) { w.pnlWizard->Buttons[bkNext]->Click(); }
    static QString page(TfrmImportYearboxes &w) { return w.pnlWizard->ActivePage()->objectName(); }
    // From the welcome page to the time page with a pack of the list.
    void chooseListed(TfrmImportYearboxes &w, int row)
    {
        // An ASSERT in this helper returns only from the helper, so callers check the page
        // themselves afterwards.
        next(w);
        ASSERT_EQ(page(w), "pageSelect");
        // The row picks the pack. Rows follow the sort order of the full paths shown in
        // ListsPacksOfBothFoldersByName.
        w.lstSelect->setCurrentRow(row);
        next(w);
    }
    // Pages after the groups (or time) page with the given choices, up to "Import Another".
    void runToEnd(TfrmImportYearboxes &w)
    {
        // Stops at pageAnother as well, so that a wizard that imports without reaching the finish
        // page fails the assertion below and does not loop on.
        while (page(w) != "pageAnother" && page(w) != "pageFinish")
            next(w);
        ASSERT_EQ(page(w), "pageFinish");
        // On the finish page the Next button reads Import. Clicking it runs the import and moves
        // on to "Import Another".
        EXPECT_EQ(w.pnlWizard->Buttons[bkNext]->text(), "&Import");
        next(w);
        EXPECT_EQ(page(w), "pageAnother");
    }

    QTemporaryDir dir;
    TWFDataFile df;
    RecordingTopicList list;
    // Given QMessageBox::Ok. Tests read prompts.asked for the messages shown and queue answers for
    // the file dialog in prompts.fileNames. The recorded messages build up over the whole test.
    ScriptedPrompts prompts{QMessageBox::Ok};
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// The pack file

TEST(YearboxPack, TheThirteenBytesDecideTheForm)
{
    // The root has no title of its own. The title "G" is found inside the group.
    const QByteArray xml = "<pack><group><title>G</title></group></pack>";
    struct Case {
        const char *name;
        QByteArray bytes;
        bool reads;
    } cases[] = {
        {"magic and zero byte: inflated", packed(xml), true},
        {"magic and another byte: plain XML", QByteArray("YEARBOXPACK1\x01", 13) + ZlibDeflate(xml), false},
        {"lower-case magic: plain XML", QByteArray("yearboxpack1\0", 13) + ZlibDeflate(xml), false},
        {"a declaration first: plain XML", "<?xml version=\"1.0\"?>" + xml, true},
        {"plain XML without a declaration", xml, true},
        {"magic alone", QByteArray(YearboxMagic, 13), false},
        {"empty file", QByteArray(), false},
    };
    for (const Case &c : cases) {
        pugi::xml_document doc;
        bool read = true;
        // On failure the message must not be empty and the document must keep no root. Only
        // EYearboxError is caught, so any other exception fails the test.
        try {
            ParseYearboxPack(c.bytes, doc);
        } catch (const EYearboxError &e) {
            read = false;
            EXPECT_FALSE(e.Message().isEmpty()) << c.name;
            EXPECT_FALSE(XmlRoot(doc)) << c.name << ": nothing is kept of a pack that fails";
        }
        EXPECT_EQ(read, c.reads) << c.name;
        if (read) {
            // YearboxText finds the title inside the group, as Vocabulary shows for topics that
            // have no title of their own.
            EXPECT_EQ(YearboxText(XmlRoot(doc), "title"), "G") << c.name;
        }
    }
}

TEST(YearboxPack, TextAsRealWritersMakeIt)
{
    struct Case {
        const char *name;
        QByteArray xml;
        QString title;
    } cases[] = {
        {"windows-1252 by default", "<p><group><topic><title>Caf\xE9 \x80</title></topic></group></p>", u"Café €"_qs},
        {"a reference outside windows-1252", "<p><group><topic><title>A&#x2014;B &#x1F600;</title></topic></group></p>",
         u"A—B 😀"_qs},
        {"UTF-8 that says so", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p><group><topic><title>Caf\xC3\xA9</title>"
                               "</topic></group></p>",
         u"Café"_qs},
        {"CRLF and indentation", "<p>\r\n  <group>\r\n    <topic>\r\n      <title>Indented</title>\r\n    </topic>\r\n"
                                 "  </group>\r\n</p>\r\n",
         u"Indented"_qs},
    };
    for (const Case &c : cases) {
        // Each case is read both plain and compressed, so decoding must not depend on inflation.
        for (const QByteArray &bytes : {c.xml, packed(c.xml)}) {
            pugi::xml_document doc;
            ParseYearboxPack(bytes, doc);
            const auto groups = YearboxGroups(XmlRoot(doc));
            ASSERT_EQ(groups.size(), 1) << c.name;
            const auto topics = YearboxTopics(groups[0]);
            ASSERT_EQ(topics.size(), 1) << c.name;
            EXPECT_EQ(YearboxText(topics[0], "title"), c.title) << c.name;
        }
    }
}

TEST(YearboxPack, Vocabulary)
{
    pugi::xml_document doc;
    ParseYearboxPack(samplePack(), doc);
    const auto groups = YearboxGroups(XmlRoot(doc));
    // Three elements look like groups, but only lower-case "group" counts. Element names are
    // matched exactly, unlike the names searched for inside them.
    ASSERT_EQ(groups.size(), 2) << "\"Group\" is not a group";
    const auto topics = YearboxTopics(groups[0]);
    ASSERT_EQ(topics.size(), 4);
    // topics[1] is "First job", whose title element is written TITLE.
    EXPECT_EQ(YearboxText(topics[1], "title"), "First job") << "searched names ignore case";
    EXPECT_TRUE(YearboxHasItems(topics[0]));
    EXPECT_FALSE(YearboxHasItems(topics[1]));

    // A topic without its own date or title takes the first one inside its items.
    pugi::xml_document inner;
    ParseYearboxPack("<p><group><topic><item><title>Inner</title><date>1960</date></item></topic></group></p>", inner);
    const pugi::xml_node topic = YearboxTopics(YearboxGroups(XmlRoot(inner))[0])[0];
    EXPECT_EQ(YearboxText(topic, "title"), "Inner");
    // An empty date is passed as the second argument. The date "1960" is taken from the item
    // inside the topic.
    EXPECT_EQ(FlexDateRangeToText(YearboxTopicDate(topic, TFlexDate{}), false, false), "1960");
}

TEST(YearboxPack, Icon)
{
    pugi::xml_document doc;
    // Uses the whitespace-broken digits from iconHex, which must decode to the full 16 x 16
    // picture.
    ParseYearboxPack("<p><icon>" + iconHex() + "</icon></p>", doc);
    const QImage icon = YearboxIcon(XmlRoot(doc));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(16, 16));

    struct Case {
        const char *name;
        QByteArray text;
        QString message;
    } cases[] = {
        {"odd number of digits", "424D0", "Error while calculating streamlength"},
        {"not a digit", "424G", ""},
        {"not a bitmap", "00112233", ""},
        {"too many digits", QByteArray(YearboxMaxIconDigits + 2, 'A'), ""},
    };
    for (const Case &c : cases) {
        // Each call replaces the content of the same document, so the previous case's icon does
        // not linger.
        ParseYearboxPack("<p><icon>" + c.text + "</icon></p>", doc);
        try {
            YearboxIcon(XmlRoot(doc));
            // Reached only if YearboxIcon returned instead of throwing.
            ADD_FAILURE() << c.name;
        } catch (const EYearboxError &e) {
            if (!c.message.isEmpty()) {
                EXPECT_EQ(e.Message(), c.message) << c.name;
            }
        }
    }
    // A bitmap header claiming a huge picture is refused before anything is decoded.
    QImage big(2, 2, QImage::Format_RGB888);
    big.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    big.save(&buffer, "BMP");
    // A BMP info header keeps the width as a 32-bit little-endian value from offset 18. With the
    // original width of 2, bytes 20 and 21 are already zero, so only bytes 18 and 19 need setting.
    bmp[18] = char(0x40); // width 0x9C40 = 40000
    bmp[19] = char(0x9C);
    ParseYearboxPack("<p><icon>" + bmp.toHex() + "</icon></p>", doc);
    EXPECT_THROW(YearboxIcon(XmlRoot(doc)), EYearboxError);
    // No icon is no error.
    ParseYearboxPack("<p/>", doc);
    // A pack without an icon element gives a null image rather than an exception.
    EXPECT_TRUE(YearboxIcon(XmlRoot(doc)).isNull());
}

TEST(YearboxPack, HostilePacksGiveAMessageInBoundedTime)
{
    QElapsedTimer clock;
    clock.start();
    // An inflation bomb: a small stream that inflates past the cap.
    const QByteArray bomb = packed("<p>" + QByteArray(YearboxMaxXmlBytes + 1024, ' ') + "</p>");
    EXPECT_LT(bomb.size(), 1024 * 1024);
    // Nesting far past the XML layer's cap.
    QByteArray deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<item>";
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"bomb", bomb},
        {"deep", "<p><group><topic>" + deep + "</topic></group></p>"},
        {"garbage after the magic", QByteArray(YearboxMagic, 13) + QByteArray(5000, '\x9c')},
        {"truncated stream", packed(samplePack()).left(200)},
    };
    for (const Case &c : cases) {
        pugi::xml_document doc;
        EXPECT_THROW(ParseYearboxPack(c.bytes, doc), EYearboxError) << c.name;
    }

    // Every truncation and a fixed set of bit flips of a packed and a plain pack: read or refused.
    const QByteArray good[] = {packed(samplePack(iconHex())), samplePack(iconHex())};
    // A fixed seed, so every run tries the same 300 flips.
    QRandomGenerator random(1234);
    int refused = 0;
    for (const QByteArray &base : good) {
        QList<QByteArray> variants;
        // Takes prefixes at 7-byte steps from length 0, so the empty input is among them.
        for (qsizetype n = 0; n < base.size(); n += 7)
            variants << base.left(n);
        for (int i = 0; i < 300; ++i) {
            QByteArray flipped = base;
            // Flips one random bit at one random position.
            flipped[random.bounded(int(flipped.size()))] ^= char(1 << random.bounded(8));
            variants << flipped;
        }
        // Each variant must either read fully, including every topic date and the icon, or be
        // refused with EYearboxError. Any other exception or a crash fails the test.
        for (const QByteArray &bytes : variants) {
            pugi::xml_document doc;
            try {
                ParseYearboxPack(bytes, doc);
                const pugi::xml_node root = XmlRoot(doc);
                for (const auto &group : YearboxGroups(root))
                    for (const auto &topic : YearboxTopics(group))
                        YearboxTopicDate(topic, TFlexDate{});
                YearboxIcon(root);
            } catch (const EYearboxError &) {
                ++refused;
            }
        }
    }
    // At least the zero-length prefix is refused, just as the empty file is in
    // TheThirteenBytesDecideTheForm.
    EXPECT_GT(refused, 0);
    // A limit of 120 seconds for the whole test.
    EXPECT_LT(clock.elapsed(), 120000) << "generous; a hang would end the test far later";
}

// ---------------------------------------------------------------------------------------------------
// The wizard

TEST_F(YearboxWizard, ListsPacksOfBothFoldersByName)
{
    // The same name appears in both folders, with different case in the extension. A text file and
    // a folder named like a pack must not be listed.
    writePack("program", "Fashion of the 1950s.ybox", samplePack());
    writePack("shared", "Fashion of the 1950s.YBOX", samplePack());
    writePack("shared", "Another.ybox", samplePack());
    writePack("shared", "notes.txt", "x");
    QDir().mkpath(dir.filePath("shared/folder.ybox"));
    auto w = wizard();
    QStringList shown;
    for (int i = 0; i < w->lstSelect->count(); ++i)
        shown << w->lstSelect->item(i)->text();
    // Names are shown without their extension. The program folder's pack comes first, then both
    // packs of the shared folder.
    EXPECT_EQ(shown, QStringList({"Fashion of the 1950s", "Another", "Fashion of the 1950s"}))
        << "sorted by full path, so each folder's packs stay together";
    EXPECT_EQ(w->windowTitle(), "Import Yearboxes");
    EXPECT_EQ(w->ClosePrompt, "Do you want to stop importing a Yearbox?");
}

TEST_F(YearboxWizard, NextRulesOfThePackAndFilePages)
{
    writePack("program", "Pack.ybox", samplePack());
    auto w = wizard();
    next(*w);
    ASSERT_EQ(page(*w), "pageSelect");
    // The message prints the radio state and the current row, to help when this fails.
    EXPECT_FALSE(w->pnlWizard->Buttons[bkNext]->isEnabled())
        << "neither choice is made at first " << w->radSelectList->isChecked() << w->lstSelect->currentRow();
    // Next needs either the list choice with a current row or the "other file" choice.
    w->radSelectList->click();
    EXPECT_FALSE(w->pnlWizard->Buttons[bkNext]->isEnabled()) << "no row focused";
    w->lstSelect->setCurrentRow(0);
    EXPECT_TRUE(w->pnlWizard->Buttons[bkNext]->isEnabled());
    w->radSelectOther->click();
    EXPECT_TRUE(w->pnlWizard->Buttons[bkNext]->isEnabled());
    next(*w);
    ASSERT_EQ(page(*w), "pageFilename");
    EXPECT_FALSE(w->pnlWizard->Buttons[bkNext]->isEnabled());
    // A path to a file that does not exist keeps Next disabled.
    w->txtFileName->setText(dir.filePath("missing.ybox"));
    EXPECT_FALSE(w->pnlWizard->Buttons[bkNext]->isEnabled());
    // A compressed pack with a .dat name, which must still be read.
    const QString other = writePack("shared", "elsewhere.dat", packed(samplePack()));
    // Queues the name the file dialog will return when the browse button is clicked.
    prompts.fileNames << other;
    w->btnFileName->click();
    // The field shows native separators, so it is converted back before comparing. The cursor is
    // left at the end of the text.
    EXPECT_EQ(QDir::fromNativeSeparators(w->txtFileName->text()), other);
    EXPECT_EQ(w->txtFileName->cursorPosition(), w->txtFileName->text().size());
    ASSERT_TRUE(w->pnlWizard->Buttons[bkNext]->isEnabled());
    next(*w);
    EXPECT_EQ(page(*w), "pageGroups") << "a pack file of any name is read";
    EXPECT_EQ(w->lstGroups->count(), 2);
}

TEST_F(YearboxWizard, ADamagedPackSaysWhatIsWrongAndStaysOnItsPage)
{
    // The magic with no valid zlib stream after it.
    writePack("program", "Broken.ybox", QByteArray(YearboxMagic, 13) + "not a zlib stream");
    auto w = wizard();
    // The second Next tries to read the pack, fails, and leaves the wizard on pageSelect.
    chooseListed(*w, 0);
    EXPECT_EQ(page(*w), "pageSelect");
    // Exactly one message, naming the file and calling it damaged. The groups list stays empty.
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].contains("Broken.ybox")) << prompts.asked[0].toStdString();
    EXPECT_TRUE(prompts.asked[0].contains("damaged"));
    EXPECT_EQ(w->lstGroups->count(), 0);
}

TEST_F(YearboxWizard, ImportRules)
{
    struct Case {
        const char *name;
        std::function<void(TfrmImportYearboxes &)> choose;
        QStringList expected;
    } cases[] = {
        {"life span with undated (the defaults)", [](TfrmImportYearboxes &) {},
         {"Moon landing", "First job", "Undated memory", "Caf\u00e9 \u20ac price"}},
        {"life span without undated", [](TfrmImportYearboxes &w) { w.chkTimeUndated->setChecked(false); },
         {"Moon landing", "First job", "Caf\u00e9 \u20ac price"}},
        {"all events", [](TfrmImportYearboxes &w) { w.radTimeAll->setChecked(true); },
         {"Moon landing", "First job", "Undated memory", "Long ago", "Caf\u00e9 \u20ac price"}},
        {"custom range",
         [](TfrmImportYearboxes &w) {
             w.txtTimeCustom->setText("1965 - 1970");
             w.radTimeCustom->setChecked(true);
             w.chkTimeUndated->setChecked(false);
         },
         {"Moon landing", "First job"}},
        {"one group unticked", [](TfrmImportYearboxes &w) { w.lstGroups->item(0)->setCheckState(Qt::Unchecked); },
         {"Caf\u00e9 \u20ac price"}},
        {"all unticked", [](TfrmImportYearboxes &w) { w.btnGroupsUnselectAll->click(); }, {}},
    };
    writePack("program", "Pack.ybox", packed(samplePack()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TWFDataFile file;
        // Each case gets its own project file, so topics from earlier cases do not build up.
        const QString path = dir.filePath(QStringLiteral("rules %1.wfp").arg(c.name));
        file.Open(path);
        bool error = false;
        file.Config()->Birthdate = TextToFlexDateRange(u"3 Mar 1950", error).StartDate;
        file.Config()->Deathdate = TextToFlexDateRange(u"4 Apr 2010", error).StartDate;
        RecordingTopicList rows;
        TfrmImportYearboxes w(&file, &rows);
        showWizard(w);
        chooseListed(w, 0);
        ASSERT_EQ(page(w), "pageGroups");
        // Reach the time page so its captions and defaults are set before the choices.
        next(w);
        ASSERT_EQ(page(w), "pageTime");
        c.choose(w);
        runToEnd(w);
        EXPECT_EQ(titles(file), c.expected) << prompts.asked.join('\n').toStdString();
        // One recorded row for each imported topic.
        EXPECT_EQ(int(rows.Rows.size()), int(c.expected.size()));
        EXPECT_TRUE(rows.Calls.contains("sortfilter"));
        // A sort-filter call was made, and every batch begun on the list was ended.
        EXPECT_EQ(rows.BatchDepth, 0);
        for (int i = 0; i < file.Topics()->Count(); ++i) {
            const TWFTopic *t = file.Topics()->GetTopic(i);
            EXPECT_EQ(t->Status(), tsNone);
            ASSERT_TRUE(t->Category());
            // The new category takes its title from the pack's file name without the extension.
            EXPECT_EQ(t->Category()->Title(), "Pack");
        }
    }
}

TEST_F(YearboxWizard, DatesOutlinesAndTheNewCategorysIcon)
{
    // A compressed pack that carries the icon.
    writePack("program", "Sixties.ybox", packed(samplePack(iconHex())));
    auto w = wizard();
    chooseListed(*w, 0);
    runToEnd(*w);
    // The run must show no message at all.
    ASSERT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join('\n').toStdString();
    ASSERT_EQ(df.Categories()->Count(), 1);
    const TWFCategory *category = static_cast<TWFCategory *>(df.Categories()->GetItem(0));
    EXPECT_EQ(category->Title(), "Sixties");
    ASSERT_TRUE(category->TransparentColor().has_value());
    // The magenta of the icon's corners becomes the category's transparent colour.
    EXPECT_EQ(*category->TransparentColor(), qRgb(255, 0, 255));
    // The pixel at (8, 8) lies in the icon's blue middle.
    EXPECT_EQ(category->IconBitmap().pixelColor(8, 8), QColor(Qt::blue));

    QHash<QString, const TWFTopic *> byTitle;
    for (int i = 0; i < df.Topics()->Count(); ++i)
        byTitle.insert(df.Topics()->GetTopic(i)->Title(), df.Topics()->GetTopic(i));
    ASSERT_TRUE(byTitle.contains("First job"));
    // 3 Mar 1950 plus 18 years gives 3 Mar 1968.
    EXPECT_EQ(FlexDateRangeToText(byTitle["First job"]->DateRange(), false, false), "3 Mar 1968")
        << "an age alone is dated from the birth date";
    EXPECT_TRUE(byTitle["First job"]->GetDocument().isEmpty()) << "no items, no document";
    const QByteArray document = byTitle["Moon landing"]->GetDocument();
    pugi::xml_document pack;
    ParseYearboxPack(samplePack(), pack);
    // The sample is parsed again here, plain this time, since both forms read the same. The stored
    // document must equal the outline built from the first topic of the first group.
    EXPECT_EQ(document, BuildWfxmlOutline(YearboxTopics(YearboxGroups(XmlRoot(pack))[0])[0]));
    EXPECT_TRUE(document.contains("Who with?"));
    // Copied because QBuffer needs a non-const byte array.
    QByteArray copy = document;
    QBuffer stream(&copy);
    stream.open(QIODevice::ReadOnly);
    EXPECT_FALSE(HasDocumentContent(stream)) << "an outline and no text";
}

TEST_F(YearboxWizard, AnIconThatCannotBeReadEndsTheRunWithItsMessage)
{
    // Five digits, the odd count whose fixed message the Icon test checks.
    writePack("program", "Odd.ybox", samplePack("424D0"));
    auto w = wizard();
    chooseListed(*w, 0);
    runToEnd(*w);
    // The icon error ends the run with that one message and no topics. The new category is kept
    // with the default icon, and the batch depth is back to zero.
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].contains("Error while calculating streamlength"));
    EXPECT_EQ(df.Topics()->Count(), 0);
    ASSERT_EQ(df.Categories()->Count(), 1) << "the new category stays";
    EXPECT_EQ(static_cast<TWFCategory *>(df.Categories()->GetItem(0))->IconBitmap(), DefaultCategoryIcon());
    EXPECT_EQ(list.BatchDepth, 0);
}

TEST_F(YearboxWizard, ExistingCategoryAndUnfiled)
{
    TWFCategory *family = df.Categories()->Add("Family");
    ASSERT_TRUE(family);
    writePack("program", "One group.ybox", "<p><group><topic><title>Only</title></topic></group></p>");
    // Imports the same pack twice: first into Family, then into the entry with a category ID of
    // zero or less, which holds no category.
    for (const bool unfiled : {false, true}) {
        auto w = wizard();
        chooseListed(*w, 0);
        // With only one group, chooseListed goes straight from pageSelect to pageTime.
        EXPECT_EQ(page(*w), "pageTime") << "one group skips the groups page";
        next(*w);
        ASSERT_EQ(page(*w), "pageCategory");
        EXPECT_EQ(w->txtCategoryNew->text(), "One group");
        for (int i = 0; i < w->lstCategoryExisting->count(); ++i) {
            // The loop leaves as current the last row that matches.
            const bool want = unfiled ? w->lstCategoryExisting->ItemCategoryID(i) <= 0
                                      : w->lstCategoryExisting->ItemCategory(i) == family;
            if (want)
                w->lstCategoryExisting->setCurrentRow(i);
        }
        // setCurrentRow does not emit itemClicked, which Qt emits only on a mouse click. It is
        // emitted by hand so the wizard reacts as if the row had been clicked.
        emit w->lstCategoryExisting->itemClicked(w->lstCategoryExisting->currentItem());
        EXPECT_TRUE(w->radCategoryExisting->isChecked());
        runToEnd(*w);
    }
    ASSERT_EQ(df.Topics()->Count(), 2);
    EXPECT_EQ(df.Topics()->GetTopic(0)->Category(), family);
    // The second pass's topic has no category.
    EXPECT_EQ(df.Topics()->GetTopic(1)->Category(), nullptr);
    EXPECT_EQ(df.Categories()->Count(), 1) << "no category was made";
}

TEST_F(YearboxWizard, TimePageCaptionsFollowTheProject)
{
    writePack("program", "P.ybox", samplePack());
    // The family history type gives the life-span choice its "main individuals" caption.
    df.Config()->HistoryType = htFamily;
    auto w = wizard();
    chooseListed(*w, 0);
    next(*w);
    ASSERT_EQ(page(*w), "pageTime");
    EXPECT_EQ(w->radTimeLifespan->text(), "&Events from the life-spans of the main individuals (recommended).");
    EXPECT_TRUE(w->radTimeLifespan->isChecked());
    // The label shows the life span from 3 Mar 1950 to 4 Apr 2010, and the custom field starts
    // with the same text.
    EXPECT_EQ(w->lblTimeLifespan->text(), FlexDateRangeToText(w->LifeSpan, true, true));
    EXPECT_EQ(w->txtTimeCustom->text(), w->lblTimeLifespan->text());
    w->txtTimeCustom->setFocus();
    // Typing even a single space into the range field switches the choice to custom.
    QTest::keyClicks(w->txtTimeCustom, " ");
    EXPECT_TRUE(w->radTimeCustom->isChecked()) << "typing a range chooses it";

    // Without a birth date there is no life span: all events, and the life-span choice disabled.
    df.Config()->Birthdate = TFlexDate{};
    df.Config()->Deathdate = TFlexDate{};
    auto again = wizard();
    chooseListed(*again, 0);
    next(*again);
    ASSERT_EQ(page(*again), "pageTime");
    EXPECT_TRUE(again->radTimeAll->isChecked());
    EXPECT_FALSE(again->radTimeLifespan->isEnabled());
}

TEST_F(YearboxWizard, ImportAnotherStartsAfreshAndBackNeverImportsAgain)
{
    writePack("program", "First.ybox", "<p><group><topic><title>One</title></topic></group></p>");
    auto w = wizard();
    chooseListed(*w, 0);
    runToEnd(*w);
    ASSERT_EQ(df.Topics()->Count(), 1);
    // Back from "Import Another" skips the disabled process page.
    w->pnlWizard->Buttons[bkBack]->Click();
    EXPECT_EQ(page(*w), "pageFinish");
    next(*w);
    EXPECT_EQ(page(*w), "pageAnother");
    EXPECT_EQ(df.Topics()->Count(), 1) << "Back and Next again does not import twice";

    writePack("program", "Second.ybox", "<p><group><topic><title>Two</title></topic></group></p>");
    w->radAnotherYes->setChecked(true);
    next(*w);
    EXPECT_FALSE(w->Finished);
    EXPECT_EQ(page(*w), "pageSelect");
    // The list is read afresh and now has First and Second. Sorted by path, Second is row 1.
    ASSERT_EQ(w->lstSelect->count(), 2) << "the packs are listed afresh";
    // Choosing Yes clears the new category's name from the previous pass.
    EXPECT_EQ(w->txtCategoryNew->text(), "");
    w->lstSelect->setCurrentRow(1);
    // With one group the groups page is skipped: these two clicks go from pageSelect to pageTime,
    // then to pageCategory.
    next(*w);
    next(*w);
    ASSERT_EQ(page(*w), "pageCategory");
    EXPECT_EQ(w->txtCategoryNew->text(), "Second");
    // The categories are the project's as they are now: the one the first pass made is there to choose.
    ASSERT_EQ(df.Categories()->Count(), 1);
    const TWFCategory *first = static_cast<TWFCategory *>(df.Categories()->GetItem(0));
    EXPECT_EQ(first->Title(), "First");
    QStringList listed;
    for (int i = 0; i < w->lstCategoryExisting->count(); ++i) {
        const TWFCategory *category = w->lstCategoryExisting->ItemCategory(i);
        // The row for no category is listed by its item text, since it has no category object.
        listed << (category ? category->Title() : w->lstCategoryExisting->item(i)->text());
        if (w->lstCategoryExisting->ItemCategory(i) == first)
            w->lstCategoryExisting->setCurrentRow(i);
    }
    EXPECT_EQ(listed.join(u'|').toStdString(), "First|Unfiled");
    emit w->lstCategoryExisting->itemClicked(w->lstCategoryExisting->currentItem());
    ASSERT_TRUE(w->radCategoryExisting->isChecked());
    runToEnd(*w);
    EXPECT_EQ(titles(df), QStringList({"One", "Two"}));
    EXPECT_EQ(df.Topics()->GetTopic(1)->Category(), first) << "the second pack went into the first one's category";
    EXPECT_EQ(df.Categories()->Count(), 1);
    w->radAnotherNo->setChecked(true);
    // With No chosen, Finish ends the wizard.
    w->pnlWizard->Buttons[bkFinish]->Click();
    EXPECT_TRUE(w->Finished);
}

// "Import Another" starts at No after every pass, so Enter after an import ends the wizard; the button
// reads Finish only while it finishes, and Next while Yes leads on to another pack.
TEST_F(YearboxWizard, EveryPassAsksAnewWithNoChosenAndTheButtonSaysWhatItDoes)
{
    writePack("program", "First.ybox", "<p><group><topic><title>One</title></topic></group></p>");
    auto w = wizard();
    // Both buttons belong to the wizard panel, so one of them shows and the other hides as the
    // choice changes.
    TlxWizardButton *finish = w->pnlWizard->Buttons[bkFinish], *nextButton = w->pnlWizard->Buttons[bkNext];
    // On the choice's circle: the middle of a wide radio button may lie beyond its caption.
    const auto click = [](QRadioButton *choice) { QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2)); };
    // After every import, No is chosen and Finish is the visible default button.
    const auto expectFinishes = [&] {
        EXPECT_TRUE(w->radAnotherNo->isChecked());
        EXPECT_TRUE(finish->isVisible());
        EXPECT_TRUE(finish->isDefault());
        EXPECT_EQ(finish->text(), "&Finish");
        EXPECT_FALSE(nextButton->isVisible());
    };
    next(*w);
    // Each pass imports the same pack again, so after pass n the project holds n topics.
    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(page(*w), "pageSelect");
        w->lstSelect->setCurrentRow(0);
        next(*w);
        runToEnd(*w);
        ASSERT_EQ(df.Topics()->Count(), pass);
        expectFinishes();
        if (pass == 3)
            break;
        // Yes: the button leads on, and says so; No again: it finishes.
        click(w->radAnotherYes);
        ASSERT_TRUE(w->radAnotherYes->isChecked());
        EXPECT_FALSE(finish->isVisible());
        EXPECT_TRUE(nextButton->isVisible());
        EXPECT_TRUE(nextButton->isDefault());
        EXPECT_EQ(nextButton->text(), "&Next >");
        click(w->radAnotherNo);
        expectFinishes();
        click(w->radAnotherYes);
        // Return on the radio button presses the default button, which at this point is Next.
        QTest::keyClick(w->radAnotherYes, Qt::Key_Return);
        ASSERT_EQ(page(*w), "pageSelect") << "Enter took the Yes";
        EXPECT_FALSE(w->Finished);
    }
    // Enter after the third pass ends the wizard instead of starting a fourth.
    QTest::keyClick(w->radAnotherNo, Qt::Key_Return);
    EXPECT_TRUE(w->Finished);
    EXPECT_EQ(df.Topics()->Count(), 3);
}

TEST_F(YearboxWizard, EveryPageShowsItsTextsWholeBesideThePictures)
{
    // The family history gives the life-span choice its longer caption.
    for (const THistoryType type : {htMyself, htFamily}) {
        df.Config()->HistoryType = type;
        for (const qreal scale : {1.0, 1.25}) {
            SCOPED_TRACE(std::to_string(int(type)) + " at " + std::to_string(scale));
            // The font scale holds only for the current iteration, so each form is built and
            // checked at one scale.
            wizardpages::TScaledFont font(scale);
            TfrmImportYearboxes form(&df, &list);
            EXPECT_FALSE(form.pnlWizard->ImageSmall().isNull());
            EXPECT_FALSE(form.pnlWizard->ImageBig().isNull());
            // The name passed to ForEachPage depends on the history type and, for the family type,
            // on the scale.
            const QString name = type == htFamily ? (scale == 1.0 ? "yearbox" : "yearbox-125") : QString();
            wizardpages::ForEachPage(&form, name.isEmpty() ? "yearbox-myself" : name, [&](TlxWizardCustomPage *page) {
                SCOPED_TRACE(page->objectName().toStdString());
                { const QStringList found = wizardpages::CutTexts(&form, page); EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("; ")).toStdString(); }
                { const QStringList found = wizardpages::SharedAccelerators(&form, page); EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("; ")).toStdString(); }
            });
            form.Finished = true;
        }
    }
}
