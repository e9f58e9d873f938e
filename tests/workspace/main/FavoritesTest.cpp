// The favourite-view dialogs: the name dialog, the organizer's details, renames and removals, and
// the main window's command that adds the current view.
#include "workspace/main/EditFavoriteView.h"
#include "workspace/main/Main.h"
#include "workspace/main/OrganizeFavorites.h"

#include "common/ModalDriver.h"
#include "common/ProjectGenerator.h"
#include "store/Views.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh three-topic project in its own temporary folder, generated before the
// test and closed after it.
class Favorites : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TProjectOptions options;
        options.Topics = 3;
        // A failed ASSERT in SetUp skips the test body, so no test runs against a project that was
        // never generated.
        ASSERT_TRUE(ProjectGenerator::Generate(dataFile, dir.filePath(QStringLiteral("Fav.wfst")), options));
    }
    // The project is closed after each test while the temporary folder still exists, since the
    // folder is destroyed only with the fixture.
    void TearDown() override { dataFile.Close(); }

    // Lets the optional setup edit the view, then stores it and returns its ID as it stands after
    // AddView. The helper uses EXPECT because gtest's ASSERT cannot be used in a function that
    // returns a value.
    qint64 addFavorite(const QString &title, const std::function<void(TWFView &)> &setup = {})
    {
        TWFView v;
        v.Title = title;
        if (setup)
            setup(v);
        EXPECT_TRUE(dataFile.Views()->AddView(v));
        return v.ID;
    }
    // Searches the stored favourites for the ID. It returns an empty string when none matches, for
    // example after the favourite was removed.
    QString storedTitle(qint64 id)
    {
        for (const TWFViewEntry &entry : dataFile.Views()->GetFavorites())
            if (entry.ID == id)
                return entry.Title;
        return {};
    }
    // Reads the details grid as "label|value" strings. Rows whose first cell has no item are
    // skipped, and a row that has a first cell is read as if it also has a second.
    static QStringList details(const TfrmOrganizeFavorites &dlg)
    {
        QStringList rows;
        for (int r = 0; r < dlg.grdDetails->rowCount(); ++r)
            if (dlg.grdDetails->item(r, 0))
                rows << dlg.grdDetails->item(r, 0)->text() + QLatin1Char('|') + dlg.grdDetails->item(r, 1)->text();
        return rows;
    }

    QTemporaryDir dir;
    TWFDataFile dataFile;
};

} // namespace

TEST(EditFavoriteView, OkOnlyForANameThatIsNotBlank)
{
    TfrmEditFavoriteView dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Add Favorite View"));
    EXPECT_FALSE(dlg.btnOK->isEnabled());
    // Blanks alone count as a blank name, so OK stays disabled.
    dlg.txtName->setText(QStringLiteral("   "));
    EXPECT_FALSE(dlg.btnOK->isEnabled());
    // Blanks around a letter do not block OK.
    dlg.txtName->setText(QStringLiteral(" x "));
    EXPECT_TRUE(dlg.btnOK->isEnabled());
    TfrmEditFavoriteView rename;
    rename.SetRename(QStringLiteral("Old"));
    EXPECT_EQ(rename.windowTitle(), QStringLiteral("Rename Favorite View"));
    EXPECT_EQ(rename.lblInstructions->text(), QStringLiteral("Enter the new name for this favorite view."));
    EXPECT_TRUE(rename.btnOK->isEnabled()) << "text set by code runs the check too";
}

TEST_F(Favorites, DetailsOfAFavouriteWithTwoCategories)
{
    // Categories 0 and 2 are used, so the details must number them #1 and #2 whatever their
    // indexes in the project.
    TWFCategory *first = dataFile.Categories()->GetCategory(0);
    TWFCategory *second = dataFile.Categories()->GetCategory(2);
    addFavorite(QStringLiteral("Mixed"), [&](TWFView &v) {
        v.AddCategory(first);
        v.AddCategory(second);
        v.SetStatusFilter(true);
        // With the "none" status hidden, the three other statuses are the ones the Status row
        // lists.
        v.SetStatusShown(tsNone, false);
        v.SortDescending = true;
    });
    addFavorite(QStringLiteral("Plain"));
    TfrmOrganizeFavorites dlg;
    dlg.DataFile = &dataFile;
    dlg.show();
    ASSERT_EQ(dlg.lstViews->count(), 2);
    EXPECT_FALSE(dlg.btnRename->isEnabled());
    // The details grid and Rename stay hidden or disabled until a row is chosen.
    EXPECT_FALSE(dlg.grdDetails->isVisible());
    dlg.lstViews->setCurrentRow(0);
    EXPECT_TRUE(dlg.btnRename->isEnabled());
    EXPECT_TRUE(dlg.grdDetails->isVisible());
    EXPECT_EQ(details(dlg),
              (QStringList{QStringLiteral("Name:|Mixed"), QStringLiteral("Filter:|On"),
                           QStringLiteral("  Categories:|2 categories."),
                           QStringLiteral("    Category #1|") + first->Title(),
                           QStringLiteral("    Category #2|") + second->Title(),
                           QStringLiteral("  Status:|In Progress, Waiting for Information, Completed"),
                           QStringLiteral("Sort by:|Date, Category, Status, Title, Modified, Created, Age (Descending Order)"),
                           QStringLiteral("Columns:|Status, Title, Date, Age, Category, Modified")}));
    // "Plain" has no filter, so its second details row reads Off.
    dlg.lstViews->setCurrentRow(1);
    EXPECT_EQ(details(dlg)[1], QStringLiteral("Filter:|Off"));
}

TEST_F(Favorites, RenameStoresOnlyAChangedNameAndRemoveAsksNothing)
{
    const qint64 id = addFavorite(QStringLiteral("Travel years"));
    TfrmOrganizeFavorites dlg;
    dlg.DataFile = &dataFile;
    dlg.show();
    dlg.lstViews->setCurrentRow(0);

    // The stored title is changed behind the dialog's back, so a store of the same text would show.
    ASSERT_TRUE(dataFile.Views()->RenameView(int32_t(id), QStringLiteral("Elsewhere")));
    // Queues an answer for the next modal rename dialog, then runs the Rename handler, which opens
    // that dialog and gets the answer.
    const auto renameTo = [&](const QString &name) {
        WhenModal<TfrmEditFavoriteView>([name](TfrmEditFavoriteView *edit) {
            EXPECT_EQ(edit->windowTitle(), QStringLiteral("Rename Favorite View"));
            edit->txtName->setText(name);
            edit->btnOK->click();
        });
        dlg.btnRenameClick();
    };
    // This text equals the dialog's own copy of the old title. The stored title must stay
    // "Elsewhere", which shows that no store was made.
    renameTo(QStringLiteral("Travel years"));
    EXPECT_EQ(storedTitle(id), QStringLiteral("Elsewhere")) << "the same text stores nothing";
    // The text differs only in case, which counts as a change. The list item must also follow.
    renameTo(QStringLiteral("Travel Years"));
    EXPECT_EQ(storedTitle(id), QStringLiteral("Travel Years")) << "a change of case alone is stored";
    EXPECT_EQ(dlg.lstViews->item(0)->text(), QStringLiteral("Travel Years"));

    // Row 0 is still chosen, and removal goes ahead with no question asked, since no modal answer
    // is queued.
    dlg.btnRemoveClick();
    EXPECT_EQ(dlg.lstViews->count(), 0);
    EXPECT_TRUE(dataFile.Views()->GetFavorites().isEmpty());
    EXPECT_FALSE(dlg.btnRemove->isEnabled());
    EXPECT_FALSE(dlg.grdDetails->isVisible());
    // Removing the last favourite leaves the home view and the last view in the store.
    EXPECT_NE(dataFile.Views()->LoadView(HomeViewID), nullptr);
    EXPECT_NE(dataFile.Views()->LoadView(LastViewID), nullptr);
}

TEST_F(Favorites, WithoutAProjectNothingIsListedOrStored)
{
    // DataFile is never set, so the dialog has no project to list from or store to.
    TfrmOrganizeFavorites dlg;
    dlg.show();
    EXPECT_EQ(dlg.lstViews->count(), 0);
    // A row is planted with the home view's ID. A removal that reached a store would then delete
    // the home view, which the check below must still load.
    auto *item = new QListWidgetItem(QStringLiteral("Home"), dlg.lstViews);
    item->setData(Qt::UserRole, qint64(HomeViewID));
    dlg.lstViews->setCurrentRow(0);
    dlg.btnRemoveClick();
    EXPECT_NE(dataFile.Views()->LoadView(HomeViewID), nullptr);
}

TEST_F(Favorites, MainWindowAddsTheCurrentViewUnderTheTypedName)
{
    // The fixture's project is closed because the main window generates and opens its own.
    dataFile.Close();
    TfrmMain frm;
    ASSERT_TRUE(ProjectGenerator::Generate(*frm.DataFile, dir.filePath(QStringLiteral("Main.wfst"))));
    frm.ShowProject();
    // Sorting by status first gives the added favourite a sort order that can be told apart from
    // the default.
    frm.SortByColumn(vcStatus);
    WhenModal<TfrmEditFavoriteView>([](TfrmEditFavoriteView *edit) {
        edit->txtName->setText(QStringLiteral(" By status "));
        edit->btnOK->click();
    });
    frm.actViewAddToFavoritesExecute();
    const QList<TWFViewEntry> favorites = frm.DataFile->Views()->GetFavorites();
    ASSERT_EQ(favorites.size(), 1);
    // The typed name is stored as it was, surrounding blanks included.
    EXPECT_EQ(favorites[0].Title, QStringLiteral(" By status "));
    EXPECT_EQ(frm.DataFile->Views()->LoadView(favorites[0].ID)->SortOrder[0], vcStatus);
    frm.ClearTopicList();
}

TEST_F(Favorites, OrganizerActsOnlyOnTheFavouriteTheUserPicked)
{
    const qint64 first = addFavorite(QStringLiteral("A first"));
    const qint64 second = addFavorite(QStringLiteral("B second"));
    // Gives the IDs of the stored favourites in the order the store lists them.
    const auto stored = [&] {
        QList<qint64> ids;
        for (const TWFViewEntry &entry : dataFile.Views()->GetFavorites())
            ids << entry.ID;
        return ids;
    };
    TfrmOrganizeFavorites dlg;
    dlg.DataFile = &dataFile;
    dlg.show();
    dlg.activateWindow();
    // The window must be active, or setFocus and the mouse click below would not act as they do
    // for a user.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg, 60000));
    ASSERT_EQ(dlg.lstViews->count(), 2);
    // The list takes the focus, which gives it a current row, but nothing is chosen until the user chooses.
    dlg.lstViews->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.lstViews->selectedItems().isEmpty());
    EXPECT_FALSE(dlg.btnRemove->isEnabled());
    EXPECT_FALSE(dlg.btnRename->isEnabled());
    EXPECT_FALSE(dlg.grdDetails->isVisible());
    // Alt+R presses the button (the offscreen platform offers no mnemonics, so the test presses it), and
    // the handler is run directly too.
    dlg.btnRemove->click();
    // Both the button's click and the handler called directly must remove nothing while no row is
    // selected.
    dlg.btnRemoveClick();
    EXPECT_EQ(stored(), (QList<qint64>{first, second})) << "nothing is removed before the user picks a favourite";
    EXPECT_EQ(dlg.lstViews->count(), 2);

    // The user clicks the second favourite: that one, and only that one, goes.
    const QRect rect = dlg.lstViews->visualItemRect(dlg.lstViews->item(1));
    QTest::mouseClick(dlg.lstViews->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_TRUE(dlg.btnRemove->isEnabled());
    EXPECT_TRUE(dlg.grdDetails->isVisible());
    dlg.btnRemove->click();
    EXPECT_EQ(stored(), (QList<qint64>{first}));
    ASSERT_EQ(dlg.lstViews->count(), 1);
    // After a removal no row is selected, so the row that moved up is not removed by a second
    // press.
    EXPECT_TRUE(dlg.lstViews->selectedItems().isEmpty());
    EXPECT_FALSE(dlg.btnRemove->isEnabled());
    dlg.btnRemove->click();
    EXPECT_EQ(stored(), (QList<qint64>{first})) << "the next row is not removed unasked";
}
