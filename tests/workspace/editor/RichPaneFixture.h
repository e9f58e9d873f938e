#pragma once
// A rich-text pane with the program's style sheet, and a short written form of item lists, so that tests
// compare what a reader or an insert gave with one string:
//   "|c " a paragraph (l, c, r, j alignment; "!" after it for a page break before), "/" a line break,
//   'text' a plain run, bi'text' a run with its bits (b, i, u, s), <jpeg 8x6> a picture (type and display
//   size when set), <hr> a rule.

#include "common/QtPrinters.h"
#include "store/Config.h"
#include "store/DocumentPanes.h"
#include "store/DocumentStyles.h"

#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace panefixture {

struct TPaneFixture {
    QTextDocument Document;
    TWFConfig Config{nullptr};
    TWFStyleSheet Styles;
    std::unique_ptr<TWFRichPane> Pane;

    TPaneFixture()
    {
        BuildStyles(Styles, Config, false);
        Pane = std::make_unique<TWFRichPane>(&Document, &Styles);
    }

    // Fills the pane with paragraphs of plain text.
    void setParagraphs(const QStringList &Paragraphs)
    {
        Pane->clear();
        for (const QString &p : Paragraphs) {
            TWFPaneItem item;
            item.Text = p;
            Pane->appendItem(item);
        }
        Pane->format();
    }

    QTextCursor cursorAt(int Position)
    {
        QTextCursor c(&Document);
        c.setPosition(Position);
        return c;
    }
};

inline QString Describe(const QList<TWFPaneItem> &Items, const TWFStyleSheet &Styles)
{
    QString out;
    for (const TWFPaneItem &item : Items) {
        if (item.LineMark == TWFLineMark::NewParagraph) {
            if (!out.isEmpty())
                out += QLatin1Char(' ');
            const Qt::Alignment a = Styles.ParaAlignment(item.ParaStyle);
            out += QLatin1Char('|');
            out += (a & Qt::AlignJustify) ? QLatin1Char('j')
                   : (a & Qt::AlignHCenter) ? QLatin1Char('c')
                   : (a & Qt::AlignRight)   ? QLatin1Char('r')
                                            : QLatin1Char('l');
            if (item.PageBreakBefore)
                out += QLatin1Char('!');
            out += QLatin1Char(' ');
        } else if (item.LineMark == TWFLineMark::NewLine) {
            out += QStringLiteral(" /");
        } else {
            out += QLatin1Char(' ');
        }
        switch (item.Kind) {
        case TWFItemKind::Text: {
            const TFontStyles bits = Styles.FontStyleOf(item.TextStyle);
            if (bits.testFlag(fsBold))
                out += QLatin1Char('b');
            if (bits.testFlag(fsItalic))
                out += QLatin1Char('i');
            if (bits.testFlag(fsUnderline))
                out += QLatin1Char('u');
            if (bits.testFlag(fsStrikeOut))
                out += QLatin1Char('s');
            out += QLatin1Char('\'') + item.Text + QLatin1Char('\'');
            break;
        }
        case TWFItemKind::Picture:
            out += QLatin1Char('<') + item.Picture.Type;
            if (item.Width || item.Height)
                out += QStringLiteral(" %1x%2").arg(item.Width).arg(item.Height);
            out += QLatin1Char('>');
            break;
        case TWFItemKind::Rule:
            out += QStringLiteral("<hr>");
            break;
        case TWFItemKind::Other:
            out += QStringLiteral("<other>");
            break;
        }
    }
    return out;
}

} // namespace panefixture
