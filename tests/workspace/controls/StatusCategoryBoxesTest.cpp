/*
 * Tests the status and category selection widgets: the four fixed entries of TStatusComboBox, the
 * pure styling function CategoryItemLook, and TCategoryComboBox and TCategoryListBox filled from a
 * TWFDataFile. CategoryBoxes opens a project in a temporary folder and adds four categories, two
 * of them with CatOrder positions, so the display order differs from the project's own order. User
 * actions go through choose, which emits activated as the drop-down does, while choices made by
 * code must fire no events. Items are found by category ID, so selections survive the category
 * objects being reloaded or deleted by the editor.
 */
#include "common/QtPrinters.h"
#include "store/Categories.h"
#include "store/DataFile.h"
#include "workspace/controls/StatusCategoryBoxes.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Called before the status box is built, whose four icons are checked below.
void initWrenfoldResources();

namespace {

// Collects every item's text in order so a whole list is compared in one expectation.
QStringList comboTexts(const QComboBox &combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

// A project with four categories: two with positions, two without (shown last, by title).
class CategoryBoxes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The project file is created inside the temporary folder, so the folder must exist first.
        ASSERT_TRUE(dir.isValid());
        data.Open(dir.filePath("Story.wfst"));
        TWFCategories *c = data.Categories();
        travel = c->Add("Travel");
        work = c->Add("Work");
        // Family gets position 1 and Work position 2, so both boxes list Family, Work, then the
        // unpositioned art and Travel.
        work->SetCatOrder(2);
        family = c->Add("Family");
        family->SetCatOrder(1);
        art = c->Add("art");
        ASSERT_TRUE(travel && work && family && art);
    }

    // The user picks an entry as from the drop-down list.
    static void choose(TCategoryComboBox &combo, int index)
    {
        combo.setCurrentIndex(index);
        emit combo.activated(index);
    }

    QTemporaryDir dir;
    TWFDataFile data;
    TWFCategory *travel = nullptr, *work = nullptr, *family = nullptr, *art = nullptr;
};

} // namespace

TEST(StatusComboBox, FourStatusesWithIcons)
{
    initWrenfoldResources();
    TStatusComboBox box;
    int changes = 0;
    box.OnChange = [&](QObject *) { ++changes; };
    ASSERT_EQ(box.count(), 4);
    EXPECT_EQ(comboTexts(box), QStringList({"Not Started", "In Progress", "Waiting for Information", "Completed"}));
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.Status(), tsNone);
    EXPECT_EQ(box.Icons().size(), 4);
    box.SetStatus(tsComplete);
    // Status and index follow list order: tsComplete is index 3, and index 2 reads tsWaiting.
    EXPECT_EQ(box.currentIndex(), 3);
    box.setCurrentIndex(2);
    EXPECT_EQ(box.Status(), tsWaiting);
    EXPECT_EQ(changes, 0) << "choices made by code fire nothing";

    box.show();
    box.setFocus();
    // Up from index 2 lands on In Progress and counts as the single user change.
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.Status(), tsInProgress);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(box.grab().isNull());
}

TEST(CategoryItemLooks, ColoursAndStyles)
{
    TWFCategory category;
    category.SetTitle("Work");
    category.SetFontColor(0x0000FF); // red in 0x00BBGGRR
    category.SetFontStyle(TFontStyles(fsBold) | fsItalic);

    TCategoryItemLook look = CategoryItemLook(&category, "", false, false, true);
    EXPECT_EQ(look.Text, "Work");
    ASSERT_TRUE(look.TextColour.has_value());
    EXPECT_EQ(*look.TextColour, QColor(255, 0, 0));
    EXPECT_TRUE(look.Bold && look.Italic && !look.Underline && !look.StrikeOut);
    EXPECT_FALSE(CategoryItemLook(&category, "", true, false, true).TextColour) << "selected: highlight colours";
    EXPECT_TRUE(CategoryItemLook(&category, "", true, true, false).TextColour) << "disabled list: own colour";
    EXPECT_TRUE(CategoryItemLook(&category, "", true, false, true).Bold) << "style always";

    // Items without category: "Unfiled" in grey when not selected; the combo's other entries plain.
    EXPECT_TRUE(CategoryItemLook(nullptr, "Unfiled", false, false, true).UseShadowColour);
    EXPECT_FALSE(CategoryItemLook(nullptr, "Unfiled", true, false, true).UseShadowColour);
    EXPECT_FALSE(CategoryItemLook(nullptr, "All Categories", false, false, true).UseShadowColour);
    // An empty text with no category still comes out as grey "Unfiled" when the fourth flag is
    // set.
    EXPECT_TRUE(CategoryItemLook(nullptr, "", false, true, true).UseShadowColour);
    EXPECT_EQ(CategoryItemLook(nullptr, "", false, true, true).Text, "Unfiled");
}

TEST_F(CategoryBoxes, ComboItemsInDisplayOrder)
{
    TCategoryComboBox combo;
    EXPECT_EQ(comboTexts(combo), QStringList({"Unfiled", "Edit Categories..."})) << "no project yet";
    combo.SetShowAll(true);
    combo.SetDataFile(&data);
    // Worked order: All Categories first, Family and Work by position, art and Travel without one,
    // then Unfiled and the Edit entry.
    EXPECT_EQ(comboTexts(combo),
              QStringList({"All Categories", "Family", "Work", "art", "Travel", "Unfiled", "Edit Categories..."}));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.SelectedCategory(), nullptr);
    EXPECT_EQ(data.Categories()->GetCategory(0), travel) << "the project's own list keeps its order";

    combo.SetShowAll(false);
    combo.SetShowEdit(false);
    EXPECT_EQ(comboTexts(combo), QStringList({"Family", "Work", "art", "Travel", "Unfiled"}));
    EXPECT_EQ(combo.currentText(), "Unfiled") << "the first item without category";

    combo.SelectCategory(work);
    EXPECT_EQ(combo.SelectedCategory(), work);
    combo.SelectCategory(nullptr);
    EXPECT_EQ(combo.currentText(), "Unfiled");
    TWFCategory stranger;
    // ID 999 belongs to no listed category.
    stranger.ID = 999;
    combo.SelectCategory(&stranger);
    EXPECT_EQ(combo.currentIndex(), 0) << "not listed: item 0";

    combo.RemoveCategoryItem(work);
    EXPECT_EQ(comboTexts(combo), QStringList({"Family", "art", "Travel", "Unfiled"}));

    // An empty project with every entry.
    TWFDataFile empty;
    empty.Open(dir.filePath("Empty.wfst"));
    TCategoryComboBox all;
    all.SetShowAll(true);
    all.SetDataFile(&empty);
    // With no categories only the fixed entries remain, and All Categories is chosen first.
    EXPECT_EQ(comboTexts(all), QStringList({"All Categories", "Unfiled", "Edit Categories..."}));
    EXPECT_EQ(all.currentText(), "All Categories");
}

TEST_F(CategoryBoxes, EditingCategoriesReselectsTheEarlierChoice)
{
    TCategoryComboBox combo;
    combo.SetShowAll(true);
    combo.SetDataFile(&data);
    int changes = 0, allClicks = 0;
    combo.OnChange = [&](QObject *) { ++changes; };
    combo.OnAllCategoriesClick = [&](QObject *) { ++allClicks; };
    std::function<void()> editor;
    // The handler calls whatever editor holds at that moment, so each step below swaps in its own
    // editing action.
    combo.OnEditCategoriesClick = [&](QObject *) { editor(); };
    // Taken once, before Aardvark is added; later steps use count() - 1 afresh because the list
    // grows.
    const int edit = combo.count() - 1;

    // "Unfiled" stays chosen; a new category shows up.
    choose(combo, combo.findText("Unfiled"));
    editor = [&] { data.Categories()->Add("Aardvark"); };
    // Choosing the Edit entry runs the editor, refills the items and reselects Unfiled instead of
    // leaving the Edit entry chosen.
    choose(combo, edit);
    EXPECT_EQ(combo.currentText(), "Unfiled");
    EXPECT_TRUE(comboTexts(combo).contains("Aardvark"));

    // A category chosen by code, then the editor reloads every category: the same category (by ID)
    // is chosen again although its object is new.
    combo.SelectCategory(family);
    const int32_t familyID = family->ID;
    editor = [&] { data.Categories()->Load(); };
    choose(combo, combo.count() - 1);
    ASSERT_NE(combo.SelectedCategory(), nullptr);
    EXPECT_EQ(combo.SelectedCategory()->ID, familyID);
    EXPECT_EQ(combo.currentText(), "Family");
    const int32_t workID = combo.ItemCategoryID(combo.findText("Work"));
    // After Load the earlier pointers no longer point at live categories, so work is fetched again
    // by ID.
    work = data.Categories()->FindByID(workID); // the old objects are gone

    // The chosen category is deleted by the editor: nothing is chosen afterwards.
    combo.SelectCategory(work);
    editor = [&] { data.Categories()->Delete(data.Categories()->FindByID(workID)); };
    choose(combo, combo.count() - 1);
    // -1 means no item is current.
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_FALSE(comboTexts(combo).contains("Work"));

    // "All Categories" fires its event and is chosen again after editing.
    choose(combo, 0);
    EXPECT_EQ(allClicks, 1);
    editor = [] {};
    choose(combo, combo.count() - 1);
    EXPECT_EQ(combo.currentIndex(), 0);
    // Worked count: Unfiled, Edit, Edit, Edit, All Categories and Edit again make six choose
    // calls, one change each.
    EXPECT_EQ(changes, 6) << "one per choice, none for the reselections";

    // Keyboard choices are the user's too.
    combo.show();
    combo.setFocus();
    // Down from All Categories at index 0 moves to index 1 and counts as a seventh user change.
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(changes, 7);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_FALSE(combo.grab().isNull());
}

TEST_F(CategoryBoxes, ListBoxItemsAndSelection)
{
    TCategoryListBox list;
    list.SetShowUnfiled(true);
    list.SetDataFile(&data);
    ASSERT_EQ(list.count(), 5);
    EXPECT_EQ(list.ItemCategory(0), family);
    EXPECT_EQ(list.ItemCategory(1), work);
    EXPECT_EQ(list.ItemCategory(2), art);
    EXPECT_EQ(list.ItemCategory(3), travel);
    // The list follows the combo's order without its All and Edit entries; Unfiled, last, has no
    // category.
    EXPECT_EQ(list.ItemCategory(4), nullptr);
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(list.SelectedCategory(), family);
    list.setCurrentRow(4);
    EXPECT_EQ(list.SelectedCategory(), nullptr) << "Unfiled";

    TWFCategory *added = data.Categories()->Add("Zoo");
    // Adding an item also selects it.
    list.AddCategoryItem(added);
    EXPECT_EQ(list.count(), 6);
    EXPECT_EQ(list.SelectedCategory(), added);
    list.RemoveCategoryItem(work);
    // The count stays 5 after this, so passing nullptr leaves the Unfiled item in place.
    list.RemoveCategoryItem(nullptr);
    EXPECT_EQ(list.count(), 5);

    // Categories freed and loaded again: the items still find theirs by ID.
    const int32_t addedID = added->ID;
    data.Categories()->Load();
    ASSERT_NE(list.SelectedCategory(), nullptr);
    EXPECT_EQ(list.SelectedCategory()->ID, addedID);
    EXPECT_EQ(list.SelectedCategory()->Title(), "Zoo");

    list.SetShowUnfiled(false);
    // Turning Unfiled off refills from the project, so Work, removed only from the list, returns:
    // Family, Work, art, Travel and Zoo.
    EXPECT_EQ(list.count(), 5) << "five categories, no Unfiled";
    EXPECT_EQ(list.currentRow(), 0);

    list.resize(200, 120);
    list.show();
    EXPECT_FALSE(list.grab().isNull());
}

// Items hold category IDs, which are 64-bit: a category numbered past 2^32 is found as itself, never as
// the category whose ID has the same low 32 bits.
TEST(CategoryBoxIDs, IDsPast32BitsFindTheirOwnCategory)
{
    QTemporaryDir dir;
    TWFDataFile data;
    data.Open(dir.filePath("Story.wfst"));
    const qint64 highID = (qint64(1) << 32) + 5;
    // Both rows are written straight into the database, and the file is opened again so Categories
    // loads them.
    ASSERT_TRUE(data.Database()->Execute(
        "INSERT INTO Categories (ID, Title, CatOrder) VALUES (5, 'Low', 1), (?, 'High', 2)", {highID}));
    data.Open(dir.filePath("Story.wfst"));
    TWFCategory *low = data.Categories()->FindByID(5);
    TWFCategory *high = data.Categories()->FindByID(highID);
    ASSERT_TRUE(low && high);

    TCategoryComboBox combo;
    combo.SetDataFile(&data);
    combo.SelectCategory(high);
    EXPECT_EQ(combo.SelectedCategory(), high);
    combo.RemoveCategoryItem(high);
    // After the high category goes, item 0 is the low one and item 1 has no category.
    EXPECT_EQ(combo.ItemCategory(0), low) << "removing the high category leaves the low one";
    EXPECT_EQ(combo.ItemCategory(1), nullptr);

    TCategoryListBox list;
    list.SetDataFile(&data);
    // Without an Unfiled item the list holds only Low and High, in CatOrder order, so row 1 is the
    // high category.
    list.setCurrentRow(1);
    EXPECT_EQ(list.SelectedCategory(), high);
    EXPECT_EQ(list.ItemCategoryID(1), highID);
    list.RemoveCategoryItem(high);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.ItemCategory(0), low);
}
