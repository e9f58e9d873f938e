#include "workspace/editor/EditorCommands.h"

#include "store/WFXml.h"
#include "workspace/app/Resample.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/editor/Organizer.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QtEndian>

#include <cmath>

// --- Text styles and alignment -----------------------------------------------------------------------

TFontStyle FontStyleOfTag(int Tag)
{
    switch (Tag) {
    case 1:
        return fsItalic;
    case 2:
        return fsUnderline;
    case 3:
        return fsStrikeOut;
    default:
        return fsBold;
    }
}

Qt::Alignment AlignmentOfTag(int Tag)
{
    switch (Tag) {
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    case 3:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft;
    }
}

int ComposeStyleConversion(const TWFStyleSheet &Styles, int StyleNo, int Code, bool On)
{
    TFontStyles bits = Styles.FontStyleOf(StyleNo);
    bits.setFlag(FontStyleOfTag(Code), On);
    const int found = Styles.FindTextStyle(bits);
    return found >= 0 ? found : StyleNo;
}

int ComposeParaStyleConversion(const TWFStyleSheet &Styles, int StyleNo, int Code)
{
    const int found = Styles.FindParaStyle(AlignmentOfTag(Code));
    return found >= 0 ? found : StyleNo;
}

bool CurrentStyleHas(const QTextEdit *Pane, int Tag)
{
    return TWFStyleSheet::FontStyleOf(Pane->currentCharFormat()).testFlag(FontStyleOfTag(Tag));
}

bool CurrentAlignmentIs(const QTextEdit *Pane, const TWFRichPane &Rich, int Tag)
{
    const int style = Rich.paraStyleOf(Pane->textCursor().blockFormat());
    return Rich.styles().ParaAlignment(style) == AlignmentOfTag(Tag);
}

namespace {

// A block format of the sheet's paragraph style that keeps what the paragraph holds besides its style:
// a page break before it and the rule it may be.
QTextBlockFormat StyledBlockFormat(const TWFStyleSheet &Styles, int ParaStyle, const QTextBlockFormat &Old)
{
    QTextBlockFormat bf = Styles.BlockFormat(ParaStyle);
    bf.setPageBreakPolicy(Old.pageBreakPolicy());
    if (Old.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
        bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                       Old.property(QTextFormat::BlockTrailingHorizontalRulerWidth));
    return bf;
}

// Calls Convert for every text run (no pictures) that overlaps From..To, with the cursor selecting the
// overlapping part.
void ForEachRun(QTextDocument *Document, int From, int To,
                const std::function<void(QTextCursor &, const QTextCharFormat &)> &Convert)
{
    struct Span {
        int At, End;
        QTextCharFormat Format;
    };
    QList<Span> spans; // gathered first: changing formats splits and merges fragments
    for (QTextBlock b = Document->findBlock(From); b.isValid() && b.position() <= To; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid() || f.charFormat().isImageFormat() || f.charFormat().objectType() != QTextFormat::NoObject)
                continue;
            const int at = qMax(From, f.position());
            const int end = qMin(To, f.position() + f.length());
            if (at < end)
                spans.append({at, end, f.charFormat()});
        }
    }
    QTextCursor c(Document);
    for (const Span &s : spans) {
        c.setPosition(s.At);
        c.setPosition(s.End, QTextCursor::KeepAnchor);
        Convert(c, s.Format);
    }
}

} // namespace

void ConvertTextStyles(QTextEdit *Pane, const TWFRichPane &Rich, int Tag, bool On)
{
    const TWFStyleSheet &styles = Rich.styles();
    QTextCursor cursor = Pane->textCursor();
    if (!cursor.hasSelection()) {
        const int style = ComposeStyleConversion(styles, Rich.textStyleOf(Pane->currentCharFormat()), Tag, On);
        Pane->setCurrentCharFormat(styles.CharFormat(style));
        return;
    }
    cursor.beginEditBlock();
    ForEachRun(Pane->document(), cursor.selectionStart(), cursor.selectionEnd(),
               [&](QTextCursor &c, const QTextCharFormat &old) {
                   c.setCharFormat(styles.CharFormat(ComposeStyleConversion(styles, Rich.textStyleOf(old), Tag, On)));
               });
    cursor.endEditBlock();
}

void ConvertParaStyles(QTextEdit *Pane, const TWFRichPane &Rich, int Tag)
{
    const TWFStyleSheet &styles = Rich.styles();
    QTextCursor cursor = Pane->textCursor();
    QTextDocument *doc = Pane->document();
    cursor.beginEditBlock();
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    for (QTextBlock b = doc->findBlock(cursor.selectionStart()); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        const QTextBlockFormat old = b.blockFormat();
        c.setBlockFormat(StyledBlockFormat(styles, ComposeParaStyleConversion(styles, Rich.paraStyleOf(old), Tag), old));
        if (b == last)
            break;
    }
    cursor.endEditBlock();
}

void ReapplyStyles(QTextDocument *Document, const TWFRichPane &Rich)
{
    const TWFStyleSheet &styles = Rich.styles();
    QTextCursor cursor(Document);
    cursor.beginEditBlock();
    for (QTextBlock b = Document->begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        const QTextBlockFormat old = b.blockFormat();
        c.setBlockFormat(StyledBlockFormat(styles, Rich.paraStyleOf(old), old));
        c.setBlockCharFormat(styles.CharFormat(Rich.textStyleOf(b.charFormat())));
    }
    ForEachRun(Document, 0, Document->characterCount(), [&](QTextCursor &c, const QTextCharFormat &old) {
        c.setCharFormat(styles.CharFormat(Rich.textStyleOf(old)));
    });
    cursor.endEditBlock();
}

// --- Page breaks and rules ---------------------------------------------------------------------------

void InsertPageBreak(QTextEdit *Pane)
{
    QTextCursor cursor = Pane->textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    QTextBlockFormat bf = cursor.blockFormat();
    bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (cursor.atBlockStart()) {
        // Nothing of the paragraph stands before the caret: the paragraph itself starts the page, and no
        // empty paragraph is left behind on the page before.
        cursor.setBlockFormat(bf);
    } else {
        // A rule keeps its own block: the page starts with an ordinary paragraph.
        bf.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
        cursor.insertBlock(bf);
    }
    cursor.endEditBlock();
    Pane->setTextCursor(cursor);
}

bool HasPageBreakBefore(const QTextEdit *Pane)
{
    return Pane->textCursor().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
}

void RemovePageBreak(QTextEdit *Pane)
{
    QTextCursor cursor = Pane->textCursor();
    QTextBlockFormat bf = cursor.blockFormat();
    bf.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    cursor.setBlockFormat(bf);
}

void InsertHorizontalLine(QTextEdit *Pane, const TWFRichPane &Rich)
{
    QTextCursor cursor = Pane->textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QTextBlockFormat old = cursor.blockFormat();
    QTextBlockFormat rule = Rich.styles().BlockFormat(0);
    rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    // A rule is drawn in the block's foreground: one pixel, black.
    rule.setForeground(Qt::black);
    QTextBlockFormat after = old;
    after.clearProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    after.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    const QTextCharFormat typing = Pane->currentCharFormat();
    if (cursor.block().length() > 1 && !cursor.atBlockStart())
        cursor.insertBlock(rule, typing);
    else
        cursor.setBlockFormat(rule);
    // The text that stood after the caret (or a fresh paragraph) continues below the rule.
    cursor.insertBlock(after, typing);
    cursor.endEditBlock();
    Pane->setTextCursor(cursor);
}

// --- Pictures ----------------------------------------------------------------------------------------

QSize PictureDisplaySize(QSize GraphicSize, QSize ClientSize)
{
    if (GraphicSize.width() <= 0 || GraphicSize.height() <= 0)
        return QSize(0, 0);
    // A pane narrower (or lower) than the margin still shows a picture a pixel wide.
    const int maxW = qMax(1, ClientSize.width() - 20);
    const int maxH = qMax(1, ClientSize.height() - 20);
    double w = GraphicSize.width();
    double h = GraphicSize.height();
    bool changed = false;
    if (w > maxW) {
        h = qMax(1.0, std::round(maxW / w * h));
        w = maxW;
        changed = true;
    }
    if (h > maxH) {
        w = qMax(1.0, std::round(maxH / h * w));
        h = maxH;
        changed = true;
    }
    return changed ? QSize(int(w), int(h)) : QSize(0, 0);
}

QString PictureDialogFilter()
{
    QStringList patterns;
    for (const QByteArray &f : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(f);
    patterns << QStringLiteral("*.wmf") << QStringLiteral("*.emf");
    patterns.removeDuplicates();
    return QStringLiteral("All Pictures (%1);;Windows Metafiles (*.wmf *.emf);;All Files (*)").arg(patterns.join(' '));
}

bool IsMetafile(const QByteArray &Bytes, QSize *Size)
{
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(Bytes.constData() + at); };
    const auto i16 = [&](int at) { return qFromLittleEndian<qint16>(Bytes.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(Bytes.constData() + at); };
    const auto i32 = [&](int at) { return qFromLittleEndian<qint32>(Bytes.constData() + at); };
    QSize size;
    bool is = false;
    if (Bytes.size() >= 22 && u32(0) == 0x9AC6CDD7u) {
        // A placeable metafile: bounds in units of which Inch make an inch.
        is = true;
        const int inch = u16(14);
        if (inch > 0)
            size = QSize(int(qint64(i16(10) - i16(6)) * 96 / inch), int(qint64(i16(12) - i16(8)) * 96 / inch));
    } else if (Bytes.size() >= 18 && (u16(0) == 1 || u16(0) == 2) && u16(2) == 9 && (u16(4) == 0x0100 || u16(4) == 0x0300)) {
        is = true; // a plain metafile says nothing of its size
    } else if (Bytes.size() >= 88 && u32(0) == 1 && u32(40) == 0x464D4520u) {
        // An enhanced metafile: its frame in hundredths of a millimetre.
        is = true;
        size = QSize(int((qint64(i32(32)) - i32(24)) * 96 / 2540), int((qint64(i32(36)) - i32(28)) * 96 / 2540));
    }
    if (Size)
        *Size = size.width() > 0 && size.height() > 0 && size.width() <= 32767 && size.height() <= 32767 ? size : QSize();
    return is;
}

namespace {

// The allocation limit of the image reader, in bytes.
qint64 ReaderLimit()
{
    return qint64(QImageReader::allocationLimit()) * 1024 * 1024;
}

// Raises the image reader's allocation limit for one read and puts it back afterwards.
class TAllocationLimit
{
public:
    explicit TAllocationLimit(qint64 Bytes) : FOld(QImageReader::allocationLimit())
    {
        const qint64 mb = (Bytes + 1024 * 1024 - 1) / (1024 * 1024) + 1;
        if (mb > FOld)
            QImageReader::setAllocationLimit(int(mb));
    }
    ~TAllocationLimit() { QImageReader::setAllocationLimit(FOld); }

private:
    int FOld;
};

// The most a picture made smaller may take while it is decoded in full because its format cannot decode
// at a reduced size.
constexpr qint64 MaxFullDecodeBytes = 1024LL * 1024 * 1024;

// Transparent parts become white: JPEG keeps no transparency and would show them black.
QImage OnWhite(const QImage &Image)
{
    if (!Image.hasAlphaChannel())
        return Image;
    QImage out(Image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, Image);
    p.end();
    return out;
}

bool EncodeJpeg(const QImage &Image, QByteArray &Bytes)
{
    QBuffer buffer(&Bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    return writer.write(Image);
}

} // namespace

TPictureLoadResult LoadPictureData(const QByteArray &Bytes, const std::function<bool()> &AskMakeSmaller,
                                   QSize DisplayBox)
{
    TPictureLoadResult out;
    out.Item.Kind = TWFItemKind::Picture;
    QSize metaSize;
    if (IsMetafile(Bytes, &metaSize)) {
        // Metafiles cannot be drawn here: kept byte for byte, shown as a placeholder of their size.
        out.Item.Picture.Type = QStringLiteral("metafile");
        out.Item.Picture.Data = Bytes;
        out.GraphicSize = metaSize;
        out.Result = WfxmlPictureFits(out.Item.Picture) ? TPictureLoad::Ok : TPictureLoad::TooLarge;
        return out;
    }

    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty())
        return out;
    const QSize raw = reader.size(); // from the header alone
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const bool isJpeg = format == "jpeg" || format == "jpg";

    bool smaller = false;
    if (raw.isValid() && (raw.width() > LargePictureSide || raw.height() > LargePictureSide))
        smaller = AskMakeSmaller && AskMakeSmaller();
    const qint64 fullBytes = raw.isValid() ? qint64(raw.width()) * raw.height() * 4 : 0;

    QImage image;
    if (isJpeg && !smaller) {
        // The JPEG goes in as its own bytes; what is shown is decoded only as far as it is shown.
        out.Item.Picture.Type = QStringLiteral("jpeg");
        out.Item.Picture.Data = Bytes;
        if (!WfxmlPictureFits(out.Item.Picture)) {
            out.Result = TPictureLoad::TooLarge;
            return out;
        }
        QSize upright = turned ? raw.transposed() : raw;
        if (DisplayBox.isValid() && raw.isValid()) {
            const QSize shown = PictureDisplaySize(upright, DisplayBox);
            if (!shown.isEmpty())
                reader.setScaledSize(turned ? shown.transposed() : shown);
        }
        if (!reader.read(&image) || image.isNull())
            return out;
        out.Item.Picture.Image = image;
        out.GraphicSize = upright.isValid() ? upright : image.size();
        out.Result = TPictureLoad::Ok;
        return out;
    }

    if (smaller) {
        // Decoded at most twice the box the thumbnail is made in, where the format can do so; the rest is
        // the resampler's.
        if (raw.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
            const QSize box = ThumbnailSize(raw, 2 * LargePictureSide, 2 * LargePictureSide);
            if (box.width() < raw.width())
                reader.setScaledSize(box);
            if (!reader.read(&image) || image.isNull())
                return out;
        } else {
            if (fullBytes > MaxFullDecodeBytes) {
                out.Result = TPictureLoad::TooLarge;
                return out;
            }
            TAllocationLimit limit(fullBytes);
            if (!reader.read(&image) || image.isNull())
                return out;
        }
        const std::optional<QImage> thumb = MakeThumbnail(OnWhite(image), LargePictureSide, LargePictureSide, false);
        if (!thumb || thumb->isNull())
            return out;
        image = *thumb;
    } else {
        // Kept at its own size: it must still be readable back from the document.
        if (fullBytes > ReaderLimit()) {
            out.Result = TPictureLoad::TooLarge;
            return out;
        }
        if (!reader.read(&image) || image.isNull())
            return out;
    }

    out.GraphicSize = image.size();
    if (image.depth() >= 24) {
        const QImage flat = OnWhite(image);
        QByteArray jpeg;
        if (!EncodeJpeg(flat, jpeg))
            return out;
        out.Item.Picture.Type = QStringLiteral("jpeg");
        out.Item.Picture.Data = jpeg;
        out.Item.Picture.Image = flat;
    } else {
        // Indexed and one-bit pictures stay bitmaps: a JPEG would only blur them.
        out.Item.Picture.Type = QStringLiteral("bitmap");
        out.Item.Picture.Image = image;
    }
    out.Result = WfxmlPictureFits(out.Item.Picture) ? TPictureLoad::Ok : TPictureLoad::TooLarge;
    return out;
}

TPictureLoadResult LoadPictureFile(const QString &FileName, const std::function<bool()> &AskMakeSmaller,
                                   QSize DisplayBox)
{
    QFile file(FileName);
    TPictureLoadResult failed;
    if (!file.open(QIODevice::ReadOnly))
        return failed;
    // A file larger than a document may hold is not read at all.
    if (file.size() > WfxmlMaxPictureBytes) {
        failed.Result = TPictureLoad::TooLarge;
        return failed;
    }
    const QByteArray bytes = file.readAll();
    return LoadPictureData(bytes, AskMakeSmaller, DisplayBox);
}

namespace {

// The room a picture is fitted into: the pane's client area, less the vertical scroll bar when it is not
// shown yet, since the picture itself may bring it and would then stand wider than the room left.
QSize ClientSizeOf(const QTextEdit *Pane)
{
    QSize size = Pane->viewport()->size();
    const QScrollBar *bar = Pane->verticalScrollBar();
    if (!bar->isVisible() && Pane->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        size.rwidth() -= bar->sizeHint().width();
    return size;
}

bool AskMakeSmaller(QWidget *Parent)
{
    return UiPrompts::instance().message(Parent, QMessageBox::Question, QApplication::applicationName(),
                                         QString::fromLatin1(MsgPictureVeryLarge),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

bool Refuse(QWidget *Parent, TPictureLoad Result)
{
    UiPrompts::instance().message(Parent, QMessageBox::Critical, QApplication::applicationName(),
                                  QString::fromLatin1(Result == TPictureLoad::TooLarge ? MsgPictureTooLarge
                                                                                       : MsgUnableToLoadPicture),
                                  QMessageBox::Ok);
    return false;
}

bool InsertLoaded(QTextEdit *Pane, TWFRichPane &Rich, TPictureLoadResult &Loaded)
{
    if (Loaded.Result != TPictureLoad::Ok)
        return Refuse(Pane, Loaded.Result);
    const QSize shown = PictureDisplaySize(Loaded.GraphicSize, ClientSizeOf(Pane));
    Loaded.Item.Width = shown.width();
    Loaded.Item.Height = shown.height();
    QTextCursor cursor = Pane->textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    Rich.insertPicture(cursor, Loaded.Item);
    cursor.endEditBlock();
    Pane->setTextCursor(cursor);
    return true;
}

} // namespace

bool InsertPictureFile(QTextEdit *Pane, TWFRichPane &Rich, const QString &FileName)
{
    TPictureLoadResult loaded =
        LoadPictureFile(FileName, [Pane] { return AskMakeSmaller(Pane); }, ClientSizeOf(Pane));
    return InsertLoaded(Pane, Rich, loaded);
}

bool InsertPictureImage(QTextEdit *Pane, TWFRichPane &Rich, const QImage &Image)
{
    TPictureLoadResult loaded;
    loaded.Item.Kind = TWFItemKind::Picture;
    if (Image.isNull())
        return Refuse(Pane, TPictureLoad::Failed);
    QImage image = Image;
    if ((image.width() > LargePictureSide || image.height() > LargePictureSide) && AskMakeSmaller(Pane)) {
        const std::optional<QImage> thumb = MakeThumbnail(OnWhite(image), LargePictureSide, LargePictureSide, false);
        if (!thumb || thumb->isNull())
            return Refuse(Pane, TPictureLoad::Failed);
        image = *thumb;
    }
    loaded.GraphicSize = image.size();
    if (image.depth() >= 24) {
        image = OnWhite(image);
        if (!EncodeJpeg(image, loaded.Item.Picture.Data))
            return Refuse(Pane, TPictureLoad::Failed);
        loaded.Item.Picture.Type = QStringLiteral("jpeg");
    } else {
        loaded.Item.Picture.Type = QStringLiteral("bitmap");
    }
    loaded.Item.Picture.Image = image;
    loaded.Result = WfxmlPictureFits(loaded.Item.Picture) ? TPictureLoad::Ok : TPictureLoad::TooLarge;
    return InsertLoaded(Pane, Rich, loaded);
}

// --- Clipboard ---------------------------------------------------------------------------------------

TClipboardTarget ClipboardTargetOf(const QWidget *Focus, const QTextEdit *Pane, const TfrmOrganizer *Organizer)
{
    if (!Focus)
        return TClipboardTarget::Other;
    if (Pane && (Focus == Pane || Pane->isAncestorOf(Focus)))
        return TClipboardTarget::Pane;
    // The outline's item editor is a line box too, but its commands are the outline's.
    if (Organizer && (Focus == Organizer || Organizer->isAncestorOf(Focus)))
        return TClipboardTarget::Outline;
    if (qobject_cast<const QLineEdit *>(Focus))
        return TClipboardTarget::LineEdit;
    return TClipboardTarget::Other;
}

TClipboardState ClipboardStateFor(const QWidget *Focus, const QTextEdit *Pane, const TfrmOrganizer *Organizer,
                                  const TClipboardState &Previous)
{
    TClipboardState s;
    switch (ClipboardTargetOf(Focus, Pane, Organizer)) {
    case TClipboardTarget::LineEdit:
        s.Cut = s.Copy = qobject_cast<const QLineEdit *>(Focus)->hasSelectedText();
        s.Paste = s.SelectAll = true;
        break;
    case TClipboardTarget::Pane:
        s.Cut = s.Copy = Pane->textCursor().hasSelection();
        s.Paste = s.SelectAll = true;
        break;
    case TClipboardTarget::Outline: {
        s.Cut = s.Copy = !Organizer->selectedItems().isEmpty();
        s.Paste = s.SelectAll = true;
        break;
    }
    case TClipboardTarget::Other:
        s.Cut = Previous.Cut;
        s.Copy = Previous.Copy;
        break;
    }
    return s;
}

namespace {
// The outline's clipboard commands under the names a line box and the rich-text pane give them.
struct TOutlineClipboard {
    TfrmOrganizer *Organizer;
    void cut() { Organizer->CutToClipboard(); }
    void copy() { Organizer->CopyToClipboard(); }
    void paste() { Organizer->PasteFromClipboard(); }
    void selectAll()
    {
        if (QLineEdit *editor = Organizer->Tree->currentEditor())
            editor->selectAll();
        else
            Organizer->SelectAll();
    }
};

// Runs one clipboard command on a line box, the rich-text pane or the outline.
template <class TEdit> void EditClipboard(TEdit *Edit, TClipboardCommand Command)
{
    switch (Command) {
    case TClipboardCommand::Cut:
        return Edit->cut();
    case TClipboardCommand::Copy:
        return Edit->copy();
    case TClipboardCommand::Paste:
        return Edit->paste();
    case TClipboardCommand::SelectAll:
        return Edit->selectAll();
    }
}
} // namespace

void ClipboardExecute(TClipboardCommand Command, QWidget *Focus, QTextEdit *Pane, TfrmOrganizer *Organizer)
{
    switch (ClipboardTargetOf(Focus, Pane, Organizer)) {
    case TClipboardTarget::LineEdit:
        EditClipboard(qobject_cast<QLineEdit *>(Focus), Command);
        break;
    case TClipboardTarget::Pane:
        EditClipboard(Pane, Command);
        break;
    case TClipboardTarget::Outline: {
        TOutlineClipboard outline{Organizer};
        EditClipboard(&outline, Command);
        break;
    }
    case TClipboardTarget::Other:
        break;
    }
}
