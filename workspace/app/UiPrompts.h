#pragma once
// Every message box, file dialog and input prompt of the program goes through UiPrompts, so each
// flow can be driven by scripted answers in tests and in batch work.

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

// The file-name box and type list of a file dialog while it is shown, for a type-change hook.
class TFileDialogBox
{
public:
    virtual ~TFileDialogBox() = default;
    // The type picked, counted from 1 in the order of the filter's pairs.
    virtual int FilterIndex() const = 0;
    virtual QString FileNameText() const = 0;
    virtual void SetFileNameText(const QString &text) = 0;
    virtual void SetDefaultExt(const QString &ext) = 0;
};

// A file dialog as the program's commands describe it.
struct TFileDialogRequest {
    QString Title;
    QString FileName; // the name (or folder) offered
    // Pairs of description and patterns: "Wrenfold Projects (*.wfst)|*.wfst|All Files (*.*)|*.*".
    QString Filter;
    // Without its dot; given to a name chosen without an extension.
    QString DefaultExt;
    // Save dialogs: ask before a file that exists is replaced; No shows the dialog again.
    bool OverwritePrompt = false;
    // Open dialogs: the chosen file must exist.
    bool FileMustExist = true;
    // The type offered first, from 1; after the dialog, the type chosen.
    int FilterIndex = 1;
    // Runs when the user picks another type, while the dialog is shown.
    std::function<void(TFileDialogBox &box)> TypeChange;
};

class UiPrompts
{
public:
    virtual ~UiPrompts() = default;
    // A message box; returns the button pressed.
    virtual QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                                const QString &text, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;
    // An open-file dialog; an empty result means the user cancelled.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter) = 0;
    // The same, giving back in selectedFilter the filter entry the user had chosen (filter entries are
    // separated by ";;"). The base asks openFileName and leaves selectedFilter as it was.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter,
                                 QString *selectedFilter);
    // A save-file dialog; an empty result means the user cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter) = 0;
    // A one-line text prompt; false when the user cancelled.
    virtual bool inputText(QWidget *parent, const QString &title, const QString &label, QString &value) = 0;
    // The print dialog for Printer, offering the pages MinPage..MaxPage; what the user chose (range,
    // copies, collation, printer) is left in Printer. False when the user cancelled. The base shows the
    // real dialog.
    virtual bool printDialog(QWidget *parent, QPrinter &printer, int minPage, int maxPage);
    // The page set-up dialog for Printer; the chosen paper is left in Printer. False when cancelled. The
    // base shows the real dialog.
    virtual bool pageSetup(QWidget *parent, QPrinter &printer);

    // A save or open dialog described by request; an empty result means the user cancelled. The chosen
    // name gets request.DefaultExt when it has no extension, a save dialog with OverwritePrompt asks
    // before an existing file is replaced (through message()), and request.FilterIndex holds the type
    // chosen.
    QString saveFile(QWidget *parent, TFileDialogRequest &request);
    QString openFile(QWidget *parent, TFileDialogRequest &request);
    // The dialog itself, one showing; the base shows Qt's own file dialog.
    virtual QString fileDialog(QWidget *parent, TFileDialogRequest &request, bool save);
    // "A (*.x)|*.x|All Files (*.*)|*.*" as Qt's name filters: "A (*.x)", "All Files (*)".
    static QStringList QtNameFilters(const QString &filter);
    // name with "." + ext when name has no extension of its own.
    static QString WithDefaultExt(const QString &name, const QString &ext);

    // The prompts the program uses; tests replace them with scripted ones.
    static UiPrompts &instance();
    static void setInstance(UiPrompts *prompts); // nullptr restores the dialogs
};

// The real dialogs.
class WidgetUiPrompts : public UiPrompts
{
public:
    QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                        const QString &text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter,
                         QString *selectedFilter) override;
    QString saveFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter) override;
    bool inputText(QWidget *parent, const QString &title, const QString &label, QString &value) override;
};
