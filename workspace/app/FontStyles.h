#pragma once
// A category's font-style bits on a font, for every place that shows text in a category's look.

#include "store/Categories.h"

#include <QFont>

inline QFont StyledFont(QFont Font, TFontStyles Style)
{
    Font.setBold(Style.testFlag(fsBold));
    Font.setItalic(Style.testFlag(fsItalic));
    Font.setUnderline(Style.testFlag(fsUnderline));
    Font.setStrikeOut(Style.testFlag(fsStrikeOut));
    return Font;
}
