#pragma once
// Answers the program's prompts from a script and records what was asked, so a flow that shows
// message boxes or file dialogs can run in a test. Installs itself for its lifetime.
#include "workspace/app/UiPrompts.h"

#include <QList>
#include <QPrinter>
#include <QStringList>

#include <functional>

class ScriptedPrompts : public UiPrompts
{
public:
    // fallback answers every message box the script has no answer left for.
    explicit ScriptedPrompts(QMessageBox::StandardButton fallback = QMessageBox::No) : m_fallback(fallback)
    {
        UiPrompts::setInstance(this);
    }
    ~ScriptedPrompts() override { UiPrompts::setInstance(nullptr); }

    QMessageBox::StandardButton message(QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        titles << title;
        asked << text;
        return answers.isEmpty() ? m_fallback : answers.takeFirst();
    }
    QString openFileName(QWidget *, const QString &title, const QString &dir, const QString &filter) override
    {
        titles << title;
        openDirs << dir;
        openFilters << filter;
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    QString openFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter,
                         QString *selectedFilter) override
    {
        if (selectedFilter && !selectedFilters.isEmpty())
            *selectedFilter = selectedFilters.takeFirst();
        return openFileName(parent, title, dir, filter);
    }
    QString saveFileName(QWidget *, const QString &title, const QString &dir, const QString &filter) override
    {
        titles << title;
        saveDirs << dir;
        saveFilters << filter;
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    bool inputText(QWidget *, const QString &, const QString &, QString &value) override
    {
        if (inputs.isEmpty())
            return false;
        value = inputs.takeFirst();
        return true;
    }

    // The print dialog: the next answer gets the printer set up with the offered range and says whether
    // the user pressed Print; none left = cancel.
    bool printDialog(QWidget *, QPrinter &printer, int minPage, int maxPage) override
    {
        printRanges << qMakePair(minPage, maxPage);
        printer.setFromTo(minPage, maxPage);
        printer.setPrintRange(QPrinter::AllPages);
        return printAnswers.isEmpty() ? false : printAnswers.takeFirst()(printer);
    }
    bool pageSetup(QWidget *, QPrinter &printer) override
    {
        ++pageSetupsShown;
        return pageSetupAnswers.isEmpty() ? false : pageSetupAnswers.takeFirst()(printer);
    }

    // A described file dialog (saveFile, openFile): records it, then picks the next scripted type, if
    // any, as the user would (running the type-change hook on a box that holds the offered name), and
    // answers with the next file name. An answer of "<box>" takes the name the box ends up holding.
    QString fileDialog(QWidget *, TFileDialogRequest &request, bool) override
    {
        titles << request.Title;
        dialogs << request;
        Box box;
        box.Text = request.FileName;
        box.Ext = request.DefaultExt;
        box.Index = request.FilterIndex;
        if (!fileTypes.isEmpty()) {
            box.Index = fileTypes.takeFirst();
            if (request.TypeChange)
                request.TypeChange(box);
        }
        boxTexts << box.Text;
        boxExts << box.Ext;
        QString answer = fileNames.isEmpty() ? QString() : fileNames.takeFirst();
        if (answer == QLatin1String("<box>"))
            answer = box.Text;
        if (!answer.isEmpty())
            request.FilterIndex = box.Index;
        return answer;
    }

    QStringList asked;       // message texts, in order
    QStringList titles;      // titles of every prompt, in order
    QStringList openDirs;    // start folders of open dialogs
    QStringList openFilters; // filters of open dialogs
    QStringList saveDirs;    // suggested names of save dialogs
    QStringList saveFilters; // filters of save dialogs
    QList<QMessageBox::StandardButton> answers;
    QStringList fileNames; // answers of open and save dialogs; empty = cancel
    QStringList selectedFilters; // the entry chosen in each such dialog; none left = the dialog's first
    QStringList inputs;    // answers of text prompts; none left = cancel
    QList<std::function<bool(QPrinter &)>> printAnswers;     // print dialogs
    QList<std::function<bool(QPrinter &)>> pageSetupAnswers; // page set-up dialogs
    QList<QPair<int, int>> printRanges;                      // pages each print dialog offered
    int pageSetupsShown = 0;
    QList<TFileDialogRequest> dialogs; // every described file dialog, as shown
    QList<int> fileTypes;           // the type picked in each described dialog; none left = the one offered
    QStringList boxTexts;           // the file-name box of each described dialog when it closed
    QStringList boxExts;            // its default extension then

private:
    struct Box : TFileDialogBox {
        QString Text, Ext;
        int Index = 1;
        int FilterIndex() const override { return Index; }
        QString FileNameText() const override { return Text; }
        void SetFileNameText(const QString &text) override { Text = text; }
        void SetDefaultExt(const QString &ext) override { Ext = ext; }
    };
    QMessageBox::StandardButton m_fallback;
};
