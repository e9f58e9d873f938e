// The project options dialog through its controls, on projects made by the tests.
#include "workspace/dialogs/ProjectOptions.h"

#include "common/ModalDriver.h"
#include "common/ProjectGenerator.h"
#include "common/ScriptedPrompts.h"
#include "common/SqlPeek.h"
#include "store/DataFile.h"
#include "store/FlexDatesText.h"
#include "workspace/controls/FlexEdit.h"
#include "workspace/controls/StatusCategoryBoxes.h"
#include "workspace/dialogs/EditCategoriesFrame.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ProjectOptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("Story.wfst");
    }
    void TearDown() override { data.Close(); }
    void generate(THistoryType type = htFamily)
    {
        TProjectOptions options;
        options.Topics = 6;
        options.HistoryType = type;
        ASSERT_TRUE(ProjectGenerator::Generate(data, path, options));
    }
    QTemporaryDir dir;
    QString path;
    TWFDataFile data;
};

} // namespace

TEST_F(ProjectOptions, TabsAndCaptionsFollowTheHistoryType)
{
    generate(htAnotherIndividual);
    TfrmProjectOptions d(&data, nullptr);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Wrenfold Project Options");
    EXPECT_EQ(d.size(), QSize(549, 434));
    ASSERT_EQ(d.PageControl->count(), 3);
    EXPECT_EQ(d.PageControl->tabText(0), "&Names and Dates");
    EXPECT_EQ(d.PageControl->tabText(1), "&Styles");
    EXPECT_EQ(d.PageControl->tabText(2), "&Categories");
    EXPECT_EQ(d.PageControl->currentIndex(), 0);
    EXPECT_EQ(d.HistoryAboutIndex(), 1);
    EXPECT_EQ(d.boxIndiv1->title(), " Individual ");
    EXPECT_EQ(d.frameEditCategories->lstCategories->count(), 4) << "the categories tab is set up too";

    const struct {
        int item;
        const char *caption;
        bool death, second;
    } cases[] = {{0, " Myself ", false, false}, {2, " Husband ", true, true}, {1, " Individual ", true, false}};
    for (const auto &c : cases) {
        d.grpHistoryAboutItems->button(c.item)->click();
        EXPECT_EQ(d.boxIndiv1->title(), c.caption);
        EXPECT_EQ(d.txtDeathdate1->isVisibleTo(&d), c.death) << c.caption;
        EXPECT_EQ(d.lblDeathdate1->isVisibleTo(&d), c.death) << c.caption;
        EXPECT_EQ(d.boxIndiv2->isVisibleTo(&d), c.second) << c.caption;
    }
    EXPECT_EQ(d.boxIndiv2->title(), " Wife ");
}

TEST_F(ProjectOptions, SexItemsMapBothWays)
{
    EXPECT_EQ(SexToItem(0), 2);
    EXPECT_EQ(SexToItem(1), 1);
    EXPECT_EQ(SexToItem(2), 0);
    EXPECT_EQ(SexToItem(7), 0);
    generate();
    data.Config()->Sex = 0;
    data.Config()->Sex2 = 1;
    {
        TfrmProjectOptions d(&data, nullptr);
        EXPECT_EQ(d.cbxSex1->currentText(), "Male");
        EXPECT_EQ(d.cbxSex2->currentText(), "Female");
        EXPECT_EQ(d.cbxSex1->itemText(0), "Unknown");
        d.cbxSex1->setCurrentIndex(d.cbxSex1->findText("Female"));
        d.cbxSex2->setCurrentIndex(d.cbxSex2->findText("Unknown"));
        d.btnOK->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(data.Config()->Sex, 1);
    EXPECT_EQ(data.Config()->Sex2, 2);
    EXPECT_EQ(configValue(path, "Sex"), "F");
}

TEST_F(ProjectOptions, OkStoresTrimmedNamesDatesAndAChangedFontWithItsColourInOneSave)
{
    generate();
    TfrmProjectOptions d(&data, nullptr);
    d.show();
    d.txtGivenName1->setText("  Ada Mary ");
    d.txtSurname2->setText(" Lowe");
    d.txtKnownAs2->setText("Ben ");
    d.txtBirthdate1->setFocus();
    d.txtBirthdate1->selectAll();
    QTest::keyClicks(d.txtBirthdate1, "12 Jun 1948");

    // The font of the topic titles, with a colour the font dialog alone could not give.
    WhenModal<TFontColorDialog>([&](TFontColorDialog *f) {
        QFont font = f->FontPicker->currentFont();
        font.setPointSize(19);
        font.setUnderline(true);
        f->FontPicker->setCurrentFont(font);
        f->ChooseColor = [](const QColor &) { return std::optional<QColor>(QColor(0x10, 0x80, 0x20)); };
        f->btnColor->click();
        f->accept();
    });
    d.btnStylesTopicTitle->click();
    EXPECT_EQ(d.btnStylesTopicTitle->property("Tag").toInt(), 2);
    EXPECT_EQ(d.lblStyles[2]->font().pointSize(), 19);
    EXPECT_EQ(d.lblStyles[2]->palette().color(QPalette::WindowText), QColor(0x10, 0x80, 0x20));
    EXPECT_EQ(configValue(path, "GivenName"), "") << "nothing is stored before OK";
    EXPECT_NE(data.Config()->TopicTitleFont.Size, 19);

    d.btnOK->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(configValue(path, "GivenName"), "Ada Mary");
    EXPECT_EQ(configValue(path, "Surname2"), "Lowe");
    EXPECT_EQ(configValue(path, "KnownAs2"), "Ben");
    EXPECT_EQ(data.Config()->Birthdate, MakeFlexDate(1948, 6, 12));
    EXPECT_EQ(data.Config()->TopicTitleFont.Size, 19);
    EXPECT_TRUE(data.Config()->TopicTitleFont.Style.testFlag(fsUnderline));
    EXPECT_EQ(data.Config()->TopicTitleFont.Color, TColor(0x208010));
    // What reached the file reads back the same.
    data.Close();
    data.Open(path);
    EXPECT_EQ(data.Config()->TopicTitleFont.Color, TColor(0x208010));
    EXPECT_EQ(data.Config()->TopicTitleFont.Size, 19);
    EXPECT_EQ(data.Config()->GivenName, "Ada Mary");
}

TEST_F(ProjectOptions, TheHistoryTypeClearsWhatItDoesNotUseEvenWhenTyped)
{
    generate(htFamily);
    TfrmProjectOptions d(&data, nullptr);
    d.txtGivenName2->setText("Typed");
    d.grpHistoryAboutItems->button(0)->click();
    d.btnOK->click();
    EXPECT_EQ(data.Config()->HistoryType, htMyself);
    EXPECT_TRUE(data.Config()->GivenName2.isEmpty());
    EXPECT_EQ(data.Config()->Deathdate.Year, 0);
}

TEST_F(ProjectOptions, CancelStoresNothingOfTheFirstTabsButTheCategoryOrder)
{
    generate();
    const QString before = configValue(path, "GivenName");
    {
        TfrmProjectOptions d(&data, nullptr);
        d.txtGivenName1->setText("Changed");
        d.grpHistoryAboutItems->button(0)->click();
        WhenModal<TFontColorDialog>([](TFontColorDialog *f) {
            QFont font = f->FontPicker->currentFont();
            font.setPointSize(30);
            f->FontPicker->setCurrentFont(font);
            f->accept();
        });
        d.btnStylesDocumentTitle->click();
        TframeEditCategories &f = *d.frameEditCategories;
        f.lstCategories->setCurrentRow(3);
        f.btnMoveUpClick();
        d.btnCancel->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    EXPECT_EQ(data.Config()->GivenName, before);
    EXPECT_EQ(data.Config()->HistoryType, htFamily);
    EXPECT_NE(data.Config()->DocumentTitleFont.Size, 30);
    EXPECT_EQ(sqlColumn(path, "SELECT Title FROM Categories ORDER BY CatOrder"),
              QStringList({"Childhood", "School", "Travel", "Work"}));
}

TEST_F(ProjectOptions, AFailedSaveSaysSoKeepsTheDialogOpenAndMemoryAsItWas)
{
    generate();
    // Every category numbered already, so closing has no order to write into the failing file.
    for (int i = 0; i < data.Categories()->Count(); ++i)
        if (data.Categories()->GetCategory(i)->CatOrder() == 0)
            data.Categories()->GetCategory(i)->SetCatOrder(4);
    ScriptedPrompts prompts;
    TfrmProjectOptions d(&data, nullptr);
    d.show();
    d.txtSurname1->setText("Lost");
    data.Database()->Close(); // every write fails from here on
    d.btnOK->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(prompts.asked, QStringList({"The project options could not be stored."}));
    EXPECT_TRUE(data.Config()->Surname.isEmpty());
    d.btnCancel->click();
    EXPECT_FALSE(d.isVisible());
}

TEST_F(ProjectOptions, AFontLeftAloneInTheDialogKeepsItsNameAndStyle)
{
    generate();
    const TWFFont before = data.Config()->TopicTitleFont; // a bold font the system may not have
    ASSERT_TRUE(before.Style.testFlag(fsBold));
    TfrmProjectOptions d(&data, nullptr);
    bool boldShown = false;
    WhenModal<TFontColorDialog>([&](TFontColorDialog *f) {
        boldShown = f->FontPicker->currentFont().bold();
        f->accept();
    });
    d.btnStylesTopicTitle->click();
    d.btnOK->click();
    EXPECT_TRUE(boldShown);
    EXPECT_EQ(data.Config()->TopicTitleFont, before);
}

// The date boxes show the long date with its weekday: the longest of them is read whole, without
// scrolling, in both boxes of a family, and nothing of the boxes is cut off by the page.
TEST_F(ProjectOptions, TheLongestDatesFitTheirBoxes)
{
    generate(htFamily);
    // Wednesday and September are the longest names; a qualifier comes before the date.
    const TFlexDate dates[] = {MakeFlexDate(1953, 9, 30), MakeFlexDate(1953, 9, 30, fmCalculated),
                               MakeFlexDate(1953, 9, 30, fmEstimated), MakeFlexDate(1953, 9, 30, fmAbout)};
    TWFConfig &c = *data.Config();
    for (const TFlexDate &date : dates) {
        c.Birthdate = c.Deathdate = c.Birthdate2 = c.Deathdate2 = date;
        const QString text = FlexDateToText(date, true, true);
        SCOPED_TRACE(text.toStdString());
        for (const int type : {htFamily, htAnotherIndividual}) {
            c.HistoryType = THistoryType(type);
            TfrmProjectOptions d(&data, nullptr);
            d.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, 60000));
            EXPECT_EQ(d.size(), QSize(549, 434));
            // The page holds its controls at their least size: none is squeezed over another.
            EXPECT_LE(d.pageNamesAndDates->layout()->minimumSize().height(), d.pageNamesAndDates->height());
            for (TFlexEdit *box : {d.txtBirthdate1, d.txtDeathdate1, d.txtBirthdate2, d.txtDeathdate2}) {
                if (!box->isVisible())
                    continue;
                SCOPED_TRACE(box->objectName().toStdString());
                ASSERT_EQ(box->text(), text);
                // What a line edit keeps around its text: the frame, two pixels each side and its margins.
                const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
                const QMargins margins = box->textMargins();
                const int needed = box->fontMetrics().horizontalAdvance(text) + 2 * frame + 4 + margins.left() +
                                   margins.right();
                EXPECT_GE(box->width(), needed);
                const QRect onPage(box->mapTo(d.pageNamesAndDates, QPoint(0, 0)), box->size());
                EXPECT_TRUE(d.pageNamesAndDates->rect().contains(onPage));
            }
        }
    }
}
