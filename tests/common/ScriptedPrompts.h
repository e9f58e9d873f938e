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
    // A typed save dialog: the next name of fileNames with the next type of saveFileTypes (none left:
    // the type offered stays).
    QString saveFileNameOfType(QWidget *, const QString &title, const QString &fileName, const QString &filter,
                               const QString &, int &fileType, const TSaveTypeChange &) override
    {
        titles << title;
        saveDirs << fileName;
        saveFilters << filter;
        if (!saveFileTypes.isEmpty())
            fileType = saveFileTypes.takeFirst();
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

    QStringList asked;       // message texts, in order
    QStringList titles;      // titles of every prompt, in order
    QStringList openDirs;    // start folders of open dialogs
    QStringList openFilters; // filters of open dialogs
    QStringList saveDirs;    // suggested names of save dialogs
    QStringList saveFilters; // filters of save dialogs
    QList<QMessageBox::StandardButton> answers;
    QStringList fileNames; // answers of open and save dialogs; empty = cancel
    QList<int> saveFileTypes; // types chosen in typed save dialogs
    QStringList selectedFilters; // the entry chosen in each such dialog; none left = the dialog's first
    QStringList inputs;    // answers of text prompts; none left = cancel
    QList<std::function<bool(QPrinter &)>> printAnswers;     // print dialogs
    QList<std::function<bool(QPrinter &)>> pageSetupAnswers; // page set-up dialogs
    QList<QPair<int, int>> printRanges;                      // pages each print dialog offered
    int pageSetupsShown = 0;

private:
    QMessageBox::StandardButton m_fallback;
};
