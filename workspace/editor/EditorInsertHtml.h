#pragma once
// Web pages made ready for the toolkit's HTML import, and what that import does not do as a browser does.
//
// The import builds each list as one object whose every new item touches all the items before it, so a
// page of one long list takes time that grows with the square of its items; and it numbers items only from
// 1 upward in its own styles. So list items reach the import as plain paragraphs, and their labels (the
// number or bullet a reader sees before each item) are worked out here and written as text before the
// item's first content: numbers counted from the list's start, downward in a reversed list, from an item's
// own value; the style from the item, or else the list's style as the page and its style sheet give it,
// which the import is asked for through one small list of its own per list. A label is only marked in the
// page and put in its place after the import, so it takes the look of the text it stands before (not of a
// table cell or a link), and a list that is an item's only content gets the labels of both on one line.
// What a reader never sees (<noscript>, <template>) is left out, and text in the symbol fonts that word
// processors write bullets in becomes the characters those glyphs show.

#include "store/DocumentPanes.h"

#include <QList>
#include <QString>
#include <QTextListFormat>

#include <optional>

class QTextDocument;

class THtmlPage
{
public:
    explicit THtmlPage(const QString &Html);

    // The page as the import is to read it.
    const QString &html() const { return FHtml; }

    // After the import of html() into Doc: takes the list styles the import gave and maps the text of the
    // symbol fonts in Doc.
    void readImport(QTextDocument &Doc);

    // Items read from the imported document, with every label in its place and nothing of the preparation
    // left. Spaces right after a label are left out, as a reader sees none there.
    QList<TWFPaneItem> finish(QList<TWFPaneItem> Items) const;

    // Beyond this nesting the labels are still written, at this indent (tabs before the label).
    static constexpr int MaxIndentTabs = 9;

private:
    struct TList {
        bool Ordered = true;
        bool Reversed = false;
        std::optional<qint64> Start;
        QList<int> Items;
        // What the import gave the list's style; unset when it did not see the list.
        std::optional<QTextListFormat::Style> Style;
    };
    struct TItem {
        int List = -1; // -1: an item outside any list
        int Depth = 0; // lists it is nested in
        std::optional<qint64> Value;
        std::optional<QTextListFormat::Style> OwnStyle;
        qint64 Number = 1;
    };
    friend class THtmlPageWriter;

    QString labelOf(int Item) const;

    QString FHtml;
    QList<TList> FLists;
    QList<TItem> FItems;
};

// Text in Symbol, Wingdings or Zapf Dingbats within Doc, replaced by the characters its glyphs show (a
// bullet for Symbol's middle dot, a square for Wingdings' section sign); a glyph with no such character
// keeps its letter.
void MapSymbolFontText(QTextDocument &Doc);
