/*
 * Builds a list of named factories, one per window of the program, from a main window that already
 * has a project open. Each factory passes the window's constructor the same project data and main
 * window that the program's own callers pass. A test walks the list, calls each factory, and
 * checks the rule on the window it gets back. The main window cannot be made again, so its entry
 * returns nullptr and the caller uses w instead.
 */
#pragma once
// Every window of the program, made as its caller makes it, for the tests that must hold in each one
// (help numbers, access keys).

#include "store/DataFile.h"
#include "workspace/app/ErrorMessage.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/controls/FindFilesDlg.h"
#include "workspace/dialogs/EditCategories.h"
#include "workspace/dialogs/NewProject.h"
#include "workspace/dialogs/ProgramOptions.h"
#include "workspace/dialogs/ProjectOptions.h"
#include "workspace/dialogs/RemoveCategory.h"
#include "workspace/editor/Editor.h"
#include "workspace/editor/EditorSearch.h"
#include "workspace/editor/EditorSpelling.h"
#include "workspace/editor/Readability.h"
#include "workspace/editor/Thesaurus.h"
#include "workspace/editor/WritingTips.h"
#include "workspace/imports/ImportTextData.h"
#include "workspace/imports/ImportYearboxes.h"
#include "workspace/main/EditFavoriteView.h"
#include "workspace/main/Filter.h"
#include "workspace/main/Main.h"
#include "workspace/main/OrganizeFavorites.h"
#include "workspace/main/Welcome.h"
#include "workspace/print/PrintPreview.h"
#include "workspace/print/Publisher.h"
#include "genealogy/wizard/ImportGenealogy.h"

#include <QTextEdit>

#include <functional>
#include <utility>
#include <vector>

// The windows with a name each; the factory of the main window gives nullptr (the window w itself). w
// must have a project open.
using TWindowFactory = std::function<QWidget *()>;
// Each call of a factory makes a new window, so a test can build, check and destroy one window
// before it asks for the next.
inline std::vector<std::pair<const char *, TWindowFactory>> EveryWindow(TfrmMain &w)
{
    // The data file pointer is read once, when the list is built, and copied into the lambdas.
    // Every factory therefore uses the project that was open at that moment. w is captured by
    // reference, so it must outlive every factory that takes it.
    TWFDataFile *data = w.DataFile;
    return {
        {"main window", []() -> QWidget * { return nullptr; }},
        {"welcome", [] { return new TfrmWelcome; }},
        {"filter", [data] { return new TfrmFilter(data->Categories()); }},
        {"add favourite", [] { return new TfrmEditFavoriteView; }},
        {"organize favourites", [] { return new TfrmOrganizeFavorites; }},
        {"edit categories", [data, &w] { return new TfrmEditCategories(data, &w); }},
        {"remove category", [] { return new TfrmRemoveCategory; }},
        {"project options", [data, &w] { return new TfrmProjectOptions(data, &w); }},
        {"program options", [] { return new TfrmProgramOptions; }},
        {"new project", [] { return new TfrmNewProject; }},
        {"text import", [data, &w] { return new TfrmImportTextData(data, &w); }},
        {"yearbox import", [data, &w] { return new TfrmImportYearboxes(data, &w); }},
        {"genealogy import", [data] { return new TfrmImportGenealogy(data); }},
        {"publisher", [data, &w] { return new TfrmPublisher(data, &w); }},
        {"print preview", [] { return new TfrmPrintPreview; }},
        {"project search", [] { return new TlxFindFilesForm; }},
        {"editor", [data, &w] { return new TfrmEditor(data, &w); }},
        {"find", [] { return new TfrmFindReplace(false); }},
        {"replace", [] { return new TfrmFindReplace(true); }},
        {"spell check",
         [] {
             // The spell-check dialog is given a pointer to the pane it works on. One static pane,
             // made on the first call and kept to program exit, serves every spell-check window
             // this factory makes.
             static QTextEdit pane;
             return new TfrmSpellCheck(&pane);
         }},
        {"spell check options", [] { return new TfrmSpellOptions; }},
        {"thesaurus", [] { return new TfrmThesaurus; }},
        {"readability", [] { return new TfrmReadability; }},
        {"writing tips", [] { return new TfrmWritingTips; }},
        {"error", [] { return new TfrmErrorMessage; }},
        {"error report", [] { return new TfrmErrorDetails(TErrorReport{}); }},
    };
}
