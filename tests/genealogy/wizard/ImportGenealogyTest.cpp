// The genealogy import wizard driven through its widgets over GEDCOM files written here, and the rules
// behind its lists.

#include "common/WizardPages.h"
#include "common/RecordingTopicList.h"
#include "common/GenFiles.h"
#include "common/GenLoadWatch.h"
#include "common/GenealogyFiles.h"
#include "common/HeapInUse.h"
#include "common/JetWriter.h"
#include "common/ModalDriver.h"
#include "common/ProjectGenerator.h"
#include "common/ScriptedPrompts.h"
#include "common/TestFiles.h"
#include "genealogy/ImportGenealogyRelations.h"
#include "genealogy/LegacyReader.h"
#include "genealogy/wizard/ImportGenealogy.h"
#include "store/Categories.h"
#include "store/Errors.h"
#include "store/Topics.h"
#include "workspace/app/ErrorMessage.h"
#include "workspace/app/FreeMemory.h"
#include "workspace/app/TopicListOps.h"
#include "workspace/controls/FindFiles.h"
#include "workspace/controls/FindFilesDlg.h"
#include "workspace/controls/FlexEdit.h"
#include "workspace/controls/StatusCategoryBoxes.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <gtest/gtest.h>

#include <random>

namespace {

// A small family: John Paul Smith (1900-) married Mary Jones (1905-1990) twice and has a daughter Ann;
// his parents Adam and Eve; a family of John's without a wife; strangers Zed Nobody, Joe Smithson and
// Jim Smith; Pat Other of unknown sex married to Sam Other; Kim Nodate without any event.
const char *const FamilyGedcom = R"(0 HEAD
1 CHAR UTF-8
0 @I1@ INDI
1 NAME John Paul /Smith/
1 SEX M
1 BIRT
2 DATE 1900
1 OCCU Farmer
2 DATE 1920
2 PLAC Springfield
2 NOTE Worked the family farm.
0 @I2@ INDI
1 NAME Mary /Jones/
1 SEX F
1 BIRT
2 DATE 1905
1 DEAT
2 DATE 1990
0 @I3@ INDI
1 NAME Ann /Smith/
1 SEX F
1 BIRT
2 DATE 1930
0 @I4@ INDI
1 NAME Adam /Smith/
1 SEX M
1 BIRT
2 DATE 1870
1 DEAT
2 DATE 1940
0 @I5@ INDI
1 NAME Eve /Brown/
1 SEX F
0 @I6@ INDI
1 NAME Zed /Nobody/
1 SEX M
1 BIRT
2 DATE 1800
0 @I7@ INDI
1 NAME Joe /Smithson/
1 SEX M
0 @I8@ INDI
1 NAME Jim /Smith/
1 SEX M
1 BIRT
2 DATE 1950
0 @I9@ INDI
1 NAME Pat /Other/
0 @I10@ INDI
1 NAME Sam /Other/
1 SEX M
1 BIRT
2 DATE 1910
1 DEAT
2 DATE 1980
0 @I11@ INDI
1 NAME Kim /Nodate/
1 SEX M
1 RESI
0 @F1@ FAM
1 HUSB @I1@
1 WIFE @I2@
1 CHIL @I3@
1 MARR
2 DATE 1925
0 @F2@ FAM
1 HUSB @I1@
1 WIFE @I2@
1 MARR
2 DATE 1950
0 @F3@ FAM
1 HUSB @I4@
1 WIFE @I5@
1 CHIL @I1@
0 @F4@ FAM
1 HUSB @I1@
0 @F5@ FAM
1 HUSB @I10@
1 WIFE @I9@
0 TRLR
)";

// A reader whose read raises: an error that escapes a load.
class TThrowingReader : public TGenReader
{
public:
    using TGenReader::TGenReader;
    bool Read(const QString &) override { throw EWFError(QStringLiteral("The test reader broke.")); }
};

// Puts a throwing reader in the registry under name, once per run: the registry keeps its entries
// for the life of the program.
void registerThrowingReader(const QString &name, const QString &description, const QString &ext)
{
    static QSet<QString> registered;
    if (registered.contains(name))
        return;
    registered.insert(name);
    RegisterGenReader(name, description, ext, QStringLiteral("*.") + ext, QString(), GenReaderClass<TThrowingReader>());
}

class ImportWizardTest : public ::testing::Test
{
public:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        owned.reset();
        form = nullptr;
        df.Close();
    }

    void makeProject(THistoryType type = htAnotherIndividual, bool dates = true)
    {
        TProjectOptions options;
        options.Topics = 0;
        options.HistoryType = type;
        if (!dates) {
            options.Birthdate = {};
            options.Deathdate = {};
            options.Birthdate2 = {};
        }
        projectFile = dir.filePath(QStringLiteral("project.wfst"));
        ASSERT_TRUE(ProjectGenerator::Generate(df, projectFile, options));
    }

    QString writeGed(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }

    void open()
    {
        owned = std::make_unique<TfrmImportGenealogy>(&df);
        form = owned.get();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form, 60000));
        form->activateWindow();
        QApplication::processEvents();
    }

    TlxWizardCustomPage *active() const { return form->pnlWizard->ActivePage(); }
    TlxWizardButton *button(TlxWizardButtonKind kind) const { return form->pnlWizard->Buttons[kind]; }
    bool nextEnabled() const { return button(bkNext)->isVisible() && button(bkNext)->isEnabled(); }
    void press(TlxWizardButtonKind kind) { QTest::mouseClick(button(kind), Qt::LeftButton); }
    void next() { press(bkNext); }
    // Clicks a radio button or check box on its indicator (a button stretched by its layout only
    // takes clicks on its indicator and text).
    static void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2)); }
    void back() { press(bkBack); }

    void chooseType(const QString &name)
    {
        const QList<QListWidgetItem *> items = form->lstFileType->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << qPrintable(name);
        form->lstFileType->setCurrentItem(items.first());
    }

    // From the welcome page to the subject page with the file loaded.
    void load(const QString &path, const QString &type = QStringLiteral("GEDCOM File"))
    {
        ASSERT_EQ(active(), form->pageWelcome);
        next();
        loadFromFileType(path, type);
    }
    // From the file-type page on: the program, the file name, and on to the subject page.
    void loadFromFileType(const QString &path, const QString &type = QStringLiteral("GEDCOM File"))
    {
        ASSERT_EQ(active(), form->pageFileType);
        chooseType(type);
        ASSERT_TRUE(nextEnabled());
        next();
        ASSERT_EQ(active(), form->pageFileName);
        form->txtFileName->setText(path);
        ASSERT_TRUE(nextEnabled());
        next();
    }

    // Focuses the row of a person in a person list.
    static bool focusPerson(TGenTreeView *list, const QString &surname, const QString &given)
    {
        auto *model = static_cast<TGenPersonListModel *>(list->model());
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->Key(row).Surname == surname && model->Key(row).GivenNames == given) {
                list->setCurrentIndex(model->index(row, 0));
                return true;
            }
        return false;
    }

    void chooseSubject(const QString &surname, const QString &given)
    {
        ASSERT_EQ(active(), form->pageIndiv);
        ASSERT_TRUE(focusPerson(form->lstIndiv, surname, given));
        ASSERT_TRUE(nextEnabled());
        next();
    }

    // Presses Next until the page is reached (at most 12 times).
    void nextUntil(TlxWizardCustomPage *page)
    {
        for (int i = 0; i < 12 && active() != page && form->isVisible(); ++i)
            next();
        ASSERT_EQ(active(), page);
    }

    QModelIndex groupIndex(int code) const { return form->RelativesModel->index(code, 0); }

    QTemporaryDir dir;
    QString projectFile;
    TWFDataFile df;
    ScriptedPrompts prompts{QMessageBox::Yes};
    std::unique_ptr<TfrmImportGenealogy> owned;
    TfrmImportGenealogy *form = nullptr;
};

// ---------------------------------------------------------------------------------------------------
// Pages

TEST_F(ImportWizardTest, PagesInOrderWithTheirTextsAndStartStates)
{
    makeProject();
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Import Genealogy"));
    const TlxWizardPageList &pages = form->pnlWizard->Pages();
    const QStringList titles = {"Import Genealogy", "Genealogy Software", "Filename", "Loading Genealogy File",
                                "Subject of History", "Spouse", "Relatives", "Events", "Time Span", "Category",
                                "Ready to Import", "Importing Genealogy"};
    ASSERT_EQ(pages.Count(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(pages[i]->Title(), titles[i]) << i;
    EXPECT_EQ(form->pageFinish->NextButtonCaption(), QStringLiteral("&Import"));
    EXPECT_EQ(form->pageLoadFile->Status(), QStringLiteral("Loading Genealogy File"));
    EXPECT_EQ(form->pageProcess->Status(), QStringLiteral("Importing Genealogy"));
    EXPECT_TRUE(form->radTimeLifeSpan->isChecked());
    EXPECT_FALSE(form->chkTimeNoDates->isChecked());
    EXPECT_TRUE(form->radCategoryNew->isChecked());
    EXPECT_EQ(form->btnRelativesSelectAll->property("tag").toInt(), 0);
    EXPECT_EQ(form->btnRelativesUnselectAll->property("tag").toInt(), 1);
    EXPECT_EQ(form->lstCategoryExisting->item(form->lstCategoryExisting->count() - 1)->text(), QStringLiteral("Unfiled"));
    EXPECT_FALSE(form->pageSpouse->PageEnabled()) << "a history of one person has no spouse page";

    // Person lists: four columns, the first two at their widths, movable; the check trees have no header.
    EXPECT_EQ(form->IndivModel->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Given Names"));
    EXPECT_EQ(form->lstIndiv->header()->sectionSize(0), 120);
    EXPECT_EQ(form->lstIndiv->header()->sectionSize(1), 170);
    EXPECT_TRUE(form->lstSpouse->header()->sectionsMovable());
    EXPECT_TRUE(form->lstRelatives->isHeaderHidden());
    EXPECT_EQ(form->lstEvents->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(ImportWizardTest, EachProgramItemCarriesItsOwnRegistryEntry)
{
    // A lower-case name is last in the registry's ordinal order but not in the list's own sort, so
    // an item's position says nothing about its entry.
    registerThrowingReader(QStringLiteral("an example program"), QStringLiteral("Example Files"), QStringLiteral("exa"));
    makeProject();
    open();
    QStringList names;
    for (int i = 0; i < form->lstFileType->count(); ++i) {
        QListWidgetItem *item = form->lstFileType->item(i);
        names << item->text();
        form->lstFileType->setCurrentItem(item);
        ASSERT_NE(form->SelectedReader(), nullptr);
        EXPECT_EQ(form->SelectedReader()->Name, item->text());
    }
    for (const char *name : {"GEDCOM File", "Tindlewick", "PAF 5", "Legacy", "Family Tree Maker"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(names.size(), GenReaders().Count());
    form->lstFileType->setCurrentItem(form->lstFileType->findItems(QStringLiteral("an example program"), Qt::MatchExactly).value(0));
    EXPECT_EQ(form->dlgFileNameSearch->SearchMasks, QStringLiteral("*.exa"));
}

// ---------------------------------------------------------------------------------------------------
// Choosing the file

TEST_F(ImportWizardTest, NextNeedsAProgramAndAFileThatExists)
{
    makeProject();
    open();
    next();
    EXPECT_FALSE(nextEnabled());
    chooseType(QStringLiteral("GEDCOM File"));
    EXPECT_TRUE(nextEnabled());
    next();
    EXPECT_FALSE(nextEnabled());
    form->txtFileName->setText(dir.filePath(QStringLiteral("missing.ged")));
    EXPECT_FALSE(nextEnabled());
    form->txtFileName->setText(dir.path());
    EXPECT_FALSE(nextEnabled()) << "a folder is not a file";
    form->txtFileName->setText(writeGed(QStringLiteral("family.ged"), FamilyGedcom));
    EXPECT_TRUE(nextEnabled());
}

TEST_F(ImportWizardTest, BrowseOffersUpperCaseExtensionsAndFillsTheName)
{
    makeProject();
    open();
    next();
    chooseType(QStringLiteral("GEDCOM File"));
    next();
    const QString path = writeGed(QStringLiteral("FAMILY.GED"), FamilyGedcom);
    prompts.fileNames << path;
    QTest::mouseClick(form->btnFileName, Qt::LeftButton);
    EXPECT_EQ(form->txtFileName->text(), path);
    EXPECT_EQ(form->txtFileName->cursorPosition(), path.size());
    ASSERT_FALSE(prompts.dialogs.isEmpty());
    EXPECT_EQ(prompts.dialogs.last().Title, QStringLiteral("Import GEDCOM Files"));
    EXPECT_EQ(prompts.dialogs.last().DefaultExt, QStringLiteral("ged"));
    EXPECT_TRUE(prompts.dialogs.last().FileMustExist);
    const QString filter = UiPrompts::QtNameFilters(prompts.dialogs.last().Filter).value(0);
    // Qt's form: "Description (mask mask ...)".
    const QRegularExpression shape(QStringLiteral("^(.*) \\((.*)\\)$"));
    const QRegularExpressionMatch m = shape.match(filter);
    ASSERT_TRUE(m.hasMatch()) << qPrintable(filter);
    EXPECT_EQ(m.captured(1), QStringLiteral("GEDCOM Files"));
    for (const char *name : {"file.ged", "FILE.GED"}) {
        bool offered = false;
        for (const QString &mask : m.captured(2).split(QLatin1Char(' ')))
            offered |= QRegularExpression(QRegularExpression::wildcardToRegularExpression(mask)).match(QString::fromLatin1(name)).hasMatch();
        EXPECT_TRUE(offered) << name << " with " << qPrintable(filter);
    }
    // A cancelled dialog leaves the name alone.
    QTest::mouseClick(form->btnFileName, Qt::LeftButton);
    EXPECT_EQ(form->txtFileName->text(), path);
}

TEST_F(ImportWizardTest, BrowseGivesTheOpenDialogTheReadersDefaultExtension)
{
    makeProject();
    open();
    next();
    const struct {
        const char *Program, *Ext;
    } cases[] = {{"GEDCOM File", "ged"}, {"Tindlewick", "twgc"}, {"Family Tree Maker", "ftw"}};
    for (const auto &c : cases) {
        chooseType(QString::fromLatin1(c.Program));
        next();
        // A name chosen without an extension comes back with the reader's own.
        prompts.fileNames << dir.filePath(QStringLiteral("family"));
        QTest::mouseClick(form->btnFileName, Qt::LeftButton);
        ASSERT_FALSE(prompts.dialogs.isEmpty());
        EXPECT_EQ(prompts.dialogs.last().DefaultExt, QString::fromLatin1(c.Ext)) << c.Program;
        EXPECT_EQ(form->txtFileName->text(), dir.filePath(QStringLiteral("family.") + QString::fromLatin1(c.Ext)))
            << c.Program;
        back();
    }
}

TEST_F(ImportWizardTest, SearchLooksForTheDefaultExtensionOnly)
{
    makeProject();
    open();
    next();
    const struct {
        const char *Program, *Mask, *Title;
    } cases[] = {
        {"Tindlewick", "*.twgc", "Search for Tindlewick Files"},
        {"Family Tree Maker", "*.ftw", "Search for Family Tree Maker Files"},
        {"GEDCOM File", "*.ged", "Search for GEDCOM Files"},
    };
    for (const auto &c : cases) {
        chooseType(QString::fromLatin1(c.Program));
        EXPECT_EQ(form->dlgFileNameSearch->SearchMasks, QString::fromLatin1(c.Mask)) << c.Program;
        EXPECT_EQ(form->dlgFileNameSearch->Title, QString::fromLatin1(c.Title)) << c.Program;
        EXPECT_EQ(form->dlgFileNameSearch->OKButtonText, QStringLiteral("&OK"));
    }

    // A search over a folder that holds one GEDCOM file among others fills in that file.
    next();
    const QString path = writeGed(QStringLiteral("found.ged"), FamilyGedcom);
    writeGed(QStringLiteral("other.txt"), "x");
    form->dlgFileNameSearch->SearchRoots = {dir.path()};
    WhenModal<TlxFindFilesForm>([](TlxFindFilesForm *search) {
        EXPECT_TRUE(QTest::qWaitFor(
            [search] { return search->FindFiles->Results()->Count() > 0 && !search->FindFiles->Searching(); }, 60000))
            << "the search finds something and ends";
        if (search->FindFiles->Results()->Count() == 1)
            search->FindFiles->lstFiles->setCurrentIndex(search->FindFiles->lstFiles->model()->index(0, 0));
        search->btnOK->click();
    });
    QTest::mouseClick(form->btnFileNameSearch, Qt::LeftButton);
    EXPECT_EQ(form->txtFileName->text(), path);
    EXPECT_TRUE(nextEnabled());
}

// ---------------------------------------------------------------------------------------------------
// Loading and reloading

TEST_F(ImportWizardTest, LoadListsEveryoneSortedAndDisablesItself)
{
    makeProject();
    open();
    load(writeGed(QStringLiteral("family.ged"), FamilyGedcom));
    ASSERT_EQ(active(), form->pageIndiv);
    EXPECT_FALSE(form->pageLoadFile->PageEnabled());
    EXPECT_FALSE(nextEnabled()) << "no row is focused yet";
    ASSERT_EQ(form->IndivModel->rowCount(), 11);
    QStringList order;
    for (int row = 0; row < form->IndivModel->rowCount(); ++row)
        order << form->IndivModel->Key(row).Surname + QLatin1Char(' ') + form->IndivModel->Key(row).GivenNames;
    EXPECT_EQ(order, QStringList({"Brown Eve", "Jones Mary", "Nobody Zed", "Nodate Kim", "Other Pat", "Other Sam",
                                  "Smith Adam", "Smith Ann", "Smith Jim", "Smith John Paul", "Smithson Joe"}));
    // Cells and colours: years only, blue men, red women, unknown sex in the normal colour.
    const int john = 9;
    EXPECT_EQ(form->IndivModel->index(john, 2).data().toString(), QStringLiteral("1900"));
    EXPECT_EQ(form->IndivModel->index(john, 3).data().toString(), QString());
    EXPECT_EQ(form->IndivModel->index(john, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0x33, 0x99));
    EXPECT_EQ(form->IndivModel->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0x99, 0, 0));
    EXPECT_FALSE(form->IndivModel->index(4, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(form->pageLoadFile->Status(), QStringLiteral("Preparing List of Individuals"));
}

TEST_F(ImportWizardTest, SameFileAndProgramKeepsTheChoicesAnotherProgramReloads)
{
    makeProject();
    open();
    const QString path = writeGed(QStringLiteral("family.ged"), FamilyGedcom);
    load(path);
    chooseSubject(QStringLiteral("Smith"), QStringLiteral("John Paul"));
    ASSERT_EQ(active(), form->pageRelatives);
    // Uncheck Ann (a child) by hand.
    const QModelIndex children = groupIndex(RelationSelf + 2);
    ASSERT_EQ(form->RelativesModel->rowCount(children), 1);
    form->RelativesModel->setData(form->RelativesModel->index(0, 0, children), Qt::Unchecked, Qt::CheckStateRole);
    TGenIndiv *subject = form->Subject;

    // Back to the file name and on again: no reload, the subject and the check mark stay.
    back();
    back();
    ASSERT_EQ(active(), form->pageFileName);
    next();
    ASSERT_EQ(active(), form->pageIndiv);
    EXPECT_EQ(form->Subject, subject);
    EXPECT_EQ(form->IndivModel->Person(form->lstIndiv->currentIndex().row()), subject);
    next();
    ASSERT_EQ(active(), form->pageRelatives);
    EXPECT_EQ(form->RelativesModel->index(0, 0, groupIndex(2)).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // The wrong program for the file: it is read with that program, which fails and says so, and
    // the user is back at the file name.
    back();
    back();
    back();
    ASSERT_EQ(active(), form->pageFileType);
    chooseType(QStringLiteral("PAF 5"));
    next();
    form->txtFileName->setText(path);
    const qsizetype asked = prompts.asked.size();
    next();
    ASSERT_EQ(active(), form->pageFileName);
    EXPECT_GT(prompts.asked.size(), asked) << "the reader's failure is shown";
    EXPECT_EQ(form->IndivModel->rowCount(), 0);
    EXPECT_EQ(form->Subject, nullptr);
    EXPECT_TRUE(nextEnabled());

    // The right program again, same file name: it is read again and the people are back.
    back();
    loadFromFileType(path);
    ASSERT_EQ(active(), form->pageIndiv);
    EXPECT_EQ(form->IndivModel->rowCount(), 11);
}

TEST_F(ImportWizardTest, AnErrorThatEscapesALoadReturnsToTheFileName)
{
    registerThrowingReader(QStringLiteral("Broken Test Program"), QStringLiteral("Broken Files"), QStringLiteral("brk"));
    makeProject();
    open();
    const QString path = writeGed(QStringLiteral("family.ged"), FamilyGedcom);
    bool errorShown = false;
    WhenModal<TfrmErrorMessage>([&errorShown](TfrmErrorMessage *box) {
        errorShown = box->lblErrorMessage->text().contains(QStringLiteral("The test reader broke."));
        box->reject();
    });
    load(path, QStringLiteral("Broken Test Program"));
    EXPECT_TRUE(errorShown);
    ASSERT_EQ(active(), form->pageFileName);
    EXPECT_TRUE(nextEnabled());
    EXPECT_TRUE(button(bkBack)->isEnabled());

    // The same file with a working program loads.
    back();
    loadFromFileType(path);
    ASSERT_EQ(active(), form->pageIndiv);
    EXPECT_EQ(form->IndivModel->rowCount(), 11);
}

// A file the chosen program cannot read, and from which nothing was loaded, gets the reader's message
// and the user is back on the file page, not on an empty list with nothing to choose.
TEST_F(ImportWizardTest, AFileTheProgramCannotReadReturnsToTheFileName)
{
    makeProject();
    open();
    const QString notFtm = QStringLiteral("This does not appear to be a valid Family Tree Maker database.");
    const std::pair<const char *, QByteArray> cases[] = {
        {"workbook.ftw", GenFiles::compoundFile({{"Workbook", QByteArray(5000, '\x09')}})},
        {"zipped.fbk", QByteArrayLiteral("PK\x03\x04 a zipped backup")},
    };
    ASSERT_EQ(active(), form->pageWelcome);
    next();
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        prompts.asked.clear();
        loadFromFileType(writeGed(QString::fromLatin1(name), bytes), QStringLiteral("Family Tree Maker"));
        EXPECT_EQ(prompts.asked, QStringList{notFtm});
        ASSERT_EQ(active(), form->pageFileName);
        EXPECT_TRUE(nextEnabled());
        back();
    }
    // The right file then loads.
    loadFromFileType(writeGed(QStringLiteral("family.ged"), FamilyGedcom));
    ASSERT_EQ(active(), form->pageIndiv);
    EXPECT_EQ(form->IndivModel->rowCount(), 11);
}

// A file from which no one was read is no success with any program: the reader's message names the file
// and why, and the user is back on the file page instead of an empty person list.
TEST_F(ImportWizardTest, AFileThatGivesNoOneReturnsToTheFileName)
{
    makeProject();
    open();
    const QString twg = writeGed(QStringLiteral("family.twg"), QByteArray());
    const QString twgc = dir.filePath(QStringLiteral("places.twgc"));
    GenFiles::TwgcDatabase placesOnly;
    placesOnly.Places = {{{GenFiles::TwgcDatabase::I(1), GenFiles::TwgcDatabase::I(0),
                           GenFiles::TwgcDatabase::T("Provo"), GenFiles::TwgcDatabase::I(0),
                           GenFiles::TwgcDatabase::I(0)}}};
    placesOnly.write(twgc);
    const struct {
        const char *program;
        QString path;
        QString message;
    } cases[] = {
        {"Tindlewick", twg,
         QStringLiteral("The file \"%1\" holds no people: the table files family_P.dbf, family_T.dbf, family_I.dbf, "
                        "family_F.dbf, family_C.dbf and family_E.dbf are not beside it.")
             .arg(twg)},
        {"Tindlewick", twgc, QStringLiteral("The file \"%1\" holds no people.").arg(twgc)},
        {"GEDCOM File", writeGed(QStringLiteral("families.ged"), "0 HEAD\n0 @F1@ FAM\n1 MARR\n2 DATE 1900\n0 TRLR\n"),
         QStringLiteral("The file \"%1\" holds no people.").arg(dir.filePath(QStringLiteral("families.ged")))},
        {"Family Tree Maker", writeGed(QStringLiteral("empty.ftw"), GenFiles::FtmFile().bytes()),
         QStringLiteral("The file \"%1\" holds no people.").arg(dir.filePath(QStringLiteral("empty.ftw")))},
    };
    ASSERT_EQ(active(), form->pageWelcome);
    next();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        prompts.asked.clear();
        loadFromFileType(c.path, QString::fromLatin1(c.program));
        EXPECT_EQ(prompts.asked, QStringList{c.message});
        ASSERT_EQ(active(), form->pageFileName);
        EXPECT_EQ(form->IndivModel->rowCount(), 0);
        EXPECT_TRUE(nextEnabled());
        back();
    }
    // A file with people then loads.
    loadFromFileType(writeGed(QStringLiteral("family.ged"), FamilyGedcom));
    ASSERT_EQ(active(), form->pageIndiv);
    EXPECT_EQ(form->IndivModel->rowCount(), 11);
}

// Cancel while a Legacy file loads stops the helper and returns to the file name without a message;
// closing the window meanwhile does the same and leaves the form open.
TEST_F(ImportWizardTest, CancelWhileLoadingStopsTheLoad)
{
    makeProject();
    open();
    const QString finished = dir.filePath(QStringLiteral("finished"));
    ASSERT_TRUE(GenFiles::WriteTricklingJetHelper(dir.filePath(QStringLiteral("trickle")), finished));
    TJetRowSource::HelperOverride = dir.filePath(QStringLiteral("trickle"));
    const auto restore = qScopeGuard([] { TJetRowSource::HelperOverride.clear(); });
    // The helper stands in for the reading: the file needs only to start as a Jet database does.
    QByteArray jet(JetWriter::PageSize, '\0');
    jet[1] = '\x01';
    jet.replace(4, 15, "Standard Jet DB");
    const QString path = writeGed(QStringLiteral("family.fdb"), jet);
    ASSERT_EQ(active(), form->pageWelcome);
    next();
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"Cancel", [this] { press(bkCancel); }},
        {"the close box", [this] { form->close(); }},
    };
    for (const auto &[what, stop] : ways) {
        SCOPED_TRACE(what);
        prompts.asked.clear();
        bool stopped = false;
        QTimer::singleShot(700, form, [&, stop = stop] {
            stopped = active() == form->pageLoadFile;
            stop();
        });
        loadFromFileType(path, QStringLiteral("Legacy"));
        EXPECT_TRUE(stopped);
        ASSERT_EQ(active(), form->pageFileName);
        EXPECT_TRUE(prompts.asked.isEmpty());
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(QFileInfo::exists(finished)) << "the helper ran to its end";
        back();
    }
}

// The user's mouse as the window system hands it over: through the window, so that Qt makes a double
// click of two presses close together as it does for the real mouse, and queued, so that the wizard
// sees it when it next looks at its events. Times are the events' own, in milliseconds.
class TQueuedMouse
{
public:
    explicit TQueuedMouse(QWidget *target) : FTarget(target) {}
    void press(ulong at) { queue(QEvent::MouseButtonPress, Qt::LeftButton, at); }
    void release(ulong at) { queue(QEvent::MouseButtonRelease, Qt::NoButton, at); }
    // A time far from any of the test library's own clicks.
    static ulong now() { return FClock += 10000; }

private:
    void queue(QEvent::Type type, Qt::MouseButtons state, ulong at)
    {
        QPointer<QWidget> target(FTarget);
        QMetaObject::invokeMethod(
            qApp,
            [target, type, state, at] {
                if (!target)
                    return;
                QWindow *window = target->window()->windowHandle();
                const QPointF local = target->mapTo(target->window(), target->rect().center());
                qt_handleMouseEvent(window, local, window->mapToGlobal(local.toPoint()), state, Qt::LeftButton, type,
                                    Qt::NoModifier, int(at));
            },
            Qt::QueuedConnection);
    }
    QWidget *FTarget;
    static inline ulong FClock = 100000000;
};

// Cancel, clicked, double-clicked or pressed by Esc at every step of a GEDCOM load, while the person list
// is built and when it is complete, stops the load: no step begins after the press, the reader stops at
// the end of the piece of work it was doing (at most one progress report after the press), and the wizard
// is back on the file name, which has the focus, without a question, holding nothing of the load. The
// release of the press and the second click of a double click are part of the same gesture, also when they
// come once the file name is back; a click on Cancel made later asks as always.
TEST_F(ImportWizardTest, CancelAtEveryStepOfALoadReturnsToTheFileName)
{
    makeProject();
    open();
    const QString path = writeGed(QStringLiteral("large.ged"), genfiles::GeneratedGedcom(genfiles::BenchTree(3000)));
    ASSERT_EQ(active(), form->pageWelcome);
    next();
    enum Way { Click, Esc, DoubleClick, DoubleClickWithinTheLoad };
    const char *const wayNames[] = {"clicked and released late", "Esc", "double-clicked",
                                    "double-clicked within the load"};
    TQueuedMouse mouse(button(bkCancel));
    for (const QString &moment : GedcomLoadMoments()) {
        for (const Way way : {Click, Esc, DoubleClick, DoubleClickWithinTheLoad}) {
            SCOPED_TRACE(moment.toStdString() + ", " + wayNames[way]);
            prompts.asked.clear();
            const long long heapBefore = HeapInUseBytes();
            const ulong at = TQueuedMouse::now();
            TLoadWatch watch(form, moment, [&] {
                if (way == Esc) {
                    QMetaObject::invokeMethod(
                        form, [this] { QTest::keyClick(form, Qt::Key_Escape); }, Qt::QueuedConnection);
                    return;
                }
                mouse.press(at);
                if (way == Click)
                    return; // held down until the file name is back
                mouse.release(at + 60);
                if (way == DoubleClickWithinTheLoad) {
                    mouse.press(at + 120);
                    mouse.release(at + 180);
                }
            });
            loadFromFileType(path);
            if (way == Click)
                mouse.release(at + 500);
            if (way == DoubleClick) {
                mouse.press(at + 120);
                mouse.release(at + 180);
            }
            QApplication::processEvents();
            ASSERT_TRUE(watch.Fired) << "the load never reached the moment";
            ASSERT_EQ(active(), form->pageFileName);
            EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join(u'|').toStdString();
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(watch.StatusesAfter.isEmpty()) << "began after the press: "
                                                       << watch.StatusesAfter.join(u'|').toStdString();
            EXPECT_EQ(form->pageLoadFile->Status(), watch.StepAtFire) << "the wizard began a step after the press";
            EXPECT_LE(watch.ProgressAfter, 1) << "the reader went on past the piece it was doing";
            EXPECT_EQ(form->IndivModel->rowCount(), 0);
            EXPECT_TRUE(nextEnabled());
            EXPECT_EQ(form->focusWidget(), form->txtFileName) << "Enter would not load again";
            // Nothing of the stopped load is kept for the next one.
            EXPECT_EQ(form->Database->Individuals.Count(), 0);
            EXPECT_EQ(form->Database->Events.Count(), 0);
            EXPECT_LT(HeapInUseBytes() - heapBefore, 2 << 20)
                << "before the load " << heapBefore << " bytes in use, after the stop " << HeapInUseBytes();
            back();
        }
    }

    // A click on Cancel that is no part of a double click asks whether to close the wizard.
    next();
    ASSERT_EQ(active(), form->pageFileName);
    prompts.asked.clear();
    prompts.answers = {QMessageBox::No};
    const ulong later = TQueuedMouse::now();
    mouse.press(later);
    mouse.release(later + 60);
    QApplication::processEvents();
    EXPECT_EQ(prompts.asked, QStringList{form->ClosePrompt});
    EXPECT_TRUE(form->isVisible());
}

// Each load starts on the loading page's first step, painted before an earlier load is freed: the page
// does not show where the earlier load ended while the user waits for its memory to go.
TEST_F(ImportWizardTest, EachLoadShowsTheLoadingPageFromItsStart)
{
    makeProject();
    open();
    const QString first = writeGed(QStringLiteral("first.ged"), FamilyGedcom);
    const QString second = writeGed(QStringLiteral("second.ged"), FamilyGedcom);
    load(first);
    ASSERT_EQ(active(), form->pageIndiv);
    back();
    ASSERT_EQ(active(), form->pageFileName);
    form->txtFileName->setText(second);
    // The load page's status and bar at its first paint, and how many people the model held then.
    class TFirstPaint : public QObject
    {
    public:
        explicit TFirstPaint(TfrmImportGenealogy *form) : FForm(form) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && !Painted) {
                Painted = true;
                Status = FForm->pageLoadFile->Status();
                Position = FForm->pageLoadFile->Position();
                People = FForm->Database->Individuals.Count();
            }
            return false;
        }
        bool Painted = false;
        QString Status;
        int Position = -1, People = -1;

    private:
        TfrmImportGenealogy *FForm;
    } paint(form);
    form->pageLoadFile->installEventFilter(&paint);
    next();
    form->pageLoadFile->removeEventFilter(&paint);
    ASSERT_EQ(active(), form->pageIndiv);
    ASSERT_TRUE(paint.Painted);
    EXPECT_EQ(paint.Status.toStdString(), "Loading Genealogy File");
    EXPECT_EQ(paint.Position, 0);
    EXPECT_EQ(paint.People, 11) << "the earlier load was freed before the page showed";
}

// What a load held goes back to the system when the wizard goes back to the file name and when another
// load starts: after a full load, Back, another file whose load is stopped, and a full load of that file,
// the process holds about what it held after the first load (a large file holds hundreds of megabytes,
// and a process that kept each load's would soon hold twice as much).
TEST_F(ImportWizardTest, MemoryAfterBackAndAnotherLoadStaysNearTheFirstLoads)
{
    makeProject();
    open();
    const QByteArray bytes = genfiles::GeneratedGedcom(genfiles::BenchTree(20000));
    const QString first = writeGed(QStringLiteral("first.ged"), bytes);
    const QString second = writeGed(QStringLiteral("second.ged"), bytes);
    next();
    ReleaseFreedMemory();
    const long long before = ResidentBytes();
    loadFromFileType(first);
    ASSERT_EQ(active(), form->pageIndiv);
    const long long firstLoad = ResidentBytes() - before;
    back();
    QApplication::processEvents();
    ASSERT_EQ(active(), form->pageFileName);
    const long long afterBack = ResidentBytes() - before;
    // Another file, stopped halfway.
    form->txtFileName->setText(second);
    {
        TLoadWatch watch(form, QStringLiteral("Loading Families"), [this] {
            QMetaObject::invokeMethod(form, [this] { QTest::keyClick(form, Qt::Key_Escape); }, Qt::QueuedConnection);
        });
        next();
        ASSERT_TRUE(watch.Fired);
    }
    ASSERT_EQ(active(), form->pageFileName);
    const long long afterStop = ResidentBytes() - before;
    next();
    ASSERT_EQ(active(), form->pageIndiv);
    const long long secondLoad = ResidentBytes() - before;
    const long long slack = 16 << 20;
    const auto mb = [](long long bytes) { return std::to_string(bytes >> 20) + " MB"; };
    SCOPED_TRACE("resident beyond the start: first load " + mb(firstLoad) + ", back " + mb(afterBack) +
                 ", stopped load " + mb(afterStop) + ", second load " + mb(secondLoad));
    EXPECT_LE(afterBack, firstLoad + slack);
    EXPECT_LE(afterStop, firstLoad + slack);
    EXPECT_LE(secondLoad, firstLoad + firstLoad / 4 + slack);
}

// ---------------------------------------------------------------------------------------------------
// Subject and spouse

// The person list is sorted in pieces so that Cancel is heard between them: the result is the one order
// of the rules, equal persons keep the model's order, for sizes around and between the pieces; stopped at
// any of its pieces, the list is left as it was.
TEST(ImportGenealogyRules, PersonListSortedInPiecesLikeOneSort)
{
    TGenDatabase db;
    TGenReader reader(&db);
    std::mt19937 random(1907);
    const char *const surnames[] = {"Smith", "smith", "Jones", "", "Brown", "Ärnesson", "Zed"};
    // IDs in the model's order, for the check of equal persons.
    for (int i = 0; i < 13000; ++i)
        reader.AddIndividual(i + 1, QStringLiteral("Given%1").arg(random() % 40),
                             QString::fromUtf8(surnames[random() % std::size(surnames)]), 0);
    for (const int size : {0, 1, 4095, 4096, 4097, 8192 + 17, 13000}) {
        SCOPED_TRACE(size);
        std::vector<TGenIndiv *> persons;
        for (int i = 0; i < size; ++i)
            persons.push_back(db.Individuals.Items(i));
        TGenPersonListModel list;
        int asked = 0;
        ASSERT_TRUE(list.SetPersons(persons, [&] { return ++asked < 0; }));
        ASSERT_EQ(list.rowCount(), size);
        for (int row = 1; row < size; ++row) {
            const int order = ComparePersons(list.Key(row - 1), list.Key(row));
            ASSERT_LE(order, 0) << "row " << row;
            if (order == 0) {
                ASSERT_LT(list.Person(row - 1)->ID, list.Person(row)->ID) << "row " << row;
            }
        }
        // Stopped at each piece in turn, the rows of the list before stay.
        for (int stopAt = 1; stopAt <= asked; ++stopAt) {
            TGenPersonListModel stopped;
            stopped.SetPersons({db.Individuals.Items(0)});
            int calls = 0;
            EXPECT_FALSE(stopped.SetPersons(persons, [&] { return ++calls == stopAt; })) << stopAt;
            EXPECT_EQ(calls, stopAt);
            ASSERT_EQ(stopped.rowCount(), 1);
            EXPECT_EQ(stopped.Person(0), db.Individuals.Items(0));
        }
    }
}

TEST(ImportGenealogyRules, SubjectTypeAheadMatches)
{
    const struct {
        const char *Typed, *Surname, *Given;
        bool Matches;
    } cases[] = {
        {"smi", "Smith", "John", true},         {"Smith, j", "Smith", "John", true},
        {"Smith, j", "Smith", "Adam", false},   {"Smithson", "Smith", "John", true},
        {" smith ,  JO ", "Smith", "John", true}, {"smi", "", "John", false},
        {"Smith, j", "Smith", "", false},       {"Smith,", "Smith", "", true},
        {"jones", "Smith", "John", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IndivSearchMatches(QString::fromLatin1(c.Typed), QString::fromLatin1(c.Surname),
                                     QString::fromLatin1(c.Given)),
                  c.Matches)
            << c.Typed << " / " << c.Surname << ", " << c.Given;
}

TEST_F(ImportWizardTest, TypingInTheSubjectListFindsBySurnameThenGivenNames)
{
    makeProject();
    open();
    load(writeGed(QStringLiteral("family.ged"), FamilyGedcom));
    auto typed = [this](const char *text) {
        form->lstIndiv->setFocus();
        QTest::keyClicks(form->lstIndiv, QString::fromLatin1(text));
        const QModelIndex current = form->lstIndiv->currentIndex();
        const QString found = form->IndivModel->Key(current.row()).Surname + QStringLiteral(", ") +
                              form->IndivModel->Key(current.row()).GivenNames;
        return found;
    };
    EXPECT_EQ(typed("smi"), QStringLiteral("Smith, Adam"));
    EXPECT_EQ(form->lblIndivSearch->text(), QStringLiteral("Searching for: smi"));
    EXPECT_TRUE(nextEnabled()) << "a found row is focused";
    // Still within the time-out: the text grows to "smith, j".
    EXPECT_EQ(typed("th, j"), QStringLiteral("Smith, Jim"));
    EXPECT_EQ(form->lblIndivSearch->text(), QStringLiteral("Searching for: smith, j"));
    EXPECT_EQ(form->lstIndiv->SearchTimeout, 3000);
    EXPECT_EQ(form->lstSpouse->SearchTimeout, 2000);
}

TEST_F(ImportWizardTest, TypeAheadEndsAfterTheTreesOwnTimeout)
{
    makeProject();
    open();
    load(writeGed(QStringLiteral("family.ged"), FamilyGedcom));
    form->lstIndiv->SearchTimeout = 30; // the tree's own interval, shortened for the test
    QTest::keyClicks(form->lstIndiv, QStringLiteral("smithson"));
    EXPECT_EQ(form->IndivModel->Key(form->lstIndiv->currentIndex().row()).Surname, QStringLiteral("Smith"))
        << "compared over the shorter length";
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->lblIndivSearch->text().isEmpty(); }, 60000));
    QTest::keyClicks(form->lstIndiv, QStringLiteral("jo"));
    EXPECT_EQ(form->IndivModel->Key(form->lstIndiv->currentIndex().row()).Surname, QStringLiteral("Jones"));
}

TEST_F(ImportWizardTest, SpousePageIsReworded_ForTheSubjectsSex)
{
    makeProject(htFamily);
    open();
    load(writeGed(QStringLiteral("family.ged"), FamilyGedcom));
    EXPECT_TRUE(form->pageSpouse->PageEnabled());
    EXPECT_TRUE(form->pageIndiv->Instructions().first().startsWith(
        QStringLiteral("Select the husband or wife from the family about which you are writing")));
    const struct {
        const char *Surname, *Given, *Title, *NoSpouse, *Select;
    } cases[] = {
        {"Smith", "John Paul", "Wife", "The wife is not listed in this file.", "The wife is in the following list:"},
        {"Jones", "Mary", "Husband", "The husband is not listed in this file.", "The husband is in the following list:"},
        {"Other", "Pat", "Spouse", "The spouse is not listed in this file.", "The spouse is in the following list:"},
    };
    for (const auto &c : cases) {
        chooseSubject(QString::fromLatin1(c.Surname), QString::fromLatin1(c.Given));
        ASSERT_EQ(active(), form->pageSpouse);
        EXPECT_EQ(form->pageSpouse->Title(), QString::fromLatin1(c.Title));
        EXPECT_EQ(form->radSpouseNoSpouse->text(), QString::fromLatin1(c.NoSpouse));
        EXPECT_EQ(form->radSpouseSelect->text(), QString::fromLatin1(c.Select));
        back();
    }
    EXPECT_EQ(form->pageSpouse->Subtitle(), QStringLiteral("Who is the spouse in the family?"));
}

TEST_F(ImportWizardTest, SpouseListHoldsThePartnerOfEachMarriage)
{
    makeProject(htFamily);
    open();
    load(writeGed(QStringLiteral("family.ged"), FamilyGedcom));
    chooseSubject(QStringLiteral("Smith"), QStringLiteral("John Paul"));
    ASSERT_EQ(active(), form->pageSpouse);
    // Two marriages to Mary, one family without a wife.
    ASSERT_EQ(form->SpouseModel->rowCount(), 2);
    EXPECT_EQ(form->SpouseModel->Key(0).GivenNames, QStringLiteral("Mary"));
    EXPECT_EQ(form->SpouseModel->Key(1).GivenNames, QStringLiteral("Mary"));
    EXPECT_FALSE(nextEnabled());
    // Codes are worked out only on the relatives page: every candidate reads as "Self" until then.
    EXPECT_TRUE(form->SpouseModel->index(0, 0).data(Qt::ToolTipRole).toString().contains(QStringLiteral("Relation: Self")));

    click(form->radSpouseNoSpouse);
    EXPECT_TRUE(nextEnabled());
    form->lstSpouse->setCurrentIndex(form->SpouseModel->index(0, 0));
    EXPECT_TRUE(form->radSpouseSelect->isChecked());
    EXPECT_TRUE(nextEnabled());
    next();
    EXPECT_EQ(form->Spouse->GetGivenNames(), QStringLiteral("Mary"));
    ASSERT_EQ(active(), form->pageRelatives);
    // With Mary as the spouse of the history she is "Self" too.
    EXPECT_EQ(GetRelationship(form->Spouse), RelationSelf);

    // Back, "not listed": the spouse is dropped and the relatives are worked out again.
    back();
    click(form->radSpouseNoSpouse);
    next();
    EXPECT_EQ(form->Spouse, nullptr);
    EXPECT_EQ(GetRelationship(form->SpouseModel->Person(0)), RelationSelf + 1) << "now she is the wife";
}

// ---------------------------------------------------------------------------------------------------
// Relatives and events

TEST_F(ImportWizardTest, RelativesGroupsStartStatesAndMixedChecks)
{
    makeProject();
    open();
    load(writeGed(QStringLiteral("family.ged"), FamilyGedcom));
    chooseSubject(QStringLiteral("Smith"), QStringLiteral("John Paul"));
    ASSERT_EQ(active(), form->pageRelatives);
    TGenRelativesModel *model = form->RelativesModel;
    ASSERT_EQ(model->rowCount(), RelationCount);
    for (int code = 0; code < RelationCount; ++code) {
        const QModelIndex group = groupIndex(code);
        EXPECT_EQ(group.data().toString(), RelationGroupNames[code]);
        EXPECT_EQ(form->lstRelatives->isRowHidden(code, QModelIndex()), model->rowCount(group) == 0) << code;
        if (model->rowCount(group) > 0) {
            EXPECT_EQ(group.data(Qt::CheckStateRole).toInt(),
                      code >= RelationOther ? Qt::Unchecked : Qt::Checked) << code;
        }
    }
    EXPECT_EQ(model->rowCount(groupIndex(RelationNone)), 6) << "Zed, Joe, Jim, Pat, Sam, Kim";
    // The subject's hint names the relation; a stranger's does not.
    const QModelIndex self = model->index(0, 0, groupIndex(RelationSelf));
    EXPECT_EQ(self.data().toString(), QStringLiteral("Smith, John Paul"));
    EXPECT_TRUE(self.data(Qt::ToolTipRole).toString().contains(QStringLiteral("Relation: Self")));
    EXPECT_FALSE(model->index(0, 0, groupIndex(RelationNone)).data(Qt::ToolTipRole).toString().contains(
        QStringLiteral("Relation:")));
    // The subject list's hints never name a relation.
    const int johnRow = form->lstIndiv->currentIndex().row();
    EXPECT_FALSE(form->IndivModel->index(johnRow, 0).data(Qt::ToolTipRole).toString().contains(QStringLiteral("Relation:")));
    EXPECT_TRUE(form->IndivModel->index(johnRow, 0).data(Qt::ToolTipRole).toString().contains(QStringLiteral("Born: 1900")));

    // A person unchecked makes the parents' group mixed; checking the group checks both again.
    const QModelIndex parents = groupIndex(6);
    ASSERT_EQ(model->rowCount(parents), 2);
    form->EventsChanged = false;
    model->setData(model->index(0, 0, parents), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(parents.data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
    EXPECT_TRUE(form->EventsChanged);
    model->setData(parents, Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(model->index(0, 0, parents).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    // Select All takes in the strangers too.
    QTest::mouseClick(form->btnRelativesSelectAll, Qt::LeftButton);
    EXPECT_EQ(groupIndex(RelationNone).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST_F(ImportWizardTest, UnselectAllLeavesNoEventsToChoose)
{
    makeProject();
    open();
    load(writeGed(QStringLiteral("family.ged"), FamilyGedcom));
    chooseSubject(QStringLiteral("Smith"), QStringLiteral("John Paul"));
    QTest::mouseClick(form->btnRelativesUnselectAll, Qt::LeftButton);
    next();
    ASSERT_EQ(active(), form->pageEvents);
    for (int i = 0; i < form->IndivModel->rowCount(); ++i)
        EXPECT_FALSE(IsSelected(form->IndivModel->Person(i)));
    ASSERT_GT(form->EventsModel->rowCount(), 0);
    for (int row = 0; row < form->EventsModel->rowCount(); ++row)
        EXPECT_TRUE(form->lstEvents->isRowHidden(row, QModelIndex())) << row;

    // Select All again: the subject's events, his parents' marriage and the spouse family's are listed.
    back();
    QTest::mouseClick(form->btnRelativesSelectAll, Qt::LeftButton);
    next();
    QStringList types;
    for (int row = 0; row < form->EventsModel->rowCount(); ++row)
        if (!form->lstEvents->isRowHidden(row, QModelIndex()))
            types << form->EventsModel->index(row, 0).data().toString();
    QStringList sorted = types;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(types, sorted) << "types by name";
    // A family's event row shows the husband and the wife; its hint names both with their relation.
    bool sawCouple = false;
    for (int row = 0; row < form->EventsModel->rowCount(); ++row) {
        const QModelIndex type = form->EventsModel->index(row, 0);
        for (int e = 0; e < form->EventsModel->rowCount(type); ++e) {
            const QModelIndex event = form->EventsModel->index(e, 0, type);
            if (event.data().toString() == QStringLiteral("Smith, John Paul and Jones, Mary")) {
                sawCouple = true;
                const QString hint = event.data(Qt::ToolTipRole).toString();
                EXPECT_TRUE(hint.startsWith(QStringLiteral("Husband: Smith, John Paul\nRelation: Self\nWife: Jones, Mary\n"
                                                           "Relation: Wife\nDate: ")))
                    << qPrintable(hint);
            }
        }
    }
    EXPECT_TRUE(sawCouple);
}

// ---------------------------------------------------------------------------------------------------
// Time span and category

TEST_F(ImportWizardTest, LifeSpanOfTheMainPersons)
{
    makeProject(htFamily, false);
    open();
    load(writeGed(QStringLiteral("family.ged"), FamilyGedcom));

    // John, born 1900, living, no spouse: 1900 to about 1980.
    chooseSubject(QStringLiteral("Smith"), QStringLiteral("John Paul"));
    click(form->radSpouseNoSpouse);
    nextUntil(form->pageTime);
    EXPECT_EQ(form->LifeSpan.StartDate, MakeFlexDate(1900));
    EXPECT_EQ(form->LifeSpan.EndDate, MakeFlexDate(1980, 0, 0, fmAbout));
    EXPECT_FALSE(form->lblTimeLifespan->text().isEmpty());
    EXPECT_TRUE(form->radTimeLifeSpan->isEnabled());
    EXPECT_EQ(form->txtTimeCustom->text().isEmpty(), false) << "the custom range starts as the life span";

    // With Mary, who died in 1990: the span ends in 1990.
    for (int i = 0; i < 3; ++i)
        back();
    ASSERT_EQ(active(), form->pageSpouse);
    form->lstSpouse->setCurrentIndex(form->SpouseModel->index(0, 0));
    nextUntil(form->pageTime);
    EXPECT_EQ(form->LifeSpan.StartDate, MakeFlexDate(1900));
    EXPECT_EQ(form->LifeSpan.EndDate, MakeFlexDate(1990));

    // Pat has no dates; Sam's birth does not give an empty start a value, his death ends the span.
    while (active() != form->pageIndiv)
        back();
    chooseSubject(QStringLiteral("Other"), QStringLiteral("Pat"));
    form->lstSpouse->setCurrentIndex(form->SpouseModel->index(0, 0));
    nextUntil(form->pageTime);
    EXPECT_TRUE(IsFlexDateEmpty(form->LifeSpan.StartDate));
    EXPECT_EQ(form->LifeSpan.EndDate.Year, 1980);

    // Kim has no dates and no spouse, nor has the project: no life span, all events, and the choice
    // stays off for good.
    while (active() != form->pageIndiv)
        back();
    chooseSubject(QStringLiteral("Nodate"), QStringLiteral("Kim"));
    click(form->radSpouseNoSpouse);
    nextUntil(form->pageTime);
    EXPECT_TRUE(form->lblTimeLifespan->text().isEmpty());
    EXPECT_TRUE(form->radTimeAll->isChecked());
    EXPECT_FALSE(form->radTimeLifeSpan->isEnabled());
    while (active() != form->pageIndiv)
        back();
    chooseSubject(QStringLiteral("Smith"), QStringLiteral("John Paul"));
    nextUntil(form->pageTime);
    EXPECT_FALSE(form->lblTimeLifespan->text().isEmpty());
    EXPECT_FALSE(form->radTimeLifeSpan->isEnabled());
}

TEST_F(ImportWizardTest, TypingACustomRangeChoosesIt)
{
    makeProject();
    open();
    load(writeGed(QStringLiteral("family.ged"), FamilyGedcom));
    chooseSubject(QStringLiteral("Smith"), QStringLiteral("John Paul"));
    nextUntil(form->pageTime);
    click(form->radTimeCustom);
    EXPECT_TRUE(form->txtTimeCustom->hasFocus());
    click(form->radTimeAll);
    form->txtTimeCustom->setFocus();
    form->txtTimeCustom->selectAll();
    QTest::keyClicks(form->txtTimeCustom, QStringLiteral("1915 to 1922"));
    EXPECT_TRUE(form->radTimeCustom->isChecked());
    nextUntil(form->pageFinish);
    next();
    ASSERT_FALSE(form->isVisible());
    EXPECT_EQ(form->TimeSpan.StartDate.Year, 1915);
    EXPECT_EQ(form->TimeSpan.EndDate.Year, 1922);
    // Of John's and his relatives' events only the occupation of 1920 falls in the range.
    ASSERT_EQ(df.Topics()->Count(), 1);
    EXPECT_TRUE(df.Topics()->GetTopic(0)->Title().contains(QStringLiteral("Farmer")));
}

TEST(ImportGenealogyRules, CategoryNameIsTheFileNameWithoutFolderAndLastExtension)
{
    EXPECT_EQ(CategoryNameFromFile(QStringLiteral("/home/ann/Family/smith.ged")), QStringLiteral("smith"));
    EXPECT_EQ(CategoryNameFromFile(QStringLiteral("smith.ged")), QStringLiteral("smith"));
    EXPECT_EQ(CategoryNameFromFile(QStringLiteral("/data/smith.family.ged")), QStringLiteral("smith.family"));
    EXPECT_EQ(CategoryNameFromFile(QStringLiteral("/data/smith")), QStringLiteral("smith"));
}

TEST(ImportGenealogyRules, SpouseWording)
{
    EXPECT_EQ(AdjustSpouseWording(QStringLiteral("Spouse"), 1), QStringLiteral("Wife"));
    EXPECT_EQ(AdjustSpouseWording(QStringLiteral("Wife"), 2), QStringLiteral("Husband"));
    EXPECT_EQ(AdjustSpouseWording(QStringLiteral("Husband"), 0), QStringLiteral("Spouse"));
    EXPECT_EQ(AdjustSpouseWording(QStringLiteral("who is the HUSBAND here?"), 1), QStringLiteral("Who is the wife here?"));
}

// ---------------------------------------------------------------------------------------------------
// Importing

TEST_F(ImportWizardTest, FullImportFromWelcomeToClosedForm)
{
    makeProject();
    open();
    QSignalSpy started(form, &TfrmImportGenealogy::importStarted);
    QSignalSpy imported(form, &TfrmImportGenealogy::topicImported);
    QSignalSpy finished(form, &TfrmImportGenealogy::importFinished);
    QSignalSpy reloaded(form, &TfrmImportGenealogy::projectReloaded);
    load(writeGed(QStringLiteral("smith.ged"), FamilyGedcom));
    chooseSubject(QStringLiteral("Smith"), QStringLiteral("John Paul"));
    ASSERT_EQ(active(), form->pageRelatives);
    next();
    ASSERT_EQ(active(), form->pageEvents);
    next();
    ASSERT_EQ(active(), form->pageTime);
    click(form->radTimeAll);
    click(form->chkTimeNoDates);
    next();
    ASSERT_EQ(active(), form->pageCategory);
    EXPECT_EQ(form->txtCategoryNew->text(), QStringLiteral("smith"));
    next();
    ASSERT_EQ(active(), form->pageFinish);
    EXPECT_EQ(button(bkNext)->text(), QStringLiteral("&Import"));
    next();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->Finished);
    // The wizard ends by saying how many topics arrived.
    EXPECT_GT(imported.count(), 1);
    EXPECT_EQ(prompts.asked, QStringList{QStringLiteral("%1 topics were imported.").arg(imported.count())});

    // Near relatives' events only; the strangers start unchecked.
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(reloaded.count(), 0);
    df.Close();
    TWFDataFile reread;
    reread.Open(projectFile);
    ASSERT_GT(reread.Topics()->Count(), 0);
    EXPECT_EQ(imported.count(), reread.Topics()->Count());
    QStringList titles;
    for (int i = 0; i < reread.Topics()->Count(); ++i) {
        TWFTopic *topic = reread.Topics()->GetTopic(i);
        titles << topic->Title();
        ASSERT_NE(topic->Category(), nullptr);
        EXPECT_EQ(topic->Category()->Title(), QStringLiteral("smith"));
        EXPECT_EQ(imported.at(i).at(0).toLongLong(), topic->ID);
    }
    const QString all = titles.join('\n');
    EXPECT_TRUE(all.contains(QStringLiteral("John Paul Smith"))) << qPrintable(all);
    EXPECT_TRUE(all.contains(QStringLiteral("Farmer"))) << qPrintable(all);
    EXPECT_TRUE(all.contains(QStringLiteral("Adam Smith (Father)"))) << qPrintable(all);
    EXPECT_FALSE(all.contains(QStringLiteral("Zed"))) << qPrintable(all);
    EXPECT_FALSE(all.contains(QStringLiteral("Sam"))) << qPrintable(all);
    EXPECT_EQ(reread.Categories()->Count(), 5);
}

TEST_F(ImportWizardTest, ImportIntoUnfiledWithinTheLifeSpan)
{
    makeProject();
    open();
    load(writeGed(QStringLiteral("family.ged"), FamilyGedcom));
    chooseSubject(QStringLiteral("Smith"), QStringLiteral("John Paul"));
    nextUntil(form->pageCategory);
    TCategoryListBox *list = form->lstCategoryExisting;
    EXPECT_TRUE(form->radCategoryNew->isChecked()) << "filling the list chooses nothing";
    list->setFocus();
    list->setCurrentRow(list->count() - 1);
    EXPECT_TRUE(form->radCategoryExisting->isChecked());
    list->clearSelection();
    EXPECT_FALSE(form->radCategoryExisting->isChecked()) << "no category chosen";
    list->setCurrentRow(list->count() - 1);
    EXPECT_TRUE(form->radCategoryExisting->isChecked());
    const int categoriesBefore = df.Categories()->Count();
    nextUntil(form->pageFinish);
    next();
    ASSERT_FALSE(form->isVisible());
    EXPECT_EQ(form->Category, nullptr);
    EXPECT_EQ(df.Categories()->Count(), categoriesBefore);
    ASSERT_GT(df.Topics()->Count(), 0);
    for (int i = 0; i < df.Topics()->Count(); ++i) {
        TWFTopic *topic = df.Topics()->GetTopic(i);
        EXPECT_EQ(topic->Category(), nullptr);
        // 1900 to about 1980: the 1870 birth of the father is outside, undated events are left out.
        EXPECT_FALSE(topic->Title().contains(QStringLiteral("Adam Smith (Father) was born")));
        EXPECT_FALSE(IsFlexDateRangeEmpty(topic->DateRange()));
    }
}

// When the wizard says how many topics arrived, its progress bar stands at the end.
TEST_F(ImportWizardTest, TheProgressBarIsFullWhenTheCountIsShown)
{
    struct TProgressAtMessage : ScriptedPrompts {
        TlxWizardProcessPage *page = nullptr;
        QList<QPair<int, int>> shown; // position and maximum at each message
        QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                            const QString &text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) override
        {
            shown << qMakePair(page->Position(), page->MaxValue());
            return ScriptedPrompts::message(parent, icon, title, text, buttons, defaultButton);
        }
    };
    makeProject();
    open();
    load(writeGed(QStringLiteral("smith.ged"), FamilyGedcom));
    chooseSubject(QStringLiteral("Smith"), QStringLiteral("John Paul"));
    nextUntil(form->pageTime);
    click(form->radTimeAll);
    nextUntil(form->pageFinish);
    {
        TProgressAtMessage counted;
        counted.page = form->pageProcess;
        next();
        ASSERT_FALSE(form->isVisible());
        ASSERT_EQ(counted.asked.size(), 1);
        EXPECT_TRUE(counted.asked.first().endsWith(QStringLiteral("topics were imported.")))
            << counted.asked.first().toStdString();
        ASSERT_EQ(counted.shown.size(), 1);
        EXPECT_GT(counted.shown.first().second, 1);
        EXPECT_EQ(counted.shown.first().first, counted.shown.first().second);
    }
    UiPrompts::setInstance(&prompts);
}

// Cancel, Esc and the close box all ask before the form closes, and nothing is imported.
TEST_F(ImportWizardTest, EveryWayOfClosingAsksAndImportsNothing)
{
    makeProject();
    const QString path = writeGed(QStringLiteral("family.ged"), FamilyGedcom);
    const std::function<void(ImportWizardTest *)> ways[] = {
        [](ImportWizardTest *t) { t->press(bkCancel); },
        [](ImportWizardTest *t) { QTest::keyClick(t->form, Qt::Key_Escape); },
        [](ImportWizardTest *t) { t->form->close(); },
    };
    for (size_t i = 0; i < std::size(ways); ++i) {
        open();
        load(path);
        chooseSubject(QStringLiteral("Smith"), QStringLiteral("John Paul"));
        nextUntil(form->pageFinish);
        prompts.asked.clear();
        prompts.answers = {QMessageBox::No};
        ways[i](this);
        EXPECT_TRUE(form->isVisible()) << i;
        ASSERT_EQ(prompts.asked.size(), 1) << i;
        EXPECT_EQ(prompts.asked.first(), form->ClosePrompt);
        prompts.answers = {QMessageBox::Yes};
        ways[i](this);
        EXPECT_FALSE(form->isVisible()) << i;
        EXPECT_FALSE(form->Finished);
        EXPECT_EQ(df.Topics()->Count(), 0) << i;
        owned.reset();
        form = nullptr;
    }
}

// The entry point both callers use: the list gets a selected row per topic inside one batch.

TEST_F(ImportWizardTest, EntryPointFillsTheTopicListAndTheNewProjectsPersons)
{
    makeProject(htFamily);
    const QString path = writeGed(QStringLiteral("family.ged"), FamilyGedcom);
    RecordingTopicList list;
    WhenModal<TfrmImportGenealogy>([this, path](TfrmImportGenealogy *wizard) {
        form = wizard; // driven through the fixture's helpers
        EXPECT_TRUE(wizard->FromNewProject);
        load(path);
        chooseSubject(QStringLiteral("Jones"), QStringLiteral("Mary"));
        form->lstSpouse->setCurrentIndex(form->SpouseModel->index(0, 0));
        nextUntil(form->pageFinish);
        next();
    });
    EXPECT_TRUE(ExecuteImportGenealogy(nullptr, &df, true, &list));
    EXPECT_EQ(list.Calls, QStringList({"begin", "end"}));
    EXPECT_FALSE(list.PaintedWhileBatched);
    ASSERT_EQ(int(list.Rows.size()), df.Topics()->Count());
    for (int i = 0; i < df.Topics()->Count(); ++i)
        EXPECT_EQ(list.Rows[i], df.Topics()->GetTopic(i));
    EXPECT_EQ(list.Selected, list.Rows);
    // From the new-project wizard the main persons are filled in: the husband first.
    EXPECT_EQ(df.Config()->GivenName, QStringLiteral("John Paul"));
    EXPECT_EQ(df.Config()->Surname, QStringLiteral("Smith"));
    EXPECT_EQ(df.Config()->GivenName2, QStringLiteral("Mary"));
    EXPECT_EQ(df.Config()->Deathdate2, MakeFlexDate(1990));

    // Cancelled: false, nothing added.
    WhenModal<TfrmImportGenealogy>([](TfrmImportGenealogy *wizard) { wizard->pnlWizard->Buttons[bkCancel]->click(); });
    list.Rows.clear();
    EXPECT_FALSE(ExecuteImportGenealogy(nullptr, &df, false, &list));
    EXPECT_TRUE(list.Rows.empty());
}

// ---------------------------------------------------------------------------------------------------
// Real-world shapes

QByteArray shapeGedcom(const char *body) { return QByteArray("0 HEAD\n1 CHAR UTF-8\n") + body + "0 TRLR\n"; }

QByteArray manyChildren(int children)
{
    QByteArray text = "0 @I1@ INDI\n1 NAME Big /Family/\n1 SEX M\n0 @I2@ INDI\n1 NAME Mum /Family/\n1 SEX F\n";
    for (int i = 0; i < children; ++i)
        text += "0 @C" + QByteArray::number(i) + "@ INDI\n1 NAME Child" + QByteArray::number(i) +
                " /Family/\n1 BIRT\n2 DATE " + QByteArray::number(1900 + i % 100) + "\n";
    text += "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n";
    for (int i = 0; i < children; ++i)
        text += "1 CHIL @C" + QByteArray::number(i) + "@\n";
    return shapeGedcom(text.constData());
}

class ShapesTest : public ImportWizardTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(ShapesTest, EveryPageWithoutAHang)
{
    QByteArray file;
    switch (GetParam()) {
    case 0: // people without names or dates, a family without partners
        file = shapeGedcom("0 @I1@ INDI\n0 @I2@ INDI\n1 NAME //\n1 BIRT\n0 @I3@ INDI\n1 NAME Only /Given/\n"
                           "0 @F1@ FAM\n1 CHIL @I1@\n1 CHIL @I2@\n1 MARR\n0 @F2@ FAM\n");
        break;
    case 1: // a person who is their own ancestor
        file = shapeGedcom("0 @I1@ INDI\n1 NAME Loop /One/\n1 SEX M\n1 BIRT\n2 DATE 1900\n"
                           "0 @I2@ INDI\n1 NAME Loop /Two/\n1 SEX M\n1 BIRT\n2 DATE 1920\n"
                           "0 @I3@ INDI\n1 NAME Loop /Three/\n1 SEX F\n"
                           "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I3@\n1 CHIL @I2@\n"
                           "0 @F2@ FAM\n1 HUSB @I2@\n1 CHIL @I1@\n");
        break;
    case 2:
        file = manyChildren(10000);
        break;
    default:
        file = genfiles::GeneratedGedcom(genfiles::BenchTree(200000));
        break;
    }
    makeProject(htFamily);
    open();
    load(writeGed(QStringLiteral("shape.ged"), file));
    ASSERT_EQ(active(), form->pageIndiv);
    ASSERT_GT(form->IndivModel->rowCount(), 0);
    // The list answers type-ahead and a jump to its end.
    QTest::keyClicks(form->lstIndiv, QStringLiteral("f"));
    QTest::keyClick(form->lstIndiv, Qt::Key_End);
    form->lstIndiv->setCurrentIndex(form->IndivModel->index(0, 0));
    click(form->radSpouseNoSpouse);
    next();
    ASSERT_EQ(active(), form->pageSpouse);
    if (form->SpouseModel->rowCount() > 0)
        form->lstSpouse->setCurrentIndex(form->SpouseModel->index(0, 0));
    else
        click(form->radSpouseNoSpouse);
    next();
    ASSERT_EQ(active(), form->pageRelatives);
    form->lstRelatives->expandAll();
    next();
    ASSERT_EQ(active(), form->pageEvents);
    next();
    ASSERT_EQ(active(), form->pageTime);
    click(form->radTimeAll);
    nextUntil(form->pageFinish);
    next();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->Finished);
    EXPECT_EQ(form->ImportResult.Failed, 0);
}

std::string shapeName(const ::testing::TestParamInfo<int> &info)
{
    static const char *const names[] = {"NoNamesNoDates", "OwnAncestor", "TenThousandChildren", "TwoHundredThousand"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapesTest, ::testing::Values(0, 1, 2, 3), shapeName);

} // namespace

TEST_F(ImportWizardTest, EveryPageShowsItsTextsWholeBesideThePictures)
{
    makeProject(htFamily);
    for (const qreal scale : {1.0, 1.25}) {
        SCOPED_TRACE(scale);
        wizardpages::TScaledFont font(scale);
        open();
        EXPECT_FALSE(form->pnlWizard->ImageSmall().isNull());
        EXPECT_FALSE(form->pnlWizard->ImageBig().isNull());
        // The later pages show the people and events of a file that has been read.
        load(writeGed(QStringLiteral("family.ged"), FamilyGedcom));
        chooseSubject(QStringLiteral("Smith"), QStringLiteral("John Paul"));
        wizardpages::ForEachPage(form, scale == 1.0 ? "genealogy" : "genealogy-125", [&](TlxWizardCustomPage *page) {
            SCOPED_TRACE(page->objectName().toStdString());
            { const QStringList found = wizardpages::CutTexts(form, page); EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("; ")).toStdString(); }
            { const QStringList found = wizardpages::SharedAccelerators(form, page); EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("; ")).toStdString(); }
        });
        form->Finished = true;
        owned.reset();
        form = nullptr;
    }
}
