/*
 * Builds the program options dialog: three tabs under OK and Cancel. Only the spell-check tab gets
 * contents, a list of the hunspell dictionaries found when the dialog is built. OK and Cancel only
 * accept or reject, so nothing is read back from the tabs or stored here.
 */
#include "workspace/dialogs/ProgramOptions.h"

#include "workspace/app/HelpRouter.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmProgramOptions::TfrmProgramOptions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProgramOptions"));
    setWindowTitle(QStringLiteral("Program Options"));
    setProperty("helpContext", HelpContexts::ProgramOptions);
    resize(420, 340);

    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    pageNamesAndDates = new QWidget(PageControl);
    pageNamesAndDates->setObjectName(QStringLiteral("pageNamesAndDates"));
    pageAuthor = new QWidget(PageControl);
    pageAuthor->setObjectName(QStringLiteral("pageAuthor"));
    pageSpellCheck = new QWidget(PageControl);
    pageSpellCheck->setObjectName(QStringLiteral("pageSpellCheck"));
    PageControl->addTab(pageNamesAndDates, QStringLiteral("&Names and Dates"));
    PageControl->addTab(pageAuthor, QStringLiteral("&Author"));
    PageControl->addTab(pageSpellCheck, QStringLiteral("&Spell Check"));

    auto *spellLayout = new QVBoxLayout(pageSpellCheck);
    auto *label = new QLabel(QStringLiteral("&Dictionaries:"), pageSpellCheck);
    lstDictionaries = new QListWidget(pageSpellCheck);
    lstDictionaries->setObjectName(QStringLiteral("lstDictionaries"));
    label->setBuddy(lstDictionaries);
    // The list is filled once, from the default folders; dictionaries installed while the dialog
    // is open do not appear.
    lstDictionaries->addItems(InstalledDictionaries());
    spellLayout->addWidget(label);
    spellLayout->addWidget(lstDictionaries);
    layout->addWidget(PageControl);

    auto *buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QStringList TfrmProgramOptions::DictionaryFolders()
{
    // The fixed system folders searched when no other folders are passed.
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts")};
}

// Finds dictionaries in each folder: "en_GB.dic" beside "en_GB.aff" gives "en_GB". A ".dic"
// without its ".aff" is dropped. A folder that does not exist adds nothing.
QStringList TfrmProgramOptions::InstalledDictionaries(const QStringList &folders)
{
    QStringList names;
    for (const QString &folder : folders) {
        const QFileInfoList files =
            QDir(folder).entryInfoList({QStringLiteral("*.dic")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo &file : files) {
            const QString name = file.completeBaseName();
            // The name is kept only if its ".aff" is in the same folder, and only once. If "en_GB"
            // is in both folders it is listed a single time.
            if (QFileInfo::exists(file.dir().filePath(name + QStringLiteral(".aff"))) && !names.contains(name))
                names << name;
        }
    }
    // Sorted at the end, so the order does not depend on the folder order.
    names.sort();
    return names;
}
