#include "store/DocumentStyles.h"

#include <QFont>

namespace {

uint8_t BitsOf(const TWFFontValue &f)
{
    return static_cast<uint8_t>((f.Bold ? fsBold : 0) | (f.Italic ? fsItalic : 0) | (f.Underline ? fsUnderline : 0) |
                                (f.StrikeOut ? fsStrikeOut : 0));
}

bool SameButStyle(const TWFFontValue &a, const TWFFontValue &b)
{
    return a.Name == b.Name && a.Size == b.Size && a.Color == b.Color;
}

QTextCharFormat FormatOf(const TWFFontValue &f)
{
    QTextCharFormat fmt;
    fmt.setFontFamilies(QStringList{f.Name});
    fmt.setFontPointSize(f.Size);
    fmt.setFontWeight(f.Bold ? QFont::Bold : QFont::Normal);
    fmt.setFontItalic(f.Italic);
    fmt.setFontUnderline(f.Underline);
    fmt.setFontStrikeOut(f.StrikeOut);
    fmt.setForeground(f.Color);
    return fmt;
}

} // namespace

uint8_t TWFStyleSheet::FontStyleBits(int TextStyle) const
{
    if (TextStyle < 0 || TextStyle >= TextStyles.size())
        return 0;
    return BitsOf(TextStyles[TextStyle].Font);
}

Qt::Alignment TWFStyleSheet::ParaAlignment(int ParaStyle) const
{
    if (ParaStyle < 0 || ParaStyle >= ParaStyles.size())
        return Qt::AlignLeft;
    return HorizontalAlignment(ParaStyles[ParaStyle].Alignment);
}

int TWFStyleSheet::FindTextStyle(uint8_t FontStyle) const
{
    if (TextStyles.isEmpty())
        return -1;
    const TWFFontValue &base = TextStyles[0].Font;
    for (int i = 0; i < TextStyles.size(); ++i)
        if (BitsOf(TextStyles[i].Font) == FontStyle && SameButStyle(TextStyles[i].Font, base))
            return i;
    return -1;
}

int TWFStyleSheet::FindParaStyle(Qt::Alignment Alignment) const
{
    if (ParaStyles.isEmpty())
        return -1;
    const Qt::Alignment wanted = HorizontalAlignment(Alignment);
    const TWFParaStyle &base = ParaStyles[0];
    for (int i = 0; i < ParaStyles.size(); ++i)
        if (HorizontalAlignment(ParaStyles[i].Alignment) == wanted && ParaStyles[i].SpaceAfter == base.SpaceAfter)
            return i;
    return -1;
}

QTextCharFormat TWFStyleSheet::CharFormat(int TextStyle) const
{
    QTextCharFormat fmt;
    if (TextStyle >= 0 && TextStyle < TextStyles.size())
        fmt = FormatOf(TextStyles[TextStyle].Font);
    else if (!TextStyles.isEmpty())
        fmt = FormatOf(TextStyles[0].Font);
    fmt.setProperty(TextStyleProperty, TextStyle);
    return fmt;
}

QTextBlockFormat TWFStyleSheet::BlockFormat(int ParaStyle) const
{
    QTextBlockFormat fmt;
    const TWFParaStyle *style = nullptr;
    if (ParaStyle >= 0 && ParaStyle < ParaStyles.size())
        style = &ParaStyles[ParaStyle];
    else if (!ParaStyles.isEmpty())
        style = &ParaStyles[0];
    if (style) {
        fmt.setAlignment(style->Alignment);
        fmt.setBottomMargin(style->SpaceAfter);
    }
    fmt.setProperty(ParagraphStyleProperty, ParaStyle);
    return fmt;
}

uint8_t TWFStyleSheet::FontStyleBitsOf(const QTextCharFormat &Format)
{
    return static_cast<uint8_t>((Format.fontWeight() >= QFont::DemiBold ? fsBold : 0) |
                                (Format.fontItalic() ? fsItalic : 0) | (Format.fontUnderline() ? fsUnderline : 0) |
                                (Format.fontStrikeOut() ? fsStrikeOut : 0));
}

Qt::Alignment TWFStyleSheet::HorizontalAlignment(Qt::Alignment Alignment)
{
    const Qt::Alignment h = Alignment & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignJustify)
        return Qt::AlignJustify;
    if (h & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    if (h & (Qt::AlignRight | Qt::AlignTrailing))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

void BuildStyles(TWFStyleSheet &Styles, const TWFDocumentFonts &Fonts, bool WithDocumentStyles)
{
    Styles.TextStyles.clear();
    for (int bold = 0; bold <= 1; ++bold)
        for (int italic = 0; italic <= 1; ++italic)
            for (int underline = 0; underline <= 1; ++underline)
                for (int strikeOut = 0; strikeOut <= 1; ++strikeOut) {
                    TWFTextStyle style;
                    style.Font = Fonts.NormalTextFont;
                    style.Font.Bold = bold;
                    style.Font.Italic = italic;
                    style.Font.Underline = underline;
                    style.Font.StrikeOut = strikeOut;
                    if (bold)
                        style.StyleName += QStringLiteral("Bold");
                    if (italic)
                        style.StyleName += QStringLiteral("Italic");
                    if (underline)
                        style.StyleName += QStringLiteral("Underline");
                    if (strikeOut)
                        style.StyleName += QStringLiteral("Strikeout");
                    if (style.StyleName.isEmpty())
                        style.StyleName = QStringLiteral("Normal");
                    Styles.TextStyles.append(style);
                }
    if (WithDocumentStyles) {
        Styles.TextStyles.append({QStringLiteral("DocTitle"), Fonts.DocumentTitleFont});
        Styles.TextStyles.append({QStringLiteral("ChapterTitle"), Fonts.ChapterTitleFont});
        Styles.TextStyles.append({QStringLiteral("TopicTitle"), Fonts.TopicTitleFont});
        Styles.TextStyles.append({QStringLiteral("TopicDate"), Fonts.TopicDateFont});
    }

    const int spaceAfter = Fonts.NormalTextFont.Size;
    Styles.ParaStyles = {
        {QStringLiteral("Left"), Qt::AlignLeft, spaceAfter},
        {QStringLiteral("Centered"), Qt::AlignHCenter, spaceAfter},
        {QStringLiteral("Right"), Qt::AlignRight, spaceAfter},
        {QStringLiteral("Justify"), Qt::AlignJustify, spaceAfter},
    };
}
