#pragma once
// The characters of the symbol fonts that word processors use for bullets and for Greek and
// mathematical letters. Their bytes are glyph numbers, not characters of a code page, and Unicode-aware
// writers put the same glyphs at U+F020-U+F0FF; a reader that shows them as Latin letters or private-use
// characters shows "a" for alpha and nothing for a bullet.

#include <QString>

enum class TSymbolFont : unsigned char {
    None,      // a text font
    Symbol,    // "Symbol": Greek letters, mathematical signs, the round bullet
    Wingdings, // "Wingdings": dingbats, the square, arrow, diamond and check bullets
    ZapfDingbats, // "Zapf Dingbats" (and its clones, "Monotype Sorts"): the dingbats Unicode took into its own block
    Other,     // another font whose bytes are glyphs (charset 2) with no table here
};

// The symbol font a font name stands for (None for a text font; Other is only ever known from a charset).
TSymbolFont SymbolFontByName(const QString &Name);

// The Unicode character glyph Code (0x20-0xFF, or the same plus 0xF000) of Font stands for; 0 when the
// glyph has no Unicode equivalent or Font has no table. For None, a private-use character is read as
// writers mean it when they name no font: Symbol's glyphs, but the bullets that only Wingdings has.
char32_t SymbolFontCharacter(TSymbolFont Font, char32_t Code);
