/*
 * Spell checking for the topic editor's rich-text pane, in two modes that share one tokenizer and
 * one checker. SpellWords splits a paragraph into words, giving each its offsets, the form to
 * check and, for a word that follows another across blanks only, that previous word;
 * ComposeSpellingCheck asks modSpellCheck about a word. TComposeHighlighter uses them to underline
 * misspelt words as the user types, and it serves the marked word under the caret to the
 * suggestion menu. TSpellWalk steps once through the document from a start point, wrapping round,
 * and TfrmSpellCheck drives it word by word with Ignore, Change and Add. TfrmSpellOptions and
 * ConfigureSpellCheck edit the checker's options.
 */
#include "workspace/editor/EditorSpelling.h"

#include "workspace/app/HelpRouter.h"
#include "workspace/app/Preferences.h"
#include "workspace/app/UiPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr char16_t TypographicApostrophe = 0x2019;

// Letters, digits and combining marks make up words, so an accented letter written as a base
// letter plus a mark stays within one word.
bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// Both the straight and the typographic apostrophe may join two parts of a word.
bool IsApostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c.unicode() == TypographicApostrophe;
}

} // namespace

// Each run of word characters is one word, and an apostrophe stays inside a word only between two
// word characters. In "don't" the apostrophe joins the two parts; in "'tis" it is skipped as
// leading (i > start fails); in "dogs'" it ends the word because no word character follows it.
// Start and Length index the text as given, while CheckAs has typographic apostrophes made
// straight.
QList<TSpellWord> SpellWords(const QString &Text)
{
    QList<TSpellWord> out;
    const qsizetype n = Text.size();
    QString previous;   // the last word, as checked without a closing period
    bool blanksOnly = false; // only blanks since the last word
    qsizetype i = 0;
    while (i < n) {
        if (!IsWordChar(Text[i])) {
            // Any non-blank, such as a comma, breaks the run, so in "the, the" the second word
            // gets no Previous.
            if (!Text[i].isSpace())
                blanksOnly = false;
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n) {
            if (IsWordChar(Text[i]))
                ++i;
            else if (IsApostrophe(Text[i]) && i + 1 < n && IsWordChar(Text[i + 1]) && i > start)
                ++i;
            else
                break;
        }
        TSpellWord w;
        w.Start = int(start);
        w.Length = int(i - start);
        QString word = Text.mid(start, i - start);
        word.replace(QChar(TypographicApostrophe), QLatin1Char('\''));
        // A period right after the word is checked along with it, while Length still covers the
        // word alone.
        const bool period = i < n && Text[i] == QLatin1Char('.');
        w.CheckAs = period ? word + QLatin1Char('.') : word;
        // Previous is set only when blanks alone separate the two words. It also takes a period
        // when this word has one: in "the the." the second word has CheckAs "the." and Previous
        // "the.".
        if (blanksOnly && !previous.isEmpty())
            w.Previous = period ? previous + QLatin1Char('.') : previous;
        out.append(w);
        previous = word;
        blanksOnly = true;
    }
    return out;
}

// True means misspelt, that is, the checker rejected the word. Without a checker no word is
// misspelt.
bool ComposeSpellingCheck(const QString &Word, const QString &Previous)
{
    return modSpellCheck && !modSpellCheck->CheckWord(Word, Previous);
}

// Finds the word that touches the caret, with the word's end counting. In "cat dog", a caret at 3
// (just after "cat") gives "cat" and a caret at 4 gives "dog". Between words spaced further apart,
// or in an empty paragraph, the cursor is null.
QTextCursor WordAtCaret(const QTextEdit *Pane)
{
    const QTextCursor caret = Pane->textCursor();
    const QTextBlock block = caret.block();
    const int rel = caret.position() - block.position();
    for (const TSpellWord &w : SpellWords(block.text())) {
        if (w.Start <= rel && rel <= w.Start + w.Length) {
            QTextCursor c(Pane->document());
            c.setPosition(block.position() + w.Start);
            c.setPosition(block.position() + w.Start + w.Length, QTextCursor::KeepAnchor);
            return c;
        }
    }
    return QTextCursor();
}

// --- Live spelling -----------------------------------------------------------------------------------

TComposeHighlighter::TComposeHighlighter(QObject *Parent) : QSyntaxHighlighter(Parent)
{
    FChecker = [](const QString &Word, const QString &Previous) { return ComposeSpellingCheck(Word, Previous); };
}

void TComposeHighlighter::setActive(QTextDocument *Document)
{
    // Leaving a document takes the highlighter's formats off its paragraphs. A new one is checked at once,
    // not at the next turn of the event loop, so its marks stand when the window first shows.
    if (Document == document())
        return;
    setDocument(Document);
    checkAll();
}

void TComposeHighlighter::checkAll()
{
    QTextDocument *doc = document();
    if (!doc)
        return;
    // A paragraph whose marks change tells the document's layout, which then walks every paragraph after
    // it again: over a whole long document that grows with the square of its length. A document without a
    // page size is not laid out, so the pass runs without one and the layout is made once, afterwards.
    const QSizeF page = doc->pageSize();
    const bool laidOut = !page.isNull();
    if (laidOut)
        doc->setPageSize(QSizeF(0, 0));
    rehighlight();
    if (laidOut)
        doc->setPageSize(page);
}

void TComposeHighlighter::highlightBlock(const QString &Text)
{
    // The red wavy underline marks the word. MisspeltProperty on the format is what misspeltWordAt
    // looks for, so other formats in the layout are never taken for misspellings.
    QTextCharFormat mark;
    mark.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    mark.setUnderlineColor(Qt::red);
    mark.setProperty(MisspeltProperty, true);
    for (const TSpellWord &w : SpellWords(Text))
        if (FChecker(w.CheckAs, w.Previous))
            setFormat(w.Start, w.Length, mark);
}

// Finds the underlined word at Position from the format ranges on the block's layout, so it
// reflects the last highlight pass rather than a fresh check. The word's end counts: a position
// just after the word still finds it.
QTextCursor TComposeHighlighter::misspeltWordAt(int Position) const
{
    if (!document())
        return QTextCursor();
    const QTextBlock block = document()->findBlock(Position);
    if (!block.isValid() || !block.layout())
        return QTextCursor();
    const int rel = Position - block.position();
    for (const QTextLayout::FormatRange &r : block.layout()->formats()) {
        if (!r.format.hasProperty(MisspeltProperty) || rel < r.start || rel > r.start + r.length)
            continue;
        QTextCursor c(document());
        c.setPosition(block.position() + r.start);
        c.setPosition(block.position() + r.start + r.length, QTextCursor::KeepAnchor);
        return c;
    }
    return QTextCursor();
}

// Fills Menu with replacements for the underlined word at the caret. The menu is always cleared
// first, and it stays empty when the highlighter is missing or inactive or the caret is on no
// marked word. The word is selected in the pane, and each suggestion, taken from Suggest when one
// is given and otherwise from modSpellCheck, gets an action that puts it in place of that word.
void PopUpComposerPopup(QMenu *Menu, QTextEdit *Pane, const TComposeHighlighter *Highlighter,
                        const std::function<QStringList(const QString &)> &Suggest)
{
    Menu->clear();
    if (!Highlighter || !Highlighter->isActive())
        return;
    const QTextCursor word = Highlighter->misspeltWordAt(Pane->textCursor().position());
    if (word.isNull())
        return;
    Pane->setTextCursor(word);
    QString asChecked = word.selectedText();
    // Looked up with straight apostrophes, the same form the highlighter checked.
    asChecked.replace(QChar(TypographicApostrophe), QLatin1Char('\''));
    const QStringList suggestions =
        Suggest ? Suggest(asChecked) : (modSpellCheck ? modSpellCheck->Suggest(asChecked) : QStringList());
    if (suggestions.isEmpty()) {
        QAction *none = Menu->addAction(QStringLiteral("(no suggestions)"));
        none->setEnabled(false);
        return;
    }
    for (const QString &s : suggestions) {
        QAction *a = Menu->addAction(s);
        QObject::connect(a, &QAction::triggered, Pane, [Pane, word, s] {
            QTextCursor c = word; // follows any edit made since the menu opened
            c.insertText(s);
            Pane->setTextCursor(c);
        });
    }
}

// --- The walk ------------------------------------------------------------------------------------------

TSpellWalk::TSpellWalk(QTextDocument *Document, int Start) : FDocument(Document), FPos(Document), FStart(Document)
{
    // Start is clamped into 0..characterCount() - 1, the document's valid cursor positions. FPos
    // and FStart are cursors, so they shift with edits made during the walk.
    FPos.setPosition(qBound(0, Start, Document->characterCount() - 1));
    FStart.setPosition(FPos.position());
}

void TSpellWalk::continueAt(int Position)
{
    FPos.setPosition(qBound(0, Position, FDocument->characterCount() - 1));
}

// Returns the next misspelt word from FPos, or a null cursor when none is left. The first pass
// runs to the end of the document and the second from the top up to FStart. FPos is left at the
// word's start, not its end, so calling next again returns the same word: callers move past it
// with continueAt first.
QTextCursor TSpellWalk::next(bool *Repeated)
{
    while (!FDone) {
        const int from = FPos.position();
        const int limit = FWrapped ? FStart.position() : std::numeric_limits<int>::max();
        for (QTextBlock b = FDocument->findBlock(from); b.isValid() && b.position() < limit; b = b.next()) {
            for (const TSpellWord &w : SpellWords(b.text())) {
                const int at = b.position() + w.Start;
                // Words in the first block that start before FPos have already been passed.
                if (at < from)
                    continue;
                if (at >= limit)
                    break;
                if (!ComposeSpellingCheck(w.CheckAs, w.Previous))
                    continue;
                // Repeated means the word is fine on its own and was rejected only together with
                // the word before it.
                if (Repeated)
                    *Repeated = !w.Previous.isEmpty() && !ComposeSpellingCheck(w.CheckAs);
                QTextCursor c(FDocument);
                c.setPosition(at);
                c.setPosition(at + w.Length, QTextCursor::KeepAnchor);
                FPos.setPosition(at);
                return c;
            }
        }
        // A walk that began at the top has nothing to come round to.
        if (FWrapped || FStart.position() == 0) {
            FDone = true;
        } else {
            FWrapped = true;
            FPos.setPosition(0);
        }
    }
    return QTextCursor();
}

// --- The dialog ----------------------------------------------------------------------------------------

QPoint SpellWindowPlace(const QRect &Frame, const QRect &Word, const QRect &Screen)
{
    if (!Frame.intersects(Word))
        return Frame.topLeft();
    // A little air between the word and the window, so the word is not read against its edge.
    constexpr int Gap = 8;
    const auto clampX = [&](int x) { return std::max(Screen.left(), std::min(x, Screen.right() + 1 - Frame.width())); };
    const auto clampY = [&](int y) { return std::max(Screen.top(), std::min(y, Screen.bottom() + 1 - Frame.height())); };
    const QPoint below(clampX(Frame.left()), Word.bottom() + 1 + Gap);
    const QPoint above(clampX(Frame.left()), Word.top() - Gap - Frame.height());
    const QPoint candidates[] = {below, above, QPoint(Word.right() + 1 + Gap, clampY(Frame.top())),
                                 QPoint(Word.left() - Gap - Frame.width(), clampY(Frame.top()))};
    std::optional<QPoint> best;
    for (const QPoint &place : candidates) {
        const QRect moved(place, Frame.size());
        if (!Screen.contains(moved) || moved.intersects(Word))
            continue;
        if (!best || (place - Frame.topLeft()).manhattanLength() < (*best - Frame.topLeft()).manhattanLength())
            best = place;
    }
    if (best)
        return *best;
    // A window too large for any free side: on the side with more room, as much of it as fits.
    const bool roomBelow = Screen.bottom() - Word.bottom() >= Word.top() - Screen.top();
    return QPoint(clampX(Frame.left()), clampY(roomBelow ? below.y() : above.y()));
}

TfrmSpellCheck::TfrmSpellCheck(QTextEdit *Pane, QWidget *Parent) : QDialog(Parent), FPane(Pane)
{
    setObjectName(QStringLiteral("frmSpellCheck"));
    setWindowTitle(tr("Spell Check"));
    setProperty("helpContext", HelpContexts::SpellCheck);
    setModal(false);

    lblReason = new QLabel(tr("Not in dictionary:"), this);
    txtContext = new QTextEdit(this);
    txtContext->setReadOnly(true);
    txtContext->setFixedHeight(72);
    txtChangeTo = new QLineEdit(this);
    auto *lblChangeTo = new QLabel(tr("C&hange to:"), this);
    lblChangeTo->setBuddy(txtChangeTo);
    lstSuggestions = new QListWidget(this);
    auto *lblSuggestions = new QLabel(tr("Suggestio&ns:"), this);
    lblSuggestions->setBuddy(lstSuggestions);

    btnIgnore = new QPushButton(tr("&Ignore"), this);
    btnIgnoreAll = new QPushButton(tr("I&gnore All"), this);
    btnChange = new QPushButton(tr("&Change"), this);
    btnChangeAll = new QPushButton(tr("Change A&ll"), this);
    btnAdd = new QPushButton(tr("&Add"), this);
    btnClose = new QPushButton(tr("Close"), this);
    btnChange->setDefault(true);

    auto *left = new QVBoxLayout;
    left->addWidget(lblReason);
    left->addWidget(txtContext);
    left->addWidget(lblChangeTo);
    left->addWidget(txtChangeTo);
    left->addWidget(lblSuggestions);
    left->addWidget(lstSuggestions, 1);
    auto *right = new QVBoxLayout;
    right->addSpacing(lblReason->sizeHint().height());
    for (QPushButton *b : {btnIgnore, btnIgnoreAll, btnChange, btnChangeAll, btnAdd})
        right->addWidget(b);
    right->addStretch();
    right->addWidget(btnClose);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    resize(460, 340);

    connect(btnIgnore, &QPushButton::clicked, this, &TfrmSpellCheck::Ignore);
    connect(btnIgnoreAll, &QPushButton::clicked, this, &TfrmSpellCheck::IgnoreAll);
    connect(btnChange, &QPushButton::clicked, this, &TfrmSpellCheck::Change);
    connect(btnChangeAll, &QPushButton::clicked, this, &TfrmSpellCheck::ChangeAll);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmSpellCheck::Add);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    // Picking a suggestion copies it into the change-to field, which Change reads; a double click
    // changes the word at once.
    connect(lstSuggestions, &QListWidget::currentTextChanged, txtChangeTo, &QLineEdit::setText);
    connect(lstSuggestions, &QListWidget::itemDoubleClicked, this, &TfrmSpellCheck::Change);
}

TfrmSpellCheck::~TfrmSpellCheck() = default;

bool TfrmSpellCheck::Start()
{
    // Every check walks the whole text once from the caret. Going on with an earlier walk would never reach
    // what was typed since before the place it stopped, and would say the check is complete while those
    // words are still misspelt. The word shown last, where the caret stays, comes first again.
    const QTextCursor word = WordAtCaret(FPane);
    // The walk starts at the caret's word when there is one, so a word the caret sits inside or
    // just after is checked too and is not skipped as lying before the start.
    FWalk = std::make_unique<TSpellWalk>(FPane->document(),
                                         word.isNull() ? FPane->textCursor().position() : word.selectionStart());
    FWord = FWalk->next(&FRepeated);
    // Nothing is misspelt: finish tells the user the check is complete and closes the window.
    if (FWord.isNull()) {
        finish();
        return false;
    }
    if (!isVisible()) {
        // Shown where the user last left it.
        if (Preferences)
            Preferences->RestoreWindow(this, Qt::WindowNoState, width(), height());
        show();
    }
    raise();
    activateWindow();
    showWord();
    return true;
}

void TfrmSpellCheck::showWord()
{
    // The word becomes the pane's selection and is remembered in FShown, which releaseSelection
    // compares with later.
    FPane->setTextCursor(FWord);
    FShown = FWord;
    FPane->ensureCursorVisible();
    keepWordInSight();
    const QString word = FWord.selectedText();
    lblReason->setText(FRepeated ? tr("Repeated word:") : tr("Not in dictionary:"));
    // The word in its paragraph, marked.
    const QTextBlock block = FWord.block();
    QString text = block.text();
    // Line-separator (U+2028) and object-replacement (U+FFFC) characters are shown as blanks in
    // the context box.
    for (QChar &c : text)
        if (c.unicode() == 0x2028 || c.unicode() == 0xFFFC)
            c = QLatin1Char(' ');
    const int at = FWord.selectionStart() - block.position();
    // At most 120 characters are shown on each side of the word: for a word at offset 300 in a
    // 1000-character paragraph, the box shows characters 180 to 300, then the word, then up to 120
    // characters after it.
    const int from = qMax(0, at - 120);
    const int to = qMin(int(text.size()), at + int(word.size()) + 120);
    txtContext->setHtml(text.mid(from, at - from).toHtmlEscaped() + QStringLiteral("<b><font color=\"red\">") +
                        word.toHtmlEscaped() + QStringLiteral("</font></b>") +
                        text.mid(at + word.size(), to - at - word.size()).toHtmlEscaped());
    lstSuggestions->clear();
    txtChangeTo->clear();
    if (FRepeated) {
        // Changing a repeated word to nothing deletes it.
        btnChangeAll->setEnabled(false);
        btnAdd->setEnabled(false);
        btnIgnoreAll->setEnabled(false);
        return;
    }
    btnChangeAll->setEnabled(true);
    btnAdd->setEnabled(true);
    btnIgnoreAll->setEnabled(true);
    QString asChecked = word;
    asChecked.replace(QChar(0x2019), QLatin1Char('\''));
    const QStringList suggestions = modSpellCheck ? modSpellCheck->Suggest(asChecked) : QStringList();
    lstSuggestions->addItems(suggestions);
    // With no suggestions the field holds the word itself, ready to be edited. Otherwise the first
    // suggestion is selected, which fills the field through the currentTextChanged connection.
    if (suggestions.isEmpty())
        txtChangeTo->setText(word);
    else
        lstSuggestions->setCurrentRow(0);
}

// Moves the window off the shown word when it covers it. The word's screen rectangle comes from
// the pane's cursor rectangles at both ends of the word.
void TfrmSpellCheck::keepWordInSight()
{
    if (!isVisible() || FWord.isNull())
        return;
    QTextCursor from(FWord), to(FWord);
    from.setPosition(FWord.selectionStart());
    to.setPosition(FWord.selectionEnd());
    const QRect local = FPane->cursorRect(from).united(FPane->cursorRect(to));
    const QRect word(FPane->viewport()->mapToGlobal(local.topLeft()), local.size());
    const QScreen *screen = QGuiApplication::screenAt(word.center());
    // A word whose centre lies on no screen falls back to the pane's screen.
    if (!screen)
        screen = FPane->screen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    // Until the window manager has framed a window just shown, Qt knows no title bar above it; count
    // one in, or the bar would come to lie over a word the window was put below.
    if (frame == geometry())
        frame.setTop(frame.top() - style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    const QPoint place = SpellWindowPlace(frame, word, screen->availableGeometry());
    if (place != frame.topLeft())
        move(pos() + (place - frame.topLeft()));
}

// Takes the next word to show. A word that is not a repeat and is found in FChangeAll is replaced
// without being shown. The walk then goes on from the cursor's position after insertText, which is
// the end of the inserted text, so the replacement is not checked again. The lookup is exact: an
// entry for "teh" does not change "Teh".
void TfrmSpellCheck::advance()
{
    for (;;) {
        FWord = FWalk->next(&FRepeated);
        if (FWord.isNull()) {
            finish();
            return;
        }
        const auto change = FChangeAll.constFind(FWord.selectedText());
        if (FRepeated || change == FChangeAll.cend())
            break;
        // A word the user chose to change everywhere is changed without asking.
        FWord.insertText(change.value());
        FWalk->continueAt(FWord.position());
    }
    showWord();
}

void TfrmSpellCheck::releaseSelection()
{
    // The word shown stays marked only while the check shows it: left behind, the selection is not one
    // the user made, yet commands that work on a selection (the readability check) would take it.
    if (FShown.isNull())
        return;
    QTextCursor caret = FPane->textCursor();
    // The selection is cleared only if the user has not made another one since.
    if (caret.hasSelection() && caret.selectionStart() == FShown.selectionStart() &&
        caret.selectionEnd() == FShown.selectionEnd()) {
        caret.clearSelection();
        FPane->setTextCursor(caret);
    }
    FShown = QTextCursor();
}

void TfrmSpellCheck::finish()
{
    releaseSelection();
    FWord = QTextCursor();
    // The walk is dropped, so the next Start begins a fresh one.
    FWalk.reset();
    // The message appears over the spell window while it is showing, and over the editor
    // otherwise.
    UiPrompts::instance().message(isVisible() ? static_cast<QWidget *>(this) : parentWidget(), QMessageBox::Information,
                                  QApplication::applicationName(), CompleteMessage(), QMessageBox::Ok);
    close();
}

void TfrmSpellCheck::Ignore()
{
    if (FWord.isNull())
        return;
    // The walk moves past the word, since its position is still at the word's start, where next
    // would find the word again.
    FWalk->continueAt(FWord.selectionEnd());
    advance();
}

void TfrmSpellCheck::IgnoreAll()
{
    if (FWord.isNull())
        return;
    if (modSpellCheck)
        modSpellCheck->IgnoreWord(FWord.selectedText());
    emit wordsChanged();
    FWalk->continueAt(FWord.selectionEnd());
    advance();
}

void TfrmSpellCheck::Change()
{
    if (FWord.isNull())
        return;
    const QString to = txtChangeTo->text();
    // Example: in a paragraph "the the", the second word spans 4 to 7. start backs up over the
    // blank to 3, " the" is removed, "the" remains, and the walk goes on at 3.
    if (FRepeated && to.isEmpty()) {
        // The repeated word goes with the blanks before it.
        QTextCursor c = FWord;
        const int end = c.selectionEnd();
        int start = c.selectionStart();
        const QString text = c.block().text();
        while (start > c.block().position() && text[start - c.block().position() - 1].isSpace())
            --start;
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        FWalk->continueAt(start);
    } else {
        const int start = FWord.selectionStart();
        FWord.insertText(to);
        // The replacement is checked again: it may be misspelt too.
        FWalk->continueAt(start);
    }
    FPane->document()->setModified(true);
    advance();
}

// Remembers the change, keyed by the word exactly as shown, and then changes this occurrence. A
// change to the same text is not remembered.
void TfrmSpellCheck::ChangeAll()
{
    if (FWord.isNull())
        return;
    const QString to = txtChangeTo->text();
    if (to != FWord.selectedText())
        FChangeAll.insert(FWord.selectedText(), to);
    Change();
}

void TfrmSpellCheck::Add()
{
    if (FWord.isNull())
        return;
    if (modSpellCheck) {
        const QString word = FWord.selectedText();
        QString why;
        // AddWord reports a failure with a reason in why. On success the walk moves past the word,
        // as Ignore does.
        if (!modSpellCheck->AddWord(word, &why)) {
            // Not learned: the user is told why, and the check stays on the word, still misspelt, so it
            // can be ignored or changed instead.
            QString text = tr("The word \"%1\" could not be added to the dictionary.").arg(word);
            if (!why.isEmpty())
                text += QStringLiteral("\n\n") + tr("%1 could not be written: %2")
                                                   .arg(QDir::toNativeSeparators(modSpellCheck->WordListFile()), why);
            UiPrompts::instance().message(this, QMessageBox::Warning, QApplication::applicationName(), text,
                                          QMessageBox::Ok);
            return;
        }
    }
    emit wordsChanged();
    FWalk->continueAt(FWord.selectionEnd());
    advance();
}

void TfrmSpellCheck::done(int Result)
{
    // Esc leaves through reject() without a close event, so this is the one way out for all of them.
    releaseSelection();
    // The window's place is saved only while it is shown, for Start to restore the next time.
    if (Preferences && isVisible())
        Preferences->SaveWindow(this);
    QDialog::done(Result);
}

// --- Options -------------------------------------------------------------------------------------------

TfrmSpellOptions::TfrmSpellOptions(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmSpellOptions"));
    setWindowTitle(tr("Spell Check Options"));
    setProperty("helpContext", HelpContexts::SpellOptions);
    chkIgnoreUpcase = new QCheckBox(tr("Ignore words in &UPPERCASE"), this);
    chkIgnoreNumbers = new QCheckBox(tr("Ignore words with &numbers"), this);
    chkPrimaryOnly = new QCheckBox(tr("Use the &main dictionary only (not the words you added)"), this);
    chkRepeated = new QCheckBox(tr("Report &repeated words"), this);
    chkDoubleCapitals = new QCheckBox(tr("Report words beginning with &two capitals"), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    for (QCheckBox *c : {chkIgnoreUpcase, chkIgnoreNumbers, chkPrimaryOnly, chkRepeated, chkDoubleCapitals})
        layout->addWidget(c);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfrmSpellOptions::setOptions(const TSpellOptions &Options)
{
    FOptions = Options;
    chkIgnoreUpcase->setChecked(Options.IgnoreUpcase);
    chkIgnoreNumbers->setChecked(Options.IgnoreNumbers);
    chkPrimaryOnly->setChecked(Options.PrimaryOnly);
    chkRepeated->setChecked(Options.Repeated);
    chkDoubleCapitals->setChecked(Options.DoubleCapitals);
}

TSpellOptions TfrmSpellOptions::options() const
{
    TSpellOptions o = FOptions; // what the dialog does not show stays as it was
    o.IgnoreUpcase = chkIgnoreUpcase->isChecked();
    o.IgnoreNumbers = chkIgnoreNumbers->isChecked();
    o.PrimaryOnly = chkPrimaryOnly->isChecked();
    o.Repeated = chkRepeated->isChecked();
    o.DoubleCapitals = chkDoubleCapitals->isChecked();
    return o;
}

// Shows the options dialog for the global checker. Returns true only when the user accepted and
// the options actually changed; the checker then gets them, and they are saved to the preferences
// when there are any. Without a checker nothing is shown.
bool ConfigureSpellCheck(QWidget *Parent)
{
    if (!modSpellCheck)
        return false;
    TfrmSpellOptions dialog(Parent);
    dialog.setOptions(modSpellCheck->Options());
    if (dialog.exec() != QDialog::Accepted || dialog.options() == modSpellCheck->Options())
        return false;
    modSpellCheck->SetOptions(dialog.options());
    if (Preferences)
        WriteSpellOptions(*Preferences, dialog.options());
    return true;
}
