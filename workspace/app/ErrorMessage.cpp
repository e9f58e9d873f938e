/*
 * Builds the error dialog and sizes it to its message each time it shows. The constructor lays out
 * the icon, the message label inside a scroll area and the buttons, then installs the dialog as
 * event filter on every child. showEvent runs FitToMessage, centres the dialog on its screen and
 * beeps. Releasing F3 over any child, or the dialog, sets the details flag and rejects, so exec
 * returns Rejected and the caller reads DetailsRequested.
 */
#include "workspace/app/ErrorMessage.h"

#include "workspace/app/HelpRouter.h"
#include "workspace/app/WindowPlacement.h"
#include "workspace/app/WrapLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

// The fixed-size hint matches FitToMessage, which gives the dialog a fixed size on each show.
TfrmErrorMessage::TfrmErrorMessage(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmErrorMessage"));
    setWindowTitle(QStringLiteral("Wrenfold Error"));
    setProperty("helpContext", HelpContexts::ErrorReport);

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    Image->setAlignment(Qt::AlignTop);

    // Makes a bold label owned by the dialog; wrap decides whether its text may break over lines.
    const auto boldLabel = [this](const char *name, const QString &text, bool wrap) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setWordWrap(wrap);
        return l;
    };
    lblTitle = boldLabel("lblTitle", QStringLiteral("Wrenfold has encountered an unexpected error:"), true);
    // A word wider than the dialog (a path, a long title without blanks) wraps inside itself, so that
    // nothing of the message is cut at the dialog's edge.
    lblErrorMessage = new TWrapLabel(QString(), this);
    lblErrorMessage->setObjectName(QStringLiteral("lblErrorMessage"));
    QFont bold = lblErrorMessage->font();
    bold.setBold(true);
    lblErrorMessage->setFont(bold);
    // This label does not wrap, so its text width is a lower bound for the layout's width.
    lblPleaseTell = boldLabel("lblPleaseTell", QStringLiteral("Please Tell Tindlewick about this problem"), false);
    lblInstructions = new QLabel(
        QStringLiteral("We have created an error report that you can send to us via the Internet.  This report will "
                       "help us locate and fix the problem and will improve the quality of Wrenfold."),
        this);
    lblInstructions->setObjectName(QStringLiteral("lblInstructions"));
    lblInstructions->setWordWrap(true);
    QHBoxLayout *buttons = AddSendButtons(this, btnSend, btnDontSend);

    scrErrorMessage = new QScrollArea(this);
    scrErrorMessage->setObjectName(QStringLiteral("scrErrorMessage"));
    scrErrorMessage->setFrameShape(QFrame::NoFrame);
    // With a resizable widget and no horizontal bar, the label takes the viewport's width and
    // wraps to it instead of scrolling sideways.
    scrErrorMessage->setWidgetResizable(true);
    scrErrorMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrErrorMessage->setWidget(lblErrorMessage);
    // The viewport paints no background of its own, so the message sits on the dialog's
    // background.
    scrErrorMessage->viewport()->setAutoFillBackground(false);
    lblErrorMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *text = new QVBoxLayout;
    text->addWidget(lblTitle);
    text->addWidget(scrErrorMessage);
    text->addSpacing(8);
    text->addWidget(lblPleaseTell);
    text->addWidget(lblInstructions);
    auto *top = new QHBoxLayout;
    top->addWidget(Image, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // A starting width; FitToMessage sets the real size on show. Only children that exist at this
    // point get the event filter below.
    setFixedWidth(MinimumWidth);

    // The dialog sees every key first, whichever control has the focus.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void TfrmErrorMessage::FitToMessage()
{
    // Without a screen a 1024 by 768 area is assumed.
    const QScreen *screen = this->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QMargins frame = WindowFrameMargins(this);
    // 90 percent of the area less the frame, never below MinimumWidth. Example: 1920 wide with 8
    // px side frames gives 1728 - 16 = 1712.
    const int maxWidth = std::max(MinimumWidth, area.width() * 9 / 10 - frame.left() - frame.right());
    const int maxHeight = area.height() * 9 / 10 - frame.top() - frame.bottom();

    // What the dialog needs beside the message: margins, the icon and a scroll bar's room.
    QLayout *all = layout();
    const QMargins margins = all->contentsMargins();
    // Everything in a row except the message: layout margins, the icon, two spacings and a
    // vertical scroll bar.
    const int beside = margins.left() + margins.right() + Image->sizeHint().width() + 2 * all->spacing() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int longestWord = 0;
    const QFontMetrics metrics(lblErrorMessage->font());
    // The longest blank-free run, measured in the label's bold font.
    for (const QString &word : lblErrorMessage->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, metrics.horizontalAdvance(word));

    // The dialog's height at a width, with the whole message shown.
    const auto heightAt = [&](int width) {
        // Pins the scroll area to the label's full height at the width left for the message; the
        // layout is invalidated so it does not answer from cached sizes.
        scrErrorMessage->setMinimumHeight(lblErrorMessage->heightForWidth(width - beside));
        all->invalidate();
        return all->totalHeightForWidth(width);
    };
    // Example: a longest word of 300 px with 100 px beside gives 400, raised to 440.
    int width = std::clamp(longestWord + beside, MinimumWidth, maxWidth);
    // A long message makes the dialog wider before it makes it taller than the screen allows.
    while (heightAt(width) > maxHeight && width < maxWidth)
        width = std::min(maxWidth, width + 60);
    int height = heightAt(width);
    // Still too tall at the widest: the scroll area shrinks by the overflow but keeps three lines,
    // and the rest of the message scrolls. Example: height 1000, cap 934, minimum 800 gives 734.
    if (height > maxHeight) {
        scrErrorMessage->setMinimumHeight(std::max(metrics.height() * 3, scrErrorMessage->minimumHeight() - (height - maxHeight)));
        all->invalidate();
        height = all->totalHeightForWidth(width);
    }
    // Fixed, so the user cannot resize; every show recomputes it.
    setFixedSize(width, height);
}

void TfrmErrorMessage::showEvent(QShowEvent *event)
{
    // Runs before the base showEvent, so the dialog appears at its fitted size.
    FitToMessage();
    QDialog::showEvent(event);
    // Centred on the screen, whichever window was active when the error came.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    KeepWindowOnScreen(this);
    QApplication::beep();
}

// Returns whether the key was consumed; only F3 is.
bool TfrmErrorMessage::FormKeyUp(int key)
{
    if (key != Qt::Key_F3)
        return false;
    FDetailsRequested = true;
    reject();
    return true;
}

bool TfrmErrorMessage::eventFilter(QObject *watched, QEvent *event)
{
    // Key releases on any filtered child reach FormKeyUp here; a consumed F3 goes no further,
    // anything else passes on.
    if (event->type() == QEvent::KeyRelease && FormKeyUp(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfrmErrorMessage::keyReleaseEvent(QKeyEvent *event)
{
    // Covers releases delivered to the dialog itself rather than to a filtered child.
    if (!FormKeyUp(event->key()))
        QDialog::keyReleaseEvent(event);
}

// Send and DontSend are out-parameters set to the new buttons, both parented to Dialog; the
// returned row has no parent until the caller adds it to a layout.
QHBoxLayout *AddSendButtons(QDialog *Dialog, QPushButton *&Send, QPushButton *&DontSend)
{
    Send = new QPushButton(QStringLiteral("&Send Error Report"), Dialog);
    Send->setObjectName(QStringLiteral("btnSend"));
    Send->setDefault(true);
    DontSend = new QPushButton(QStringLiteral("&Don't Send"), Dialog);
    DontSend->setObjectName(QStringLiteral("btnDontSend"));
    // Don't Send does not become the default button when it has focus, so Send keeps that role.
    DontSend->setAutoDefault(false);
    QObject::connect(Send, &QPushButton::clicked, Dialog, &QDialog::accept);
    QObject::connect(DontSend, &QPushButton::clicked, Dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(Send);
    row->addWidget(DontSend);
    return row;
}
