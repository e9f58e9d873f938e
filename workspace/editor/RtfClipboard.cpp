/*
 * Turns clipboard data into pane items, and a pane's selection into clipboard data. Pasting tries
 * RTF under any of three MIME names, then HTML, then plain text, and stops at the first that gives
 * items; InsertRichMime passes those items to InsertPaneItems at the cursor. Copying rebuilds the
 * selection as a QTextDocument of its own, carrying the picture resources it shows, writes it with
 * RtfOf, and pairs that RTF with plain text. A null source or a cursor without a selection gives
 * false, an empty result or null.
 */
#include "workspace/editor/RtfClipboard.h"

#include "store/DocumentStyles.h"
#include "workspace/editor/EditorInsert.h"
#include "workspace/editor/RtfReader.h"
#include "workspace/print/RtfWriter.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// HasRtfMime and RtfMimeItems both search in this order, so text/rtf is read first when several
// are present.
const char *const RtfMimeTypes[] = {"text/rtf", "text/richtext", "application/rtf"};

} // namespace

bool HasRtfMime(const QMimeData *Source)
{
    if (!Source)
        return false;
    for (const char *type : RtfMimeTypes)
        if (Source->hasFormat(QString::fromLatin1(type)))
            return true;
    return false;
}

bool CanInsertRichMime(const QMimeData *Source)
{
    return Source && (HasRtfMime(Source) || Source->hasHtml() || Source->hasText());
}

QList<TWFPaneItem> RtfMimeItems(const QMimeData *Source, const TWFStyleSheet &Styles)
{
    if (!Source)
        return {};
    for (const char *type : RtfMimeTypes) {
        const QString name = QString::fromLatin1(type);
        if (!Source->hasFormat(name))
            continue;
        const QByteArray rtf = Source->data(name);
        // RTF under one name that is larger than the insert limit is skipped, not cut short; the
        // next name may still be read.
        if (rtf.size() > InsertFileMaxBytes())
            continue;
        TRtfReadResult read = ReadRtf(rtf, Styles);
        // Data that does not start as RTF, or that reads to no items, falls through to the next
        // name, so an empty result means none of the three gave anything.
        if (read.IsRtf && !read.Items.isEmpty())
            return read.Items;
    }
    return {};
}

QList<TWFPaneItem> MimeDataItems(const QMimeData *Source, const TWFStyleSheet &Styles, int PlainTextStyle)
{
    if (!Source)
        return {};
    if (QList<TWFPaneItem> items = RtfMimeItems(Source, Styles); !items.isEmpty())
        return items;
    if (Source->hasHtml()) {
        // Pasted HTML has no folder of its own: pictures only from data: URLs.
        const QList<TWFPaneItem> items = HtmlItems(Source->html(), QString(), Styles);
        if (!items.isEmpty())
            return items;
    }
    // Reached only when neither RTF nor HTML gave items; PlainTextStyle is passed on as the text's
    // style.
    if (Source->hasText())
        return PlainTextItems(Source->text(), Styles, PlainTextStyle);
    return {};
}

bool InsertRichMime(TWFRichPane &Pane, QTextCursor &Cursor, const QMimeData *Source)
{
    // Plain text takes the style of the text at the caret, as typing would.
    int caretStyle = Pane.styles().FindTextStyle(TWFStyleSheet::FontStyleOf(Cursor.charFormat()));
    // FindTextStyle is negative when no style has the caret's font-style bits; style 0 is used
    // then. For example, a bold-italic caret with no bold-italic style pastes in style 0.
    if (caretStyle < 0)
        caretStyle = 0;
    const QList<TWFPaneItem> items = MimeDataItems(Source, Pane.styles(), caretStyle);
    if (items.isEmpty())
        return false;
    InsertPaneItems(Pane, Cursor, items);
    return true;
}

QByteArray RtfOfSelection(TWFRichPane &Pane, const QTextCursor &Cursor)
{
    if (!Cursor.hasSelection())
        return {};
    const QTextDocumentFragment fragment = Cursor.selection();

    // The selection as a document of its own, with the pictures it shows and their kept bytes.
    QTextDocument selected;
    QTextDocument *source = Pane.document();
    QTextCursor(&selected).insertFragment(fragment);
    // A fragment brings the formats of every paragraph but the first: it joins the one it lands in.
    QTextCursor(selected.firstBlock()).setBlockFormat(source->findBlock(Cursor.selectionStart()).blockFormat());
    for (QTextBlock b = selected.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid() || !f.charFormat().isImageFormat())
                continue;
            const QString name = f.charFormat().toImageFormat().name();
            // The image is copied under the same name, so the new document shows the same picture;
            // its kept file bytes go along under their own URL when the pane has them.
            selected.addResource(QTextDocument::ImageResource, QUrl(name),
                                 source->resource(QTextDocument::ImageResource, QUrl(name)));
            const QVariant data = source->resource(PictureDataResource, TWFRichPane::PictureDataUrl(name));
            if (data.isValid())
                selected.addResource(PictureDataResource, TWFRichPane::PictureDataUrl(name), data);
        }

    return RtfOf(selected, Pane.styles());
}

QMimeData *RichMimeFromSelection(TWFRichPane &Pane, const QTextCursor &Cursor)
{
    if (!Cursor.hasSelection())
        return nullptr;
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("text/rtf"), RtfOfSelection(Pane, Cursor));
    QString text = Cursor.selection().toPlainText();
    // Line and paragraph separators become newlines, and the object mark that Qt puts for a
    // picture is dropped, so other programs get ordinary text.
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    text.replace(QChar(0x2029), QLatin1Char('\n'));
    text.remove(QChar(0xFFFC));
    mime->setText(text);
    return mime;
}
