/*
 * Builds the shared style sheet from the configured fonts and turns style numbers into Qt text
 * formats and back. BuildStyles fills sixteen body-font text styles, ordered so each index equals
 * TextStyleIndex of its bits, then optional title styles and four paragraph styles. CharFormat and
 * BlockFormat give the format for a number, tagged with that number. FontStyleOf and
 * HorizontalAlignment reduce a format to its bits or alignment, and FindTextStyle and
 * FindParaStyle find the style built on style 0 that matches them.
 */
#include "store/DocumentStyles.h"

#include <QFont>

namespace {

bool SameButStyle(const TWFFont &a, const TWFFont &b)
{
    return a.Name == b.Name && a.Size == b.Size && a.Color == b.Color;
}

QTextCharFormat FormatOf(const TWFFont &f)
{
    QTextCharFormat fmt;
    fmt.setFontFamilies(QStringList{f.Name});
    // A size of zero or below leaves the point-size property unset instead of writing an invalid
    // size.
    if (f.Size > 0)
        fmt.setFontPointSize(f.Size);
    fmt.setFontWeight(f.Style.testFlag(fsBold) ? QFont::Bold : QFont::Normal);
    fmt.setFontItalic(f.Style.testFlag(fsItalic));
    fmt.setFontUnderline(f.Style.testFlag(fsUnderline));
    fmt.setFontStrikeOut(f.Style.testFlag(fsStrikeOut));
    fmt.setForeground(f.ToQColor());
    return fmt;
}

} // namespace

TFontStyles TWFStyleSheet::FontStyleOf(int TextStyle) const
{
    if (TextStyle < 0 || TextStyle >= TextStyles.size())
        return {};
    return TextStyles[TextStyle].Font.Style;
}

Qt::Alignment TWFStyleSheet::ParaAlignment(int ParaStyle) const
{
    if (ParaStyle < 0 || ParaStyle >= ParaStyles.size())
        return Qt::AlignLeft;
    return HorizontalAlignment(ParaStyles[ParaStyle].Alignment);
}

// The first match wins, so with BuildStyles' order the result equals TextStyleIndex of the bits; a
// title style is only found if its font shares the body font's name, size and colour.
int TWFStyleSheet::FindTextStyle(TFontStyles FontStyle) const
{
    if (TextStyles.isEmpty())
        return -1;
    const TWFFont &base = TextStyles[0].Font;
    for (int i = 0; i < TextStyles.size(); ++i)
        if (TextStyles[i].Font.Style == FontStyle && SameButStyle(TextStyles[i].Font, base))
            return i;
    return -1;
}

int TWFStyleSheet::FindParaStyle(Qt::Alignment Alignment) const
{
    if (ParaStyles.isEmpty())
        return -1;
    // Both sides are reduced to their horizontal part, so AlignHCenter | AlignVCenter finds
    // "Centered" (index 1 after BuildStyles).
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
    // FormatOf returns a fresh format, so the number can only be set after the assignment;
    // otherwise it would be lost.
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
        // SpaceAfter becomes the bottom margin, e.g. a body size of 10 gives every paragraph a
        // margin of 10 below it.
        fmt.setBottomMargin(style->SpaceAfter);
    }
    fmt.setProperty(ParagraphStyleProperty, ParaStyle);
    return fmt;
}

TFontStyles TWFStyleSheet::FontStyleOf(const QTextCharFormat &Format)
{
    TFontStyles style;
    // Any weight from DemiBold up counts as bold; FormatOf writes only Bold or Normal, so its own
    // formats read back unchanged.
    style.setFlag(fsBold, Format.fontWeight() >= QFont::DemiBold);
    style.setFlag(fsItalic, Format.fontItalic());
    style.setFlag(fsUnderline, Format.fontUnderline());
    style.setFlag(fsStrikeOut, Format.fontStrikeOut());
    return style;
}

Qt::Alignment TWFStyleSheet::HorizontalAlignment(Qt::Alignment Alignment)
{
    const Qt::Alignment h = Alignment & Qt::AlignHorizontal_Mask;
    // Justify is tested first and centre second, so a mixed value such as AlignLeft | AlignHCenter
    // reads as centre; AlignLeading falls through to left.
    if (h & Qt::AlignJustify)
        return Qt::AlignJustify;
    if (h & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    if (h & (Qt::AlignRight | Qt::AlignTrailing))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

void BuildStyles(TWFStyleSheet &Styles, const TWFConfig &Config, bool WithDocumentStyles)
{
    // Clearing first lets the sheet be rebuilt without appending a second set; the paragraph list
    // is replaced wholesale below.
    Styles.TextStyles.clear();
    for (int bold = 0; bold <= 1; ++bold)
        for (int italic = 0; italic <= 1; ++italic)
            for (int underline = 0; underline <= 1; ++underline)
                for (int strikeOut = 0; strikeOut <= 1; ++strikeOut) {
                    TWFTextStyle style;
                    style.Font = Config.NormalTextFont;
                    // The body font's own bold or italic is dropped, so "Normal" has no bits even
                    // when the configured body font has some.
                    style.Font.Style = {};
                    style.Font.Style.setFlag(fsBold, bold);
                    style.Font.Style.setFlag(fsItalic, italic);
                    style.Font.Style.setFlag(fsUnderline, underline);
                    style.Font.Style.setFlag(fsStrikeOut, strikeOut);
                    if (bold)
                        style.StyleName += QStringLiteral("Bold");
                    if (italic)
                        style.StyleName += QStringLiteral("Italic");
                    if (underline)
                        style.StyleName += QStringLiteral("Underline");
                    if (strikeOut)
                        style.StyleName += QStringLiteral("Strikeout");
                    // Names join the set bits in fixed order, e.g. bold with underline gives
                    // "BoldUnderline".
                    if (style.StyleName.isEmpty())
                        style.StyleName = QStringLiteral("Normal");
                    Styles.TextStyles.append(style);
                }
    if (WithDocumentStyles) {
        // The title styles come after the sixteen base styles, at indices 16 to 19, so the base
        // indices never shift.
        Styles.TextStyles.append({QStringLiteral("DocTitle"), Config.DocumentTitleFont});
        Styles.TextStyles.append({QStringLiteral("ChapterTitle"), Config.ChapterTitleFont});
        Styles.TextStyles.append({QStringLiteral("TopicTitle"), Config.TopicTitleFont});
        Styles.TextStyles.append({QStringLiteral("TopicDate"), Config.TopicDateFont});
    }

    const int spaceAfter = Config.NormalTextFont.Size;
    Styles.ParaStyles = {
        {QStringLiteral("Left"), Qt::AlignLeft, spaceAfter},
        {QStringLiteral("Centered"), Qt::AlignHCenter, spaceAfter},
        {QStringLiteral("Right"), Qt::AlignRight, spaceAfter},
        {QStringLiteral("Justify"), Qt::AlignJustify, spaceAfter},
    };
}
