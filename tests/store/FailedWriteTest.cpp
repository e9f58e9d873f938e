// A setter whose statement fails raises and leaves memory as the row still is.

#include "store/Categories.h"
#include "store/Database.h"
#include "store/Topics.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

class FailedWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(db.CreateNew(dir.filePath("Story.wfst")));
        ASSERT_TRUE(categories.CreateTable());
        ASSERT_TRUE(topics.CreateTable());
        category = categories.Add("Family");
        other = categories.Add("School");
        ASSERT_TRUE(category && other);
        topic = topics.Add("Wedding", category, {}, tsNone);
        ASSERT_TRUE(topic);
        // Every later write is refused by the database itself, as a full or locked disk would.
        for (const char *table : {"Topics", "Categories"}) {
            ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TRIGGER no_update_%1 BEFORE UPDATE ON %1 BEGIN "
                                                  "SELECT RAISE(ABORT, 'refused'); END")
                                       .arg(table)));
            ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TRIGGER no_insert_%1 BEFORE INSERT ON %1 BEGIN "
                                                  "SELECT RAISE(ABORT, 'refused'); END")
                                       .arg(table)));
        }
    }

    QTemporaryDir dir;
    TWFDatabase db;
    TWFCategories categories{&db};
    TWFTopics topics{&db};
    TWFCategory *category = nullptr;
    TWFCategory *other = nullptr;
    TWFTopic *topic = nullptr;
};

} // namespace

TEST_F(FailedWrite, SettersRaiseAndKeepTheOldValue)
{
    QImage icon(16, 16, QImage::Format_RGB32);
    icon.fill(Qt::red);
    const struct {
        const char *name;
        std::function<void()> write;
        std::function<bool()> unchanged;
    } cases[] = {
        {"SetStatus", [&] { topic->SetStatus(tsComplete); }, [&] { return topic->Status() == tsNone; }},
        {"SetCategory", [&] { topic->SetCategory(other); }, [&] { return topic->Category() == category; }},
        {"Update", [&] { topic->Update("Party", nullptr, {}, tsInProgress); },
         [&] { return topic->Title() == "Wedding" && topic->Category() == category && topic->Status() == tsNone; }},
        {"SetTitle", [&] { category->SetTitle("Kin"); }, [&] { return category->Title() == "Family"; }},
        {"SetFontColor", [&] { category->SetFontColor(0x123456); }, [&] { return category->FontColor() != 0x123456; }},
        {"SetFontStyle", [&] { category->SetFontStyle(fsBold); }, [&] { return !category->FontStyle().testFlag(fsBold); }},
        {"SetCatOrder", [&] { category->SetCatOrder(7); }, [&] { return category->CatOrder() != 7; }},
        {"SetIcon", [&] { category->SetIcon(icon); }, [&] { return category->Icon().pixelColor(8, 8) != QColor(Qt::red); }},
    };
    for (const auto &c : cases) {
        EXPECT_THROW(c.write(), EWFDatabaseError) << c.name;
        EXPECT_TRUE(c.unchanged()) << c.name;
    }
    const int count = topics.Count();
    EXPECT_THROW(topics.Add("Another", nullptr, {}, tsNone), EWFDatabaseError);
    EXPECT_EQ(topics.Count(), count);
}
