/*
 * Find and replace over a QTextEdit's document. Two non-modal TfrmFindReplace dialogs, one with
 * replace fields and one without, collect the search options and signal their button presses.
 * TEditorSearch owns both, routes each signal to Find, Replace or ReplaceAll, and keeps in
 * SearchDialog the one opened last so that Find Next can repeat its search. Every search goes
 * through FindInDocument, which starts past the current selection so a match just found is not
 * found again, and leaves the matching itself to QTextDocument::find.
 */
#include "workspace/editor/EditorSearch.h"

#include "workspace/app/HelpRouter.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/app/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

// With all defaults (down, any case, any word) no flag is set and the search runs forward,
// ignoring case.
QTextDocument::FindFlags TSearchOptions::flags() const
{
    QTextDocument::FindFlags f;
    if (!Down)
        f |= QTextDocument::FindBackward;
    if (MatchCase)
        f |= QTextDocument::FindCaseSensitively;
    if (WholeWord)
        f |= QTextDocument::FindWholeWords;
    return f;
}

QTextCursor FindInDocument(const QTextDocument *Document, const QTextCursor &Cursor, const TSearchOptions &Options)
{
    // An empty search text gives a null cursor, the same as no match; the dialogs' buttons are
    // disabled then, and Find Next opens a dialog instead of searching.
    if (Options.Text.isEmpty())
        return QTextCursor();
    QTextCursor from = Cursor;
    // Searching up starts before the selection, down after it: a found word is not found again.
    from.setPosition(Options.Down ? Cursor.selectionEnd() : Cursor.selectionStart());
    return Document->find(Options.Text, from, Options.flags());
}

// ---------------------------------------------------------------------------------------------------------

TfrmFindReplace::TfrmFindReplace(bool Replace, QWidget *Parent) : QDialog(Parent), FReplace(Replace)
{
    setObjectName(Replace ? QStringLiteral("dlgFindReplace") : QStringLiteral("dlgFindText"));
    setWindowTitle(Replace ? tr("Replace") : tr("Find"));
    setProperty("helpContext", HelpContexts::FindReplace);
    // Non-modal, so the user can go on editing the pane while the dialog stays open.
    setModal(false);

    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    auto *grid = new QGridLayout;
    auto *lblFind = new QLabel(tr("Fi&nd what:"), this);
    lblFind->setBuddy(txtFind);
    grid->addWidget(lblFind, 0, 0);
    grid->addWidget(txtFind, 0, 1);
    // Only the replace dialog gets the replace field and buttons; in the find dialog txtReplace,
    // btnReplace and btnReplaceAll stay null, which replaceText, setReplaceText and updateButtons
    // check.
    if (Replace) {
        txtReplace = new QLineEdit(this);
        txtReplace->setObjectName(QStringLiteral("txtReplace"));
        auto *lblReplace = new QLabel(tr("Re&place with:"), this);
        lblReplace->setBuddy(txtReplace);
        grid->addWidget(lblReplace, 1, 0);
        grid->addWidget(txtReplace, 1, 1);
    }

    chkWholeWord = new QCheckBox(tr("Match &whole word only"), this);
    chkMatchCase = new QCheckBox(tr("Match &case"), this);
    auto *checks = new QVBoxLayout;
    checks->addWidget(chkWholeWord);
    checks->addWidget(chkMatchCase);
    checks->addStretch();

    auto *direction = new QGroupBox(tr("Direction"), this);
    radUp = new QRadioButton(tr("&Up"), direction);
    radDown = new QRadioButton(tr("&Down"), direction);
    radDown->setChecked(true);
    auto *dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(radUp);
    dirLayout->addWidget(radDown);

    auto *options = new QHBoxLayout;
    options->addLayout(checks);
    options->addWidget(direction);

    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addLayout(options);
    left->addStretch();

    btnFind = new QPushButton(tr("&Find Next"), this);
    btnFind->setDefault(true);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnFind);
    if (Replace) {
        btnReplace = new QPushButton(tr("&Replace"), this);
        btnReplaceAll = new QPushButton(tr("Replace &All"), this);
        buttons->addWidget(btnReplace);
        buttons->addWidget(btnReplaceAll);
        connect(btnReplace, &QPushButton::clicked, this, &TfrmFindReplace::replaceClicked);
        connect(btnReplaceAll, &QPushButton::clicked, this, &TfrmFindReplace::replaceAllClicked);
    }
    btnCancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(btnCancel);
    buttons->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(btnFind, &QPushButton::clicked, this, &TfrmFindReplace::findClicked);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(txtFind, &QLineEdit::textChanged, this, &TfrmFindReplace::updateButtons);
    updateButtons();
    resize(Replace ? 440 : 420, sizeHint().height());
}

void TfrmFindReplace::updateButtons()
{
    const bool any = !txtFind->text().isEmpty();
    btnFind->setEnabled(any);
    if (btnReplace) {
        btnReplace->setEnabled(any);
        btnReplaceAll->setEnabled(any);
    }
}

TSearchOptions TfrmFindReplace::options() const
{
    TSearchOptions o;
    o.Text = txtFind->text();
    o.Down = radDown->isChecked();
    o.MatchCase = chkMatchCase->isChecked();
    o.WholeWord = chkWholeWord->isChecked();
    return o;
}

// Both radio buttons are set, not just one, so the state is right whichever of them was checked
// before.
void TfrmFindReplace::setOptions(const TSearchOptions &Options)
{
    txtFind->setText(Options.Text);
    radDown->setChecked(Options.Down);
    radUp->setChecked(!Options.Down);
    chkMatchCase->setChecked(Options.MatchCase);
    chkWholeWord->setChecked(Options.WholeWord);
}

QString TfrmFindReplace::replaceText() const
{
    return txtReplace ? txtReplace->text() : QString();
}

void TfrmFindReplace::setReplaceText(const QString &Text)
{
    if (txtReplace)
        txtReplace->setText(Text);
}

// ---------------------------------------------------------------------------------------------------------

TEditorSearch::TEditorSearch(QTextEdit *Pane, QWidget *Parent) : QObject(Parent), FPane(Pane), FParent(Parent)
{
    // Both dialogs are made up front with Parent as their Qt parent, so they keep their fields
    // between openings; the find dialog serves Find Next until Replace is opened.
    dlgFindText = new TfrmFindReplace(false, Parent);
    dlgFindReplace = new TfrmFindReplace(true, Parent);
    SearchDialog = dlgFindText;
    connect(dlgFindText, &TfrmFindReplace::findClicked, this, [this] { Find(dlgFindText); });
    connect(dlgFindReplace, &TfrmFindReplace::findClicked, this, [this] { Find(dlgFindReplace); });
    connect(dlgFindReplace, &TfrmFindReplace::replaceClicked, this, [this] { Replace(dlgFindReplace); });
    connect(dlgFindReplace, &TfrmFindReplace::replaceAllClicked, this, [this] { ReplaceAll(dlgFindReplace); });
}

QString TEditorSearch::NotFoundMessage(const QString &Text)
{
    return QLatin1Char('"') + Text + QStringLiteral("\" was not found.");
}

// A count of one gives the singular form; any other count, zero included, gives the plural: 0
// gives "0 occurrences replaced.".
QString TEditorSearch::ReplacedMessage(int Count)
{
    if (Count == 1)
        return QStringLiteral("1 occurrence replaced.");
    return QString::number(Count) + QStringLiteral(" occurrences replaced.");
}

void TEditorSearch::actEditFindExecute()
{
    SearchDialog = dlgFindText;
    // Only one dialog is open at a time; the other is closed so the two cannot drive searches with
    // different options.
    dlgFindReplace->close();
    dlgFindText->show();
    dlgFindText->raise();
    dlgFindText->activateWindow();
}

void TEditorSearch::actEditFindReplaceExecute()
{
    SearchDialog = dlgFindReplace;
    dlgFindText->close();
    dlgFindReplace->show();
    dlgFindReplace->raise();
    dlgFindReplace->activateWindow();
}

void TEditorSearch::actEditFindNextExecute()
{
    // With no text to search for, the dialog opened last is shown instead, so the user can type
    // one.
    if (SearchDialog->options().Text.isEmpty()) {
        if (SearchDialog == dlgFindReplace)
            actEditFindReplaceExecute();
        else
            actEditFindExecute();
        return;
    }
    Find(SearchDialog);
}

bool TEditorSearch::Find(TfrmFindReplace *Dialog)
{
    const TSearchOptions options = Dialog->options();
    const QTextCursor found = FindInDocument(FPane->document(), FPane->textCursor(), options);
    // No match: the message is parented to the dialog while it is showing, and to the editor
    // otherwise, so it appears above whichever window the user is in.
    if (found.isNull()) {
        UiPrompts::instance().message(Dialog->isVisible() ? static_cast<QWidget *>(Dialog) : FParent,
                                      QMessageBox::Information, QApplication::applicationName(),
                                      NotFoundMessage(options.Text), QMessageBox::Ok);
        return false;
    }
    FPane->setTextCursor(found);
    FPane->ensureCursorVisible();
    // The replace dialog is raised and activated again after the pane scrolls, so the next Replace
    // click goes to it; the find dialog is left as it is.
    if (Dialog == dlgFindReplace && Dialog->isVisible()) {
        Dialog->raise();
        Dialog->activateWindow();
    }
    return true;
}

// Tells whether the current selection already is the search text, so Replace knows it is sitting
// on a match. With MatchCase off, both sides are lowercased by the default locale: a selection
// "Cat" matches the text "cat".
bool TEditorSearch::selectionMatches(const TSearchOptions &Options) const
{
    const QTextCursor c = FPane->textCursor();
    if (!c.hasSelection())
        return false;
    const QString selected = c.selectedText();
    if (Options.MatchCase)
        return selected == Options.Text;
    const QLocale locale;
    return locale.toLower(selected) == locale.toLower(Options.Text);
}

// Replaces only a selection that already matches, then searches on. Going down, insertText leaves
// the cursor after the replacement, so the next Find starts beyond the text just put in. With no
// matching selection, Replace acts like Find Next: the first press finds and the second replaces.
void TEditorSearch::Replace(TfrmFindReplace *Dialog)
{
    const TSearchOptions options = Dialog->options();
    if (selectionMatches(options)) {
        QTextCursor c = FPane->textCursor();
        const int start = c.selectionStart();
        c.insertText(Dialog->replaceText());
        // Searching up, the caret goes before the replacement, so it is not searched again.
        if (!options.Down)
            c.setPosition(start);
        FPane->setTextCursor(c);
    }
    Find(Dialog);
}

// Replaces every match from the caret onward in the chosen direction, without wrapping round the
// document, and reports how many there were.
int TEditorSearch::ReplaceAll(TfrmFindReplace *Dialog)
{
    const TSearchOptions options = Dialog->options();
    const QString replacement = Dialog->replaceText();
    int count = 0;
    TWaitCursor wait;
    QTextCursor caret = FPane->textCursor();
    // One edit block around all the insertions, so a single undo takes back the whole run.
    caret.beginEditBlock();
    // Each search goes on from beyond the text just put in, so a replacement that contains the search text
    // is never searched again and the run ends.
    auto replaceAt = [&](QTextCursor &c) {
        const int start = c.selectionStart();
        c.insertText(replacement);
        if (!options.Down)
            c.setPosition(start);
        ++count;
    };
    if (selectionMatches(options))
        replaceAt(caret);
    for (;;) {
        QTextCursor found = FindInDocument(FPane->document(), caret, options);
        if (found.isNull())
            break;
        replaceAt(found);
        // The caret, now without a selection, moves to where replaceAt left the found cursor.
        // Example: replacing "a" with "aa" downwards in "a a", the first insertion gives "aa a"
        // and ends at 2; the search from 2 finds the "a" at 3, which ends at 5, and then nothing
        // more is found: the count is 2.
        caret.setPosition(found.position());
    }
    caret.endEditBlock();
    FPane->setTextCursor(caret);
    wait.restore();
    UiPrompts::instance().message(Dialog->isVisible() ? static_cast<QWidget *>(Dialog) : FParent,
                                  QMessageBox::Information, QApplication::applicationName(), ReplacedMessage(count),
                                  QMessageBox::Ok);
    return count;
}
