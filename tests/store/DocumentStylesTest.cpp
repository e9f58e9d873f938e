/*
 * Checks that BuildStyles fills a style sheet from a TWFConfig. The sheet gets sixteen text styles
 * indexed by their font-style bits, optionally four document heading styles after them, and four
 * paragraph styles by alignment. The Qt character and block formats the sheet returns must carry
 * the style number in a custom property and reflect the style's font bits, colour, spacing and
 * alignment.
 */
#include "store/DocumentStyles.h"

#include <QFont>
#include <gtest/gtest.h>

namespace {

// Bold is bit 8, italic 4, underline 2 and strikeout 1, so index 10 is bold with underline and
// matches the name "BoldUnderline" at position 10.
TFontStyles BitsOfIndex(int i)
{
    TFontStyles s;
    s.setFlag(fsBold, i & 8);
    s.setFlag(fsItalic, i & 4);
    s.setFlag(fsUnderline, i & 2);
    s.setFlag(fsStrikeOut, i & 1);
    return s;
}

} // namespace

TEST(DocumentStyles, SixteenBaseStylesInBitOrderAndFourDocumentStyles)
{
    // A config without a parent supplies the default fonts the styles are built from.
    TWFConfig config(nullptr);
    TWFStyleSheet sheet;
    BuildStyles(sheet, config, false);
    ASSERT_EQ(sheet.TextStyles.size(), 16);

    const char *names[16] = {"Normal", "Strikeout", "Underline", "UnderlineStrikeout", "Italic", "ItalicStrikeout",
                             "ItalicUnderline", "ItalicUnderlineStrikeout", "Bold", "BoldStrikeout", "BoldUnderline",
                             "BoldUnderlineStrikeout", "BoldItalic", "BoldItalicStrikeout", "BoldItalicUnderline",
                             "BoldItalicUnderlineStrikeout"};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const TWFTextStyle &s = sheet.TextStyles[i];
        EXPECT_EQ(s.StyleName, QString::fromLatin1(names[i]));
        EXPECT_EQ(s.Font.Style, BitsOfIndex(i));
        EXPECT_EQ(TextStyleIndex(s.Font.Style), i);
        EXPECT_EQ(s.Font.Name, config.NormalTextFont.Name);
        EXPECT_EQ(sheet.FindTextStyle(BitsOfIndex(i)), i);

        // The format carries the number and shows exactly the style's bits.
        const QTextCharFormat f = sheet.CharFormat(i);
        EXPECT_EQ(f.intProperty(TextStyleProperty), i);
        EXPECT_EQ(TWFStyleSheet::FontStyleOf(f), BitsOfIndex(i));
        // With the default config every base format has point size 11.
        EXPECT_EQ(f.fontPointSize(), 11);
    }

    // With the flag set, the four document styles are appended after the sixteen base styles,
    // which keep their indexes.
    BuildStyles(sheet, config, true);
    ASSERT_EQ(sheet.TextStyles.size(), 20);
    EXPECT_EQ(sheet.TextStyles[16].StyleName, QStringLiteral("DocTitle"));
    EXPECT_EQ(sheet.TextStyles[17].StyleName, QStringLiteral("ChapterTitle"));
    EXPECT_EQ(sheet.TextStyles[18].StyleName, QStringLiteral("TopicTitle"));
    EXPECT_EQ(sheet.TextStyles[19].StyleName, QStringLiteral("TopicDate"));
    EXPECT_EQ(sheet.TextStyles[16].Font, config.DocumentTitleFont);
    EXPECT_EQ(sheet.TextStyles[17].Font, config.ChapterTitleFont);
    EXPECT_EQ(sheet.TextStyles[18].Font, config.TopicTitleFont);
    EXPECT_EQ(sheet.TextStyles[19].Font, config.TopicDateFont);
    // A document style in another font never answers a "style 0 but for these bits" look-up.
    EXPECT_EQ(sheet.FindTextStyle(fsBold), 8);
    EXPECT_EQ(sheet.FindTextStyle(fsItalic), 4);
}

TEST(DocumentStyles, BodyFontChangesAllBaseStylesButNotTheirBits)
{
    TWFConfig config(nullptr);
    // The body font carries bold and underline on purpose, to show they are not copied into the
    // base styles.
    config.NormalTextFont = {QStringLiteral("DejaVu Sans"), 14, fsBold | fsUnderline, 0x1E140A};
    TWFStyleSheet sheet;
    BuildStyles(sheet, config, false);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const TWFFont &f = sheet.TextStyles[i].Font;
        EXPECT_EQ(f.Name, QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(f.Size, 14);
        EXPECT_EQ(f.Color, 0x1E140A);
        EXPECT_EQ(f.Style, BitsOfIndex(i)); // the body font's own bold and underline do not leak in
        // The colour value holds red in its lowest byte, so 0x0A, 0x14 and 0x1E give red 10, green
        // 20 and blue 30.
        EXPECT_EQ(sheet.CharFormat(i).foreground().color(), QColor(10, 20, 30));
    }

    ASSERT_EQ(sheet.ParaStyles.size(), 4);
    const Qt::Alignment alignments[4] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    const char *names[4] = {"Left", "Centered", "Right", "Justify"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sheet.ParaStyles[i].StyleName, QString::fromLatin1(names[i]));
        // The space after each paragraph here is 14, the same as the body font's size.
        EXPECT_EQ(sheet.ParaStyles[i].SpaceAfter, 14);
        EXPECT_EQ(sheet.FindParaStyle(alignments[i]), i);
        const QTextBlockFormat bf = sheet.BlockFormat(i);
        EXPECT_EQ(bf.intProperty(ParagraphStyleProperty), i);
        EXPECT_EQ(TWFStyleSheet::HorizontalAlignment(bf.alignment()), alignments[i]);
        EXPECT_EQ(bf.bottomMargin(), 14);
    }

    // An empty sheet answers "none".
    TWFStyleSheet empty;
    EXPECT_EQ(empty.FindTextStyle({}), -1);
    EXPECT_EQ(empty.FindParaStyle(Qt::AlignLeft), -1);
}
