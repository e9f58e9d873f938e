#pragma once
// Writes a rich-text document as RTF: the fonts and colours of its style sheet, paragraphs with their
// alignment and space after, runs in the font, size and colour of their text style with bold, italic,
// underline and strike-out, line breaks, page breaks, rules (an empty paragraph with a bottom border) and
// pictures from their original bytes (JPEG as JPEG, metafiles as they came, anything else as PNG).
// Every character outside ASCII is written as a Unicode escape, so nothing depends on a code page.

#include "workspace/print/PagePainter.h"

#include <QByteArray>
#include <QHash>
#include <QPageLayout>

class QIODevice;
class QTextDocument;
class TWFStyleSheet;

// The pages a document was laid out in: their paper, orientation and margins, how many there are, and which
// paragraphs they keep together and with what follows (by block number). Written into the RTF, they open it
// in a word processor on the paper it was printed on, keeping each title with its date and text.
struct TRtfPages {
    QPageLayout Layout;
    int Count = 0;
    QHash<int, TWFPagePainter::TKeep> Keeps;
};

// Writes Document, whose text and paragraph styles are those of Styles, to Out (open for writing), with the
// page set-up of Pages when given. False when a write to Out failed; what was written so far is then
// incomplete.
bool WriteRtf(const QTextDocument &Document, const TWFStyleSheet &Styles, QIODevice &Out,
              const TRtfPages *Pages = nullptr);

// The same, into memory.
QByteArray RtfOf(const QTextDocument &Document, const TWFStyleSheet &Styles);
