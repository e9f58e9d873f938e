#include "workspace/editor/RichEdit.h"

#include "workspace/editor/EditorInsert.h"
#include "workspace/editor/RtfClipboard.h"

#include "store/WFXml.h"
#include "workspace/app/UiPrompts.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace {
// Puts one item of another document in at Cursor, in the target's styles. Mark says where the item starts.
void insertPaneItem(QTextCursor &Cursor, TWFRichPane &Target, const TWFPaneItem &Item, TWFLineMark Mark)
{
    const TWFStyleSheet &styles = Target.styles();
    const QTextCharFormat charFormat = PaneItemCharFormat(styles, Item);
    StartPaneItem(Cursor, Item.Kind == TWFItemKind::Rule ? TWFLineMark::NewParagraph : Mark,
                  PaneItemBlockFormat(styles, Item), charFormat);
    switch (Item.Kind) {
    case TWFItemKind::Text:
        // HTML can carry control characters (as characters or entities) that typing never could.
        if (const QString text = CleanText(Item.Text); !text.isEmpty())
            Cursor.insertText(text, charFormat);
        break;
    case TWFItemKind::Picture: {
        QTextImageFormat imf = Target.addPicture(Item);
        imf.setProperty(TextStyleProperty, 0);
        Cursor.insertImage(imf);
        break;
    }
    case TWFItemKind::Rule:
        // A rule stands alone: what follows starts a paragraph of its own.
        Cursor.insertBlock(styles.BlockFormat(Item.ParaStyle), styles.CharFormat(0));
        break;
    case TWFItemKind::Other:
        break;
    }
}
} // namespace

int InsertMapped(QTextCursor &Cursor, const QTextDocument &Source, const TWFStyleSheet &Styles,
                 const std::function<void()> &TooLarge)
{
    // The source seen through the document format: what it cannot hold (fonts, sizes, colours, tables,
    // lists) is already gone, and style numbers are the target sheet's, found by bits and alignment.
    const TWFRichPane source(const_cast<QTextDocument *>(&Source), &Styles);
    const QList<TWFPaneItem> items = source.items();
    TWFRichPane target(Cursor.document(), &Styles);

    int left = 0;
    bool first = true;
    Cursor.beginEditBlock();
    if (Cursor.hasSelection())
        Cursor.removeSelectedText();
    for (TWFPaneItem item : items) {
        if (item.Kind == TWFItemKind::Picture) {
            if (item.Picture.Type.isEmpty())
                item.Picture.Type = QStringLiteral("bitmap");
            if ((item.Picture.Image.isNull() && item.Picture.Data.isEmpty()) || !WfxmlPictureFits(item.Picture)) {
                // Kept out, or the next load would drop it silently.
                ++left;
                continue;
            }
        }
        TWFLineMark mark = item.LineMark;
        if (first && item.Kind != TWFItemKind::Rule) {
            // The first paragraph continues the one at the caret; an empty one takes its alignment.
            if (Cursor.block().length() <= 1 && mark == TWFLineMark::NewParagraph) {
                QTextBlockFormat bf = Styles.BlockFormat(item.ParaStyle);
                bf.setPageBreakPolicy(Cursor.blockFormat().pageBreakPolicy());
                Cursor.setBlockFormat(bf);
            }
            mark = TWFLineMark::SameLine;
            item.PageBreakBefore = false;
        }
        insertPaneItem(Cursor, target, item, mark);
        first = false;
    }
    Cursor.setCharFormat(Styles.CharFormat(0));
    Cursor.endEditBlock();
    if (left > 0 && TooLarge)
        TooLarge();
    return left;
}

TRichEdit::TRichEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    setTextInteractionFlags(Qt::TextEditorInteraction);
    OnPictureTooLarge = [this] {
        UiPrompts::instance().message(this, QMessageBox::Warning, QStringLiteral("Wrenfold"),
                                      QString::fromLatin1(MsgPictureTooLarge), QMessageBox::Ok);
    };
}

void TRichEdit::setStyleSheetObject(const TWFStyleSheet *Styles)
{
    FStyles = Styles;
}

bool TRichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasImage() || HasRtfMime(source) || QTextEdit::canInsertFromMimeData(source);
}

void TRichEdit::insertFromMimeData(const QMimeData *source)
{
    insertMapped(source);
}

void TRichEdit::insertMapped(const QMimeData *MimeData)
{
    if (!MimeData || isReadOnly())
        return;
    if (!FStyles) {
        QTextEdit::insertFromMimeData(MimeData);
        return;
    }
    // RTF first: it says more about the content than the HTML beside it.
    if (const QList<TWFPaneItem> items = RtfMimeItems(MimeData, *FStyles); !items.isEmpty()) {
        QTextCursor cursor = textCursor();
        TWFRichPane pane(document(), FStyles);
        InsertPaneItems(pane, cursor, items);
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    QTextDocument incoming;
    if (MimeData->hasHtml()) {
        incoming.setHtml(MimeData->html());
    } else if (MimeData->hasImage()) {
        const QImage image = qvariant_cast<QImage>(MimeData->imageData());
        if (image.isNull())
            return;
        if (OnPastePicture) {
            OnPastePicture(image);
            return;
        }
        QTextCursor c(&incoming);
        incoming.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pasted")), image);
        QTextImageFormat imf;
        imf.setName(QStringLiteral("pasted"));
        imf.setProperty(PictureTypeProperty, QStringLiteral("bitmap"));
        c.insertImage(imf);
    } else if (MimeData->hasText()) {
        // Plain text takes the style at the caret; its line ends make paragraphs, other control characters
        // are no text.
        QString text = MimeData->text();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        text.removeIf([](QChar ch) {
            const char16_t c = ch.unicode();
            return (c < 0x20 && c != u'\t' && c != u'\n') || c == 0x7F || c == 0xFFFC || c == 0xFFFE ||
                   c == 0xFFFF;
        });
        QTextCursor cursor = textCursor();
        cursor.insertText(text);
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    } else {
        return;
    }
    QTextCursor cursor = textCursor();
    InsertMapped(cursor, incoming, *FStyles, OnPictureTooLarge);
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData *TRichEdit::createMimeDataFromSelection() const
{
    QMimeData *mime = QTextEdit::createMimeDataFromSelection();
    // Word processors take RTF, with its pictures, better than the HTML beside it.
    if (mime && FStyles && textCursor().hasSelection()) {
        TWFRichPane pane(document(), FStyles);
        mime->setData(QStringLiteral("text/rtf"), RtfOfSelection(pane, textCursor()));
    }
    return mime;
}

QLine TRichEdit::pageBreakLine(const QTextBlock &Block) const
{
    if (!Block.isValid() || !(Block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
        return {};
    // The first paragraph has nothing before it to break from.
    if (Block == document()->firstBlock())
        return {};
    const QRectF r = document()->documentLayout()->blockBoundingRect(Block);
    const int y = int(r.top()) - verticalScrollBar()->value();
    const int x0 = -horizontalScrollBar()->value();
    return QLine(x0, y, x0 + int(document()->textWidth() > 0 ? document()->textWidth() : viewport()->width()), y);
}

void TRichEdit::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    // QTextEdit draws no page breaks: a dashed line above each paragraph that starts a page.
    QPainter painter(viewport());
    QPen pen(palette().color(QPalette::Mid));
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QLine line = pageBreakLine(block);
        if (!line.isNull())
            painter.drawLine(line);
    }
}

void TRichEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The word under the pointer, without the space after it.
    if (event->button() == Qt::LeftButton) {
        QTextCursor cursor = cursorForPosition(event->position().toPoint());
        cursor.select(QTextCursor::WordUnderCursor);
        if (cursor.hasSelection()) {
            setTextCursor(cursor);
            event->accept();
            return;
        }
    }
    QTextEdit::mouseDoubleClickEvent(event);
}
