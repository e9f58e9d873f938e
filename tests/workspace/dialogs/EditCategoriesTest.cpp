// The category frame and its dialog on projects made by the tests: adding, titles, order, icons from the
// palette and from picture files, colours and styles.
#include "workspace/dialogs/EditCategories.h"
#include "workspace/dialogs/EditCategoriesFrame.h"

#include "common/ModalDriver.h"
#include "common/ProjectGenerator.h"
#include "common/ScriptedPrompts.h"
#include "common/SqlPeek.h"
#include "store/DataFile.h"
#include "workspace/controls/StatusCategoryBoxes.h"
#include "workspace/dialogs/RemoveCategory.h"

#include <QAction>
#include <QColorDialog>
#include <QGroupBox>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class EditCategories : public ::testing::Test
{
protected:
    // Asserting here stops the test before any helper builds a file path inside a temporary
    // directory that could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Dialogs built on a test's stack are gone by now, because a test body's locals are destroyed
    // before TearDown runs, so the file is closed only after nothing uses it.
    void TearDown() override { data.Close(); }

    // Builds a generated project with the given number of topics, 12 by default; the tests rely on
    // its four categories Childhood, School, Work and Travel, and on Travel having no stored
    // number.
    void generate(int topics = 12)
    {
        path = dir.filePath("Story.wfst");
        TProjectOptions options;
        options.Topics = topics;
        // A failed ASSERT inside a void helper only leaves the helper; the calling test carries on
        // with whatever the data file holds.
        ASSERT_TRUE(ProjectGenerator::Generate(data, path, options));
    }
    // Creates and opens a blank project with no categories, which the first test needs so that the
    // edit panel starts disabled.
    void empty()
    {
        path = dir.filePath("Empty.wfst");
        ASSERT_TRUE(data.CreateNew(path));
        data.Open(path);
    }
    // Reads titles row by row from the list widget, so the result is the display order and not the
    // stored one.
    QStringList listTitles(const TframeEditCategories &frame) const
    {
        QStringList titles;
        for (int i = 0; i < frame.lstCategories->count(); ++i)
            titles << frame.lstCategories->ItemCategory(i)->Title();
        return titles;
    }
    // The categories' titles in the order of their stored numbers, and the numbers themselves.
    QStringList storedOrder() const
    {
        // SQLite sorts NULL first, so an unnumbered category leads this list and ties go by ID;
        // for example, before the dialog numbers anything, Travel comes ahead of the other three.
        return sqlColumn(path, "SELECT Title FROM Categories ORDER BY CatOrder, ID");
    }
    QStringList storedNumbers() const
    {
        // IFNULL turns a missing number into "0", so a result made only of "0" means nothing has
        // been numbered yet.
        return sqlColumn(path, "SELECT IFNULL(CatOrder, 0) FROM Categories ORDER BY CatOrder");
    }
    // Selects the last row whose title matches exactly; with no match, the current row stays as it
    // was.
    void select(TframeEditCategories &frame, const QString &title)
    {
        for (int i = 0; i < frame.lstCategories->count(); ++i)
            if (frame.lstCategories->ItemCategory(i)->Title() == title)
                frame.lstCategories->setCurrentRow(i);
    }

    // Removed with the fixture, taking each test's project file with it.
    QTemporaryDir dir;
    QString path;
    // Handed by pointer to every dialog, so the dialog and the SQL peeks work on the same file.
    TWFDataFile data;
};

// Whether the drawn sample shows text in Colour: some pixel of its picture is that colour (the strokes of
// the text; the edges are blended with the background).
bool SampleShowsColour(QWidget *Sample, const QColor &Colour)
{
    // Renders the widget to an image as it is drawn now, so the check sees the painted text and
    // not the palette alone.
    const QImage image = Sample->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are summed and compared with 40; navy (0,0,128)
            // matches (10,10,140), because 10+10+12=32, but not white, because 255+255+127 is far
            // above.
            if (qAbs(c.red() - Colour.red()) + qAbs(c.green() - Colour.green()) + qAbs(c.blue() - Colour.blue()) < 40)
                return true;
        }
    return false;
}

} // namespace

TEST_F(EditCategories, FirstAddSelectsNewCategoryAtTheEndAndLeavingTheTitleStoresIt)
{
    empty();
    TfrmEditCategories dialog(&data, nullptr);
    TframeEditCategories &f = *dialog.frameEditCategories;
    EXPECT_EQ(dialog.windowTitle(), "Edit Categories");
    // The dialog's fixed starting size is part of what is checked.
    EXPECT_EQ(dialog.size(), QSize(470, 350));
    EXPECT_FALSE(f.boxEdit->isEnabled()) << "nothing to edit in a new project";
    EXPECT_FALSE(f.btnMoveUp->isEnabled());
    EXPECT_FALSE(f.btnMoveDown->isEnabled());
    dialog.show();
    // The window must be active for the focus check further down to mean anything; the wait allows
    // up to 60 seconds.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 60000));

    QTest::mouseClick(f.btnAdd, Qt::LeftButton);
    ASSERT_EQ(f.lstCategories->count(), 1);
    EXPECT_EQ(f.lstCategories->currentRow(), 0);
    EXPECT_EQ(f.txtTitle->text(), "New Category");
    EXPECT_TRUE(f.boxEdit->isEnabled());
    // The title box takes focus after Add, so typing at once replaces the suggested title.
    EXPECT_EQ(QApplication::focusWidget(), f.txtTitle);

    QTest::mouseClick(f.btnAdd, Qt::LeftButton);
    ASSERT_EQ(f.lstCategories->count(), 2);
    EXPECT_EQ(f.lstCategories->currentRow(), 1) << "a new category goes to the end";
    // The trailing space is kept on purpose: the check below shows the title is stored untrimmed.
    QTest::keyClicks(f.txtTitle, "Holidays "); // the new title replaces the suggested one
    f.lstCategories->setFocus(); // leaving the box stores the title as typed
    EXPECT_EQ(f.lstCategories->ItemCategory(1)->Title(), "Holidays ");
    // Ordering by ID descending picks the row added last.
    EXPECT_EQ(sqlValue(path, "SELECT Title FROM Categories ORDER BY ID DESC"), "Holidays ");
    EXPECT_EQ(storedNumbers(), QStringList({"0", "0"})) << "nothing is numbered before the dialog closes";

    // The title box gets focus again and its text is set without leaving it, so only the closing
    // can store it.
    f.txtTitle->setFocus();
    f.txtTitle->setText("Travel");
    dialog.accept(); // a title still in the box is stored on closing
    // Both rows are numbered in list order when the dialog closes: New Category gets 1, Travel
    // gets 2.
    EXPECT_EQ(sqlColumn(path, "SELECT Title FROM Categories ORDER BY CatOrder"), QStringList({"New Category", "Travel"}));
    EXPECT_EQ(storedNumbers(), QStringList({"1", "2"}));
}

TEST_F(EditCategories, MovesKeepTheirEndsAndClosingNumbersTheListInOrder)
{
    generate();
    // Display order: numbered ones first, the unnumbered one last.
    const QStringList start{"Childhood", "School", "Work", "Travel"};
    {
        TfrmEditCategories dialog(&data, nullptr);
        TframeEditCategories &f = *dialog.frameEditCategories;
        ASSERT_EQ(listTitles(f), start);
        EXPECT_EQ(f.lstCategories->currentRow(), 0) << "the first item starts selected";
        EXPECT_FALSE(f.btnMoveUp->isEnabled());
        EXPECT_TRUE(f.btnMoveDown->isEnabled());
        // On the last row, Up becomes enabled and Down disabled.
        f.lstCategories->setCurrentRow(3);
        EXPECT_TRUE(f.btnMoveUp->isEnabled());
        EXPECT_FALSE(f.btnMoveDown->isEnabled());

        // Travel swaps places with Work and stays the current row.
        f.btnMoveUp->click();
        EXPECT_EQ(listTitles(f), QStringList({"Childhood", "School", "Travel", "Work"}));
        EXPECT_EQ(f.lstCategories->currentRow(), 2) << "the moved item stays selected";
        EXPECT_EQ(f.txtTitle->text(), "Travel");

        // A drop below the last item moves the dragged one to the end; on an item, to its place.
        select(f, "Childhood");
        // Shown so that visualItemRect gives the real geometry used for the drop points.
        dialog.show();
        const QRect last = f.lstCategories->visualItemRect(f.lstCategories->item(3));
        // The point lies 10 pixels under the last item; the two asserts make sure it is inside the
        // viewport and on no item.
        const QPoint below(last.center().x(), last.bottom() + 10);
        ASSERT_LT(below.y(), f.lstCategories->viewport()->height());
        ASSERT_FALSE(f.lstCategories->indexAt(below).isValid());
        // The drop handler is called directly with a viewport point; the selected Childhood moves
        // to the end.
        f.lstCategoriesDragDrop(below);
        EXPECT_EQ(listTitles(f), QStringList({"School", "Travel", "Work", "Childhood"}));
        EXPECT_EQ(f.lstCategories->currentRow(), 3);
        EXPECT_EQ(f.txtTitle->text(), "Childhood");
        // Dropping on the centre of row 1 puts Childhood at index 1, shifting Travel and Work
        // down.
        f.lstCategoriesDragDrop(f.lstCategories->visualItemRect(f.lstCategories->item(1)).center());
        EXPECT_EQ(listTitles(f), QStringList({"School", "Childhood", "Travel", "Work"}));
        // The drag-over check accepts only the list itself as the source.
        EXPECT_TRUE(f.lstCategoriesDragOver(f.lstCategories));
        EXPECT_FALSE(f.lstCategoriesDragOver(f.btnAdd)) << "only the list's own items are dropped";

        // The stored order is still the generated one, with the unnumbered Travel first.
        EXPECT_EQ(storedOrder(), QStringList({"Travel", "Childhood", "School", "Work"}))
            << "nothing is stored while items move";
    } // destroyed without closing: the order is still stored
    // The dialog's destructor ran without accept, yet it wrote the display order as numbers 1 to
    // 4.
    EXPECT_EQ(storedOrder(), QStringList({"School", "Childhood", "Travel", "Work"}));
    EXPECT_EQ(storedNumbers(), QStringList({"1", "2", "3", "4"}));
}

TEST_F(EditCategories, OnlyATitleChangedStillNumbersEveryCategory)
{
    generate();
    {
        TfrmEditCategories dialog(&data, nullptr);
        // The first row starts selected, so this renames Childhood, and the box is never left
        // before the close.
        dialog.frameEditCategories->txtTitle->setText("Early years");
        dialog.btnClose->click();
    }
    // The close stores the pending title and numbers all four categories, even though none of them
    // moved.
    EXPECT_EQ(storedOrder(), QStringList({"Early years", "School", "Work", "Travel"}));
    EXPECT_EQ(storedNumbers(), QStringList({"1", "2", "3", "4"}));
}

TEST_F(EditCategories, PaletteCellGivesItsStripIconWithFuchsiaTransparent)
{
    generate();
    TfrmEditCategories dialog(&data, nullptr);
    TframeEditCategories &f = *dialog.frameEditCategories;
    // The palette is expected to hold 36 icons.
    ASSERT_EQ(f.IconImages.Images.size(), 36);
    TWFCategory *category = f.lstCategories->ItemCategory(0);
    const qint64 id = category->ID;

    // Sized to its hint so that CellRect gives a point the click really lands on.
    f.IconSelector->resize(f.IconSelector->sizeHint());
    QTest::mouseClick(f.IconSelector, Qt::LeftButton, {}, f.IconSelector->CellRect(2, 1).center());
    const QImage strip(":/bitmaps/CATEGORYICONS.bmp");
    // Cell (2,1) is expected to give the ninth 16-pixel tile of the strip, starting at x 128;
    // RGB32 reads each pixel with full alpha.
    const QImage expected = strip.copy(8 * 16, 0, 16, 16).convertToFormat(QImage::Format_RGB32);
    const QImage icon = category->Icon().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icon.size(), QSize(16, 16));
    int opaque = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb want = expected.pixel(x, y);
            // Fuchsia pixels, compared with alpha masked off, must become fully transparent; every
            // other pixel must keep its colour exactly with alpha 255.
            if ((want & 0xFFFFFF) == 0xFF00FF) {
                EXPECT_EQ(qAlpha(icon.pixel(x, y)), 0) << x << "," << y;
            } else {
                ++opaque;
                EXPECT_EQ(icon.pixel(x, y), want | 0xFF000000u) << x << "," << y;
            }
        }
    }
    // At least 40 opaque pixels keeps an icon that is nearly all transparent from passing.
    EXPECT_GT(opaque, 40);
    EXPECT_EQ(category->TransparentColor(), std::optional<QRgb>(qRgb(255, 0, 255)));
    // The icon reached the file: a reopened project draws the same picture.
    data.Close();
    data.Open(path);
    EXPECT_EQ(data.Categories()->FindByID(id)->Icon().convertToFormat(QImage::Format_ARGB32), icon);

    // Outside the cells nothing changes.
    TWFCategory *reopened = data.Categories()->FindByID(id);
    const QImage before = reopened->IconBitmap();
    TfrmEditCategories again(&data, nullptr);
    select(*again.frameEditCategories, reopened->Title());
    // A negative column, then a negative row, falls outside the grid; neither call may change the
    // bitmap.
    again.frameEditCategories->IconSelectorCellClick(-1, 0);
    again.frameEditCategories->IconSelectorCellClick(0, -1);
    EXPECT_EQ(reopened->IconBitmap(), before);
}

TEST_F(EditCategories, PicturesBecomeIconsScaledWithTheirAspect)
{
    generate();
    // Each picture is a solid blue fill with a white line across its middle row, saved in the
    // given format.
    auto picture = [&](const char *name, QSize size, const char *format) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, size.height() / 2, Qt::white);
        const QString file = dir.filePath(name);
        EXPECT_TRUE(image.save(file, format));
        return file;
    };
    // The longer side becomes 16 and the aspect is kept, so 64×32 gives 16×8 and 30×60 gives 8×16;
    // 4×4 is scaled up to 16×16.
    const struct {
        const char *name;
        QSize size;
        const char *format;
        QSize icon;
    } cases[] = {
        {"wide.png", {64, 32}, "PNG", {16, 8}},
        {"tall.jpg", {30, 60}, "JPEG", {8, 16}},
        {"tiny.png", {4, 4}, "PNG", {16, 16}},
    };
    TfrmEditCategories dialog(&data, nullptr);
    TframeEditCategories &f = *dialog.frameEditCategories;
    TWFCategory *category = f.lstCategories->ItemCategory(0);
    // The test feeds file names through fileNames and reads dialog titles from titles and shown
    // messages from asked.
    ScriptedPrompts prompts;
    for (const auto &c : cases) {
        prompts.fileNames = {picture(c.name, c.size, c.format)};
        // Each trigger takes the single queued file name as the open dialog's answer.
        f.itmBrowseFiles->trigger();
        EXPECT_EQ(category->IconBitmap().size(), c.icon) << c.name;
    }
    EXPECT_EQ(prompts.titles.value(0), "Change Icon");
    EXPECT_TRUE(f.dlgOpenIconFilter.contains("*.png")) << f.dlgOpenIconFilter.toStdString();
    EXPECT_TRUE(f.dlgOpenIconFilter.contains("*.jpg"));
    // Valid pictures raise no message.
    EXPECT_TRUE(prompts.asked.isEmpty());

    // A file that is no picture: a message, and the icon stays.
    const QImage kept = category->IconBitmap();
    QFile junk(dir.filePath("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The bytes begin like a PNG header but carry text after it, so the file looks like a picture
    // yet does not decode.
    junk.write("\x89PNG\r\n\x1a\n this is not a picture");
    junk.close();
    prompts.fileNames = {junk.fileName()};
    f.itmBrowseFiles->trigger();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked[0].contains("junk.png"));
    EXPECT_EQ(category->IconBitmap(), kept);

    // Cancelling the open dialog does nothing.
    prompts.fileNames.clear();
    f.itmBrowseFiles->trigger();
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(category->IconBitmap(), kept);
}

TEST_F(EditCategories, AHugePhotoIsDecodedAtAReducedSize)
{
    // 6000 × 4000 decodes to 96 MB at full size, beyond the limit set here; a reduced read is small.
    const QString file = dir.filePath("huge.jpg");
    {
        // An 8-bit grayscale image keeps the file small while it is written.
        QImage image(6000, 4000, QImage::Format_Grayscale8);
        image.fill(90);
        ASSERT_TRUE(QImageWriter(file, "jpeg").write(image));
    }
    const int limit = QImageReader::allocationLimit();
    // The limit is in megabytes: 6000×4000×4 bytes, about 96 MB, is far over 16.
    QImageReader::setAllocationLimit(16);
    QImageReader full(file);
    EXPECT_TRUE(full.read().isNull()) << "the whole picture is over the limit";
    const QImage icon = TframeEditCategories::LoadIconPicture(file);
    // The global limit is restored before the checks, so later tests read pictures normally.
    QImageReader::setAllocationLimit(limit);
    // 6000:4000 is 3:2, so width 16 gives a height of 10.67, which comes out as 11.
    EXPECT_EQ(icon.size(), QSize(16, 11));
}

TEST_F(EditCategories, ColoursAndStylesWriteThroughAndShowInTheSample)
{
    generate();
    TfrmEditCategories dialog(&data, nullptr);
    dialog.show();
    TframeEditCategories &f = *dialog.frameEditCategories;
    select(f, "Childhood"); // navy, bold
    TWFCategory *category = f.lstCategories->SelectedCategory();
    EXPECT_TRUE(SampleShowsColour(f.pnlSample, QColor(0, 0, 128))) << "the sample is drawn in the category's colour";
    EXPECT_TRUE(f.itmStyleBold->isChecked());
    EXPECT_FALSE(f.itmStyleItalic->isChecked());
    EXPECT_TRUE(f.pnlSample->font().bold());
    // Each style action carries its flag in data(): bold is 1, strikeout is 4.
    EXPECT_EQ(f.itmStyleBold->data().toInt(), 1);
    EXPECT_EQ(f.itmStyleStrikeout->data().toInt(), 4);

    // Bold goes off and underline comes on, leaving underline alone.
    f.itmStyleBold->trigger();
    f.itmStyleUnderline->trigger();
    EXPECT_EQ(category->FontStyle(), TFontStyles(fsUnderline));
    EXPECT_FALSE(f.pnlSample->font().bold());
    EXPECT_TRUE(f.pnlSample->font().underline());
    // The style reaches the file at once, without closing the dialog.
    EXPECT_EQ(sqlValue(path, QString("SELECT FontStyle FROM Categories WHERE ID=%1").arg(category->ID)), "10");

    // Sized to its hint so that cell 16's rectangle is where the click lands.
    f.ColorPalette->resize(f.ColorPalette->sizeHint());
    QTest::mouseClick(f.ColorPalette, Qt::LeftButton, {}, f.ColorPalette->CellRect(16).center()); // red
    // TColor keeps red in the low byte, as 0x563412 for RGB 12,34,56 shows below.
    EXPECT_EQ(category->FontColor(), TColor(0x0000FF));
    EXPECT_EQ(f.pnlSample->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(SampleShowsColour(f.pnlSample, Qt::red));
    EXPECT_FALSE(SampleShowsColour(f.pnlSample, QColor(0, 0, 128)));

    // The system's text colour is kept as its code, not as today's value.
    f.itmStyleDefaultColor->trigger();
    EXPECT_EQ(category->FontColor(), clWindowText);
    EXPECT_EQ(sqlValue(path, QString("SELECT FontColor FROM Categories WHERE ID=%1").arg(category->ID)),
              QString::number(clWindowText));

    // More colours: the dialog starts with white custom colours, whatever an earlier showing left.
    QColorDialog::setCustomColor(3, Qt::green);
    QList<QColor> customs;
    // The callback runs once a QColorDialog turns modal; it records the custom colours and then
    // accepts a chosen colour.
    WhenModal<QColorDialog>([&](QColorDialog *d) {
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            customs << QColorDialog::customColor(i);
        d->setCurrentColor(QColor(0x12, 0x34, 0x56));
        d->accept();
    });
    f.itmMoreColors->trigger();
    EXPECT_EQ(customs.size(), QColorDialog::customCount());
    EXPECT_EQ(customs.count(QColor(Qt::white)), customs.size());
    EXPECT_EQ(category->FontColor(), TColor(0x563412));

    // Without a selected category every item does nothing.
    f.lstCategories->setCurrentRow(-1);
    EXPECT_FALSE(f.boxEdit->isEnabled());
    f.itmStyleBold->trigger();
    // Handlers are called directly, because their buttons and items are disabled.
    f.itmStyleDefaultColorClick();
    f.IconSelectorCellClick(0, 0);
    f.btnRemoveClick();
    EXPECT_EQ(category->FontColor(), TColor(0x563412));
    // Still four categories: the removal neither ran nor asked.
    EXPECT_EQ(data.Categories()->Count(), 4);
}

TEST_F(EditCategories, ThePanelAndItsButtonsFollowTheSelection)
{
    generate();
    TfrmEditCategories dialog(&data, nullptr);
    TframeEditCategories &f = *dialog.frameEditCategories;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    QWidget *list = f.lstCategories->viewport();
    // Gives the centre of item i in viewport coordinates, where mouse clicks are sent.
    const auto row = [&](int i) { return f.lstCategories->visualItemRect(f.lstCategories->item(i)).center(); };
    const QRect last = f.lstCategories->visualItemRect(f.lstCategories->item(f.lstCategories->count() - 1));
    const QPoint below(last.center().x(), last.bottom() + 10);
    ASSERT_LT(below.y(), list->height()) << "the list has room below its last item";
    // Everything that must be blank, hidden or disabled while no item is selected.
    const auto emptyAndDisabled = [&] {
        EXPECT_FALSE(f.boxEdit->isEnabled());
        EXPECT_EQ(f.txtTitle->text(), "");
        EXPECT_FALSE(f.pnlSample->isVisible());
        EXPECT_FALSE(f.boxIcon->isVisible());
        EXPECT_FALSE(f.btnRemove->isEnabled());
        EXPECT_FALSE(f.btnMoveUp->isEnabled());
        EXPECT_FALSE(f.btnMoveDown->isEnabled());
    };

    QTest::mouseClick(list, Qt::LeftButton, {}, row(1));
    TWFCategory *second = f.lstCategories->ItemCategory(1);
    EXPECT_EQ(f.txtTitle->text(), second->Title());
    EXPECT_TRUE(f.boxEdit->isEnabled());
    EXPECT_TRUE(f.btnRemove->isEnabled());
    // Up is enabled because row 1 is not the first.
    EXPECT_TRUE(f.btnMoveUp->isEnabled());
    const TFontStyles style = second->FontStyle();
    // hex() turns the icon blob into text, so it can be compared before and after.
    const QString iconSql = QString("SELECT hex(Icon) FROM Categories WHERE ID=%1").arg(second->ID);
    const QString icon = sqlValue(path, iconSql);

    // A click below the items takes the highlight away: nothing is selected, so nothing is shown or acted on.
    QTest::mouseClick(list, Qt::LeftButton, {}, below);
    ASSERT_TRUE(f.lstCategories->selectedItems().isEmpty());
    emptyAndDisabled();
    int questions = 0;
    // Watched for a short while only, so that no later test's question is answered here.
    WhenModal<TfrmRemoveCategory>(
        [&](TfrmRemoveCategory *r) {
            ++questions;
            r->btnCancel->click();
        },
        20);
    f.btnRemoveClick();
    f.itmStyleBold->trigger();
    f.IconSelectorCellClick(0, 0);
    // The 400 ms wait lets a question that was wrongly raised show itself before the count is
    // checked.
    QTest::qWait(400);
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(data.Categories()->Count(), 4);
    // Neither the bold toggle nor the icon click reached the second category.
    EXPECT_EQ(second->FontStyle(), style);
    EXPECT_EQ(sqlValue(path, iconSql), icon);

    // Clicking an item, or moving to one with the keys, shows it again.
    QTest::mouseClick(list, Qt::LeftButton, {}, row(2));
    EXPECT_EQ(f.txtTitle->text(), f.lstCategories->ItemCategory(2)->Title());
    EXPECT_TRUE(f.btnRemove->isEnabled());
    QTest::mouseClick(list, Qt::LeftButton, {}, below);
    emptyAndDisabled();
    f.lstCategories->setFocus();
    // Up from no selection selects some item; the test does not assume which one and compares with
    // whatever is selected.
    QTest::keyClick(f.lstCategories, Qt::Key_Up);
    ASSERT_EQ(f.lstCategories->selectedItems().size(), 1);
    EXPECT_EQ(f.txtTitle->text(), f.lstCategories->SelectedCategory()->Title());
    EXPECT_TRUE(f.boxEdit->isEnabled());
}

TEST_F(EditCategories, TheRemovalQuestionNamesTheCategoryAndTheLastRemovalLeavesAnEmptyPanel)
{
    generate();
    TfrmEditCategories dialog(&data, nullptr);
    TframeEditCategories &f = *dialog.frameEditCategories;
    dialog.show();
    QStringList prompts;
    // Row 0 is removed again and again until the list is empty.
    while (f.lstCategories->count() > 0) {
        f.lstCategories->setCurrentRow(0);
        const QString title = f.lstCategories->SelectedCategory()->Title();
        SCOPED_TRACE(title.toStdString());
        const int before = f.lstCategories->count();
        // A fresh watcher for each removal records the question and confirms it.
        WhenModal<TfrmRemoveCategory>([&](TfrmRemoveCategory *r) {
            prompts << r->lblPrompt->text();
            r->btnOK->click();
        });
        f.btnRemove->click();
        ASSERT_EQ(f.lstCategories->count(), before - 1);
        // After a removal nothing is selected, so Remove turns off and the title box empties.
        EXPECT_FALSE(f.btnRemove->isEnabled()) << "nothing is selected after a removal";
        EXPECT_EQ(f.txtTitle->text(), "");
    }
    ASSERT_FALSE(prompts.isEmpty());
    // The pattern needs two spaces after the period, any topic count, and one of the four
    // generated titles.
    for (const QString &prompt : prompts)
        EXPECT_TRUE(QRegularExpression("^There are \\d+ topics currently assigned to the category \"(Childhood|School|Work|Travel)\"\\.  "
                                       "What do you wish to do with them\\?$")
                        .match(prompt)
                        .hasMatch())
            << prompt.toStdString();
    EXPECT_EQ(data.Categories()->Count(), 0);
    EXPECT_FALSE(f.boxEdit->isEnabled());
    EXPECT_FALSE(f.btnRemove->isEnabled());
    EXPECT_FALSE(f.pnlSample->isVisible());
}
