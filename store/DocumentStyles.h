#pragma once
// The one style sheet of every rich-text document of the program (the topic editor, the topic document
// reader, printing and the publisher). Documents store no fonts: every run is text style 0 (the body font)
// with only its bold, italic, underline and strike-out bits changed, every paragraph paragraph style 0 with
// only its alignment changed. So the sheet holds all sixteen combinations of the four bits, in a fixed
// order (index = 8*bold + 4*italic + 2*underline + strikeout), and one paragraph style per alignment.
// TextStyleIndex gives that index for a set of font-style bits.
//
// The style number of a run or paragraph travels with it in the QTextDocument as a custom format property,
// so a document can always say which style of the sheet a piece of text has.

#include "store/Config.h"

#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

// Custom QTextFormat properties that carry style numbers and picture data through a QTextDocument.
enum TWFFormatProperty : int {
    TextStyleProperty = QTextFormat::UserProperty + 1,      // int, on a run's char format
    ParagraphStyleProperty = QTextFormat::UserProperty + 2, // int, on a block format
    PictureTypeProperty = QTextFormat::UserProperty + 3,    // QString, on an image format
    PicturePlaceholderProperty = QTextFormat::UserProperty + 4, // bool: the image shown stands in for the picture
    // bool, on a block format: the paragraph is printed on the page of the first lines that follow it (a
    // topic's title and date with the start of its text).
    KeepWithNextProperty = QTextFormat::UserProperty + 5,
    // bool, on a block format: its page break was put in by the page layout to keep a paragraph with what
    // follows; it is no page break of the document's own.
    LayoutPageBreakProperty = QTextFormat::UserProperty + 6,
};

struct TWFTextStyle {
    QString StyleName;
    TWFFont Font;
};

struct TWFParaStyle {
    QString StyleName;
    Qt::Alignment Alignment = Qt::AlignLeft;
    int SpaceAfter = 0; // pixels
};

// The style object: text styles and paragraph styles. The program defines no list styles.
class TWFStyleSheet
{
public:
    QList<TWFTextStyle> TextStyles;
    QList<TWFParaStyle> ParaStyles;

    // The font-style bits (bold, italic, underline, strike-out) of a text style; none for a number the
    // sheet does not hold.
    TFontStyles FontStyleOf(int TextStyle) const;
    // A paragraph style's alignment (left, right, centre or justify); left for an unknown number.
    Qt::Alignment ParaAlignment(int ParaStyle) const;

    // The text style equal to style 0 but for the given font-style bits, -1 when the sheet has none.
    int FindTextStyle(TFontStyles FontStyle) const;
    // The paragraph style equal to style 0 but for the given alignment, -1 when the sheet has none.
    int FindParaStyle(Qt::Alignment Alignment) const;

    // Formats for a style, each carrying its style number as a custom property. An unknown number gives
    // style 0's look (or the default format for an empty sheet) with that number.
    QTextCharFormat CharFormat(int TextStyle) const;
    QTextBlockFormat BlockFormat(int ParaStyle) const;

    // The font-style bits a char format shows, whatever its style property says.
    static TFontStyles FontStyleOf(const QTextCharFormat &Format);
    // Only the horizontal part of an alignment, with leading/trailing read as left/right.
    static Qt::Alignment HorizontalAlignment(Qt::Alignment Alignment);
};

// The index among the sixteen base styles of a set of font-style bits.
constexpr int TextStyleIndex(TFontStyles Style)
{
    return (Style.testFlag(fsBold) ? 8 : 0) + (Style.testFlag(fsItalic) ? 4 : 0) + (Style.testFlag(fsUnderline) ? 2 : 0) +
           (Style.testFlag(fsStrikeOut) ? 1 : 0);
}

// Fills the sheet from the project's fonts: sixteen text styles in the body font (twenty with the document
// title, chapter title, topic title and topic date styles when WithDocumentStyles), and the four paragraph
// styles "Left", "Centered", "Right", "Justify", each with the body font's point size as space after.
void BuildStyles(TWFStyleSheet &Styles, const TWFConfig &Config, bool WithDocumentStyles);
