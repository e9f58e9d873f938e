#include "store/DocumentPanes.h"

#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QTextCursor>

namespace {

constexpr char16_t LineSeparator = 0x2028;
constexpr char16_t ObjectReplacement = 0xFFFC;

bool IsRuleBlock(const QTextBlockFormat &f)
{
    return f.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
}

// A document that is one empty paragraph without rule or page break: what a cleared pane looks like.
bool IsBlank(const QTextDocument *doc)
{
    if (doc->blockCount() != 1)
        return false;
    const QTextBlock b = doc->firstBlock();
    const QTextBlockFormat f = b.blockFormat();
    return b.length() <= 1 && !IsRuleBlock(f) && !(f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
}

// The style number a format stores while its text still looks like that style (looksLike); otherwise the
// style find() gives for what the text looks like, 0 when there is none.
template <typename LooksLike, typename Find>
int storedOrFoundStyle(const QTextFormat &format, int property, qsizetype count, LooksLike looksLike, Find find)
{
    if (format.hasProperty(property)) {
        const int stored = format.intProperty(property);
        if (stored >= 0 && stored < count && looksLike(stored))
            return stored;
    }
    const int found = find();
    return found >= 0 ? found : 0;
}

} // namespace

TWFRichPane::TWFRichPane(QTextDocument *Document, const TWFStyleSheet *Styles)
    : m_document(Document), m_styles(Styles)
{
}

int TWFRichPane::paraStyleOf(const QTextBlockFormat &Format) const
{
    const Qt::Alignment shown = TWFStyleSheet::HorizontalAlignment(Format.alignment());
    // The stored number holds while the paragraph still looks like its style; an alignment changed
    // without it (by the editor's own commands, by a paste) is looked up afresh.
    return storedOrFoundStyle(
        Format, ParagraphStyleProperty, m_styles->ParaStyles.size(),
        [&](int stored) { return m_styles->ParaAlignment(stored) == shown; },
        [&] { return m_styles->FindParaStyle(shown); });
}

int TWFRichPane::textStyleOf(const QTextCharFormat &Format) const
{
    const TFontStyles shown = TWFStyleSheet::FontStyleOf(Format);
    return storedOrFoundStyle(
        Format, TextStyleProperty, m_styles->TextStyles.size(),
        [&](int stored) { return m_styles->FontStyleOf(stored) == shown; },
        [&] { return m_styles->FindTextStyle(shown); });
}

QList<TWFPaneItem> TWFRichPane::blockItems(const QTextBlock &Block, QList<ItemSpan> *Spans) const
{
    QList<TWFPaneItem> out;
    const QTextBlockFormat bf = Block.blockFormat();
    const int paraStyle = paraStyleOf(bf);
    // A break the page layout put in to keep a title with its text belongs to those pages only.
    bool pageBreak = (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) &&
                     !bf.boolProperty(LayoutPageBreakProperty);
    TWFLineMark mark = TWFLineMark::NewParagraph;
    bool ruleOnly = false;

    // Where each item lies in the document: its first position and how many positions it covers (an empty
    // run or a rule covers none of its own).
    auto push = [&](TWFPaneItem item, int at, int length) {
        if (Spans)
            Spans->append({at, length});
        item.LineMark = mark;
        item.PageBreakBefore = mark == TWFLineMark::NewParagraph && pageBreak;
        item.ParaStyle = paraStyle;
        if (mark == TWFLineMark::NewParagraph)
            pageBreak = false;
        mark = TWFLineMark::SameLine;
        ruleOnly = false;
        out.append(std::move(item));
    };

    if (IsRuleBlock(bf)) {
        TWFPaneItem rule;
        rule.Kind = TWFItemKind::Rule;
        push(rule, Block.position(), 0);
        // Text typed into a rule's block must not be lost: it follows the rule as a paragraph of its own.
        mark = TWFLineMark::NewParagraph;
        ruleOnly = true;
    }

    QTextCharFormat lastFormat = Block.charFormat();
    for (auto it = Block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const QTextCharFormat cf = frag.charFormat();
        const QString text = frag.text();
        if (cf.isImageFormat() || cf.objectType() != QTextFormat::NoObject) {
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text.at(i).unicode() != ObjectReplacement)
                    continue;
                TWFPaneItem item;
                if (cf.isImageFormat()) {
                    const QTextImageFormat imf = cf.toImageFormat();
                    const QUrl url(imf.name());
                    item.Kind = TWFItemKind::Picture;
                    item.Picture.Type = imf.stringProperty(PictureTypeProperty);
                    item.Picture.Data =
                        m_document->resource(PictureDataResource, PictureDataUrl(imf.name())).toByteArray();
                    if (!item.Picture.Data.isEmpty())
                        item.Picture.Compressed =
                            m_document->resource(PictureDataResource, PictureCompressedUrl(imf.name())).toByteArray();
                    if (!imf.boolProperty(PicturePlaceholderProperty)) {
                        // Pictures that came in some other way (a paste) may be held as a QPixmap.
                        const QVariant shown = m_document->resource(QTextDocument::ImageResource, url);
                        if (shown.userType() == QMetaType::QPixmap)
                            item.Picture.Image = shown.value<QPixmap>().toImage();
                        else
                            item.Picture.Image = shown.value<QImage>();
                    }
                    if (imf.hasProperty(QTextFormat::ImageWidth))
                        item.Width = qMax(0, qRound(imf.width()));
                    if (imf.hasProperty(QTextFormat::ImageHeight))
                        item.Height = qMax(0, qRound(imf.height()));
                } else {
                    item.Kind = TWFItemKind::Other;
                }
                push(item, frag.position() + int(i), 1);
            }
            continue;
        }
        lastFormat = cf;
        const int style = textStyleOf(cf);
        qsizetype start = 0;
        for (;;) {
            const qsizetype sep = text.indexOf(QChar(LineSeparator), start);
            const QString piece = text.mid(start, sep < 0 ? -1 : sep - start);
            if (!piece.isEmpty()) {
                TWFPaneItem item;
                item.TextStyle = style;
                item.Text = piece;
                push(item, frag.position() + int(start), int(piece.size()));
            }
            if (sep < 0)
                break;
            // A line break: when nothing was put on the line it ends, the line held an empty run.
            if (mark != TWFLineMark::SameLine) {
                TWFPaneItem empty;
                empty.TextStyle = style;
                push(empty, frag.position() + int(sep), 0);
            }
            mark = TWFLineMark::NewLine;
            start = sep + 1;
        }
    }
    // A paragraph (or the line after a last line break) with nothing on it is one empty run.
    if (mark != TWFLineMark::SameLine && !ruleOnly) {
        TWFPaneItem empty;
        empty.TextStyle = textStyleOf(lastFormat);
        push(empty, Block.position() + Block.length() - 1, 0);
    }
    return out;
}

QList<TWFPaneItem> TWFRichPane::items() const
{
    QList<TWFPaneItem> out;
    if (IsBlank(m_document))
        return out;
    for (QTextBlock b = m_document->begin(); b.isValid(); b = b.next())
        out += blockItems(b);
    return out;
}

QList<TWFPaneItem> TWFRichPane::items(int From, int To) const
{
    QList<TWFPaneItem> out;
    if (IsBlank(m_document) || From >= To)
        return out;
    for (QTextBlock b = m_document->findBlock(From); b.isValid() && b.position() < To; b = b.next()) {
        QList<ItemSpan> spans;
        const QList<TWFPaneItem> items = blockItems(b, &spans);
        for (qsizetype i = 0; i < items.size(); ++i) {
            // An item that covers no position of its own stands on the one after it (an empty line's end, a
            // rule's empty paragraph), so a selection over that position takes it.
            const ItemSpan span = spans.at(i);
            if (span.At < To && span.At + qMax(span.Length, 1) > From)
                out.append(items.at(i));
        }
    }
    return out;
}

int TWFRichPane::itemCount() const
{
    return static_cast<int>(items().size());
}

std::optional<TWFPaneItem> TWFRichPane::lastItem() const
{
    if (IsBlank(m_document))
        return std::nullopt;
    const QList<TWFPaneItem> last = blockItems(m_document->lastBlock());
    if (last.isEmpty())
        return std::nullopt;
    return last.back();
}

void TWFRichPane::clear()
{
    // QTextDocument::clear() also drops the resources, pictures and their kept bytes included.
    m_document->clear();
    m_appended = 0;
    if (m_document->isUndoRedoEnabled()) {
        m_document->setUndoRedoEnabled(false);
        m_restoreUndo = true;
    }
}

QString TWFRichPane::newPictureName()
{
    for (;;) {
        const QString name = QStringLiteral("wfpic:%1").arg(++m_pictureSerial);
        const QUrl url(name);
        if (!m_document->resource(QTextDocument::ImageResource, url).isValid() &&
            !m_document->resource(PictureDataResource, PictureDataUrl(name)).isValid())
            return name;
    }
}

QUrl TWFRichPane::PictureDataUrl(const QString &ImageName)
{
    return QUrl(ImageName + QStringLiteral("#data"));
}

QUrl TWFRichPane::PictureCompressedUrl(const QString &ImageName)
{
    return QUrl(ImageName + QStringLiteral("#zlib"));
}

QImage TWFRichPane::placeholderImage(int Width, int Height)
{
    // The image format gives the size the placeholder is shown at; its own pixels only need the shape. A
    // document of a few kilobytes can name thousands of pictures as large as a display size may be, so a
    // placeholder is kept small, or such a document would take gigabytes.
    constexpr int MaxSide = 256;
    int w = Width > 0 ? Width : 32;
    int h = Height > 0 ? Height : 32;
    const int longest = qMax(w, h);
    if (longest > MaxSide) {
        w = qMax(1, int(qint64(w) * MaxSide / longest));
        h = qMax(1, int(qint64(h) * MaxSide / longest));
    }
    // Pictures of one size share the pixels of one placeholder (a QImage copy shares its data).
    thread_local QImage last;
    if (last.width() == w && last.height() == h)
        return last;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0xE0, 0xE0, 0xE0));
    {
        QPainter p(&img);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(0, 0, img.width() - 1, img.height() - 1);
        p.drawLine(0, 0, img.width() - 1, img.height() - 1);
        p.drawLine(0, img.height() - 1, img.width() - 1, 0);
    }
    last = img;
    return img;
}

QTextImageFormat TWFRichPane::addPicture(const TWFPaneItem &Item)
{
    const QString name = newPictureName();
    const QUrl url(name);
    const bool placeholder = Item.Picture.Image.isNull();
    m_document->addResource(QTextDocument::ImageResource, url,
                            placeholder ? placeholderImage(Item.Width, Item.Height) : Item.Picture.Image);
    if (!Item.Picture.Data.isEmpty()) {
        m_document->addResource(PictureDataResource, PictureDataUrl(name), Item.Picture.Data);
        if (!Item.Picture.Compressed.isEmpty())
            m_document->addResource(PictureDataResource, PictureCompressedUrl(name), Item.Picture.Compressed);
    }
    QTextImageFormat imf;
    imf.setName(name);
    imf.setProperty(PictureTypeProperty, Item.Picture.Type);
    if (placeholder)
        imf.setProperty(PicturePlaceholderProperty, true);
    if (Item.Width > 0)
        imf.setWidth(Item.Width);
    if (Item.Height > 0)
        imf.setHeight(Item.Height);
    return imf;
}

void TWFRichPane::appendItem(const TWFPaneItem &Item)
{
    QTextCursor cursor(m_document);
    cursor.movePosition(QTextCursor::End);

    const bool first = m_appended == 0 && IsBlank(m_document);
    const bool afterRule = !first && IsRuleBlock(m_document->lastBlock().blockFormat());
    TWFLineMark mark = Item.LineMark;
    if (first || afterRule || Item.Kind == TWFItemKind::Rule)
        mark = TWFLineMark::NewParagraph;

    const QTextCharFormat charFormat = m_styles->CharFormat(Item.Kind == TWFItemKind::Text ? Item.TextStyle : 0);
    if (mark == TWFLineMark::NewParagraph) {
        QTextBlockFormat bf = m_styles->BlockFormat(Item.ParaStyle);
        if (Item.PageBreakBefore)
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (Item.Kind == TWFItemKind::Rule) {
            bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
        }
        if (first) {
            cursor.setBlockFormat(bf);
            cursor.setBlockCharFormat(charFormat);
        } else {
            cursor.insertBlock(bf, charFormat);
        }
    } else if (mark == TWFLineMark::NewLine) {
        cursor.insertText(QString(QChar(LineSeparator)), charFormat);
    }

    switch (Item.Kind) {
    case TWFItemKind::Text:
        if (!Item.Text.isEmpty())
            cursor.insertText(Item.Text, charFormat);
        break;
    case TWFItemKind::Picture:
        insertPicture(cursor, Item);
        break;
    case TWFItemKind::Rule:
    case TWFItemKind::Other:
        break;
    }
    ++m_appended;
}

void TWFRichPane::insertPicture(QTextCursor &cursor, const TWFPaneItem &Item)
{
    cursor.insertImage(addPicture(Item));
}

void TWFRichPane::format()
{
    // A QTextDocument lays itself out again after every change, lazily, for the width of the view that
    // shows it; forcing a layout here would only be thrown away when the view sets its width.
    if (m_restoreUndo) {
        m_document->setUndoRedoEnabled(true);
        m_restoreUndo = false;
    }
}

// ---------------------------------------------------------------------------------------------------------

TWFOutlineTree::TWFOutlineTree(QStandardItemModel *Model) : m_model(Model) {}

void TWFOutlineTree::clear()
{
    m_model->removeRows(0, m_model->rowCount());
    if (m_model->columnCount() < 1)
        m_model->setColumnCount(1);
}

QStandardItem *TWFOutlineTree::addNode(QStandardItem *Parent)
{
    auto *node = new QStandardItem;
    node->setEditable(true);
    (Parent ? Parent : m_model->invisibleRootItem())->appendRow(node);
    return node;
}

QStandardItem *TWFOutlineTree::firstNode() const
{
    return m_model->invisibleRootItem()->child(0);
}

QStandardItem *TWFOutlineTree::firstChild(QStandardItem *Node)
{
    return Node ? Node->child(0) : nullptr;
}

QStandardItem *TWFOutlineTree::nextSibling(QStandardItem *Node)
{
    if (!Node)
        return nullptr;
    QStandardItem *parent = Node->parent();
    if (!parent && Node->model())
        parent = Node->model()->invisibleRootItem();
    return parent ? parent->child(Node->row() + 1) : nullptr;
}

bool TWFOutlineTree::hasText(QStandardItem *Node)
{
    return Node && Node->data(Qt::DisplayRole).isValid();
}

QString TWFOutlineTree::text(QStandardItem *Node)
{
    return Node ? Node->text() : QString();
}

void TWFOutlineTree::setText(QStandardItem *Node, const QString &Text)
{
    Node->setText(Text);
}

bool TWFOutlineTree::isExpanded(QStandardItem *Node)
{
    return Node && Node->data(ExpandedRole).toBool();
}

void TWFOutlineTree::setExpanded(QStandardItem *Node, bool Expanded)
{
    Node->setData(Expanded, ExpandedRole);
}
