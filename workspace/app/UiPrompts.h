#pragma once
// Every message box, file dialog and input prompt of the program goes through UiPrompts, so each
// flow can be driven by scripted answers in tests and in batch work.

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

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
    // A save-file dialog offering several file types, Filter listing them as "Caption|*.x|Caption|*.y".
    // FileType is the 1-based type offered first and, on OK, the type the user chose. When the user
    // picks another type, TypeChanged gets it with the name in the file-name box and the default
    // extension, and may change both. An empty result means the user cancelled. The base shows the
    // real dialog.
    using TSaveTypeChange = std::function<void(int fileType, QString &fileName, QString &defaultExt)>;
    virtual QString saveFileNameOfType(QWidget *parent, const QString &title, const QString &fileName,
                                       const QString &filter, const QString &defaultExt, int &fileType,
                                       const TSaveTypeChange &typeChanged);
    // A one-line text prompt; false when the user cancelled.
    virtual bool inputText(QWidget *parent, const QString &title, const QString &label, QString &value) = 0;
    // The print dialog for Printer, offering the pages MinPage..MaxPage; what the user chose (range,
    // copies, collation, printer) is left in Printer. False when the user cancelled. The base shows the
    // real dialog.
    virtual bool printDialog(QWidget *parent, QPrinter &printer, int minPage, int maxPage);
    // The page set-up dialog for Printer; the chosen paper is left in Printer. False when cancelled. The
    // base shows the real dialog.
    virtual bool pageSetup(QWidget *parent, QPrinter &printer);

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
