#pragma once
// The wizard that adds the topics of a Yearbox event pack to the open project: pick a pack (from the
// pack folders or any file), the groups to take, a time span and a category, then import; several
// packs can follow one another before it closes.

#include "store/FlexDates.h"
#include "workspace/controls/Wizard.h"

#include <QStringList>

#include <functional>
#include <memory>

#include <pugixml.hpp>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TCategoryListBox;
class TFlexEdit;
class TTopicListOps;
class TWFCategory;
class TWFDataFile;
class TWFImportWriter;
class TlxWizardInteriorPage;
class TlxWizardProcessPage;
class TlxWizardWelcomePage;

class TfrmImportYearboxes : public TfrmWizard
{
    Q_OBJECT
public:
    // DataFile is the open project; List the main window's topic list.
    TfrmImportYearboxes(TWFDataFile *DataFile, TTopicListOps *List, QWidget *parent = nullptr);
    ~TfrmImportYearboxes() override;

    // The folders searched for packs: beside the program, the data folder an installation puts beside
    // its bin folder, and the system's shared data folder, each with "Wrenfold/Yearboxes"; a folder that
    // is one of the others under another name is searched once. Tests put their own in FolderOverride.
    static QStringList PackFolders();
    // The packs' folder of an installation whose program lies in ProgramFolder (with its trailing slash).
    static QString InstalledPackFolder(const QString &ProgramFolder);
    static inline QStringList FolderOverride;

    QString PackFileName;
    std::unique_ptr<pugi::xml_document> PackXml;
    pugi::xml_node PackRoot;
    TFlexDateRange LifeSpan;

    TlxWizardWelcomePage *pageWelcome;
    TlxWizardInteriorPage *pageSelect;
    TlxWizardInteriorPage *pageFilename;
    TlxWizardInteriorPage *pageGroups;
    TlxWizardInteriorPage *pageTime;
    TlxWizardInteriorPage *pageCategory;
    TlxWizardInteriorPage *pageFinish;
    TlxWizardProcessPage *pageProcess;
    TlxWizardInteriorPage *pageAnother;

    QRadioButton *radSelectList;
    QRadioButton *radSelectOther;
    QListWidget *lstSelect;
    QLineEdit *txtFileName;
    QPushButton *btnFileName;
    QPushButton *btnFileNameSearch;
    QListWidget *lstGroups;
    QPushButton *btnGroupsSelectAll;
    QPushButton *btnGroupsUnselectAll;
    QRadioButton *radTimeAll;
    QRadioButton *radTimeLifespan;
    QRadioButton *radTimeCustom;
    QLabel *lblTimeLifespan;
    TFlexEdit *txtTimeCustom;
    QCheckBox *chkTimeUndated;
    QRadioButton *radCategoryNew;
    QRadioButton *radCategoryExisting;
    QLineEdit *txtCategoryNew;
    TCategoryListBox *lstCategoryExisting;
    QRadioButton *radAnotherYes;
    QRadioButton *radAnotherNo;

    void FormCreate() override;
    void FormDestroy();
    void ListPacks(const QString &Folder);
    // Reads the pack and lists its groups. Throws EYearboxError naming the file; the group list is
    // then empty and no pack is loaded.
    void LoadPack(const QString &FileName);
    void pageProcessPage();

    // The text a row of the pack list shows: the file name without folder and extension.
    static QString lstSelectGetText(const QString &Path);
    static bool lstSelectCompareNodes(const QString &A, const QString &B);

    void radSelectListClick();
    void pageSelectEnterPage();
    void lstSelectFocusChanged();
    void pageSelectNextButtonClick(bool &Stop);
    void txtFileNameChange();
    void btnFileNameClick();
    void btnFileNameSearchClick();
    void pageFilenameNextButtonClick(bool &Stop);
    void btnGroupsSelectClick(int Tag);
    void pageTimeEnterPage();
    void txtTimeCustomChange();
    void radTimeAllClick();
    void pageCategoryEnterPage();
    void lstCategoryExistingClick();
    void pageAnotherFinishButtonClick(bool &Stop);
    // "Import Another" offers Finish for No and Next for Yes, so the button says what it will do.
    void radAnotherClick();
    void StartAnother();

private:
    void buildPages();
    void updateSelectNext();
    // Shows a pack's failure as a message and keeps the wizard where it is.
    bool loadPackOrSay(const QString &FileName);
    bool ImportGroup(const pugi::xml_node &Group, TWFImportWriter &Writer, TWFCategory *Category,
                     const struct TYearboxFilter &Filter);

    TWFDataFile *FDataFile;
    TTopicListOps *FList;
};
