#pragma once
// Reads RTF (files from word processors, the clipboard, a converter's output and the program's own RTF
// writer) into the item list of the topic document: text runs with the four font-style bits, paragraphs
// with their alignment, line breaks, page breaks, rules and pictures with their original bytes. Fonts,
// sizes and colours are dropped: a run takes the style of the sheet with its bits, a paragraph the one
// with its alignment; the glyphs of the Symbol, Wingdings and Zapf Dingbats fonts become the Unicode
// characters they show. Hidden text (\v) and tracked deletions (\deleted) are left out, as the document
// reads with its changes accepted, and such a paragraph mark joins its paragraph to the next. A topic has
// no notes, so footnotes and endnotes follow the text as paragraphs of their own, each note's automatic
// number written "[n]" there and where the text marks it. A text box's text (a shape's, or a Word 6 and 95
// drawing object's) stands in paragraphs of its own after the paragraph the box is anchored in, which
// stays whole; a box inside a box follows the box's paragraph it is anchored in. Tables are flattened
// (one paragraph per cell, in reading order, nested tables too), fields keep their shown result, list
// numbers and bullets stay as the text the writer put beside them, or are made from the old list
// description (\pn) or the list table (\listtable, \ls, \ilvl) where the writer gave none; a list
// paragraph nested below the first level has a tab before its label for each level, for the indent.
//
// The input is untrusted. The parser never recurses: groups nested deeper than RtfMaxGroupDepth are read
// as part of the deepest group kept, each restoring only its destination, hidden and deleted bits,
// font-style bits, fonts and \uc count when it closes (so an ignorable group that deep hides nothing after
// it). Numbers saturate, control words are cut at RtfMaxControlWordLength, \uc skip counts are bounded,
// picture data (hexadecimal or \bin) is capped at the document format's picture limit, and the item count
// is capped. A damaged file gives what could be read, marked incomplete.

#include "store/DocumentPanes.h"

#include <QByteArray>
#include <QList>

class TWFStyleSheet;

inline constexpr int RtfMaxGroupDepth = 256;
inline constexpr int RtfMaxControlWordLength = 32;
inline constexpr int RtfMaxSkipCount = 16;
inline constexpr qsizetype RtfMaxItems = 1000000;
// The decoded pictures of one read together (four bytes a pixel); a picture beyond it is dropped.
inline constexpr qint64 RtfMaxDecodedPictureBytes = 1024LL * 1024 * 1024;

struct TRtfReadResult {
    QList<TWFPaneItem> Items;
    // The input begins with "{\rtf" (after white space).
    bool IsRtf = false;
    // False when the input ended inside a group, a picture was dropped or a limit cut the read short: the
    // items are what could be read.
    bool Complete = true;
    // Characters in a code page Qt has no codec for, decoded as windows-1252 instead (and so perhaps wrong).
    qsizetype Substituted = 0;
};

// Reads Rtf; text and paragraph styles of the items are those of Styles found for the bits and the
// alignment (style 0 where the sheet has none).
TRtfReadResult ReadRtf(const QByteArray &Rtf, const TWFStyleSheet &Styles);

// A list or note number as word processors write it: in Roman numerals (i, ii, … up to 3999) or in letters
// (a, b, … z, aa, bb, … up to 40 letters); in digits where these have no form for it.
QString RomanNumber(int n, bool upper);
QString LetterNumber(int n, bool upper);

// The text of items as one paragraph a line (line breaks inside a paragraph as spaces), pictures as
// nothing: what a reader of the document sees, for checks and the benchmark's --text.
QString RtfItemsPlainText(const QList<TWFPaneItem> &Items);
