#pragma once
// Spelling in the topic editor: the words of a text, live marks under misspelt words (a syntax highlighter,
// so the marks live in the layout and never in the document, its saved form, its print or its RTF), the
// pane's popup of suggestions, the spell-check dialog that walks the pane, and the options dialog.
// The words are checked by modSpellCheck (hunspell, about half a microsecond a word), on the UI thread.

#include "workspace/app/ModSpellCheck.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCursor>

#include <QMap>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTextEdit;

// A word of a text: where it stands, and the form it is checked in (a typographic apostrophe as a plain
// one, a closing period with it so that abbreviations can be told from words).
struct TSpellWord {
    int Start = 0;
    int Length = 0;
    QString CheckAs;
    // The word before it when only blanks stand between them, so a repeated word can be found.
    QString Previous;
};

// The words of one paragraph's text: letters and digits, with apostrophes inside a word.
QList<TSpellWord> SpellWords(const QString &Text);

// The pane's word test: true when the word is misspelt (or a repeated word). Asks modSpellCheck.
bool ComposeSpellingCheck(const QString &Word, const QString &Previous = QString());

// Live spelling of a document: red wavy marks under misspelt words. Only the paragraphs that change are
// checked again.
class TComposeHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    // Checker says whether a word is misspelt; the default asks ComposeSpellingCheck.
    using TChecker = std::function<bool(const QString &Word, const QString &Previous)>;
    explicit TComposeHighlighter(QObject *Parent = nullptr);

    void setChecker(TChecker Checker) { FChecker = std::move(Checker); }
    // Starts live spelling on Document, or (null) stops it and clears every mark.
    void setActive(QTextDocument *Document);
    bool isActive() const { return document() != nullptr; }
    // Checks every paragraph of the document again (the word lists or the options changed). Costs one
    // layout of the document, however many paragraphs change their marks.
    void checkAll();

    // The marked word that holds Position of the document (its inside or its end); a null cursor when
    // the word there is not marked.
    QTextCursor misspeltWordAt(int Position) const;

    // The property that tells a mark from other formats.
    static constexpr int MisspeltProperty = 0x100100;

protected:
    void highlightBlock(const QString &Text) override;

private:
    TChecker FChecker;
};

// The pane's popup (PopUpComposerPopup): emptied; when the caret is in a marked word, the word is selected
// and one item per suggestion is added (a click puts it in place of the word), or the disabled
// "(no suggestions)". Suggest gives the suggestions; the default asks modSpellCheck.
void PopUpComposerPopup(QMenu *Menu, QTextEdit *Pane, const TComposeHighlighter *Highlighter,
                        const std::function<QStringList(const QString &)> &Suggest = {});

// The word at the caret of Pane (the caret inside it or at its end), selected; a null cursor for none.
QTextCursor WordAtCaret(const QTextEdit *Pane);

// Walks a document for misspelt words from a starting point to the end and then from the top back to
// the start, so every word is looked at once. The position is a cursor, so it follows edits made while
// the walk waits.
class TSpellWalk
{
public:
    TSpellWalk(QTextDocument *Document, int Start);

    // The next misspelt word, selected; a null cursor when the walk is done. Repeated tells whether the
    // word is misspelt only for repeating the one before it.
    QTextCursor next(bool *Repeated = nullptr);
    // Goes on from Position (after a word that was dealt with, or before a replacement to check it again).
    void continueAt(int Position);
    bool done() const { return FDone; }

private:
    QTextDocument *FDocument;
    QTextCursor FPos;   // where the walk goes on
    QTextCursor FStart; // where it began
    bool FWrapped = false;
    bool FDone = false;
};

// Where the spell-check window, whose frame is Frame, goes so that it does not cover Word, the word it
// shows (both on the screen), staying whole within Screen: where it is when it covers nothing, else the
// nearest place below, above, right or left of the word; when none of them is free, the one of below and
// above that has more room.
QPoint SpellWindowPlace(const QRect &Frame, const QRect &Word, const QRect &Screen);

// The spell-check dialog, non-modal: shows each misspelt word of the pane in its sentence with the
// checker's suggestions; Ignore, Ignore All, Change, Change All, Add.
class TfrmSpellCheck : public QDialog
{
    Q_OBJECT
public:
    TfrmSpellCheck(QTextEdit *Pane, QWidget *Parent = nullptr);
    ~TfrmSpellCheck() override;

    // Starts the check afresh at the caret's word: it walks the whole text once, to the end and round from
    // the top back to the caret, however an earlier check ended. The dialog shows itself at the first
    // misspelt word. When there is none the user is told the check is complete and the dialog stays hidden.
    // False then.
    bool Start();

    QLabel *lblReason = nullptr;
    QTextEdit *txtContext = nullptr;
    QLineEdit *txtChangeTo = nullptr;
    QListWidget *lstSuggestions = nullptr;
    QPushButton *btnIgnore = nullptr;
    QPushButton *btnIgnoreAll = nullptr;
    QPushButton *btnChange = nullptr;
    QPushButton *btnChangeAll = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnClose = nullptr;

    void Ignore();
    void IgnoreAll();
    void Change();
    void ChangeAll();
    void Add();

    // The word being shown (empty between words).
    QString currentWord() const { return FWord.isNull() ? QString() : FWord.selectedText(); }

    static QString CompleteMessage() { return QStringLiteral("The spelling check is complete."); }

    // However the window is left (Close, the title bar, Esc), the word's selection goes and the
    // placement is kept.
    void done(int Result) override;

signals:
    // A word was added to the learned words or ignored: live marks should be checked again.
    void wordsChanged();

private:
    void advance();
    void showWord();
    // Moves the window off the word shown, when it covers it.
    void keepWordInSight();
    void finish();
    void releaseSelection();

    QTextEdit *FPane;
    std::unique_ptr<TSpellWalk> FWalk;
    QTextCursor FWord;
    QTextCursor FShown; // the selection showWord() gave the pane
    bool FRepeated = false;
    QMap<QString, QString> FChangeAll;
};

// The options of the checker: which words are skipped and which are reported. OK keeps them in the
// preferences and gives them to modSpellCheck.
class TfrmSpellOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSpellOptions(QWidget *Parent = nullptr);

    void setOptions(const TSpellOptions &Options);
    TSpellOptions options() const;

    QCheckBox *chkIgnoreUpcase = nullptr;
    QCheckBox *chkIgnoreNumbers = nullptr;
    QCheckBox *chkPrimaryOnly = nullptr;
    QCheckBox *chkRepeated = nullptr;
    QCheckBox *chkDoubleCapitals = nullptr;

private:
    TSpellOptions FOptions;
};

// Configure Spell Check: the options dialog on modSpellCheck's options; true when the user changed them.
bool ConfigureSpellCheck(QWidget *Parent);
