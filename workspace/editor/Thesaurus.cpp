/*
 * Builds the thesaurus dialog and runs it on the word at a text pane's caret. LookUp fills the
 * meanings list from modSpellCheck's Lookup. Choosing a meaning lists its synonyms, and choosing a
 * synonym copies it into the replacement box. FMeanings holds the last lookup's result, and
 * showMeaning reads it by row. ThesaurusOnCaret accepts a replacement only when it is non-blank
 * and differs from the word, and writes it through the same cursor that selected the word.
 */
#include "workspace/editor/Thesaurus.h"

#include "workspace/app/HelpRouter.h"
#include "workspace/editor/EditorSpelling.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmThesaurus::TfrmThesaurus(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmThesaurus"));
    setWindowTitle(tr("Thesaurus"));
    setProperty("helpContext", HelpContexts::Thesaurus);

    txtLookedUp = new QLineEdit(this);
    auto *lblLookedUp = new QLabel(tr("&Looked up:"), this);
    lblLookedUp->setBuddy(txtLookedUp);
    lstMeanings = new QListWidget(this);
    auto *lblMeanings = new QLabel(tr("&Meanings:"), this);
    lblMeanings->setBuddy(lstMeanings);
    lstWords = new QListWidget(this);
    auto *lblWords = new QLabel(tr("&Words:"), this);
    lblWords->setBuddy(lstWords);
    txtReplaceWith = new QLineEdit(this);
    auto *lblReplaceWith = new QLabel(tr("Replace wit&h:"), this);
    lblReplaceWith->setBuddy(txtReplaceWith);

    btnLookUp = new QPushButton(tr("Look &Up"), this);
    btnReplace = new QPushButton(tr("&Replace"), this);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnReplace->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(lblLookedUp, 0, 0);
    grid->addWidget(lblReplaceWith, 0, 1);
    grid->addWidget(txtLookedUp, 1, 0);
    grid->addWidget(txtReplaceWith, 1, 1);
    grid->addWidget(lblMeanings, 2, 0);
    grid->addWidget(lblWords, 2, 1);
    grid->addWidget(lstMeanings, 3, 0);
    grid->addWidget(lstWords, 3, 1);
    grid->setRowStretch(3, 1);
    auto *buttons = new QVBoxLayout;
    // The spacing is the height of one label, so the first button lines up with the edit boxes in
    // the grid's second row.
    buttons->addSpacing(lblLookedUp->sizeHint().height());
    buttons->addWidget(btnReplace);
    buttons->addWidget(btnLookUp);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    resize(520, 320);

    connect(lstMeanings, &QListWidget::currentRowChanged, this, &TfrmThesaurus::showMeaning);
    connect(lstWords, &QListWidget::currentTextChanged, txtReplaceWith, &QLineEdit::setText);
    connect(lstWords, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *Item) { LookUp(Item->text()); });
    connect(btnLookUp, &QPushButton::clicked, this, [this] {
        // Look Up searches the replacement box's word, or the looked-up word again when that box
        // is blank or only spaces.
        LookUp(txtReplaceWith->text().trimmed().isEmpty() ? txtLookedUp->text() : txtReplaceWith->text());
    });
    connect(btnReplace, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmThesaurus::LookUp(const QString &Word)
{
    // Entries such as "glad (similar term)" are looked up by their word.
    QString word = Word;
    // Only a " (" after at least one character cuts the entry: "glad (similar term)" becomes
    // "glad", but " (x)" stays whole.
    const qsizetype paren = word.indexOf(QLatin1String(" ("));
    if (paren > 0)
        word.truncate(paren);
    word = word.trimmed();
    txtLookedUp->setText(word);
    // With no modSpellCheck the lookup behaves as one that found no meanings.
    FMeanings = modSpellCheck ? modSpellCheck->Lookup(word) : QList<TThesaurusMeaning>();
    // FMeanings is already set here, because clearing the list changes its current row, and
    // showMeaning reads FMeanings for that row.
    lstMeanings->clear();
    lstWords->clear();
    for (const TThesaurusMeaning &m : std::as_const(FMeanings))
        lstMeanings->addItem(m.Definition);
    if (FMeanings.isEmpty()) {
        lstMeanings->addItem(NoMeaningsText());
        // The placeholder row has no flags, so it cannot be selected, and it has no entry in
        // FMeanings for showMeaning to read.
        lstMeanings->item(0)->setFlags(Qt::NoItemFlags);
        // The replacement box holds the word itself, so accepting the dialog leaves the text
        // unchanged: ThesaurusOnCaret sees an equal word and returns false.
        txtReplaceWith->setText(word);
        return;
    }
    // Selecting row 0 fires currentRowChanged, which lists the first meaning's words and, through
    // the first word, fills the replacement box.
    lstMeanings->setCurrentRow(0);
}

void TfrmThesaurus::showMeaning(int Row)
{
    lstWords->clear();
    // Row is -1 when the list is cleared and has no current row; any row past FMeanings leaves the
    // word list empty.
    if (Row < 0 || Row >= FMeanings.size())
        return;
    for (const QString &s : FMeanings[Row].Synonyms) {
        QString w = s;
        const qsizetype paren = w.indexOf(QLatin1String(" ("));
        // Synonyms are cut at " (" like the looked-up word, so "happy (related term)" is listed
        // and inserted as "happy".
        if (paren > 0)
            w.truncate(paren);
        lstWords->addItem(w);
    }
    if (lstWords->count() > 0)
        lstWords->setCurrentRow(0);
}

QString TfrmThesaurus::replacement() const
{
    // Trimmed, so a box of spaces counts as no replacement.
    return txtReplaceWith->text().trimmed();
}

bool ThesaurusOnCaret(QTextEdit *Pane, QWidget *Parent)
{
    // A null cursor means there is no word at the caret; the dialog still opens, with nothing
    // looked up.
    QTextCursor word = WordAtCaret(Pane);
    TfrmThesaurus dialog(Parent);
    dialog.LookUp(word.isNull() ? QString() : word.selectedText());
    // Nothing changes on Cancel, when there was no word, or when the replacement is blank or
    // equals the original text.
    if (dialog.exec() != QDialog::Accepted || word.isNull() || dialog.replacement().isEmpty() ||
        dialog.replacement() == word.selectedText())
        return false;
    // insertText replaces the cursor's selection, the caret's word, in a single edit.
    word.insertText(dialog.replacement());
    Pane->setTextCursor(word);
    return true;
}
