#pragma once
// The rich-text side of the topic editor pane's clipboard. Pasted content goes through the insert map:
// RTF (text/rtf, text/richtext) through the RTF reader first, then HTML, then plain text, so only the
// style sheet's text and paragraph styles reach the pane. Copied content is offered as RTF from the
// program's RTF writer beside plain text.

#include "store/DocumentPanes.h"

#include <QList>

class QMimeData;
class QTextCursor;

// Whether Source holds RTF (text/rtf, text/richtext, application/rtf).
bool HasRtfMime(const QMimeData *Source);
// The items of Source's RTF; empty when it holds none that reads as RTF.
QList<TWFPaneItem> RtfMimeItems(const QMimeData *Source, const TWFStyleSheet &Styles);

// Whether Source holds anything the pane takes: RTF, HTML or text.
bool CanInsertRichMime(const QMimeData *Source);

// The items Source gives: its RTF when that reads as RTF, else its HTML, else its text, plain text in
// PlainTextStyle. Empty when it holds none of them.
QList<TWFPaneItem> MimeDataItems(const QMimeData *Source, const TWFStyleSheet &Styles, int PlainTextStyle = 0);

// Pastes Source at Cursor (replacing its selection) as one undo step; false when it holds nothing the
// pane takes. Plain text takes the text style at the caret.
bool InsertRichMime(TWFRichPane &Pane, QTextCursor &Cursor, const QMimeData *Source);

// The selection of Cursor as RTF from the program's RTF writer, with its pictures; empty without a selection.
QByteArray RtfOfSelection(TWFRichPane &Pane, const QTextCursor &Cursor);

// The selection of Cursor as RTF ("text/rtf") with its pictures, and as plain text; null without a
// selection. The caller owns the result.
QMimeData *RichMimeFromSelection(TWFRichPane &Pane, const QTextCursor &Cursor);
