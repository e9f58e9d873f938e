#pragma once
// Putting outside content into the topic editor's rich-text pane: item lists (from the RTF reader, plain
// text, HTML, the clipboard) inserted at a caret through the insert map, so that only the style sheet's
// sixteen text styles and four paragraph styles, pictures with their bytes, rules, line and page breaks
// reach the pane; and the Insert File command's work on one chosen file.

#include "store/DocumentPanes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextFormat>

class QIODevice;
class QTextCursor;
class QWidget;
class TOfficeConverter;

// Messages of Insert File.
inline const char *const MsgInsertFileUnreadable = "The file \"%1\" could not be read.";
inline const char *const MsgInsertFileTooLarge = "The file \"%1\" is too large to insert.";
inline const char *const MsgInsertFileNotRtf = "The file \"%1\" is not a Rich Text file.";
inline const char *const MsgInsertFileNoConverter = "There is no converter for files like \"%1\".";
inline const char *const MsgInsertFileNothing = "The file \"%1\" holds nothing that can be inserted.";
inline const char *const MsgInsertFileEmpty = "The file \"%1\" is empty.";
inline const char *const MsgInsertFileLocked =
    "\"%1\" is protected by a password. Save it without a password to insert it.";

// The largest file Insert File reads (and the largest converted result): a topic document's size cap.
qint64 InsertFileMaxBytes();

// Reads what Device holds from its position into Bytes, asking for no more room than it says it holds
// and never for more than Max + 1 bytes, also when it holds more than it said (a file that grows while it
// is read). TooLarge when it holds more than Max; Bytes is then empty.
enum class TReadWithin { Ok, Unreadable, TooLarge };
TReadWithin ReadWithin(QIODevice &Device, qint64 Max, QByteArray &Bytes);

// A web page's characters by the rules browsers follow: a byte-order mark; else the encoding a meta tag
// in the first 1,024 bytes names (Latin-1 and ASCII, and their other names, as windows-1252; UTF-16 as
// UTF-8); else UTF-8 when the bytes are valid UTF-8, else windows-1252.
QString DecodeWebPage(const QByteArray &Bytes);

// The paragraph format an item starts: its paragraph style, its page break, and for a rule the rule line.
QTextBlockFormat PaneItemBlockFormat(const TWFStyleSheet &Styles, const TWFPaneItem &Item);
// The format of an item's text run (the plain style for a picture, a rule or anything else).
QTextCharFormat PaneItemCharFormat(const TWFStyleSheet &Styles, const TWFPaneItem &Item);
// Starts an item at Cursor as Mark says: a new paragraph in Block, a line break, or nothing (same line).
void StartPaneItem(QTextCursor &Cursor, TWFLineMark Mark, const QTextBlockFormat &Block, const QTextCharFormat &Char);

// What a document can hold of a text: no control characters but the tab, no object marks, line or
// paragraph separators (the pane gives them meanings of their own), no lone surrogates.
QString CleanText(const QString &Text);

// Inserts Items at Cursor, replacing its selection, as one undo step. The first item joins the paragraph
// before the caret (unless it must start one: a rule, a page break, or a paragraph at the start of an
// empty one, which takes its alignment), every later paragraph starts a new one, and the text after the
// caret ends up in the last inserted paragraph. Text and paragraph styles are the items' numbers in the
// pane's sheet; characters a document cannot hold (control characters, lone surrogates) are left out.
// The cursor ends after the inserted content.
void InsertPaneItems(TWFRichPane &Pane, QTextCursor &Cursor, const QList<TWFPaneItem> &Items);

// One paragraph of one run in TextStyle per line (lines end at CR LF, LF or CR; a final line end adds no
// empty paragraph), left aligned.
QList<TWFPaneItem> PlainTextItems(const QString &Text, const TWFStyleSheet &Styles, int TextStyle = 0);

// A text file's characters: UTF-8 (with or without BOM), UTF-16 with BOM, else windows-1252.
QString DecodeTextFile(const QByteArray &Bytes);

// HTML through QTextDocument, mapped through the insert map: runs keep their four bits, paragraphs their
// alignment, table cells become paragraphs in reading order, list items keep their numbers (from the list's
// start and type) or bullets as text before them, with a tab of indent for each level of nesting. Pictures come only from data: URLs and, when
// Folder is not empty, from files inside Folder (the HTML file's own folder); nothing is fetched from the
// network. A picture that does not load is left out.
QList<TWFPaneItem> HtmlItems(const QString &Html, const QString &Folder, const TWFStyleSheet &Styles);

// Insert File on one file: an empty file is only told; as plain text when the text entry (1) was chosen or
// the name ends in ".txt"; else a file that seems to be a web page (FileContentOf) through the HTML reader
// whatever its name, ".rtf" (or a file that begins as RTF) through the RTF reader, a document locked with
// a password is refused, and anything else goes through a converter: the one of ChosenFilter when that
// entry of the dialog's filter list is a converter's (0 and 1 are RTF and text), else the one for the
// file's extension. Inserts at Cursor; every failure is told to the user through UiPrompts and inserts
// nothing. True when something was inserted.
bool InsertFileAt(TWFRichPane &Pane, QTextCursor &Cursor, const QString &FileName, int ChosenFilter,
                  TOfficeConverter &Converter, QWidget *Parent);

// The Insert File command: the open dialog (through UiPrompts) with the entries "Rich Text Files (*.rtf)",
// "Text Files (*.txt)" and one per converter, then InsertFileAt with the entry the user chose. False when
// the user cancelled or nothing was inserted.
bool InsertFileCommand(TWFRichPane &Pane, QTextCursor &Cursor, QWidget *Parent);
