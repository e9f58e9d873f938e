#pragma once
// Connects the topic editor's editing commands to its actions: pictures, rules and page breaks, text
// styles and alignment, find and replace, the clipboard, spelling and the thesaurus, printing and the
// readability check. The editor window makes one at its creation; the commands themselves are the plain
// functions and dialogs of EditorCommands, EditorSearch, EditorSpelling and Thesaurus.

#include "workspace/editor/EditorCommands.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QPoint;
class TComposeHighlighter;
class TEditorSearch;
class TfrmEditor;
class TfrmSpellCheck;

class TEditorActions : public QObject
{
    Q_OBJECT
public:
    explicit TEditorActions(TfrmEditor *Editor);
    ~TEditorActions() override;

    // Opens the project options on their styles page; true when the user changed them. The main window
    // sets it (the dialog is not the editor's); without it Font Styles stays disabled.
    std::function<bool(QWidget *Owner)> OnFormatStyles;

    TEditorSearch *Search = nullptr;
    TComposeHighlighter *LiveSpelling = nullptr;
    TfrmSpellCheck *spellCheckDialog() const;

    // Live spelling starts when the window shows and its switch is on.
    void FormShow();
    // The enabled and checked state of every command of this unit.
    void UpdateActions();
    // Fills the pane's popup for a right click at Pos (viewport coordinates).
    void PopUpComposerPopup(const QPoint &Pos);

    // The commands.
    void actInsertPictureExecute();
    void actFormatStylesExecute();
    void actLiveSpellExecute(bool Checked);
    void actToolsSpellCheckExecute();
    void actToolsThesaurusExecute();
    void actSpellCheckConfigureExecute();
    void actToolsReadabilityExecute();
    void actFilePrintPreviewExecute();
    void actFilePrintExecute();
    void actFileSavePDFExecute();
    void actFileSaveRTFExecute();
    void actFilePrinterSetupExecute();
    void Clipboard(TClipboardCommand Command);

private:
    void connectActions();
    void preparePrint();
    bool paneEditable() const;

    TfrmEditor *FEditor;
    QPointer<TfrmSpellCheck> FSpellCheck;
    TClipboardState FClipboard;
};
