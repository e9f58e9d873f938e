/*
 * Inserts the contents of a file, or of text, into the rich-text pane as a list of TWFPaneItem
 * values written at a cursor. InsertFileCommand asks for a file and a filter entry. InsertFileAt
 * then picks one path: HTML, RTF, plain text, or the office converter. The choice comes first from
 * what the file holds, then from the filter and the extension. Every path ends in InsertPaneItems,
 * which writes the items in one edit block, so only text passed through CleanText reaches the
 * pane. HTML pictures come through HtmlDocument, which records each picture's original bytes so
 * HtmlItems can store them with the picture items in document order.
 */
#include "workspace/editor/EditorInsert.h"

#include "store/DocumentStyles.h"
#include "store/Topics.h"
#include "store/WFXml.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/app/WaitCursor.h"
#include "workspace/editor/EditorInsertHtml.h"
#include "workspace/editor/OfficeConverter.h"
#include "workspace/editor/RtfReader.h"

#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace {

// Inserted for a NewLine mark: a line break inside the current block, not a new block.
constexpr char16_t LineSeparator = 0x2028;

// PaneItemBlockFormat sets this property only for rule items, so its presence alone marks a
// paragraph as a rule.
bool IsRuleBlock(const QTextBlockFormat &f)
{
    return f.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
}

} // namespace

// Drops control characters other than tab, DEL, U+FFFC (the document's image placeholder), U+FFFE,
// U+FFFF and the line and paragraph separators. Only StartPaneItem can therefore break a line. For
// example "a\r\nb" becomes "ab".
QString CleanText(const QString &Text)
{
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar ch = Text.at(i);
        const char16_t c = ch.unicode();
        if ((c < 0x20 && c != u'\t') || c == 0x7F || c == 0xFFFC || c == 0xFFFE || c == 0xFFFF || c == 0x2028 ||
            c == 0x2029)
            continue;
        // A proper surrogate pair is copied as a unit. A lone surrogate becomes U+FFFD, so a high
        // surrogate followed by 'x' gives U+FFFD then 'x'.
        if (ch.isHighSurrogate() && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate()) {
            out += ch;
            out += Text.at(++i);
            continue;
        }
        out += ch.isSurrogate() ? QChar(0xFFFD) : ch;
    }
    return out;
}

namespace {

// A document that loads pictures of HTML only from data: URLs and from files inside one folder, keeping
// each picture's bytes beside the image shown.
class HtmlDocument : public QTextDocument
{
public:
    // With an empty Folder, only data: URLs can supply pictures.
    explicit HtmlDocument(const QString &Folder) : m_folder(Folder) {}

protected:
    // QTextDocument calls this for each resource the HTML names. Anything that is not an image, or
    // does not pass the checks, returns an empty QVariant and so shows nothing.
    QVariant loadResource(int Type, const QUrl &Name) override
    {
        if (Type != QTextDocument::ImageResource)
            return {};
        QByteArray bytes;
        if (Name.scheme() == QLatin1String("data")) {
            // data:[<type>][;base64],<data>
            const QString whole = Name.toString(QUrl::FullyEncoded);
            const qsizetype comma = whole.indexOf(QLatin1Char(','));
            if (comma < 0)
                return {};
            // Five characters skip "data:". For "data:image/png;base64,AAAA" the head is
            // "image/png;base64", so the percent-decoded payload is then base64-decoded.
            const QString head = whole.mid(5, comma - 5);
            const QByteArray payload = QByteArray::fromPercentEncoding(whole.mid(comma + 1).toLatin1());
            bytes = head.endsWith(QLatin1String(";base64")) ? QByteArray::fromBase64(payload) : payload;
        } else if (!m_folder.isEmpty() && (Name.scheme().isEmpty() || Name.isLocalFile())) {
            // A relative name resolves against the folder. Canonical paths resolve links and "..".
            // A missing file has an empty canonical path and is refused. The added '/' keeps a
            // sibling such as "/pages2" from passing as inside "/pages".
            const QString path = Name.isLocalFile() ? Name.toLocalFile() : QDir(m_folder).filePath(Name.path());
            const QString canonical = QFileInfo(path).canonicalFilePath();
            const QString folder = QFileInfo(m_folder).canonicalFilePath();
            if (canonical.isEmpty() || folder.isEmpty() || !canonical.startsWith(folder + QLatin1Char('/')))
                return {};
            QFile file(canonical);
            // The read stops at the document format's picture limit rather than loading a larger
            // file whole.
            if (!file.open(QIODevice::ReadOnly) || ReadWithin(file, WfxmlMaxPictureBytes, bytes) != TReadWithin::Ok)
                return {};
        } else {
            return {};
        }
        // This applies the same limit to data: payloads, which were not read through ReadWithin.
        if (bytes.isEmpty() || bytes.size() > WfxmlMaxPictureBytes)
            return {};
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QImage image;
        if (!reader.read(&image) || image.isNull())
            return {};
        // HtmlItems looks the bytes up by each image fragment's name; a name with no entry gives
        // empty bytes, and that picture is dropped.
        m_pictures.insert(Name.toString(), bytes);
        return image;
    }

public:
    // The original bytes of a picture that loaded, by the name the HTML gave it.
    QByteArray pictureBytes(const QString &Name) const { return m_pictures.value(Name); }

private:
    QString m_folder;
    QHash<QString, QByteArray> m_pictures;
};

} // namespace

// An inserted file may be no larger than a whole topic's document.
qint64 InsertFileMaxBytes()
{
    return TWFTopic::MaxDocumentSize;
}

// The paragraph style's format, with the page break and the full-width rule property added on top
// when the item asks for them.
QTextBlockFormat PaneItemBlockFormat(const TWFStyleSheet &Styles, const TWFPaneItem &Item)
{
    QTextBlockFormat bf = Styles.BlockFormat(Item.ParaStyle);
    if (Item.PageBreakBefore)
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (Item.Kind == TWFItemKind::Rule)
        bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    return bf;
}

// Pictures, rules and other items take style 0's character format; only text items use their own
// style.
QTextCharFormat PaneItemCharFormat(const TWFStyleSheet &Styles, const TWFPaneItem &Item)
{
    return Styles.CharFormat(Item.Kind == TWFItemKind::Text ? Item.TextStyle : 0);
}

// Any mark other than NewParagraph or NewLine inserts nothing, so the item continues the current
// line.
void StartPaneItem(QTextCursor &Cursor, TWFLineMark Mark, const QTextBlockFormat &Block, const QTextCharFormat &Char)
{
    if (Mark == TWFLineMark::NewParagraph)
        Cursor.insertBlock(Block, Char);
    else if (Mark == TWFLineMark::NewLine)
        Cursor.insertText(QString(QChar(LineSeparator)), Char);
}

// One edit block makes the whole insertion a single undo step. The caret block's format is kept so
// text left after a rule can return to it.
void InsertPaneItems(TWFRichPane &Pane, QTextCursor &Cursor, const QList<TWFPaneItem> &Items)
{
    if (Items.isEmpty())
        return;
    const TWFStyleSheet &styles = Pane.styles();
    Cursor.beginEditBlock();
    if (Cursor.hasSelection())
        Cursor.removeSelectedText();
    const QTextBlockFormat original = Cursor.blockFormat();

    bool first = true;
    for (const TWFPaneItem &item : Items) {
        // This is checked per item against the block the cursor is in now, which earlier items may
        // have made a rule.
        const bool inRule = IsRuleBlock(Cursor.blockFormat());
        TWFLineMark mark = item.LineMark;
        const QTextBlockFormat bf = PaneItemBlockFormat(styles, item);
        const QTextCharFormat cf = PaneItemCharFormat(styles, item);

        if (first) {
            first = false;
            // A block's length counts its paragraph separator, so a length of 1 or less is an
            // empty paragraph.
            const bool emptyBlock = Cursor.block().length() <= 1;
            // Example: the caret is at the start of an empty paragraph and the first item is text
            // marked NewParagraph; the paragraph takes that item's format and no block is added.
            // With the caret mid-line, a rule or a page break forces a new paragraph, and plain
            // text joins the line.
            if (!inRule && Cursor.atBlockStart() &&
                (emptyBlock || item.Kind == TWFItemKind::Rule || item.PageBreakBefore ||
                 mark == TWFLineMark::NewParagraph)) {
                // Nothing stands before the caret in this paragraph: the first inserted paragraph takes it
                // over, alignment and breaks included, and the text after the caret joins it.
                Cursor.setBlockFormat(bf);
                mark = TWFLineMark::SameLine;
            } else if (inRule || item.Kind == TWFItemKind::Rule || item.PageBreakBefore) {
                mark = TWFLineMark::NewParagraph;
            } else {
                mark = TWFLineMark::SameLine;
            }
        } else if (inRule || item.Kind == TWFItemKind::Rule) {
            mark = TWFLineMark::NewParagraph;
        }

        StartPaneItem(Cursor, mark, bf, cf);

        switch (item.Kind) {
        case TWFItemKind::Text: {
            // Empty text still sets the character format, so typing at the caret continues in that
            // item's style.
            const QString text = CleanText(item.Text);
            if (!text.isEmpty())
                Cursor.insertText(text, cf);
            else
                Cursor.setCharFormat(cf);
            break;
        }
        case TWFItemKind::Picture:
            // The pane registers the picture, and the format it returns is what the inserted image
            // shows.
            Cursor.insertImage(Pane.addPicture(item));
            break;
        // A rule is carried entirely by its block format, and Other items add nothing.
        case TWFItemKind::Rule:
        case TWFItemKind::Other:
            break;
        }
    }
    // Text that stood after the caret must not stay in a rule's paragraph.
    if (IsRuleBlock(Cursor.blockFormat()) && !Cursor.atBlockEnd()) {
        QTextBlockFormat rest = original;
        rest.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
        rest.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        Cursor.insertBlock(rest);
        Cursor.movePosition(QTextCursor::PreviousCharacter);
    }
    Cursor.endEditBlock();
}

// One text item per line, each with the left-aligned paragraph style, or style 0 when the sheet
// has none. "a\r\nb\n" gives "a" and "b", and "a\n\nb" gives "a", "" and "b". A final terminator
// adds no empty item, and CR LF counts as one break.
QList<TWFPaneItem> PlainTextItems(const QString &Text, const TWFStyleSheet &Styles, int TextStyle)
{
    QList<TWFPaneItem> out;
    const int para = qMax(0, Styles.FindParaStyle(Qt::AlignLeft));
    const qsizetype n = Text.size();
    qsizetype start = 0;
    auto add = [&](qsizetype end) {
        TWFPaneItem item;
        item.Kind = TWFItemKind::Text;
        item.TextStyle = TextStyle;
        item.ParaStyle = para;
        item.Text = CleanText(Text.mid(start, end - start));
        out.append(std::move(item));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0x2028) || c == QChar(0x2029)) {
            add(i);
            if (c == QLatin1Char('\r') && i + 1 < n && Text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        add(n);
    return out;
}

// A byte-order mark chooses UTF-8, UTF-16LE or UTF-16BE and is not decoded. Otherwise the bytes
// are decoded strictly as UTF-8, and if any sequence is invalid (such as a lone byte above 0x7F),
// the whole file is decoded as Windows-1252 instead.
QString DecodeTextFile(const QByteArray &Bytes)
{
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(Bytes.mid(3));
    if (Bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringConverter::Utf16LE);
        return d.decode(Bytes.mid(2));
    }
    if (Bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringConverter::Utf16BE);
        return d.decode(Bytes.mid(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(Bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    return cp1252.decode(Bytes);
}

// Undo is off because the document is only parsed and read, never edited.
QList<TWFPaneItem> HtmlItems(const QString &Html, const QString &Folder, const TWFStyleSheet &Styles)
{
    HtmlDocument doc(Folder);
    doc.setUndoRedoEnabled(false);
    THtmlPage page(Html);
    doc.setHtml(page.html());
    page.readImport(doc);
    TWFRichPane reader(&doc, &Styles);
    QList<TWFPaneItem> items = page.finish(reader.items());

    // Pictures: the bytes they were loaded from, typed by their kind; one that did not load is left out.
    QList<QString> names;
    // Image names are collected in document order, one per character of each image fragment, since
    // adjacent identical images share a fragment. Picture items are matched to them by position.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().isImageFormat())
                for (qsizetype k = 0; k < f.text().size(); ++k)
                    names.append(f.charFormat().toImageFormat().name());
        }
    QList<TWFPaneItem> out;
    qsizetype picture = 0;
    for (TWFPaneItem &item : items) {
        if (item.Kind == TWFItemKind::Picture) {
            const QString name = picture < names.size() ? names.at(picture) : QString();
            ++picture;
            const QByteArray bytes = doc.pictureBytes(name);
            // A picture that did not load is dropped. If it began a paragraph, it becomes an empty
            // text item so the paragraph break survives.
            if (bytes.isEmpty() || item.Picture.Image.isNull()) {
                if (item.LineMark == TWFLineMark::NewParagraph) {
                    // The paragraph keeps an empty run, so what follows on its line stays there.
                    item.Kind = TWFItemKind::Text;
                    item.Picture = {};
                    item.Width = item.Height = 0;
                    out.append(item);
                }
                continue;
            }
            item.Picture.Data = bytes;
            // Only the JPEG signature is told apart; every other format is typed "bitmap".
            item.Picture.Type = bytes.startsWith("\xFF\xD8\xFF") ? QStringLiteral("jpeg") : QStringLiteral("bitmap");
            // A size equal to the image's own size is stored as 0 x 0, which stands for the
            // picture's own size.
            if (item.Width == item.Picture.Image.width() && item.Height == item.Picture.Image.height())
                item.Width = item.Height = 0;
        } else if (item.Kind == TWFItemKind::Other) {
            continue;
        }
        // Runs that differ only in what the document does not keep (font, size, colour) are one run.
        if (item.Kind == TWFItemKind::Text && item.LineMark == TWFLineMark::SameLine && !out.isEmpty() &&
            out.back().Kind == TWFItemKind::Text && out.back().TextStyle == item.TextStyle) {
            out.back().Text += item.Text;
            continue;
        }
        out.append(std::move(item));
    }
    // The document puts an empty paragraph after a table at the end; the HTML had none.
    if (!out.isEmpty() && out.back().Kind == TWFItemKind::Text && out.back().Text.isEmpty() &&
        out.back().LineMark == TWFLineMark::NewParagraph && !out.back().PageBreakBefore)
        out.removeLast();
    // And one before a table at the start, where nothing stood in the HTML either.
    const QTextBlock first = doc.begin();
    // The leading empty item is removed only if the document's first block is empty and a table
    // follows it directly.
    if (first.length() <= 1 && first.next().isValid() && QTextCursor(first.next()).currentTable() && out.size() > 1 &&
        out.front().Kind == TWFItemKind::Text && out.front().Text.isEmpty() && !out.front().PageBreakBefore &&
        out.at(1).LineMark == TWFLineMark::NewParagraph)
        out.removeFirst();
    return out;
}

namespace {

// Every message is titled "Insert File" and is a warning unless the caller says otherwise.
void Tell(QWidget *Parent, const QString &Text, QMessageBox::Icon Icon = QMessageBox::Warning)
{
    UiPrompts::instance().message(Parent, Icon, QStringLiteral("Insert File"), Text, QMessageBox::Ok);
}

// The file's bytes, or a message and false.
bool ReadInsertFile(const QString &FileName, QByteArray &Bytes, QWidget *Parent)
{
    const QString name = QFileInfo(FileName).fileName();
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Tell(Parent, QString::fromLatin1(MsgInsertFileUnreadable).arg(name));
        return false;
    }
    switch (ReadWithin(file, InsertFileMaxBytes(), Bytes)) {
    case TReadWithin::Ok:
        return true;
    case TReadWithin::TooLarge:
        Tell(Parent, QString::fromLatin1(MsgInsertFileTooLarge).arg(name));
        return false;
    case TReadWithin::Unreadable:
        break;
    }
    Tell(Parent, QString::fromLatin1(MsgInsertFileUnreadable).arg(name));
    return false;
}

// A file that is not RTF and one that gives no items get different messages, the second only as
// information.
bool InsertRtfRead(TWFRichPane &Pane, QTextCursor &Cursor, const TRtfReadResult &read, const QString &Name,
                   QWidget *Parent)
{
    if (!read.IsRtf) {
        Tell(Parent, QString::fromLatin1(MsgInsertFileNotRtf).arg(Name));
        return false;
    }
    if (read.Items.isEmpty()) {
        Tell(Parent, QString::fromLatin1(MsgInsertFileNothing).arg(Name), QMessageBox::Information);
        return false;
    }
    // A damaged file gives what could be read.
    InsertPaneItems(Pane, Cursor, read.Items);
    return true;
}

bool InsertRtf(TWFRichPane &Pane, QTextCursor &Cursor, const QByteArray &Rtf, const QString &Name, QWidget *Parent)
{
    return InsertRtfRead(Pane, Cursor, ReadRtf(Rtf, Pane.styles()), Name, Parent);
}

// Relative picture names in the page are resolved against the file's own folder.
bool InsertHtml(TWFRichPane &Pane, QTextCursor &Cursor, const QString &FileName, const QString &Name, QWidget *Parent)
{
    QByteArray bytes;
    if (!ReadInsertFile(FileName, bytes, Parent))
        return false;
    const QString html = DecodeWebPage(bytes);
    const QList<TWFPaneItem> items = HtmlItems(html, QFileInfo(FileName).absolutePath(), Pane.styles());
    if (items.isEmpty()) {
        Tell(Parent, QString::fromLatin1(MsgInsertFileNothing).arg(Name), QMessageBox::Information);
        return false;
    }
    InsertPaneItems(Pane, Cursor, items);
    return true;
}

} // namespace

// The checks run in order: empty file, HTML content, RTF by extension or content, plain text,
// locked file, then converter. ChosenFilter indexes InsertFileCommand's entries: 0 is RTF, 1 is
// Text, and 2 onward are the converter's formats.
bool InsertFileAt(TWFRichPane &Pane, QTextCursor &Cursor, const QString &FileName, int ChosenFilter,
                  TOfficeConverter &Converter, QWidget *Parent)
{
    const QString name = QFileInfo(FileName).fileName();
    const QString ext = QFileInfo(FileName).suffix().toLower();
    TWaitCursor wait;

    // What the file holds counts before its name: word processors and web applications save RTF and web
    // pages under Word's names, which the chosen converter's forced import filter would refuse.
    const TFileContent content = FileContentOf(FileName);
    if (content == TFileContent::Empty) {
        Tell(Parent, QString::fromLatin1(MsgInsertFileEmpty).arg(name), QMessageBox::Information);
        return false;
    }
    // "Text Files" chosen: the file is text whatever its name says.
    const bool asText = ChosenFilter == 1 || ext == QLatin1String("txt");
    if (!asText && content == TFileContent::Html)
        return InsertHtml(Pane, Cursor, FileName, name, Parent);
    if (!asText && (ext == QLatin1String("rtf") || content == TFileContent::Rtf)) {
        QByteArray bytes;
        if (!ReadInsertFile(FileName, bytes, Parent))
            return false;
        return InsertRtf(Pane, Cursor, bytes, name, Parent);
    }
    if (asText) {
        QByteArray bytes;
        if (!ReadInsertFile(FileName, bytes, Parent))
            return false;
        const QList<TWFPaneItem> items = PlainTextItems(DecodeTextFile(bytes), Pane.styles());
        InsertPaneItems(Pane, Cursor, items);
        // False without a message when the text gave no lines.
        return !items.isEmpty();
    }

    // No converter can read it, and one would only say that it failed.
    if (content == TFileContent::Locked) {
        Tell(Parent, QString::fromLatin1(MsgInsertFileLocked).arg(name));
        return false;
    }

    // The converter the user chose, when the chosen entry is one; else the one for the extension.
    const int chosen = ChosenFilter - 2;
    // Example: entry 3 selects converter format 1. Entry 0, 1 or -1 gives a negative value, so the
    // format comes from the file's name.
    int format = chosen >= 0 && chosen < Converter.formats().size() ? chosen : Converter.formatForFile(FileName);
    if (format < 0) {
        Tell(Parent, QString::fromLatin1(MsgInsertFileNoConverter).arg(name));
        return false;
    }
    if (Converter.formats().at(format).Html)
        return InsertHtml(Pane, Cursor, FileName, name, Parent);

    // Checked before starting the converter, which would otherwise report the failure less
    // plainly.
    if (!QFileInfo(FileName).isReadable() || !QFileInfo(FileName).isFile()) {
        Tell(Parent, QString::fromLatin1(MsgInsertFileUnreadable).arg(name));
        return false;
    }
    // The converter's result is read while its progress window still shows: a large one takes a while.
    // The reader works on a copy of the style sheet, off the user-interface thread.
    QByteArray rtf;
    TRtfReadResult read;
    const TWFStyleSheet styles = Pane.styles();
    // The callback runs inside convertToRtf and fills read. It captures the copied sheet, not the
    // pane's.
    const auto readResult = [&read, &styles](const QByteArray &Rtf) { read = ReadRtf(Rtf, styles); };
    const TConvertResult result = Converter.convertToRtf(FileName, format, rtf, Parent, readResult);
    if (result != TConvertResult::Ok) {
        const QString text = TOfficeConverter::message(result, FileName, Converter.lastReason());
        // An empty message shows nothing, but the insert still fails.
        if (!text.isEmpty())
            Tell(Parent, text);
        return false;
    }
    return InsertRtfRead(Pane, Cursor, read, name, Parent);
}

// A new converter is made for each command. The dialog starts on the RTF entry, and the chosen
// entry's index in the list is passed on as ChosenFilter. An empty file name, from a cancelled
// dialog, returns false with no message.
bool InsertFileCommand(TWFRichPane &Pane, QTextCursor &Cursor, QWidget *Parent)
{
    TOfficeConverter converter;
    QStringList entries{QStringLiteral("Rich Text Files (*.rtf)"), QStringLiteral("Text Files (*.txt)")};
    entries += converter.filterEntries();
    QString chosen = entries.first();
    const QString fileName = UiPrompts::instance().openFileName(Parent, QStringLiteral("Insert File"), QString(),
                                                                entries.join(QStringLiteral(";;")), &chosen);
    if (fileName.isEmpty())
        return false;
    return InsertFileAt(Pane, Cursor, fileName, int(entries.indexOf(chosen)), converter, Parent);
}
