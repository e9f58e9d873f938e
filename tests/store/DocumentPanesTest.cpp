#include "store/DocumentPanes.h"

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

// The items of a selection: whole items, from the one holding its first position to the one holding its last.
TEST(RichPane, ItemsOfASelection)
{
    QTextDocument doc;
    TWFStyleSheet styles;
    TWFRichPane pane(&doc, &styles);
    auto add = [&](TWFItemKind kind, const QString &text, TWFLineMark mark, int style = 0) {
        TWFPaneItem item;
        item.Kind = kind;
        item.Text = text;
        item.LineMark = mark;
        item.TextStyle = style;
        pane.appendItem(item);
    };
    using L = TWFLineMark;
    add(TWFItemKind::Text, "Hello ", L::NewParagraph);  // 0..5
    add(TWFItemKind::Text, "world", L::SameLine, 1);    // 6..10, paragraph end at 11
    add(TWFItemKind::Text, "", L::NewParagraph);        // an empty paragraph at 12
    add(TWFItemKind::Text, "a", L::NewParagraph);       // 13, line break at 14
    add(TWFItemKind::Text, "b", L::NewLine);            // 15, paragraph end at 16
    add(TWFItemKind::Rule, QString(), L::NewParagraph); // 17
    add(TWFItemKind::Text, "end", L::NewParagraph);     // 18..20
    pane.format();

    auto texts = [&](int from, int to) {
        QStringList out;
        for (const TWFPaneItem &item : pane.items(from, to))
            out << (item.Kind == TWFItemKind::Rule ? QStringLiteral("<rule>") : item.Text);
        return out;
    };
    struct Case {
        int from, to;
        QStringList expected;
    } cases[] = {
        {2, 3, {"Hello "}},
        {2, 8, {"Hello ", "world"}},
        {10, 13, {"world", ""}},
        {11, 12, {}}, // only a paragraph's end
        {13, 16, {"a", "b"}},
        {16, 19, {"<rule>", "end"}},
        {0, 21, {"Hello ", "world", "", "a", "b", "<rule>", "end"}},
        {5, 5, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(texts(c.from, c.to), c.expected) << c.from << ".." << c.to;
    EXPECT_EQ(pane.items(0, 21).size(), pane.items().size());
}
