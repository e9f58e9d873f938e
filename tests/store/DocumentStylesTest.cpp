#include "store/DocumentStyles.h"

#include <QFont>
#include <gtest/gtest.h>

TEST(DocumentStyles, SixteenBaseStylesInBitOrderAndFourDocumentStyles)
{
    TWFDocumentFonts fonts;
    TWFStyleSheet sheet;
    BuildStyles(sheet, fonts, false);
    ASSERT_EQ(sheet.TextStyles.size(), 16);

    const char *names[16] = {"Normal", "Strikeout", "Underline", "UnderlineStrikeout", "Italic", "ItalicStrikeout",
                             "ItalicUnderline", "ItalicUnderlineStrikeout", "Bold", "BoldStrikeout", "BoldUnderline",
                             "BoldUnderlineStrikeout", "BoldItalic", "BoldItalicStrikeout", "BoldItalicUnderline",
                             "BoldItalicUnderlineStrikeout"};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const TWFTextStyle &s = sheet.TextStyles[i];
        EXPECT_EQ(s.StyleName, QString::fromLatin1(names[i]));
        EXPECT_EQ(s.Font.Bold, bool(i & 8));
        EXPECT_EQ(s.Font.Italic, bool(i & 4));
        EXPECT_EQ(s.Font.Underline, bool(i & 2));
        EXPECT_EQ(s.Font.StrikeOut, bool(i & 1));
        EXPECT_EQ(s.Font.Name, fonts.NormalTextFont.Name);
        EXPECT_EQ(sheet.FontStyleBits(i), i);
        EXPECT_EQ(sheet.FindTextStyle(static_cast<uint8_t>(i)), i);

        // The format carries the number and shows exactly the style's bits.
        const QTextCharFormat f = sheet.CharFormat(i);
        EXPECT_EQ(f.intProperty(TextStyleProperty), i);
        EXPECT_EQ(TWFStyleSheet::FontStyleBitsOf(f), i);
        EXPECT_EQ(f.fontPointSize(), 11);
    }

    BuildStyles(sheet, fonts, true);
    ASSERT_EQ(sheet.TextStyles.size(), 20);
    EXPECT_EQ(sheet.TextStyles[16].StyleName, QStringLiteral("DocTitle"));
    EXPECT_EQ(sheet.TextStyles[17].StyleName, QStringLiteral("ChapterTitle"));
    EXPECT_EQ(sheet.TextStyles[18].StyleName, QStringLiteral("TopicTitle"));
    EXPECT_EQ(sheet.TextStyles[19].StyleName, QStringLiteral("TopicDate"));
    EXPECT_EQ(sheet.TextStyles[16].Font, fonts.DocumentTitleFont);
    EXPECT_EQ(sheet.TextStyles[19].Font, fonts.TopicDateFont);
    // A document style in another font never answers a "style 0 but for these bits" look-up.
    EXPECT_EQ(sheet.FindTextStyle(fsBold), 8);
    EXPECT_EQ(sheet.FindTextStyle(fsItalic), 4);
}

TEST(DocumentStyles, BodyFontChangesAllBaseStylesButNotTheirBits)
{
    TWFDocumentFonts fonts;
    fonts.NormalTextFont = {QStringLiteral("DejaVu Sans"), 14, true, false, true, false, QColor(10, 20, 30)};
    TWFStyleSheet sheet;
    BuildStyles(sheet, fonts, false);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const TWFFontValue &f = sheet.TextStyles[i].Font;
        EXPECT_EQ(f.Name, QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(f.Size, 14);
        EXPECT_EQ(f.Color, QColor(10, 20, 30));
        EXPECT_EQ(sheet.FontStyleBits(i), i); // the body font's own bold/underline do not leak in
    }

    ASSERT_EQ(sheet.ParaStyles.size(), 4);
    const Qt::Alignment alignments[4] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    const char *names[4] = {"Left", "Centered", "Right", "Justify"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sheet.ParaStyles[i].StyleName, QString::fromLatin1(names[i]));
        EXPECT_EQ(sheet.ParaStyles[i].SpaceAfter, 14);
        EXPECT_EQ(sheet.FindParaStyle(alignments[i]), i);
        const QTextBlockFormat bf = sheet.BlockFormat(i);
        EXPECT_EQ(bf.intProperty(ParagraphStyleProperty), i);
        EXPECT_EQ(TWFStyleSheet::HorizontalAlignment(bf.alignment()), alignments[i]);
        EXPECT_EQ(bf.bottomMargin(), 14);
    }

    // An empty sheet answers "none".
    TWFStyleSheet empty;
    EXPECT_EQ(empty.FindTextStyle(0), -1);
    EXPECT_EQ(empty.FindParaStyle(Qt::AlignLeft), -1);
}
