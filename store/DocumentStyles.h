#pragma once
// The one style sheet of every rich-text document of the program (the topic editor, the topic document
// reader, printing and the publisher). Documents store no fonts: every run is text style 0 (the body font)
// with only its bold, italic, underline and strike-out bits changed, every paragraph paragraph style 0 with
// only its alignment changed. So the sheet holds all sixteen combinations of the four bits, in a fixed
// order (index = 8*bold + 4*italic + 2*underline + strikeout), and one paragraph style per alignment.
//
// The style number of a run or paragraph travels with it in the QTextDocument as a custom format property,
// so a document can always say which style of the sheet a piece of text has.

#include <QColor>
#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <cstdint>

// A font as the project's settings hold it.
struct TWFFontValue {
    QString Name = QStringLiteral("Times New Roman");
    int Size = 11; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QColor Color = QColor(Qt::black);

    bool operator==(const TWFFontValue &) const = default;
};

// The five document fonts of a project, with the defaults a new project gets.
struct TWFDocumentFonts {
    TWFFontValue DocumentTitleFont{QStringLiteral("Arial"), 16, true};
    TWFFontValue ChapterTitleFont{QStringLiteral("Arial"), 14, true};
    TWFFontValue TopicTitleFont{QStringLiteral("Arial"), 12, true};
    TWFFontValue TopicDateFont{QStringLiteral("Times New Roman"), 11, false, true};
    TWFFontValue NormalTextFont{QStringLiteral("Times New Roman"), 11};
};

// Font-style bits, valued so that a text style's index among the first sixteen is the sum of its bits.
enum TWFFontStyleBit : uint8_t {
    fsStrikeOut = 1,
    fsUnderline = 2,
    fsItalic = 4,
    fsBold = 8,
};

// Custom QTextFormat properties that carry style numbers and picture data through a QTextDocument.
enum TWFFormatProperty : int {
    TextStyleProperty = QTextFormat::UserProperty + 1,      // int, on a run's char format
    ParagraphStyleProperty = QTextFormat::UserProperty + 2, // int, on a block format
    PictureTypeProperty = QTextFormat::UserProperty + 3,    // QString, on an image format
};

struct TWFTextStyle {
    QString StyleName;
    TWFFontValue Font;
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

    // The four font-style bits of a text style; 0 for a number the sheet does not hold.
    uint8_t FontStyleBits(int TextStyle) const;
    // A paragraph style's alignment (left, right, centre or justify); left for an unknown number.
    Qt::Alignment ParaAlignment(int ParaStyle) const;

    // The text style equal to style 0 but for the given font-style bits, -1 when the sheet has none.
    int FindTextStyle(uint8_t FontStyle) const;
    // The paragraph style equal to style 0 but for the given alignment, -1 when the sheet has none.
    int FindParaStyle(Qt::Alignment Alignment) const;

    // Formats for a style, each carrying its style number as a custom property. An unknown number gives
    // style 0's look (or the default format for an empty sheet) with that number.
    QTextCharFormat CharFormat(int TextStyle) const;
    QTextBlockFormat BlockFormat(int ParaStyle) const;

    // The font-style bits a char format shows, whatever its style property says.
    static uint8_t FontStyleBitsOf(const QTextCharFormat &Format);
    // Only the horizontal part of an alignment, with leading/trailing read as left/right.
    static Qt::Alignment HorizontalAlignment(Qt::Alignment Alignment);
};

// Fills the sheet: sixteen text styles in the body font (twenty with the document title, chapter title,
// topic title and topic date styles when WithDocumentStyles), and the four paragraph styles "Left",
// "Centered", "Right", "Justify", each with the body font's point size as space after.
void BuildStyles(TWFStyleSheet &Styles, const TWFDocumentFonts &Fonts, bool WithDocumentStyles);
