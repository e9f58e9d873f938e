#pragma once
// The editing commands of the topic editor that work on its rich-text pane: font-style bits and alignment
// through the document's style sheet, page breaks, rules, pictures from files, and the routing of the
// clipboard commands to whichever control has the focus. Plain functions over a QTextEdit and the pane's
// TWFRichPane adapter, so they are tested without the editor window; the window's actions call them.
//
// Only what a topic document can hold ever reaches the pane: the sixteen text styles of the sheet, its four
// paragraph alignments, pictures within the document format's size limit, rules and page breaks.

#include "store/DocumentPanes.h"
#include "store/DocumentStyles.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QTextEdit;
class QWidget;
class TfrmOrganizer;

// --- Text styles and alignment -----------------------------------------------------------------------

// The font-style bit of a style action's tag: 0 bold, 1 italic, 2 underline, 3 strike-out.
TFontStyle FontStyleOfTag(int Tag);
// The alignment of an alignment action's tag: 0 left, 1 center, 2 right, 3 justify.
Qt::Alignment AlignmentOfTag(int Tag);

// The text style that StyleNo becomes when the tag's bit is set (On) or cleared: style 0 but for the bits
// of StyleNo with that one changed. StyleNo when the sheet has no such style.
int ComposeStyleConversion(const TWFStyleSheet &Styles, int StyleNo, int Code, bool On);
// The paragraph style equal to style 0 but for the tag's alignment; StyleNo when the sheet has none.
int ComposeParaStyleConversion(const TWFStyleSheet &Styles, int StyleNo, int Code);

// Whether the text at the caret (the typing format) has the tag's bit; what checks a style action.
bool CurrentStyleHas(const QTextEdit *Pane, int Tag);
// Whether the caret's paragraph has the tag's alignment; what checks an alignment action.
bool CurrentAlignmentIs(const QTextEdit *Pane, const TWFRichPane &Rich, int Tag);

// Sets (On) or clears the tag's bit on every run of the selection, each keeping its other bits; without a
// selection, on the typing format.
void ConvertTextStyles(QTextEdit *Pane, const TWFRichPane &Rich, int Tag, bool On);
// Gives every paragraph of the selection (or the caret's paragraph) the tag's alignment.
void ConvertParaStyles(QTextEdit *Pane, const TWFRichPane &Rich, int Tag);
// Formats every run and paragraph afresh from its style number, after the sheet was rebuilt (new fonts).
void ReapplyStyles(QTextDocument *Document, const TWFRichPane &Rich);

// --- Page breaks and rules ---------------------------------------------------------------------------

// Splits the caret's paragraph at the caret; the new paragraph starts a page.
void InsertPageBreak(QTextEdit *Pane);
// Whether the caret's paragraph starts a page: what enables Remove Page Break.
bool HasPageBreakBefore(const QTextEdit *Pane);
void RemovePageBreak(QTextEdit *Pane);
// A rule at the caret, on a line of its own: the text after the caret continues below it.
void InsertHorizontalLine(QTextEdit *Pane, const TWFRichPane &Rich);

// --- Pictures ----------------------------------------------------------------------------------------

inline const char *const MsgPictureVeryLarge = "This picture is very large.  Would you like me to make it "
                                               "smaller? (This will not change the original file.)";
inline const char *const MsgUnableToLoadPicture = "Unable to load the picture.";

// The largest picture kept at its own size without asking; also the box a picture is made smaller into.
inline constexpr int LargePictureSide = 1600;

// The display size of a picture of GraphicSize in a pane whose client area is ClientSize: fitted into the
// client size less 20 pixels (keeping at least 1 pixel), or 0 x 0 (the picture's own size) when it fits.
QSize PictureDisplaySize(QSize GraphicSize, QSize ClientSize);

// The file filter of the picture dialog: every format the image plugins read, and metafiles.
QString PictureDialogFilter();

// Whether the bytes are a Windows metafile (WMF, placeable or not, or EMF); its size in pixels at 96 dots
// per inch when the header gives one.
bool IsMetafile(const QByteArray &Bytes, QSize *Size = nullptr);

enum class TPictureLoad { Ok, Failed, TooLarge };

struct TPictureLoadResult {
    TPictureLoad Result = TPictureLoad::Failed;
    TWFPaneItem Item; // a picture item, its display size not yet set
    QSize GraphicSize; // what the picture shows, upright
};

// Reads a picture file for inserting. AskMakeSmaller is asked when the picture is wider or taller than
// LargePictureSide; DisplayBox is the size the picture will be shown within (a JPEG kept as it is decodes
// only that far). Pictures are shown upright as their EXIF orientation says; the stored bytes stay as
// they came.
TPictureLoadResult LoadPictureFile(const QString &FileName, const std::function<bool()> &AskMakeSmaller,
                                   QSize DisplayBox = QSize());
// The same from bytes already read.
TPictureLoadResult LoadPictureData(const QByteArray &Bytes, const std::function<bool()> &AskMakeSmaller,
                                   QSize DisplayBox = QSize());

// The whole Insert Picture command after the dialog: loads FileName, asks through UiPrompts, inserts the
// picture at the caret with its display size. False (after the message) when nothing was inserted.
bool InsertPictureFile(QTextEdit *Pane, TWFRichPane &Rich, const QString &FileName);
// Inserts a picture image (a paste) under the same rules: a large one is offered to be made smaller, one
// past the document's limit is refused with a message.
bool InsertPictureImage(QTextEdit *Pane, TWFRichPane &Rich, const QImage &Image);

// --- Clipboard ---------------------------------------------------------------------------------------

// The kinds of control the clipboard commands act on.
enum class TClipboardTarget { LineEdit, Pane, Outline, Other };

TClipboardTarget ClipboardTargetOf(const QWidget *Focus, const QTextEdit *Pane, const TfrmOrganizer *Organizer);

struct TClipboardState {
    bool Cut = false;
    bool Copy = false;
    bool Paste = false;
    bool SelectAll = false;
};

// The enabled state of Cut, Copy, Paste and Select All for the focused control; Previous is kept for Cut
// and Copy when the focus is elsewhere.
TClipboardState ClipboardStateFor(const QWidget *Focus, const QTextEdit *Pane, const TfrmOrganizer *Organizer,
                                  const TClipboardState &Previous);

enum class TClipboardCommand { Cut, Copy, Paste, SelectAll };
// Runs the command on the focused control; nothing for any other control.
void ClipboardExecute(TClipboardCommand Command, QWidget *Focus, QTextEdit *Pane, TfrmOrganizer *Organizer);
