#pragma once
// A label of plain text that wraps where a line is full: at a blank where it can, and inside a word
// where one word is wider than the line. A long path or a title without blanks is then shown whole over
// as many lines as it takes, never cut at the label's edge.

#include <QLabel>

class TWrapLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TWrapLabel(const QString &text = {}, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // As wide as the longest line of the text, within about eighty characters.
    QSize sizeHint() const override;
    // A few characters wide: whatever the width, the text wraps to fit it.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
