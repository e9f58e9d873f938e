// The main window's text import and list export commands with a generated project.
#include "workspace/main/Main.h"

#include "common/ModalDriver.h"
#include "common/ProjectGenerator.h"
#include "common/ScriptedPrompts.h"
#include "store/FlexDates.h"
#include "store/Topics.h"
#include "store/Views.h"
#include "workspace/imports/ImportTextData.h"
#include "workspace/imports/ListExport.h"
#include "workspace/imports/TextDataFiles.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Fixture giving each test its own main window, temporary directory and scripted prompts that
// answer Yes to every question. Members are built in declaration order and destroyed in reverse,
// so the window goes first and the prompts outlive it.
class ImportExportCommands : public ::testing::Test
{
protected:
    // Generates a project file in the temporary directory into the window's data file, then shows
    // it. An ASSERT failing here returns from this helper only, and the calling test carries on.
    void open(const TProjectOptions &options = {})
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(ProjectGenerator::Generate(*frm.DataFile, dir.filePath(QStringLiteral("Story.wfst")), options));
        frm.ShowProject();
    }
    // The window's topic list is cleared before the data file is closed. This also runs for tests
    // that never opened a project.
    void TearDown() override
    {
        frm.ClearTopicList();
        frm.DataFile->Close();
    }
    // Returns the current history view by reference, so the tests' edits change the view that the
    // next ApplyView uses.
    TWFView &V() { return frm.History->Current(); }

    // Maps the tests' export type numbers to a reader: 1 is Xls, 2 is Tab, and anything else, 3 in
    // these tests, is Comma. Records are gathered until ReadRecord returns false.
    QList<QStringList> readBack(int type, const QString &name)
    {
        auto reader = CreateTextDataReader(type == 1 ? TTextDataType::Xls : type == 2 ? TTextDataType::Tab
                                                                                       : TTextDataType::Comma,
                                           name);
        QList<QStringList> records;
        QStringList fields;
        while (reader->ReadRecord(fields))
            records << fields;
        return records;
    }

    // The tests queue file names and types here for the save dialog, and read back titles, dialogs
    // and the messages asked.
    ScriptedPrompts prompts{QMessageBox::Yes};
    QTemporaryDir dir;
    TfrmMain frm;
};

} // namespace

// Both commands stay disabled until a project is shown.
TEST_F(ImportExportCommands, EnabledWhileAProjectIsOpen)
{
    EXPECT_FALSE(frm.actFileImportTextData->isEnabled());
    EXPECT_FALSE(frm.actFileExport->isEnabled());
    open();
    EXPECT_TRUE(frm.actFileImportTextData->isEnabled());
    EXPECT_TRUE(frm.actFileExport->isEnabled());
}

// The header follows the columns' definitions whatever the screen shows; the rows follow the screen.
TEST_F(ImportExportCommands, ExportRecordsInDefinitionAndDisplayOrder)
{
    open();
    // Five flags are true, which matches the five fields in the header and in every exported row.
    V().ColumnVisible = {true, true, false, true, false, true, true};
    // The display order is shuffled on purpose, yet the header expected below keeps the definition
    // order.
    V().ColumnOrder = {vcCreated, vcStatus, vcCategory, vcTitle, vcAge, vcDate, vcModified};
    // Title is the first sort key, so with SortDescending the exported rows must come in
    // descending title order, as checked in the loop.
    V().SortOrder = {vcTitle, vcDate, vcAge, vcCategory, vcModified, vcCreated, vcStatus};
    V().SortDescending = true;
    frm.ApplyView(true);

    const std::vector<QStringList> records = frm.ExportRecords();
    // One header record, plus one record for each row the proxy shows.
    ASSERT_EQ(records.size(), frm.TopicsProxy->rowCount() + 1);
    EXPECT_EQ(records[0], QStringList({"Title", "Date", "Category", "Created", ""}));
    for (int row = 0; row < frm.TopicsProxy->rowCount(); ++row) {
        const QStringList &r = records[row + 1];
        ASSERT_EQ(r.size(), 5);
        EXPECT_EQ(r[0], frm.TopicsProxy->index(row, vcTitle).data().toString());
        EXPECT_EQ(r[1], frm.TopicsProxy->index(row, vcDate).data().toString());
        EXPECT_EQ(r[2], frm.TopicsProxy->index(row, vcCategory).data().toString());
        EXPECT_EQ(r[3], frm.TopicsProxy->index(row, vcCreated).data().toString());
        // The fifth field is empty in the header and in every row.
        EXPECT_EQ(r[4], QString());
        if (row > 0) {
            // records[row] is the previous row, because records is offset by the header. Its title
            // must compare greater than or equal to this one, ignoring case.
            EXPECT_GE(records[row][0].compare(r[0], Qt::CaseInsensitive), 0) << "titles descending";
        }
    }

    // Nothing visible: the header only.
    V().TitleFilter = tfIs;
    // No title matches this text, so every row is hidden.
    V().TitleFilterText = QStringLiteral("no such topic");
    frm.ApplyView(true);
    EXPECT_EQ(frm.ExportRecords(), std::vector<QStringList>({records[0]}));
}

// Each type written through the command and read back by its reader; the dialog's type change swaps
// the extension; a file that cannot be written is reported.
TEST_F(ImportExportCommands, ExportWritesEachTypeAndReportsFailure)
{
    open();
    const std::vector<QStringList> records = frm.ExportRecords();
    for (int type = 1; type <= 3; ++type) {
        SCOPED_TRACE(type);
        // ExportExtension gives each type's extension, for example "csv" for type 3 as used
        // further down.
        const QString name = dir.filePath(QStringLiteral("list.") + ExportExtension(type));
        // The save dialog takes the next queued name and type, so every trigger writes one file.
        prompts.fileNames << name;
        prompts.fileTypes << type;
        frm.actFileExport->trigger();
        EXPECT_EQ(prompts.titles.last(), QStringLiteral("Export Topic List to File"));
        EXPECT_EQ(prompts.dialogs.last().Filter, ExportFilter);
        // What was written must read back exactly as ExportRecords returned it.
        EXPECT_EQ(readBack(type, name), QList<QStringList>(records.begin(), records.end()));
    }
    // No message was shown while the three exports succeeded.
    EXPECT_TRUE(prompts.asked.isEmpty());

    QString name = dir.filePath(QStringLiteral("list.xls"));
    QString ext = QStringLiteral("xls");
    // Changing to type 3 replaces the existing extension in the name, and in ext, with csv.
    frm.actFileExportSaveDialogTypeChange(3, name, ext);
    EXPECT_EQ(name, dir.filePath(QStringLiteral("list.csv")));
    EXPECT_EQ(ext, QStringLiteral("csv"));
    QString none;
    // An empty name stays empty, but ext still follows the type: type 2 gives txt.
    frm.actFileExportSaveDialogTypeChange(2, none, ext);
    EXPECT_EQ(none, QString());
    EXPECT_EQ(ext, QStringLiteral("txt"));
    // The name has no extension, so one is appended. The dot in the directory name ".d" is not
    // mistaken for one.
    QString bare = QStringLiteral("/home/me.d/list");
    frm.actFileExportSaveDialogTypeChange(1, bare, ext);
    EXPECT_EQ(bare, QStringLiteral("/home/me.d/list.xls"));

    // The directory does not exist, so the write fails, false is returned and one message is
    // shown.
    EXPECT_FALSE(frm.actFileExportAccept(dir.filePath(QStringLiteral("missing/list.csv")), 3));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].startsWith(QStringLiteral("The topic list could not be exported.")));
    // Type 4 is not a known type. It returns false and creates no file.
    EXPECT_FALSE(frm.actFileExportAccept(dir.filePath(QStringLiteral("other.dat")), 4)) << "an unknown type";
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("other.dat"))));
}

// A topic of the year 14 is listed and exported as 0014, not as 14, which reads as 1914; a year below
// 1000 keeps four digits too, so the column lines up and reads back as the year it is.
TEST_F(ImportExportCommands, YearsBelowAThousandKeepAllTheirDigitsInTheListAndTheExport)
{
    // The project is generated but not shown until the dated topics are added, so ShowProject
    // lists them along with the others.
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(ProjectGenerator::Generate(*frm.DataFile, dir.filePath(QStringLiteral("Story.wfst")), {.Topics = 3}));
    TWFTopics &topics = *frm.DataFile->Topics();
    // Each case holds a title, its date range, and the text expected in the list and in every
    // export.
    const struct {
        const char *title;
        TFlexDateRange date;
        const char *shown;
    } cases[] = {
        {"Year fourteen", MakeFlexDateRange(MakeFlexDate(14, 8, 19)), "19 Aug 0014"},
        {"Year 999", MakeFlexDateRange(MakeFlexDate(999, 0, 0, fmAbout)), "Abt. 0999"},
        {"From 14 to 999", {MakeFlexDate(14), MakeFlexDate(999), rtTo}, "0014 - 0999"},
    };
    for (const auto &c : cases)
        ASSERT_NE(topics.Add(QString::fromLatin1(c.title), nullptr, c.date, tsNone), nullptr);
    frm.ShowProject();
    // Only two columns are shown, so each record is title then date, which is the layout dateOf
    // reads.
    V().ColumnVisible = {true, true, false, false, false, false, false};
    frm.ApplyView(true);

    // Returns the second field of the first record whose first field is the title. A missing row
    // gives "(no row)", so the mismatch is reported with a readable value.
    const auto dateOf = [](const auto &records, const char *title) {
        for (const auto &record : records)
            if (record.size() >= 2 && record[0] == QLatin1String(title))
                return record[1];
        return QStringLiteral("(no row)");
    };
    QList<QStringList> shown;
    for (int row = 0; row < frm.TopicsProxy->rowCount(); ++row)
        shown << QStringList{frm.TopicsProxy->index(row, vcTitle).data().toString(),
                             frm.TopicsProxy->index(row, vcDate).data().toString()};
    for (const auto &c : cases)
        EXPECT_EQ(dateOf(shown, c.title), QLatin1String(c.shown)) << c.title << " in the list";
    // Every export type must keep the four-digit years after being written and read back by its
    // own reader.
    for (int type = 1; type <= 3; ++type) {
        const QString name = dir.filePath(QStringLiteral("years.") + ExportExtension(type));
        prompts.fileNames << name;
        prompts.fileTypes << type;
        frm.actFileExport->trigger();
        const QList<QStringList> written = readBack(type, name);
        for (const auto &c : cases)
            EXPECT_EQ(dateOf(written, c.title), QLatin1String(c.shown)) << c.title << " in " << name.toStdString();
    }
    EXPECT_TRUE(prompts.asked.isEmpty());
}

// The import from the File menu: the new rows arrive sorted, and a filter that hides them is offered
// for removal.
TEST_F(ImportExportCommands, ImportAddsSortedRowsAndOffersToRemoveAHidingFilter)
{
    TProjectOptions options;
    // Five generated topics plus the two imported ones give the seven rows checked below.
    options.Topics = 5;
    open(options);
    const QString file = dir.filePath(QStringLiteral("events.csv"));
    {
        // The scope ends the writer after Finish, before the import reads the file.
        auto writer = CreateTextDataWriter(TTextDataType::Comma, file);
        writer->WriteRecord({"Title", "Date"});
        writer->WriteRecord({"Zebra ride", "1970"});
        writer->WriteRecord({"Apple picking", "1960"});
        writer->Finish();
    }
    // This filter matches nothing, so the imported topics are hidden too, which triggers the
    // question about removing it.
    V().TitleFilter = tfIs;
    V().TitleFilterText = QStringLiteral("no such topic");
    frm.ApplyView(true);

    // Drives the wizard while it is modal. It passes the first page, selects row 1 of the
    // file-type list, passes the next page, enters the file written above, and then clicks Next
    // five more times to finish.
    WhenModal<TfrmImportTextData>([&](TfrmImportTextData *form) {
        auto next = [&] { QTest::mouseClick(form->pnlWizard->Buttons[bkNext], Qt::LeftButton); };
        next();
        form->lstFileType->setCurrentRow(1);
        next();
        form->txtFileName->setText(file);
        for (int i = 0; i < 5; ++i)
            next();
    });
    frm.actFileImportTextData->trigger();

    // The model holds every row, hidden or not: 5 + 2 = 7.
    EXPECT_EQ(frm.TopicsModel->rowCount(), 7);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0], QStringLiteral("There is currently a filter in place that hides some of the imported "
                                               "topics.  Would you like to remove the filter?"));
    // The scripted Yes removes the filter, so the proxy now shows all seven rows.
    EXPECT_FALSE(V().IsFiltered()) << "removed on Yes";
    EXPECT_EQ(frm.TopicsProxy->rowCount(), 7);
    // After the import no row is selected, and list updates are turned back on.
    EXPECT_TRUE(frm.Topics->selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(frm.Topics->updatesEnabled());
    // Sorted by the view (date first): 1960 comes before 1970 wherever they stand among the others.
    int apple = -1, zebra = -1;
    // Finds the rows of the two imported titles. Apple (1960) must come before Zebra (1970).
    for (int row = 0; row < frm.TopicsProxy->rowCount(); ++row) {
        const QString title = frm.TopicsProxy->index(row, vcTitle).data().toString();
        if (title == QLatin1String("Apple picking"))
            apple = row;
        if (title == QLatin1String("Zebra ride"))
            zebra = row;
    }
    EXPECT_GE(apple, 0);
    EXPECT_LT(apple, zebra);
}
