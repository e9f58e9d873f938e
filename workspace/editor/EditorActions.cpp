/*
 * Wires the topic editor's actions to their editing commands and keeps each action's enabled and
 * checked state in step with the pane and the focus. The editor is the QObject parent, and the
 * constructor reads its Compose and Composer, so both must exist before this object is made. Every
 * triggered handler is wrapped in guard(...), and most handlers end by calling UpdateActions,
 * which the caret, format and selection signals of Compose also call. Print, preview, PDF and RTF
 * all go through preparePrint, which hands the document and the style sheet to the editor's Print
 * object and lays out the pages before each use.
 */
#include "workspace/editor/EditorActions.h"

#include "store/Config.h"
#include "store/DataFile.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/editor/Editor.h"
#include "workspace/editor/EditorSearch.h"
#include "workspace/editor/EditorSpelling.h"
#include "workspace/editor/Organizer.h"
#include "workspace/editor/Readability.h"
#include "workspace/editor/RichEdit.h"
#include "workspace/editor/Thesaurus.h"
#include "workspace/print/PrintPreview.h"
#include "workspace/print/RVPrintEnhanced.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QTextBlock>

TEditorActions::TEditorActions(TfrmEditor *Editor) : QObject(Editor), FEditor(Editor)
{
    setObjectName(QStringLiteral("EditorActions"));
    // The editor's dialog fields mirror the search object's. SearchDialog is copied again after
    // every find command, so the editor's field follows whatever dialog the last command left in
    // Search.
    Search = new TEditorSearch(FEditor->Compose, FEditor);
    FEditor->dlgFindText = Search->dlgFindText;
    FEditor->dlgFindReplace = Search->dlgFindReplace;
    FEditor->SearchDialog = Search->SearchDialog;
    LiveSpelling = new TComposeHighlighter(this);
    // Metafiles are offered too: they go in unchanged.
    FEditor->dlgInsertPicture.Filter = PictureDialogFilter();
    // A pasted picture takes the same path as an inserted one. If either side is over
    // LargePictureSide, the user is offered to shrink it. It is then stored as JPEG when it has 24
    // or more bits per pixel, otherwise as a bitmap.
    FEditor->Compose->OnPastePicture = [this](const QImage &Image) {
        InsertPictureImage(FEditor->Compose, *FEditor->Composer, Image);
    };
    connectActions();
}

TEditorActions::~TEditorActions() = default;

TfrmSpellCheck *TEditorActions::spellCheckDialog() const
{
    return FSpellCheck;
}

bool TEditorActions::paneEditable() const
{
    // A read-only pane disables every format and insert action in UpdateActions.
    return !FEditor->Compose->isReadOnly();
}

void TEditorActions::connectActions()
{
    TfrmEditor *e = FEditor;
    // The tag in each action's data picks the style: 0 bold, 1 italic, 2 underline, 3 strikeout,
    // and any other value bold. checked is the new state, so turning Bold on with a selection
    // makes every text run in it bold. The focus goes back to the pane so that typing continues
    // there after a click on the tool bar.
    for (QAction *a : {e->actFormatBold, e->actFormatItalic, e->actFormatUnderline, e->actFormatStrikeout}) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, guard([this, a](bool checked) {
                    ConvertTextStyles(FEditor->Compose, *FEditor->Composer, a->data().toInt(), checked);
                    FEditor->Compose->setFocus();
                    UpdateActions();
                }));
    }
    // Alignment tags: 0 left, 1 center, 2 right, 3 justify. Each paragraph the selection touches
    // takes the sheet's paragraph style of that alignment and keeps its page break and rule.
    for (QAction *a : {e->actFormatLeft, e->actFormatCenter, e->actFormatRight, e->actFormatFull}) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, guard([this, a] {
                    ConvertParaStyles(FEditor->Compose, *FEditor->Composer, a->data().toInt());
                    UpdateActions();
                }));
    }
    connect(e->actFormatStyles, &QAction::triggered, this, guard([this] { actFormatStylesExecute(); }));
    connect(e->actInsertPicture, &QAction::triggered, this, guard([this] { actInsertPictureExecute(); }));
    connect(e->actInsertHorizontalLine, &QAction::triggered, this,
            guard([this] { InsertHorizontalLine(FEditor->Compose, *FEditor->Composer); }));
    connect(e->actInsertPageBreak, &QAction::triggered, this, guard([this] { InsertPageBreak(FEditor->Compose); }));
    connect(e->actInsertRemovePageBreak, &QAction::triggered, this, guard([this] {
                RemovePageBreak(FEditor->Compose);
                UpdateActions();
            }));

    connect(e->actEditFind, &QAction::triggered, this, guard([this] {
                Search->actEditFindExecute();
                FEditor->SearchDialog = Search->SearchDialog;
            }));
    connect(e->actEditFindReplace, &QAction::triggered, this, guard([this] {
                Search->actEditFindReplaceExecute();
                FEditor->SearchDialog = Search->SearchDialog;
            }));
    connect(e->actEditFindNext, &QAction::triggered, this, guard([this] {
                Search->actEditFindNextExecute();
                FEditor->SearchDialog = Search->SearchDialog;
            }));

    const QList<std::pair<QAction *, TClipboardCommand>> clipboard = {{e->actEditCut, TClipboardCommand::Cut},
                                                                       {e->actEditCopy, TClipboardCommand::Copy},
                                                                       {e->actEditPaste, TClipboardCommand::Paste},
                                                                       {e->actEditSelectAll, TClipboardCommand::SelectAll}};
    for (const auto &[action, command] : clipboard) {
        // The command is copied out of the structured binding before it is captured, because a
        // lambda cannot capture a structured binding before C++20.
        const TClipboardCommand c = command;
        connect(action, &QAction::triggered, this, guard([this, c] { Clipboard(c); }));
    }

    connect(e->actLiveSpell, &QAction::triggered, this, guard([this](bool checked) { actLiveSpellExecute(checked); }));
    connect(e->actToolsSpellCheck, &QAction::triggered, this, guard([this] { actToolsSpellCheckExecute(); }));
    connect(e->actToolsThesaurus, &QAction::triggered, this, guard([this] { actToolsThesaurusExecute(); }));
    connect(e->actSpellCheckConfigure, &QAction::triggered, this, guard([this] { actSpellCheckConfigureExecute(); }));
    connect(e->actToolsReadability, &QAction::triggered, this, guard([this] { actToolsReadabilityExecute(); }));

    connect(e->actFilePrintPreview, &QAction::triggered, this, guard([this] { actFilePrintPreviewExecute(); }));
    connect(e->actFilePrint, &QAction::triggered, this, guard([this] { actFilePrintExecute(); }));
    connect(e->actFileSavePDF, &QAction::triggered, this, guard([this] { actFileSavePDFExecute(); }));
    connect(e->actFileSaveRTF, &QAction::triggered, this, guard([this] { actFileSaveRTFExecute(); }));
    connect(e->actFilePrinterSetup, &QAction::triggered, this, guard([this] { actFilePrinterSetupExecute(); }));

    // Commands that are always there.
    for (QAction *a : {e->actEditFind, e->actEditFindNext, e->actEditFindReplace, e->actToolsReadability,
                       e->actFilePrint, e->actFilePrintPreview, e->actFileSavePDF, e->actFileSaveRTF,
                       e->actFilePrinterSetup, e->actSpellCheckConfigure})
        a->setEnabled(true);
    // The checked state of the style actions follows the caret.
    connect(e->Compose, &QTextEdit::cursorPositionChanged, this, [this] { UpdateActions(); });
    connect(e->Compose, &QTextEdit::currentCharFormatChanged, this, [this] { UpdateActions(); });
    connect(e->Compose, &QTextEdit::selectionChanged, this, [this] { UpdateActions(); });
}

void TEditorActions::FormShow()
{
    if (FEditor->actLiveSpell->isChecked())
        LiveSpelling->setActive(FEditor->Compose->document());
}

void TEditorActions::UpdateActions()
{
    TfrmEditor *e = FEditor;
    QTextEdit *pane = e->Compose;
    const bool editable = paneEditable();
    // The checks follow the caret. For example, with the caret in a bold, centered paragraph, Bold
    // and Center are checked and the other six style actions are unchecked.
    for (QAction *a : {e->actFormatBold, e->actFormatItalic, e->actFormatUnderline, e->actFormatStrikeout}) {
        a->setEnabled(editable);
        a->setChecked(CurrentStyleHas(pane, a->data().toInt()));
    }
    for (QAction *a : {e->actFormatLeft, e->actFormatCenter, e->actFormatRight, e->actFormatFull}) {
        a->setEnabled(editable);
        a->setChecked(CurrentAlignmentIs(pane, *e->Composer, a->data().toInt()));
    }
    // No item of the pane is ever only partly selected (there are no tables), so editable is enough.
    e->actInsertPicture->setEnabled(editable);
    e->actInsertHorizontalLine->setEnabled(editable);
    e->actInsertPageBreak->setEnabled(editable);
    // Remove Page Break is offered only when the caret's paragraph starts a new page.
    e->actInsertRemovePageBreak->setEnabled(editable && HasPageBreakBefore(pane));
    e->actFormatStyles->setEnabled(bool(OnFormatStyles));
    // Spelling, live spelling and the thesaurus stay disabled until the spell-check module exists
    // and reports itself ready.
    const bool spelling = modSpellCheck && modSpellCheck->SpellingReady();
    e->actToolsSpellCheck->setEnabled(spelling);
    e->actToolsThesaurus->setEnabled(modSpellCheck && modSpellCheck->ThesaurusReady());
    e->actLiveSpell->setEnabled(spelling);

    // The focused widget decides the clipboard state. When the focus is on something that is not a
    // line box, the pane or the outline, for example a tool bar button, Cut and Copy keep their
    // last state. That is why FClipboard is passed back in.
    FClipboard = ClipboardStateFor(QApplication::focusWidget(), pane, e->Organizer, FClipboard);
    e->actEditCut->setEnabled(FClipboard.Cut);
    e->actEditCopy->setEnabled(FClipboard.Copy);
    e->actEditPaste->setEnabled(FClipboard.Paste);
    e->actEditSelectAll->setEnabled(FClipboard.SelectAll);
}

void TEditorActions::Clipboard(TClipboardCommand Command)
{
    // The target is whichever widget has the focus when the command runs. The contents may have
    // changed, so the state is recomputed once the event is done.
    ClipboardExecute(Command, QApplication::focusWidget(), FEditor->Compose, FEditor->Organizer);
    FEditor->ScheduleUpdate();
}

void TEditorActions::PopUpComposerPopup(const QPoint &Pos)
{
    QTextEdit *pane = FEditor->Compose;
    // A right click outside the selection puts the caret where the click was.
    const QTextCursor at = pane->cursorForPosition(Pos);
    const QTextCursor current = pane->textCursor();
    // The range check includes both ends. For example, with 10..15 selected, a click at 15 keeps
    // the selection, while a click at 16 moves the caret there.
    if (!current.hasSelection() || at.position() < current.selectionStart() || at.position() > current.selectionEnd())
        pane->setTextCursor(at);
    ::PopUpComposerPopup(FEditor->PopUpComposer, pane, LiveSpelling);
}

void TEditorActions::actInsertPictureExecute()
{
    const QString file = UiPrompts::instance().openFileName(FEditor, FEditor->dlgInsertPicture.Title, QString(),
                                                            FEditor->dlgInsertPicture.Filter);
    // An empty name means the user cancelled the dialog.
    if (file.isEmpty())
        return;
    InsertPictureFile(FEditor->Compose, *FEditor->Composer, file);
}

void TEditorActions::actFormatStylesExecute()
{
    // Nothing changes unless the handler is set and reports that the styles were changed.
    if (!OnFormatStyles || !OnFormatStyles(FEditor))
        return;
    TfrmEditor *e = FEditor;
    // Without a project config the sheet is left as it was but is still reapplied.
    if (e->DataFile() && e->DataFile()->Config())
        BuildStyles(e->Style, *e->DataFile()->Config(), false);
    // The default font follows text style 0. Then every paragraph and every text run is
    // reformatted from the sheet, so existing text takes on the changed styles.
    e->Compose->document()->setDefaultFont(e->Style.CharFormat(0).font());
    ReapplyStyles(e->Compose->document(), *e->Composer);
}

void TEditorActions::actLiveSpellExecute(bool Checked)
{
    LiveSpelling->setActive(Checked ? FEditor->Compose->document() : nullptr);
}

void TEditorActions::actToolsSpellCheckExecute()
{
    // The dialog is made once and kept. FSpellCheck is a QPointer, so if the dialog is destroyed
    // it reads null and a new dialog is made on the next use.
    if (!FSpellCheck) {
        FSpellCheck = new TfrmSpellCheck(FEditor->Compose, FEditor);
        connect(FSpellCheck, &TfrmSpellCheck::wordsChanged, this, [this] {
            // When the dialog reports changed words, the whole document is rechecked, but only
            // while live spelling is on.
            if (LiveSpelling->isActive())
                LiveSpelling->checkAll();
        });
    }
    FSpellCheck->Start();
}

void TEditorActions::actToolsThesaurusExecute()
{
    ThesaurusOnCaret(FEditor->Compose, FEditor);
}

void TEditorActions::actSpellCheckConfigureExecute()
{
    // The recheck runs only when the configuration was accepted and live spelling is on.
    if (ConfigureSpellCheck(FEditor) && LiveSpelling->isActive())
        LiveSpelling->checkAll();
}

void TEditorActions::actToolsReadabilityExecute()
{
    TfrmReadability dialog(FEditor);
    // The dialog reads the pane directly and runs modally on the stack, so nothing of it outlives
    // the call.
    dialog.Source = FEditor->Compose;
    dialog.exec();
}

void TEditorActions::preparePrint()
{
    // What is printed is a copy of the document: the live spelling marks are not part of it.
    FEditor->Print->AssignSource(FEditor->Compose->document(), FEditor->Style);
    FEditor->Print->FormatPages();
}

void TEditorActions::actFilePrintPreviewExecute()
{
    // The preview caption comes from the title box as it stands, which may not be saved yet.
    FEditor->Print->DocumentTitle = FEditor->txtTitle->text();
    preparePrint();
    TfrmPrintPreview preview(FEditor);
    preview.SetPrint(FEditor->Print);
    preview.exec();
}

void TEditorActions::actFilePrintExecute()
{
    preparePrint();
    // The pages are laid out afresh each time, so edits made since the last print or preview are
    // included.
    FEditor->Print->PrintWithDialog(FEditor);
}

void TEditorActions::actFileSavePDFExecute()
{
    preparePrint();
    // The PDF is made from the same freshly laid-out pages as printing.
    FEditor->Print->SaveToPDF(FEditor);
}

void TEditorActions::actFileSaveRTFExecute()
{
    preparePrint();
    FEditor->Print->SaveToRTF(FEditor);
}

void TEditorActions::actFilePrinterSetupExecute()
{
    // The pages are laid out again for the chosen paper at the next print, preview or PDF.
    FEditor->Print->PageSetup(FEditor);
}
