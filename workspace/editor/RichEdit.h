#pragma once
// The topic editor's rich-text pane: a QTextEdit that shows page breaks, selects a word on a double click and
// maps whatever rich content comes in (pasted, dropped, inserted from a file) into the document style sheet.
//
// The style sheet allows one body font with the four font-style bits, and four paragraph alignments; a
// document keeps nothing else. So content that arrives from elsewhere is reduced on the way in ("insert
// map"): each run keeps bold, italic, underline and strike-out, each paragraph its alignment, and every
// font, size, colour, table and list is dropped. InsertMapped is that one routine, for the pane's own paste
// and for every command that inserts rich text.

#include "store/DocumentPanes.h"
#include "store/DocumentStyles.h"

#include <QTextEdit>

#include <functional>

class QMimeData;
class QTextCursor;

// Inserts Source at Cursor, reduced to what the style sheet can hold: text runs in the text style of their
// font-style bits, paragraphs in the paragraph style of their alignment, line breaks and page breaks as
// they are, pictures (with their kept file bytes when Source has them), rules. Tables and lists become
// plain paragraphs of their text. The first paragraph of Source joins the paragraph at Cursor.
//
// A picture that a document could not store (WfxmlPictureFits) is not inserted; TooLarge is then called
// once, so the caller can say so. Returns the number of pictures left out.
int InsertMapped(QTextCursor &Cursor, const QTextDocument &Source, const TWFStyleSheet &Styles,
                 const std::function<void()> &TooLarge = {});

class TRichEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit TRichEdit(QWidget *parent = nullptr);

    // The style sheet the pane's content follows; not owned; set before anything is typed or pasted.
    void setStyleSheetObject(const TWFStyleSheet *Styles);
    const TWFStyleSheet *styleSheetObject() const { return FStyles; }

    // Pastes MimeData as the pane's paste does: rich content through the insert map, pictures as pictures,
    // anything else as plain text in the current style.
    void insertMapped(const QMimeData *MimeData);

    // Called for a pasted picture that a document could not hold; the default shows MsgPictureTooLarge.
    std::function<void()> OnPictureTooLarge;
    // Inserts a pasted picture (one that comes without rich text) when set: the editor offers to make a
    // large one smaller, as for a picture from a file.
    std::function<void(const QImage &)> OnPastePicture;

    // Where the dashed page-break line of a block is drawn, in viewport coordinates (the block's top edge);
    // empty when the block has no page break before it.
    QLine pageBreakLine(const QTextBlock &Block) const;

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    const TWFStyleSheet *FStyles = nullptr;
};
