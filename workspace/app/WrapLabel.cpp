/*
 * Measures and draws the label's text with a QTextLayout instead of QLabel's own text drawing, so
 * a word wider than the line can break inside itself. heightForWidth, sizeHint and paintEvent each
 * build a new layout from the current text and font through LayoutText and LayOut. No layout is
 * kept between calls, so size and drawing always use the same text and font. sizeHint gets its
 * height by asking heightForWidth for the width it chose.
 */
#include "workspace/app/WrapLabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Lays Text out in lines of Width (no wrapping for a negative width) and returns the height it takes.
qreal LayOut(QTextLayout &Layout, qreal Width)
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    // A negative width lays each paragraph out as a single line, which sizeHint uses to learn the
    // text's natural width.
    option.setWrapMode(Width < 0 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    Layout.setTextOption(option);
    Layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = Layout.createLine(); line.isValid(); line = Layout.createLine()) {
        // With no width set, a line takes the natural width of its text.
        if (Width >= 0)
            line.setLineWidth(Width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    Layout.endLayout();
    return y;
}

// The label's text with its line breaks as the layout wants them.
QString LayoutText(const QString &Text)
{
    QString text = Text;
    // QLabel text marks breaks with '\n', while QTextLayout breaks lines at the Unicode line
    // separator, so "a\nb" becomes two lines.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

} // namespace

TWrapLabel::TWrapLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TWrapLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
    QTextLayout layout(LayoutText(text()), font());
    // The margins come off the width first, and at least 1 pixel is left, so a label squeezed to
    // nothing still lays out.
    const qreal height = LayOut(layout, std::max(1, width - m.left() - m.right()));
    // Rounded up, so the fractional height of the last line is not cut off.
    return int(std::ceil(height)) + m.top() + m.bottom();
}

QSize TWrapLabel::sizeHint() const
{
    const QMargins m = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
    QTextLayout layout(LayoutText(text()), font());
    LayOut(layout, -1);
    const int natural = int(std::ceil(layout.maximumWidth()));
    // Capped at 80 average characters: with 7-pixel characters, a longest line of 900 pixels asks
    // for 560 plus margins, and the height follows from wrapping at that width.
    const int width = std::min(natural, fontMetrics().averageCharWidth() * 80) + m.left() + m.right();
    return {width, heightForWidth(width)};
}

QSize TWrapLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
    // Four average characters, or the whole preferred width when the text is narrower still.
    const int width = std::min(sizeHint().width(), fontMetrics().averageCharWidth() * 4 + m.left() + m.right());
    // At least one line high.
    return {width, fontMetrics().height() + m.top() + m.bottom()};
}

void TWrapLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    // The same area heightForWidth measured: the contents rectangle less the margin on each side.
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QTextLayout layout(LayoutText(text()), font());
    LayOut(layout, area.width());
    // The label's foreground colour, taken from the disabled group when the label is disabled.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    layout.draw(&painter, area.topLeft());
}
