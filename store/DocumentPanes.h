#pragma once
// What the topic document format needs of the two structures that show a topic on screen, as thin adapters:
// the rich-text pane is a QTextDocument (shown in a QTextEdit), the outline a QStandardItemModel (shown in a
// QTreeView). Neither adapter owns what it wraps.
//
// The rich-text pane is seen as a list of items (text runs, pictures, horizontal rules), each continuing the
// current line, starting a new line inside its paragraph, or starting a paragraph. In the QTextDocument a
// paragraph is a block (alignment and paragraph style number in its block format), a line break is U+2028
// inside the block, a page break is PageBreak_AlwaysBefore, a rule is an empty block with a trailing
// horizontal ruler, and a picture is an image whose resource holds what is shown while the picture's
// original file bytes are kept beside it as a second resource (its name with "#data" added), so saving never
// re-encodes.

#include "store/DocumentStyles.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>

#include <optional>

class QStandardItem;
class QStandardItemModel;

enum class TWFItemKind { Text, Picture, Rule, Other };

enum class TWFLineMark {
    SameLine,     // continues the current line
    NewLine,      // starts a new line inside the current paragraph
    NewParagraph, // starts a paragraph
};

// A picture of the pane. Type is "jpeg", "metafile" or "bitmap"; Data the picture's file exactly as it was
// read (a JPEG, a metafile, a BMP or whatever a "bitmap" held). A picture made in memory has no Data and is
// saved from Image. Metafiles cannot be drawn here: their Image is a placeholder.
struct TWFPicture {
    QString Type;
    QByteArray Data;
    QImage Image;
    // The zlib stream Data was read from, when known: writing it back spares compressing the picture again
    // and keeps the stored bytes exactly as they were.
    QByteArray Compressed;
};

struct TWFPaneItem {
    TWFItemKind Kind = TWFItemKind::Text;
    TWFLineMark LineMark = TWFLineMark::NewParagraph;
    bool PageBreakBefore = false; // only on an item that starts a paragraph
    int ParaStyle = 0;
    int TextStyle = 0; // text runs
    QString Text;      // text runs
    TWFPicture Picture;
    int Width = 0; // a picture's display size; 0 means its own size
    int Height = 0;
};

// The resource type under which a picture's original bytes are kept in the document. QTextDocument keys
// resources by name alone, so the bytes live under a name of their own (PictureDataUrl).
inline constexpr int PictureDataResource = QTextDocument::UserResource + 1;

class TWFRichPane
{
public:
    // Styles must outlive the pane; it gives the formats of the style numbers.
    TWFRichPane(QTextDocument *Document, const TWFStyleSheet *Styles);

    QTextDocument *document() const { return m_document; }
    const TWFStyleSheet &styles() const { return *m_styles; }

    // The items in order. A document holding nothing but one empty, plain paragraph has no items.
    QList<TWFPaneItem> items() const;
    // The items that hold any of the positions From to To - 1 (a selection), each whole: from the item holding
    // the selection's first position to the one holding its last.
    QList<TWFPaneItem> items(int From, int To) const;
    int itemCount() const;
    // The last item, if any (looks at the last paragraph only).
    std::optional<TWFPaneItem> lastItem() const;

    // Empties the document, its pictures included. What is added until the next format() is not recorded
    // for undo: a freshly read document starts with nothing to undo.
    void clear();
    // Adds an item after the last one. An item that does not start a paragraph but follows a rule (or comes
    // first) starts one anyway: nothing can share a line with a rule.
    void appendItem(const TWFPaneItem &Item);
    // Adds the picture of Item (shown image, original bytes) to the document's resources and gives the
    // image format that shows it at Item's display size, for inserting at any cursor.
    QTextImageFormat addPicture(const TWFPaneItem &Item);
    // Ends a read: the document lays itself out, and undo is recorded again when it was before clear().
    void format();

    // Where the original bytes of the picture shown under ImageName are kept, and their zlib stream.
    static QUrl PictureDataUrl(const QString &ImageName);
    static QUrl PictureCompressedUrl(const QString &ImageName);
    // The placeholder shown for a picture that cannot be drawn (a metafile, an empty picture): the shape of
    // Width x Height (32 where one is not given) at most 256 pixels on its longest side, since it is drawn
    // at the size its image format gives.
    static QImage placeholderImage(int Width, int Height);
    // A name for a new picture's resources that no picture of the document uses yet.
    QString newPictureName();

    // Inserts a picture item (its picture and display size) at Cursor, as appendItem would add it.
    void insertPicture(QTextCursor &Cursor, const TWFPaneItem &Item);

    // The style numbers of a paragraph and of a run: the stored number while the format still looks like
    // that style, else the sheet's style of the same look.
    int paraStyleOf(const QTextBlockFormat &Format) const;
    int textStyleOf(const QTextCharFormat &Format) const;

private:
    struct ItemSpan {
        int At;
        int Length;
    };
    QList<TWFPaneItem> blockItems(const class QTextBlock &Block, QList<ItemSpan> *Spans = nullptr) const;

    QTextDocument *m_document;
    const TWFStyleSheet *m_styles;
    int m_appended = 0; // items appended since the last clear (or construction)
    int m_pictureSerial = 0;
    bool m_restoreUndo = false;
};

// The outline tree: one column, nodes with a text and an expanded state. QStandardItemModel keeps no
// expanded state of its own (that belongs to a view), so it is held in ExpandedRole and the tree view
// mirrors it.
class TWFOutlineTree
{
public:
    static constexpr int ExpandedRole = Qt::UserRole + 1;

    explicit TWFOutlineTree(QStandardItemModel *Model);
    QStandardItemModel *model() const { return m_model; }

    void clear();
    // A new node at the end of Parent's children (the top level when Parent is null).
    QStandardItem *addNode(QStandardItem *Parent);
    QStandardItem *firstNode() const;

    static QStandardItem *firstChild(QStandardItem *Node);
    static QStandardItem *nextSibling(QStandardItem *Node);
    // Whether the node has a text value at all (a node whose text was never set has none).
    static bool hasText(QStandardItem *Node);
    static QString text(QStandardItem *Node);
    static void setText(QStandardItem *Node, const QString &Text);
    static bool isExpanded(QStandardItem *Node);
    static void setExpanded(QStandardItem *Node, bool Expanded);

private:
    QStandardItemModel *m_model;
};
