// The text import: the ties of columns to fields, the decision for one record, and the wizard run end to
// end on a generated project with files of all three kinds written by the program's own writers.
#include "workspace/imports/ImportTextData.h"

#include "XlsFixtures.h"
#include "common/QtPrinters.h"
#include "common/WizardPages.h"
#include "common/RecordingTopicList.h"
#include "common/FaultVfs.h"
#include "common/ProjectGenerator.h"
#include "common/ScriptedPrompts.h"
#include "store/Database.h"
#include "store/Topics.h"
#include "store/Views.h"
#include "store/WFXml.h"
#include "workspace/app/TopicListOps.h"
#include "workspace/controls/FlexEdit.h"
#include "workspace/controls/StatusCategoryBoxes.h"
#include "workspace/imports/ListExport.h"
#include "workspace/imports/XlsWorkbook.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TFieldColumns tie(std::initializer_list<int> columns)
{
    TFieldColumns result{};
    std::copy(columns.begin(), columns.end(), result.begin());
    return result;
}

std::vector<TImportColumn> columnsOf(const QStringList &header)
{
    std::vector<TImportColumn> columns;
    for (qsizetype i = 0; i < header.size(); ++i)
        columns.push_back({header[i], int(i + 1)});
    return columns;
}

} // namespace

TEST(TextImportRules, AutomaticTies)
{
    struct Case {
        QStringList Header;
        TFieldColumns Expected;
        QList<int> Left; // columns left in the list, in order
    };
    const QList<Case> cases = {
        // Every field by its own name, ignoring case.
        {{"title", "DATE", "Age", "Organizer Text", "composer text"}, tie({1, 2, 3, 4, 5}), {}},
        // Subject stands for the title in any case; Title itself wins over it.
        {{"When", "SUBJECT"}, tie({2}), {1}},
        {{"Subject", "Title"}, tie({2}), {1}},
        {{"Name", "Subject"}, tie({2}), {1}},
        {{"Year", "OrganizerText", "ComposerText"}, tie({0, 1, 0, 2, 3}), {}},
        // Notes only when none of the names tried before it is there.
        {{"Notes", "Note"}, tie({0, 0, 0, 0, 2}), {1}},
        {{"Notes", "Composer"}, tie({0, 0, 0, 0, 2}), {1}},
        {{"Notes", "ComposerText"}, tie({0, 0, 0, 0, 2}), {1}},
        {{"Notes", "x"}, tie({0, 0, 0, 0, 1}), {2}},
        // A repeated name ties its last column; empty names stay in the list with their columns.
        {{"Date", "", "Date", ""}, tie({0, 3}), {1, 2, 4}},
    };
    for (const Case &c : cases) {
        std::vector<TImportColumn> columns = columnsOf(c.Header);
        TFieldColumns ties{};
        AutoMatchFields(columns, ties);
        EXPECT_EQ(ties, c.Expected) << c.Header.join(',').toStdString();
        QList<int> left;
        for (const TImportColumn &column : columns)
            left << column.Column;
        EXPECT_EQ(left, c.Left) << c.Header.join(',').toStdString();
    }

    // Column 300 of a wide sheet keeps its number (no byte to wrap it).
    QStringList wide;
    for (int i = 1; i <= 320; ++i)
        wide << QStringLiteral("c%1").arg(i);
    wide[299] = QStringLiteral("Date");
    std::vector<TImportColumn> columns = columnsOf(wide);
    TFieldColumns ties{};
    AutoMatchFields(columns, ties);
    EXPECT_EQ(ties[ifDate - 1], 300);
    QStringList record = wide;
    record[299] = QStringLiteral("1960");
    EXPECT_EQ(ImportFieldText(record, ties, ifDate), QStringLiteral("1960"));
    EXPECT_EQ(ImportFieldText(record.mid(0, 299), ties, ifDate), QString()) << "a short record";
}

TEST(TextImportRules, RecordDecision)
{
    const TFieldColumns ties = tie({1, 2, 3, 4, 5});
    const TFlexDate born = MakeFlexDate(1950, 5, 5);
    bool error = false;
    const TFlexDateRange life = TextToFlexDateRange(QStringLiteral("1950 to 2010"), error);
    const TImportTimeChoice lifeSpan{false, false, life};
    const TImportTimeChoice lifeSpanUndated{false, true, life};
    const TImportTimeChoice all{true, false, {}};
    const TImportTimeChoice allUndated{true, true, {}};
    const TImportTimeChoice custom{false, false, TextToFlexDateRange(QStringLiteral("1800 to 1850"), error)};

    struct Case {
        QStringList Record;
        TFlexDate Birthdate;
        TImportTimeChoice Time;
        bool Imported;
        QString Date; // the date as text when imported
    };
    const QList<Case> cases = {
        {{"Born", "5 May 1950"}, born, lifeSpan, true, "5 May 1950"},
        {{"Old", "1820"}, born, lifeSpan, false, ""},
        {{"Old", "1820"}, born, all, true, "1820"},
        {{"Old", "1820"}, born, custom, true, "1820"},
        {{"Born", "5 May 1950"}, born, custom, false, ""},
        // The date from the age and the birth date; none without a birth date.
        {{"School", "", "6"}, born, lifeSpan, true, "1956"},
        {{"School", "", "6"}, TFlexDate{}, allUndated, true, ""},
        {{"School", "", "6"}, TFlexDate{}, all, false, ""},
        // Undated records only when asked for, whatever the span.
        {{"Undated"}, born, lifeSpan, false, ""},
        {{"Undated"}, born, all, false, ""},
        {{"Undated"}, born, lifeSpanUndated, true, ""},
        {{"Undated", "  "}, born, allUndated, true, ""},
        // A date with a time of day is dated by its day; a time alone is no date.
        {{"Met", "15 Dec 2006 16:02"}, born, lifeSpan, true, "15 Dec 2006"},
        {{"Met", "15 Dec 2006 4:02:05 p.m."}, born, lifeSpan, true, "15 Dec 2006"},
        {{"Trip", "1 Jan 2000 10:00 to 3 Jan 2000 18:30:15"}, born, lifeSpan, true, "1 Jan 2000 - 3 Jan 2000"},
        {{"Clock", "16:02"}, born, all, false, ""},
        {{"Clock", "937600:02:05"}, born, allUndated, true, ""},
    };
    for (const Case &c : cases) {
        const std::optional<TImportTopic> topic = ImportRecordTopic(c.Record, ties, c.Birthdate, c.Time);
        ASSERT_EQ(topic.has_value(), c.Imported) << c.Record.join(',').toStdString();
        if (!topic)
            continue;
        EXPECT_EQ(topic->Title, c.Record[0]);
        EXPECT_TRUE(FlexDateRangeToText(topic->DateRange, false, false).contains(c.Date))
            << FlexDateRangeToText(topic->DateRange, false, false).toStdString();
        EXPECT_EQ(IsFlexDateRangeEmpty(topic->DateRange), c.Date.isEmpty()) << c.Record.join(',').toStdString() << " " << FlexDateRangeToText(topic->DateRange, false, false).toStdString();
    }

    // Outline and text: "|" starts a line; the status is In Progress only with text.
    const auto outlined = ImportRecordTopic({"T", "1960", "", "First|Second", ""}, ties, born, lifeSpan);
    ASSERT_TRUE(outlined);
    EXPECT_EQ(outlined->Status, tsNone);
    EXPECT_EQ(outlined->Document, BuildWfxmlFromText(QStringLiteral("First\r\nSecond"), QString()));
    EXPECT_EQ(outlined->Document.count("<item"), 2);
    const auto texted = ImportRecordTopic({"T", "1960", "", "", "One|Two"}, ties, born, lifeSpan);
    ASSERT_TRUE(texted);
    EXPECT_EQ(texted->Status, tsInProgress);
    EXPECT_EQ(texted->Document, BuildWfxmlFromText(QString(), QStringLiteral("One\r\nTwo")));
    const auto bare = ImportRecordTopic({"T", "1960"}, ties, born, lifeSpan);
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->Document.isEmpty());
}

// What current programs export, an ISO date-time with or without its zone, is dated by its day in
// either order of day and month. A date that cannot be read leaves the topic undated (or dated by the
// age) and its text leads the topic's text; why a record is left out is told.
TEST(TextImportRules, IsoDateTimesAndDatesThatCannotBeRead)
{
    const TFieldColumns ties = tie({1, 2, 3, 0, 4});
    const TFlexDate born = MakeFlexDate(1950, 5, 5);
    const TImportTimeChoice allUndated{true, true, {}};
    struct Case {
        QStringList Record; // title, date, age, text
        QString Date;       // the topic's date, short form ("" undated)
        QString Text;       // the topic's text ("" none)
        TImportLeftOut Why; // why it is left out when undated records are not wanted
    };
    const QList<Case> cases = {
        {{"Met", "2006-12-15T16:02:00"}, "15 Dec 2006", "", ilIncluded},
        {{"Met", "2006-12-15T16:02:00Z"}, "15 Dec 2006", "", ilIncluded},
        {{"Met", "2006-12-15T16:02:00+01:00"}, "15 Dec 2006", "", ilIncluded},
        {{"Met", "2006-12-15T16:02:00.250-05:00", "", "x"}, "15 Dec 2006", "x", ilIncluded},
        {{"Met", "2006-12-15T16:02+0100"}, "15 Dec 2006", "", ilIncluded},
        {{"Met", "2006-12-15 16:02"}, "15 Dec 2006", "", ilIncluded},
        {{"Met", "2006-12-15"}, "15 Dec 2006", "", ilIncluded},
        {{"Trip", "2006-12-15T16:02:00Z to 2006-12-20T08:00:00Z"}, "15 Dec 2006 - 20 Dec 2006", "", ilIncluded},
        // Not read: the text stays, ahead of the record's own.
        {{"Band", "c. 1990"}, "", "c. 1990", ilUnreadableDate},
        {{"Trip", "Summer 1992", "", "Rome|Naples"}, "", "Summer 1992\r\nRome\r\nNaples", ilUnreadableDate},
        {{"Move", "10.10.2015"}, "", "10.10.2015", ilUnreadableDate},
        {{"Clock", "2006-13-45T10:00:00"}, "", "2006-13-45T10:00:00", ilUnreadableDate},
        // An age still dates it; the text of the date is kept all the same.
        {{"School", "the autumn term", "6"}, "5 May 1956", "the autumn term", ilIncluded},
        // No date at all is no unreadable date.
        {{"Undated", "", "", "text"}, "", "text", ilUndated},
        {{"Blank", "   "}, "", "", ilUndated},
    };
    for (const TDateOrder order : {TDateOrder::DayFirst, TDateOrder::MonthFirst}) {
        SetFlexDateOrder(order);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.Record.join(u',').toStdString());
            const std::optional<TImportTopic> topic = ImportRecordTopic(c.Record, ties, born, allUndated);
            ASSERT_TRUE(topic);
            EXPECT_EQ(FlexDateRangeToText(topic->DateRange, false, false), c.Date);
            EXPECT_EQ(topic->Document, c.Text.isEmpty() ? QByteArray() : BuildWfxmlFromText(QString(), c.Text));
            EXPECT_EQ(topic->Status, c.Text.isEmpty() ? tsNone : tsInProgress);

            TImportLeftOut why = ilIncluded;
            const TImportTimeChoice datedOnly{true, false, {}};
            const bool taken = ImportRecordTopic(c.Record, ties, born, datedOnly, &why).has_value();
            EXPECT_EQ(why, c.Why);
            EXPECT_EQ(taken, c.Why == ilIncluded);
        }
    }
    SetFlexDateOrder(std::nullopt);

    // Outside the time span.
    bool error = false;
    const TImportTimeChoice lifeSpan{false, false, TextToFlexDateRange(QStringLiteral("1950 to 2010"), error)};
    TImportLeftOut why = ilIncluded;
    EXPECT_FALSE(ImportRecordTopic({"Old", "1820-01-01T00:00:00"}, ties, born, lifeSpan, &why));
    EXPECT_EQ(why, ilOutsideTimeSpan);
}

// What the user is told after a run: nothing when every row became a topic; otherwise how many topics
// arrived, the rows left out by why, and what went wrong.
TEST(TextImportRules, SummaryOfARun)
{
    auto result = [](int added, int read, int undated, int unreadable, int outside, QStringList messages = {},
                     int importedUnreadable = 0) {
        TTextImportResult r;
        r.Added = added;
        r.Read = read;
        r.LeftOutUndated = undated;
        r.LeftOutUnreadableDate = unreadable;
        r.LeftOutOutsideTimeSpan = outside;
        r.Messages = messages;
        r.ImportedUnreadableDate = importedUnreadable;
        return r;
    };
    const QString tick = QStringLiteral("To import rows without a date too, tick \"Import items which do not have "
                                        "dates\" on the Time Span page.");
    const std::pair<TTextImportResult, QString> cases[] = {
        {result(5, 5, 0, 0, 0), ""},
        {result(0, 0, 0, 0, 0), "0 topics were imported.\n\nThe file has no rows below the names of its columns."},
        {result(1, 3, 2, 0, 0), "1 topic was imported.\n\n2 rows were left out because they have no date.\n\n" + tick},
        {result(2, 3, 0, 0, 1), "2 topics were imported.\n\n1 row was left out because its date is outside the time "
                                "span you chose."},
        {result(0, 4, 0, 0, 4), "0 topics were imported.\n\n4 rows were left out because their dates are outside the "
                                "time span you chose."},
        {result(2, 2, 0, 0, 0, {"Refused"}), "2 topics were imported.\n\nRefused"},
        // Rows whose dates could not be read are told of whether they were imported or left out.
        {result(3, 3, 0, 0, 0, {}, 1), "3 topics were imported.\n\n1 row had a date that could not be read and was "
                                       "imported without it: the text of the date starts the topic's text."},
        {result(8, 9, 0, 0, 1, {}, 8), "8 topics were imported.\n\n8 rows had dates that could not be read and were "
                                       "imported without them: the text of each date starts its topic's text.\n"
                                       "1 row was left out because its date is outside the time span you chose."},
    };
    for (const auto &[r, expected] : cases)
        EXPECT_EQ(TextImportSummary(r), expected);
}

// ---------------------------------------------------------------------------------------------------------
// The wizard

namespace {


const QStringList SampleHeader = {"Subject", "Date", "Age", "Organizer", "Notes"};
const QList<QStringList> SampleRecords = {
    {"Born", "5 May 1950", "", "", ""},
    {"School", "", "6", "First|Second", "Started school"},
    {"Ancestor", "1820", "", "", ""},
    {"Undated", "", "", "", "Some text"},
    {"Moved", "about 1975", "", "", ""},
};

class ImportWizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TProjectOptions options;
        options.Topics = 3;
        ASSERT_TRUE(ProjectGenerator::Generate(df, dir.filePath(QStringLiteral("Story.wfst")), options));
        list = std::make_unique<RecordingTopicList>(&df);
        list->ReloadTopicRows();
        list->Reloads = 0;
        before = df.Topics()->Count();
    }
    void TearDown() override
    {
        form.reset();
        df.Close();
    }

    // A data file of the type holding the header and records, written by the program's own writer.
    QString writeFile(int type, const QString &base, const QStringList &header, const QList<QStringList> &records)
    {
        static const char *ext[] = {"txt", "csv", "xls"};
        const QString name = dir.filePath(base + QLatin1Char('.') + QLatin1String(ext[type]));
        auto writer = CreateTextDataWriter(TTextDataType(type), name);
        writer->WriteRecord(header);
        for (const QStringList &r : records)
            writer->WriteRecord(r);
        writer->Finish();
        return name;
    }

    void openWizard()
    {
        form = std::make_unique<TfrmImportTextData>(&df, list.get());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 60000));
        form->activateWindow();
        QApplication::processEvents();
    }
    void press(TlxWizardButtonKind kind) { QTest::mouseClick(form->pnlWizard->Buttons[kind], Qt::LeftButton); }
    bool nextEnabled() const { return form->pnlWizard->Buttons[bkNext]->isEnabled(); }
    TlxWizardCustomPage *page() const { return form->pnlWizard->ActivePage(); }

    // From the welcome page to the field page with the file.
    void toFields(int type, const QString &name)
    {
        ASSERT_EQ(page(), form->pageWelcome);
        press(bkNext);
        ASSERT_EQ(page(), form->pageFileType);
        EXPECT_FALSE(nextEnabled()) << "no type picked yet";
        form->lstFileType->setCurrentRow(type);
        EXPECT_TRUE(nextEnabled());
        press(bkNext);
        ASSERT_EQ(page(), form->pageFileName);
        form->txtFileName->setText(name + QStringLiteral(".missing"));
        EXPECT_FALSE(nextEnabled()) << "the file does not exist";
        form->txtFileName->setText(name);
        EXPECT_TRUE(nextEnabled());
        press(bkNext);
        ASSERT_EQ(page(), form->pageFields);
    }
    // From the field page on to the import; the wizard closes when it is done.
    void runImport(const std::function<void()> &time = {}, const std::function<void()> &category = {})
    {
        press(bkNext);
        ASSERT_EQ(page(), form->pageTime);
        if (time)
            time();
        press(bkNext);
        ASSERT_EQ(page(), form->pageCategory);
        if (category)
            category();
        press(bkNext);
        ASSERT_EQ(page(), form->pageFinish);
        EXPECT_EQ(form->pnlWizard->Buttons[bkNext]->text(), QStringLiteral("&Import"));
        press(bkNext);
        EXPECT_TRUE(form->Finished);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(list->BatchDepth, 0);
    }

    std::vector<TWFTopic *> imported() const
    {
        std::vector<TWFTopic *> topics;
        for (int i = before; i < df.Topics()->Count(); ++i)
            topics.push_back(df.Topics()->GetTopic(i));
        return topics;
    }
    QStringList importedTitles() const
    {
        QStringList titles;
        for (TWFTopic *t : imported())
            titles << t->Title();
        return titles;
    }
    QStringList fileTitles()
    {
        QStringList titles;
        auto q = df.Database()->OpenQuery(QStringLiteral("SELECT Title FROM Topics ORDER BY ID"));
        for (; !q->Eof(); q->Next())
            titles << q->AsString(0);
        return titles.mid(before);
    }
    QStringList selectedTitles() const
    {
        QStringList titles;
        for (TWFTopic *t : list->Selected)
            titles << t->Title();
        return titles;
    }

    ScriptedPrompts prompts{QMessageBox::Yes};
    QTemporaryDir dir;
    TWFDataFile df;
    std::unique_ptr<RecordingTopicList> list;
    std::unique_ptr<TfrmImportTextData> form;
    int before = 0;
};

} // namespace

// Every kind of file, end to end: ties by alias, dates, dates from ages, outlines, statuses, documents,
// the life span as the default, and the new category named after the file.
TEST_F(ImportWizard, EachFileTypeEndToEnd)
{
    for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        const QString name = writeFile(type, QStringLiteral("Family events %1").arg(type), SampleHeader, SampleRecords);
        const int start = df.Topics()->Count();
        before = start;
        openWizard();
        toFields(type, name);
        EXPECT_EQ(form->FieldColumns, tie({1, 2, 3, 4, 5}));
        EXPECT_EQ(form->lstFieldsImport->count(), 0);
        EXPECT_EQ(form->grdFieldsMatch->item(1, 1)->text(), QStringLiteral("Subject"));
        EXPECT_EQ(form->grdFieldsMatch->item(5, 1)->text(), QStringLiteral("Notes"));
        runImport([&] {
            EXPECT_TRUE(form->radTimeLifespan->isChecked());
            EXPECT_FALSE(form->chkTimeUndated->isChecked());
            EXPECT_TRUE(form->lblTimeLifespan->text().contains(QStringLiteral("1950")));
        }, [&] {
            EXPECT_TRUE(form->radCategoryNew->isChecked());
            EXPECT_EQ(form->txtCategoryNew->text(), QStringLiteral("Family events %1").arg(type));
        });

        const QStringList expected{"Born", "School", "Moved"};
        EXPECT_EQ(importedTitles(), expected);
        EXPECT_EQ(fileTitles(), expected);
        EXPECT_EQ(selectedTitles(), expected) << "one selected row per imported topic";
        const std::vector<TWFTopic *> topics = imported();
        ASSERT_EQ(topics.size(), 3u);
        EXPECT_EQ(FlexDateRangeToText(topics[0]->DateRange(), false, false), QStringLiteral("5 May 1950"));
        EXPECT_EQ(topics[1]->DateRange().StartDate.Year, 1956) << "from the age of 6 and the birth date";
        EXPECT_EQ(topics[1]->Status(), tsInProgress);
        EXPECT_EQ(topics[0]->Status(), tsNone);
        EXPECT_EQ(topics[1]->GetDocument(), BuildWfxmlFromText(QStringLiteral("First\r\nSecond"), QStringLiteral("Started school")));
        EXPECT_TRUE(topics[0]->GetDocument().isEmpty());
        ASSERT_TRUE(topics[0]->Category());
        EXPECT_EQ(topics[0]->Category()->Title(), QStringLiteral("Family events %1").arg(type));
        EXPECT_EQ(topics[2]->Category(), topics[0]->Category());
        // The two rows left out are told, with why.
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0],
                  QStringLiteral("3 topics were imported.\n\n1 row was left out because it has no date.\n"
                                 "1 row was left out because its date is outside the time span you chose.\n\n"
                                 "To import rows without a date too, tick \"Import items which do not have dates\" "
                                 "on the Time Span page."));
        prompts.asked.clear();
        form.reset();
    }
}

// The time-span choices with and without undated records, and the three ways of filing the topics.
TEST_F(ImportWizard, TimeSpansAndCategories)
{
    const QString name = writeFile(1, QStringLiteral("events"), SampleHeader, SampleRecords);
    struct Case {
        const char *Choice; // all, life, custom
        bool Undated;
        QStringList Expected;
    };
    const QList<Case> cases = {
        {"all", false, {"Born", "School", "Ancestor", "Moved"}},
        {"all", true, {"Born", "School", "Ancestor", "Undated", "Moved"}},
        {"life", true, {"Born", "School", "Undated", "Moved"}},
        {"custom", false, {"Ancestor"}},
        {"custom", true, {"Ancestor", "Undated"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Choice) + (c.Undated ? " undated" : ""));
        before = df.Topics()->Count();
        openWizard();
        toFields(1, name);
        runImport([&] {
            if (QLatin1String(c.Choice) == QLatin1String("all")) {
                form->radTimeAll->setChecked(true);
            } else if (QLatin1String(c.Choice) == QLatin1String("custom")) {
                // Typing into the box picks its choice.
                form->txtTimeCustom->setFocus();
                form->txtTimeCustom->selectAll();
                QTest::keyClicks(form->txtTimeCustom, QStringLiteral("1800 to 1900"));
                EXPECT_TRUE(form->radTimeCustom->isChecked());
            }
            form->chkTimeUndated->setChecked(c.Undated);
        });
        EXPECT_EQ(importedTitles(), c.Expected);
        form.reset();
    }

    // An existing category, "Unfiled", and a new category with an empty name.
    TWFCategory *existing = df.Categories()->GetCategory(0);
    const qint64 existingID = existing->ID;
    const int categories = df.Categories()->Count();
    for (const QString &choice : {QStringLiteral("existing"), QStringLiteral("unfiled"), QStringLiteral("empty")}) {
        SCOPED_TRACE(choice.toStdString());
        before = df.Topics()->Count();
        openWizard();
        toFields(1, name);
        runImport({}, [&] {
            if (choice == QLatin1String("empty")) {
                form->txtCategoryNew->clear();
                return;
            }
            const int row = choice == QLatin1String("unfiled") ? form->lstCategoryExisting->count() - 1 : [&] {
                for (int i = 0; i < form->lstCategoryExisting->count(); ++i)
                    if (form->lstCategoryExisting->ItemCategoryID(i) == existingID)
                        return i;
                return -1;
            }();
            ASSERT_GE(row, 0);
            QListWidgetItem *item = form->lstCategoryExisting->item(row);
            form->lstCategoryExisting->setCurrentItem(item);
            QTest::mouseClick(form->lstCategoryExisting->viewport(), Qt::LeftButton, {},
                              form->lstCategoryExisting->visualItemRect(item).center());
            EXPECT_TRUE(form->radCategoryExisting->isChecked());
        });
        const std::vector<TWFTopic *> topics = imported();
        ASSERT_EQ(topics.size(), 3u);
        if (choice == QLatin1String("existing")) {
            ASSERT_TRUE(topics[0]->Category());
            EXPECT_EQ(qint64(topics[0]->Category()->ID), existingID);
            EXPECT_EQ(df.Categories()->Count(), categories);
        } else if (choice == QLatin1String("unfiled")) {
            EXPECT_EQ(topics[0]->Category(), nullptr);
            EXPECT_EQ(df.Categories()->Count(), categories);
        } else {
            ASSERT_TRUE(topics[0]->Category());
            EXPECT_EQ(topics[0]->Category()->Title(), QString());
            EXPECT_EQ(df.Categories()->Count(), categories + 1);
        }
        form.reset();
    }
}

namespace {

// A drop as the mouse makes it, delivered to the widget.
void drop(QWidget *target, const QPoint &at, QChar from, int index)
{
    QMimeData data;
    data.setData(QString::fromLatin1(ImportDragTexts::MimeType), (QString(from) + QString::number(index)).toLatin1());
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
}

QStringList listTexts(QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

// Ties by hand: dragging both ways and the two buttons, duplicate and empty names tied by the column
// the user picked, ties kept going back and forth, and dropped with another file type.
TEST_F(ImportWizard, TiesByHand)
{
    const QStringList header{"When", "", "What", "", "Date"};
    const QString name = writeFile(1, QStringLiteral("ties"), header, {{"1960", "a", "Wedding", "b", "1961"}});
    openWizard();
    toFields(1, name);
    EXPECT_EQ(form->FieldColumns, tie({0, 5}));
    EXPECT_EQ(listTexts(form->lstFieldsImport), QStringList({"When", "", "What", ""}));
    EXPECT_EQ(form->lstFieldsImport->currentRow(), 0);

    // Drag "What" onto the Title row.
    QTableWidget *grid = form->grdFieldsMatch;
    drop(grid->viewport(), grid->visualItemRect(grid->item(ifTitle, 1)).center(), QLatin1Char('L'), 2);
    EXPECT_EQ(form->FieldColumns[ifTitle - 1], 3);
    EXPECT_EQ(grid->item(ifTitle, 1)->text(), QStringLiteral("What"));
    // The second empty name (column 4) onto Age: the column dragged, not the first of that name.
    drop(grid->viewport(), grid->visualItemRect(grid->item(ifAge, 1)).center(), QLatin1Char('L'), 2);
    EXPECT_EQ(form->FieldColumns[ifAge - 1], 4);
    EXPECT_EQ(listTexts(form->lstFieldsImport), QStringList({"When", ""}));
    // "When" onto the Date row: the Date column it had goes back to the end of the list.
    drop(grid->viewport(), grid->visualItemRect(grid->item(ifDate, 1)).center(), QLatin1Char('L'), 0);
    EXPECT_EQ(form->FieldColumns[ifDate - 1], 1);
    EXPECT_EQ(listTexts(form->lstFieldsImport), QStringList({"", "Date"}));
    // Drops on the heading row do nothing.
    drop(grid->viewport(), grid->visualItemRect(grid->item(0, 1)).center(), QLatin1Char('L'), 0);
    EXPECT_EQ(listTexts(form->lstFieldsImport), QStringList({"", "Date"}));

    // Drag the Title cell back onto the first item: it goes in there.
    QListWidget *items = form->lstFieldsImport;
    drop(items->viewport(), items->visualItemRect(items->item(0)).center(), QLatin1Char('G'), ifTitle);
    EXPECT_EQ(form->FieldColumns[ifTitle - 1], 0);
    EXPECT_EQ(listTexts(items), QStringList({"What", "", "Date"}));
    // Dropped below the last item: at the end.
    drop(items->viewport(), QPoint(5, items->viewport()->height() - 3), QLatin1Char('G'), ifAge);
    EXPECT_EQ(listTexts(items), QStringList({"What", "", "Date", ""}));
    EXPECT_EQ(items->item(3)->data(Qt::UserRole).toInt(), 4);

    // The buttons: "<" ties the list's item to the grid's row, ">" unties the grid's row to the end.
    items->setCurrentRow(2);
    grid->setCurrentCell(ifOrganizerText, 1);
    QTest::mouseClick(form->btnFieldsAdd, Qt::LeftButton);
    EXPECT_EQ(form->FieldColumns[ifOrganizerText - 1], 5);
    grid->setCurrentCell(ifDate, 1);
    QTest::mouseClick(form->btnFieldsRemove, Qt::LeftButton);
    EXPECT_EQ(form->FieldColumns, tie({0, 0, 0, 5, 0}));
    EXPECT_EQ(listTexts(items), QStringList({"What", "", "", "When"}));

    // Back and Next with the same file keep the ties; the row of the record follows them.
    press(bkBack);
    press(bkNext);
    ASSERT_EQ(page(), form->pageFields);
    EXPECT_EQ(form->FieldColumns, tie({0, 0, 0, 5, 0}));
    EXPECT_EQ(listTexts(items), QStringList({"What", "", "", "When"}));

    // Another file type: the reader goes and the ties start afresh.
    press(bkBack);
    press(bkBack);
    form->lstFileType->setCurrentRow(0);
    EXPECT_FALSE(form->Reader);
    form->lstFileType->setCurrentRow(1);
    press(bkNext);
    press(bkNext);
    ASSERT_EQ(page(), form->pageFields);
    EXPECT_EQ(form->FieldColumns, tie({0, 5}));
}

// The dialogs follow the type; a file that cannot be read keeps the user on the file page.
TEST_F(ImportWizard, DialogsAndUnreadableFile)
{
    EXPECT_EQ(TfrmImportTextData::DialogSettingsFor(-1).SearchTitle, QStringLiteral("Search for Text Data Files"));
    EXPECT_EQ(TfrmImportTextData::DialogSettingsFor(-1).SearchMasks, QStringLiteral("*.txt|*.csv"));
    const QString name = writeFile(2, QStringLiteral("sheet"), SampleHeader, SampleRecords);
    openWizard();
    press(bkNext);
    form->lstFileType->setCurrentRow(2);
    EXPECT_EQ(form->dlgSettings.OpenTitle, QStringLiteral("Import Microsoft Excel Spreadsheet File"));
    EXPECT_EQ(form->dlgSettings.SearchTitle, QStringLiteral("Search for Microsoft Excel Spreadsheet Files"));
    press(bkNext);
    prompts.fileNames << name;
    QTest::mouseClick(form->btnFileName, Qt::LeftButton);
    EXPECT_EQ(prompts.titles.last(), QStringLiteral("Import Microsoft Excel Spreadsheet File"));
    EXPECT_EQ(form->txtFileName->text(), name);
    EXPECT_EQ(form->txtFileName->cursorPosition(), name.size());

    // A text file named as a workbook: the reader's message, and the user stays.
    const QString bad = dir.filePath(QStringLiteral("bad.xls"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Title,Date\r\nx,1960\r\n");
    file.close();
    form->txtFileName->setText(bad);
    press(bkNext);
    EXPECT_EQ(page(), form->pageFileName);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(form->grdFieldsMatch->isVisibleTo(form->pageFields));
    form->txtFileName->setText(name);
    press(bkNext);
    EXPECT_EQ(page(), form->pageFields);
}

// A file that does not look like text: the user is told and chooses whether to go on with it.
TEST_F(ImportWizard, FileThatIsNoTextIsQuestioned)
{
    QByteArray binary("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < 300; ++i)
        binary += i % 5 == 0 ? '\0' : char(i * 53 % 256);
    const QString bad = dir.filePath(QStringLiteral("picture.csv"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(binary);
    file.close();
    const QString good = writeFile(1, QStringLiteral("good"), SampleHeader, SampleRecords);

    openWizard();
    prompts.answers << QMessageBox::No;
    press(bkNext);
    form->lstFileType->setCurrentRow(1);
    press(bkNext);
    form->txtFileName->setText(bad);
    press(bkNext);
    EXPECT_EQ(page(), form->pageFileName);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].contains(QLatin1String("\"picture.csv\" does not look like a text file")))
        << prompts.asked[0].toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    prompts.answers << QMessageBox::Yes;
    press(bkNext);
    EXPECT_EQ(page(), form->pageFields);
    EXPECT_EQ(prompts.asked.size(), 2);

    // A text file is not questioned.
    press(bkBack);
    form->txtFileName->setText(good);
    press(bkNext);
    EXPECT_EQ(page(), form->pageFields);
    EXPECT_EQ(prompts.asked.size(), 2);
}

// A file as current programs export it, with ISO date-times, dates the import cannot read and rows
// without a date, under each choice for undated rows: every topic's date and text, and what the user
// is told about the rows left out. A file whose dates all fail, with undated rows left out, adds
// nothing and says why.
TEST_F(ImportWizard, IsoDateTimesUnreadableDatesAndUndatedRows)
{
    const QStringList header{"Title", "Date", "Notes"};
    const QString name = writeFile(1, QStringLiteral("exported"), header,
                                   {{"Met", "2006-12-15T16:02:00", ""},
                                    {"Called", "2006-12-15T16:02:00Z", "A long call"},
                                    {"Flew", "2006-12-15T16:02:00+01:00", ""},
                                    {"Band", "c. 1990", "We played|every week"},
                                    {"Holiday", "Summer 1992", ""},
                                    {"Moved", "10.10.2015", ""},
                                    {"Undated", "", "Some text"},
                                    {"Ancestor", "1820", ""}});
    struct Expected {
        QString Title, Date, Text;
    };
    const QList<Expected> dated = {
        {"Met", "15 Dec 2006", ""}, {"Called", "15 Dec 2006", "A long call"}, {"Flew", "15 Dec 2006", ""}};
    const QList<Expected> undated = {{"Band", "", "c. 1990\r\nWe played\r\nevery week"},
                                     {"Holiday", "", "Summer 1992"},
                                     {"Moved", "", "10.10.2015"},
                                     {"Undated", "", "Some text"}};
    struct Case {
        bool Undated;
        QList<Expected> Topics;
        QString Message;
    };
    const QList<Case> cases = {
        {false, dated,
         "3 topics were imported.\n\n"
         "1 row was left out because it has no date.\n"
         "3 rows were left out because their dates could not be read.\n"
         "1 row was left out because its date is outside the time span you chose.\n\n"
         "To import rows without a date too, tick \"Import items which do not have dates\" on the Time Span page: "
         "the text of a date that could not be read then starts the topic's text."},
        {true, dated + undated,
         "7 topics were imported.\n\n"
         "3 rows had dates that could not be read and were imported without them: the text of each date starts its "
         "topic's text.\n"
         "1 row was left out because its date is outside the time span you chose."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Undated ? "undated too" : "dated only");
        before = df.Topics()->Count();
        prompts.asked.clear();
        openWizard();
        toFields(1, name);
        runImport([&] { form->chkTimeUndated->setChecked(c.Undated); });
        // In file order, each with its date and text.
        const std::vector<TWFTopic *> topics = imported();
        ASSERT_EQ(topics.size(), size_t(c.Topics.size()));
        for (size_t i = 0; i < topics.size(); ++i) {
            const Expected &e = c.Topics[qsizetype(i)];
            SCOPED_TRACE(e.Title.toStdString());
            EXPECT_EQ(topics[i]->Title(), e.Title);
            EXPECT_EQ(FlexDateRangeToText(topics[i]->DateRange(), false, false), e.Date);
            EXPECT_EQ(topics[i]->GetDocument(), e.Text.isEmpty() ? QByteArray() : BuildWfxmlFromText(QString(), e.Text));
            EXPECT_EQ(topics[i]->Status(), e.Text.isEmpty() ? tsNone : tsInProgress);
        }
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0], c.Message);
        form.reset();
    }

    // Every date unreadable and undated rows left out: nothing is added, and the user is told why.
    const QString unreadable = writeFile(1, QStringLiteral("unreadable"), header,
                                         {{"Band", "c. 1990", ""}, {"Holiday", "Summer 1992", ""}});
    before = df.Topics()->Count();
    prompts.asked.clear();
    openWizard();
    toFields(1, unreadable);
    runImport();
    EXPECT_TRUE(imported().empty());
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0],
              QStringLiteral("0 topics were imported.\n\n2 rows were left out because their dates could not be read.\n\n"
                             "To import rows without a date too, tick \"Import items which do not have dates\" on "
                             "the Time Span page: the text of a date that could not be read then starts the topic's "
                             "text."));
}

// Each row's date as the import takes it from a text file and from spreadsheets of both date systems: a
// year and a month with a hyphen is that month; digits that give no year, and a range one of whose ends
// has neither month nor year, are dates that cannot be read, their text kept; a number in the Date column
// is a year as typed, else a day of the workbook's own calendar when it is one, else no date at all.
TEST_F(ImportWizard, YearMonthsBareNumbersAndSpreadsheetNumbersPerRow)
{
    struct Row {
        QString Date; // the topic's date, short form ("" undated)
        QString Text; // the topic's text: what was kept of a date that could not be read
    };
    struct Got {
        QString Date;
        QByteArray Document;
    };
    auto run = [&](TTextDataReader &reader) {
        QStringList header;
        EXPECT_TRUE(reader.ReadRecord(header));
        const int first = df.Topics()->Count();
        TTextImportRun importRun(df, reader, tie({1, 2}));
        importRun.Time.AllEvents = true;
        importRun.Time.UndatedToo = true;
        importRun.Category.NewCategory = false;
        const TTextImportResult result = importRun.Run();
        EXPECT_FALSE(result.Stopped);
        QList<Got> rows;
        for (int i = first; i < df.Topics()->Count(); ++i) {
            TWFTopic *topic = df.Topics()->GetTopic(i);
            rows << Got{FlexDateRangeToText(topic->DateRange(), false, false), topic->GetDocument()};
        }
        return rows;
    };
    auto check = [](const QList<Got> &got, const QList<std::pair<QString, Row>> &expected) {
        ASSERT_EQ(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            const Row &want = expected[i].second;
            SCOPED_TRACE(expected[i].first.toStdString());
            EXPECT_EQ(got[i].Date, want.Date);
            EXPECT_EQ(got[i].Document,
                      want.Text.isEmpty() ? QByteArray() : BuildWfxmlFromText(QString(), want.Text));
        }
    };

    // Dates typed as text (a comma file; the same texts in a spreadsheet's text cells read alike).
    const QList<std::pair<QString, Row>> texts = {
        {"1986-03", {"Mar 1986", ""}},
        {"2006-12", {"Dec 2006", ""}},
        {"abt 1986-03", {"Abt. Mar 1986", ""}},
        {"1950-55", {"1950 - 1955", ""}},
        {"1950-1955", {"1950 - 1955", ""}},
        {"1950", {"1950", ""}},
        {"25 Dec", {"25 Dec ????", ""}},
        {"5 to 10 Jun 1950", {"5 Jun 1950 - 10 Jun 1950", ""}},
        {"5", {"", "5"}},
        {"0.5", {"", "0.5"}},
        {"5/12", {"", "5/12"}},
        {"-1", {"", "-1"}},
        {"5-10", {"", "5-10"}},
        {"1986-13", {"", "1986-13"}},
        {"1950 to 5", {"", "1950 to 5"}},
    };
    QByteArray csv = "Title,Date\r\n";
    for (const auto &[date, row] : texts)
        csv += "T," + date.toUtf8() + "\r\n";
    for (const TDateOrder order : {TDateOrder::DayFirst, TDateOrder::MonthFirst}) {
        SetFlexDateOrder(order);
        TCommaTextReader reader(csv);
        check(run(reader), texts);
    }
    SetFlexDateOrder(std::nullopt);

    // Numbers in the Date column of a workbook.
    using namespace xlsfix;
    struct Cell {
        double Value;
        unsigned Xf; // 15 general, 16 a date format
    };
    auto sheet = [](const QList<std::pair<Cell, QString>> &cells) {
        QByteArray body = label(0, 0, QStringLiteral("Title")) + label(0, 1, QStringLiteral("Date"));
        unsigned row = 1;
        for (const auto &[cell, text] : cells) {
            body += label(row, 0, QStringLiteral("T"));
            body += text.isEmpty() ? number(row, 1, cell.Value, cell.Xf) : label(row, 1, text);
            ++row;
        }
        return body;
    };
    const QList<std::pair<Cell, QString>> cells1900 = {
        {{0.5, 15}, ""}, {{-1, 15}, ""}, {{60.5, 15}, ""}, {{18388, 15}, ""}, {{18388.75, 15}, ""},
        {{1950, 15}, ""}, {{45, 15}, ""}, {{5, 15}, ""}, {{0, 15}, ""}, {{18388, 16}, ""}, {{60, 16}, ""},
        {{0, 15}, "1986-03"},
    };
    TXlsTextReader reader1900(QStringLiteral("dates.xls"), workbook(xf(14), sheet(cells1900)));
    check(run(reader1900), {
                               {"0.5", {"", "0.5"}},
                               {"-1", {"", "-1"}},
                               {"60.5", {"", "60.5"}}, // the 29 February 1900 that never was
                               {"18388", {"5 May 1950", ""}},
                               {"18388.75", {"5 May 1950", ""}},
                               {"1950", {"1950", ""}},
                               {"45", {"1945", ""}},
                               {"5", {"", "5"}},
                               {"0", {"", "0"}},
                               {"18388 as a date", {"5 May 1950", ""}},
                               {"60 as a date", {"", "60"}},
                               {"text 1986-03", {"Mar 1986", ""}},
                           });
    const QList<std::pair<Cell, QString>> cells1904 = {{{60.5, 15}, ""}, {{16926, 15}, ""}, {{0.5, 15}, ""}};
    TXlsTextReader reader1904(QStringLiteral("dates.xls"),
                              workbook(xf(14) + rec(0x0022, QByteArray("\x01\x00", 2)), sheet(cells1904)));
    check(run(reader1904), {
                               {"60.5", {"1 Mar 1904", ""}},
                               {"16926", {"5 May 1950", ""}},
                               {"0.5", {"", "0.5"}},
                           });
}

// A topic the store refuses ends the run: the topics before it stay, with their rows.
TEST_F(ImportWizard, RefusedTopicEndsTheRun)
{
    ASSERT_TRUE(df.Database()->Execute(QStringLiteral(
        "CREATE TRIGGER refuse AFTER INSERT ON Topics WHEN NEW.Title = 'Ancestor' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    const QString name = writeFile(1, QStringLiteral("events"), SampleHeader, SampleRecords);
    openWizard();
    toFields(1, name);
    runImport([&] { form->radTimeAll->setChecked(true); });
    EXPECT_EQ(importedTitles(), QStringList({"Born", "School"}));
    EXPECT_EQ(fileTitles(), QStringList({"Born", "School"}));
    EXPECT_EQ(selectedTitles(), QStringList({"Born", "School"}));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].contains(QStringLiteral("Ancestor"))) << prompts.asked[0].toStdString();
    EXPECT_TRUE(prompts.asked[0].startsWith(QStringLiteral("2 topics were imported.")));
}

// The disk fails in the middle of a run: SQLite throws the transaction away, the project is read
// again, and what had been stored before the failure is written once more, so the topics before the
// error stay, each with its document and its row.
TEST_F(ImportWizard, WriteFailureInTheMiddleKeepsTheTopicsBefore)
{
    QList<QStringList> records;
    for (int i = 0; i < 400; ++i)
        records << QStringList{QStringLiteral("Event %1").arg(i), QStringLiteral("%1").arg(1951 + i % 50), "",
                               "", QString(300, QLatin1Char('a' + i % 26))};
    const QString name = writeFile(1, QStringLiteral("many"), SampleHeader, records);
    const QString project = df.GetFileName();
    df.Close();

    // How many writes a whole run takes, then a run that fails half way.
    int writes = 0;
    {
        QTemporaryDir copyDir;
        const QString copy = copyDir.filePath(QStringLiteral("Copy.wfst"));
        ASSERT_TRUE(QFile::copy(project, copy));
        FaultVfsScope count(QByteArray("Copy.wfst"), 0);
        TWFDataFile other;
        other.Open(copy);
        auto reader = CreateTextDataReader(TTextDataType::Comma, name);
        QStringList header;
        reader->ReadRecord(header);
        TTextImportRun run(other, *reader, tie({1, 2, 3, 4, 5}));
        run.BatchSize = 150;
        run.Time.AllEvents = true;
        EXPECT_EQ(run.Run().Added, 400);
        other.Close();
        writes = count.writes();
    }
    ASSERT_GT(writes, 10);

    FaultVfsScope faults(QByteArray("Story.wfst"), writes / 2);
    df.Open(project);
    list->ReloadTopicRows();
    list->Reloads = 0;
    openWizard();
    // Small transactions, so the failure falls after some were committed.
    form->BatchSize = 150;
    toFields(1, name);
    runImport([&] { form->radTimeAll->setChecked(true); });
    EXPECT_TRUE(faults.failed());
    const QStringList titles = fileTitles();
    EXPECT_GT(titles.size(), 0);
    EXPECT_LT(titles.size(), 400);
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(titles[i], QStringLiteral("Event %1").arg(i));
    EXPECT_EQ(importedTitles(), titles) << "memory holds what the file holds";
    QStringList rowTitles = list->RowTitles();
    EXPECT_EQ(rowTitles.mid(before), titles) << "one row per topic kept, none for the lost ones";
    EXPECT_EQ(list->Reloads, 1);
    for (TWFTopic *topic : imported())
        EXPECT_FALSE(topic->GetDocument().isEmpty());
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].contains(QStringLiteral("could not be written"))) << prompts.asked[0].toStdString();
}

// More rows than a sheet holds: the writer's error before anything is written, an older file kept.
TEST(ListExport, RowsBeyondASheetWriteNothing)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("list.xls"));
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older file");
    old.close();
    QList<QStringList> records(XlsMaxRows + 1, QStringList{QStringLiteral("x"), QString()});
    EXPECT_THROW(ExportTopicRecords(ExportTypeXls, name, records), EXlsError);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("older file"));
    old.close();

    records.removeLast();
    ASSERT_TRUE(ExportTopicRecords(ExportTypeXls, name, records));
    TXlsTextReader reader(name);
    int rows = 0;
    QStringList fields;
    while (reader.ReadRecord(fields))
        ++rows;
    EXPECT_EQ(rows, XlsMaxRows);

    struct Case {
        const char *Name;
        int Type;
        const char *Expected;
    };
    for (const Case &c : {Case{"/a/list.xls", 2, "/a/list.txt"}, Case{"/a.b/list", 3, "/a.b/list.csv"},
                          Case{"list.tar.gz", 1, "list.tar.xls"}, Case{"", 1, ""}, Case{"x.xls", 9, "x.xls"}})
        EXPECT_EQ(ReplaceExportExtension(QString::fromLatin1(c.Name), c.Type), QString::fromLatin1(c.Expected)) << c.Name;
}

TEST_F(ImportWizard, EveryPageShowsItsTextsWholeBesideThePictures)
{
    const QString name = writeFile(0, QStringLiteral("memories"), {QStringLiteral("Title"), QStringLiteral("Date")},
                                   {{QStringLiteral("First day at school"), QStringLiteral("3 Sep 1956")}});
    for (const qreal scale : {1.0, 1.25}) {
        SCOPED_TRACE(scale);
        wizardpages::TScaledFont font(scale);
        openWizard();
        EXPECT_FALSE(form->pnlWizard->ImageSmall().isNull());
        EXPECT_FALSE(form->pnlWizard->ImageBig().isNull());
        // The field page shows the fields of a file that has been read.
        toFields(0, name);
        wizardpages::ForEachPage(form.get(), scale == 1.0 ? "textimport" : "textimport-125", [&](TlxWizardCustomPage *page) {
            SCOPED_TRACE(page->objectName().toStdString());
            { const QStringList found = wizardpages::CutTexts(form.get(), page); EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("; ")).toStdString(); }
            { const QStringList found = wizardpages::SharedAccelerators(form.get(), page); EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("; ")).toStdString(); }
        });
        form->Finished = true;
        form.reset();
    }
}
