// The Yearbox packs that come with the program, as the build leaves them beside it: each one must read
// through the program's own reader, and what it holds must be fit to import.
#include "workspace/imports/ImportYearboxes.h"
#include "workspace/imports/YearboxPack.h"

#include "store/Config.h"
#include "store/DataFile.h"
#include "store/FlexDatesAges.h"
#include "store/FlexDatesSegments.h"
#include "store/FlexDatesText.h"
#include "store/Topics.h"
#include "workspace/controls/lxWizard.h"

#include "common/RecordingTopicList.h"
#include "common/ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The pack names the sources promise, each with the path of its built pack.
QList<std::pair<QString, QString>> shippedPacks()
{
    // Each XML source in the sources folder, sorted by name, yields a pair: its completeBaseName
    // as the pack name and a path to a file of that name with the .ybox suffix in the build
    // folder; for example "culture.xml" gives ("culture", "<folder>/culture.ybox").
    QList<std::pair<QString, QString>> packs;
    const QDir sources(QStringLiteral(WRENFOLD_YEARBOX_SOURCE));
    // Sorting by name fixes the order that the wizard test compares against its list and then
    // walks row by row.
    for (const QFileInfo &source : sources.entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        packs.append({source.completeBaseName(),
                      QDir(QStringLiteral(WRENFOLD_YEARBOX_FOLDER)).filePath(source.completeBaseName() + ".ybox")});
    return packs;
}

// Every outline item below Node, nested ones too.
void collectItems(const pugi::xml_node &Node, QList<pugi::xml_node> &Items)
{
    // Walks depth first and appends a parent item before its nested ones; only element children
    // named "item" count, and other elements are neither collected nor searched below.
    for (pugi::xml_node c = Node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && strcmp(c.name(), "item") == 0) {
            Items << c;
            collectItems(c, Items);
        }
}

} // namespace

TEST(ShippedYearboxes, EveryPackReadsAndHoldsOnlyWellFormedTopics)
{
    const auto packs = shippedPacks();
    ASSERT_GE(packs.size(), 4) << "world events, science, culture and memory triggers at least";
    // Today goes through the same text parser as the topics' dates, so the future check compares
    // day numbers made the same way; the parse error flag is ignored here.
    const TFlexDateRange today = [] {
        bool error = false;
        return TextToFlexDateRange(QDate::currentDate().toString(u"d MMM yyyy"), error);
    }();
    // Matches group titles such as "1980s" and captures "1980"; "1985s" or "80s" do not match, so
    // those groups get no decade check.
    const QRegularExpression decade(QStringLiteral("^(\\d{3}0)s$"));
    // Keys are lower-cased so titles that differ only in case count as duplicates, across groups
    // and across packs.
    QHash<QString, QString> seen; // a title in lower case -> where it was first met
    int total = 0;
    for (const auto &[name, path] : packs) {
        SCOPED_TRACE(name.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the build puts every pack beside the program: " << path.toStdString();
        // Reads the first 13 bytes on their own and compares them with YearboxMagic before the
        // loader opens the same path.
        EXPECT_EQ(file.read(13), QByteArray(YearboxMagic, 13)) << "shipped in the compressed form";
        pugi::xml_document doc;
        // An ASSERT failure returns from the whole test, so one bad pack stops the checks for
        // every pack after it.
        ASSERT_NO_THROW(LoadYearboxPackFile(path, doc));
        const QList<pugi::xml_node> groups = YearboxGroups(doc.document_element());
        ASSERT_GE(groups.size(), 2);
        QStringList groupTitles;
        for (const pugi::xml_node &group : groups) {
            const QString groupTitle = YearboxText(group, "title");
            SCOPED_TRACE(groupTitle.toStdString());
            EXPECT_FALSE(groupTitle.trimmed().isEmpty());
            EXPECT_FALSE(groupTitles.contains(groupTitle)) << "a group shown twice in the wizard";
            groupTitles << groupTitle;
            // A decade's group holds what happened in that decade (a long war may begin before it).
            TFlexDateRange span;
            const QRegularExpressionMatch m = decade.match(groupTitle);
            if (m.hasMatch()) {
                bool error = false;
                const int first = m.captured(1).toInt();
                // "1980s" becomes "from 1980 to 1989"; when the title does not match, span stays
                // default and is never used.
                span = TextToFlexDateRange(QStringLiteral("from %1 to %2").arg(first).arg(first + 9), error);
                ASSERT_FALSE(error);
            }
            const QList<pugi::xml_node> topics = YearboxTopics(group);
            EXPECT_FALSE(topics.isEmpty());
            for (const pugi::xml_node &topic : topics) {
                ++total;
                const QString title = YearboxText(topic, "title");
                SCOPED_TRACE(title.toStdString());
                EXPECT_FALSE(title.trimmed().isEmpty());
                EXPECT_EQ(title, title.simplified()) << "stray blanks or line breaks";
                const QString where = name + " / " + groupTitle;
                EXPECT_FALSE(seen.contains(title.toLower()))
                    << "also in " << seen.value(title.toLower()).toStdString() << ": imported twice";
                seen.insert(title.toLower(), where);

                const QString dateText = YearboxText(topic, "date");
                const QString ageText = YearboxText(topic, "age");
                // A topic may carry a date or an age, but not both.
                EXPECT_FALSE(!dateText.isEmpty() && !ageText.isEmpty()) << "a date and an age may disagree";
                if (!dateText.isEmpty()) {
                    bool error = false;
                    const TFlexDateRange date = TextToFlexDateRange(dateText, error);
                    EXPECT_FALSE(error) << dateText.toStdString();
                    EXPECT_FALSE(IsFlexDateRangeEmpty(date)) << dateText.toStdString();
                    EXPECT_EQ(date.StartDate.Modifier, fmExact) << "facts come with the dates they happened";
                    // The first segment's starting day must not come after today's.
                    EXPECT_LE(FlexDateRangeToSegments(date)[0].FromDay, FlexDateRangeToSegments(today)[0].FromDay)
                        << dateText.toStdString() << " lies in the future";
                    if (m.hasMatch()) {
                        // Overlap rather than containment lets a range that starts in 1978 sit in
                        // the "1980s" group.
                        EXPECT_TRUE(FlexDateRangesOverlap(date, span)) << dateText.toStdString() << " is in another decade";
                    }
                } else {
                    // Inside a decade group every topic needs a date.
                    EXPECT_FALSE(m.hasMatch()) << "a decade's topic without a date";
                }
                if (!ageText.isEmpty()) {
                    bool error = false;
                    TextToFlexAgeRange(ageText, error);
                    EXPECT_FALSE(error) << ageText.toStdString();
                }
                QList<pugi::xml_node> items;
                collectItems(topic, items);
                for (const pugi::xml_node &item : items)
                    EXPECT_FALSE(YearboxText(item, "title").trimmed().isEmpty()) << "an empty outline item";
            }
        }
    }
    // Counts topics over all packs and all groups together.
    EXPECT_GE(total, 300);
}

// The wizard lists what the build put beside the program, and imports every topic of every pack.
TEST(ShippedYearboxes, TheWizardListsAndImportsThemAll)
{
    // The recorded questions are printed when the topic count at 206 does not match.
    ScriptedPrompts prompts{QMessageBox::Ok};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // FolderOverride is static; it is cleared at the end so that it does not outlive this test.
    TfrmImportYearboxes::FolderOverride = {QStringLiteral(WRENFOLD_YEARBOX_FOLDER)};
    TWFDataFile df;
    df.Open(dir.filePath("project.wfp"));
    bool error = false;
    // The birth date is saved so the wizard can resolve age-based topics; 1950 + 21 gives the 1971
    // checked at 216.
    df.Config()->Birthdate = TextToFlexDateRange(u"3 Mar 1950", error).StartDate;
    df.Config()->Save();
    RecordingTopicList list;
    TfrmImportYearboxes w(&df, &list);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
    auto next = [&] { w.pnlWizard->Buttons[bkNext]->Click(); };
    auto page = [&] { return w.pnlWizard->ActivePage()->objectName(); };

    const auto packs = shippedPacks();
    QStringList listed;
    for (int i = 0; i < w.lstSelect->count(); ++i)
        listed << w.lstSelect->item(i)->text();
    QStringList names;
    for (const auto &pack : packs)
        names << pack.first;
    EXPECT_EQ(listed, names);

    // The same data file keeps every earlier import, so after row k the expected count is the sum
    // of topics in packs 0 to k.
    int expected = 0;
    for (int row = 0; row < packs.size(); ++row) {
        SCOPED_TRACE(packs[row].first.toStdString());
        pugi::xml_document doc;
        LoadYearboxPackFile(packs[row].second, doc);
        for (const pugi::xml_node &group : YearboxGroups(doc.document_element()))
            expected += int(YearboxTopics(group).size());
        // Only the first pass starts on the welcome page; after "another" the wizard is expected
        // back on the select page.
        if (page() == "pageWelcome")
            next();
        ASSERT_EQ(page(), "pageSelect");
        // Rows line up with packs because the list was just shown to equal the sorted names.
        w.lstSelect->setCurrentRow(row);
        next();
        ASSERT_EQ(page(), "pageGroups");
        // Groups keep their default choice, and the count at 206 only holds if that choice
        // includes every topic.
        next();
        ASSERT_EQ(page(), "pageTime");
        // Choosing all times keeps any time filter from dropping topics.
        w.radTimeAll->setChecked(true);
        while (page() != "pageFinish")
            next();
        // Next on the finish page runs the import and moves to the page asking for another pack.
        next();
        ASSERT_EQ(page(), "pageAnother");
        EXPECT_EQ(df.Topics()->Count(), expected) << prompts.asked.join('\n').toStdString();
        w.radAnotherYes->setChecked(true);
        next();
    }
    // The birthdays take their dates from the birth date.
    bool found = false;
    for (int i = 0; i < df.Topics()->Count(); ++i) {
        const TWFTopic *t = df.Topics()->GetTopic(i);
        // Finds the topic by title; its date must come from the saved birth date.
        if (t->Title() == "My twenty-first birthday") {
            found = true;
            EXPECT_EQ(FlexDateRangeToText(t->DateRange(), false, false), "3 Mar 1971");
        }
    }
    EXPECT_TRUE(found);
    TfrmImportYearboxes::FolderOverride.clear();
}
