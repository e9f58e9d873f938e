#pragma once
// The program's own options: pages for names and dates, the author and spell checking (the installed
// dictionaries), with OK and Cancel. It keeps nothing yet: it is shown and closed.

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;

class TfrmProgramOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProgramOptions(QWidget *parent = nullptr);

    // The hunspell dictionaries (".dic" with its ".aff") found in folders, by name without extension.
    static QStringList InstalledDictionaries(const QStringList &folders = DictionaryFolders());
    static QStringList DictionaryFolders();

    QTabWidget *PageControl = nullptr;
    QWidget *pageNamesAndDates = nullptr;
    QWidget *pageAuthor = nullptr;
    QWidget *pageSpellCheck = nullptr;
    QListWidget *lstDictionaries = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
