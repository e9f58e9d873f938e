#pragma once
// Windows-1252, the 8-bit code page of the program's own XML files and of older text and spreadsheet files.

// The characters of bytes 0x80..0x9F. The five bytes the code page leaves undefined stand for the C1 control
// of the same number, as Windows itself converts them, so every byte reads as some character and writes
// back as itself.
inline constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The character a windows-1252 byte stands for.
constexpr char16_t Cp1252Char(unsigned char b)
{
    return b >= 0x80 && b <= 0x9F ? Cp1252High[b - 0x80] : char16_t(b);
}

// The windows-1252 byte for a code point, or -1 when the code page has none.
constexpr int Cp1252Byte(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (Cp1252High[i] == cp)
            return 0x80 + i;
    return -1;
}
