#pragma once
// The thesaurus of the topic editor: the meanings of the word at the caret and the words of each meaning,
// from modSpellCheck's thesaurus. A double click on a word looks that word up; Replace puts the chosen word
// in place of the caret's word.

#include "workspace/app/ModSpellCheck.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

class TfrmThesaurus : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmThesaurus(QWidget *Parent = nullptr);

    // Shows the meanings of Word and remembers it as the word looked up.
    void LookUp(const QString &Word);
    // The word chosen to replace the original.
    QString replacement() const;

    QLineEdit *txtLookedUp = nullptr;
    QListWidget *lstMeanings = nullptr;
    QListWidget *lstWords = nullptr;
    QLineEdit *txtReplaceWith = nullptr;
    QPushButton *btnLookUp = nullptr;
    QPushButton *btnReplace = nullptr;
    QPushButton *btnCancel = nullptr;

    static QString NoMeaningsText() { return QStringLiteral("(no meanings found)"); }

private:
    void showMeaning(int Row);
    QList<TThesaurusMeaning> FMeanings;
};

// Thesaurus on the word at Pane's caret; Replace puts the chosen word in its place. False when nothing
// changed.
bool ThesaurusOnCaret(QTextEdit *Pane, QWidget *Parent);
