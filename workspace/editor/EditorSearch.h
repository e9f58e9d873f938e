#pragma once
// Find and replace in the topic editor's rich-text pane: the two non-modal dialogs (find, and find and
// replace) and the search that their buttons and Find Next run over the pane's QTextDocument.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTextDocument>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

struct TSearchOptions {
    QString Text;
    bool Down = true;
    bool MatchCase = false;
    bool WholeWord = false;

    QTextDocument::FindFlags flags() const;
};

// The find dialog (dlgFindText) or the find and replace dialog (dlgFindReplace); it stays open beside the
// editor and tells it what the user pressed.
class TfrmFindReplace : public QDialog
{
    Q_OBJECT
public:
    TfrmFindReplace(bool Replace, QWidget *Parent = nullptr);

    bool isReplace() const { return FReplace; }
    TSearchOptions options() const;
    void setOptions(const TSearchOptions &Options);
    QString replaceText() const;
    void setReplaceText(const QString &Text);

    QLineEdit *txtFind = nullptr;
    QLineEdit *txtReplace = nullptr; // replace dialog only
    QCheckBox *chkWholeWord = nullptr;
    QCheckBox *chkMatchCase = nullptr;
    QRadioButton *radUp = nullptr;
    QRadioButton *radDown = nullptr;
    QPushButton *btnFind = nullptr;
    QPushButton *btnReplace = nullptr;    // replace dialog only
    QPushButton *btnReplaceAll = nullptr; // replace dialog only
    QPushButton *btnCancel = nullptr;

signals:
    void findClicked();
    void replaceClicked();
    void replaceAllClicked();

private:
    void updateButtons();
    bool FReplace;
};

// The editor's searching: owns the two dialogs and remembers which was opened last (SearchDialog).
class TEditorSearch : public QObject
{
    Q_OBJECT
public:
    // Pane is searched; Parent owns the dialogs.
    TEditorSearch(QTextEdit *Pane, QWidget *Parent);

    TfrmFindReplace *dlgFindText = nullptr;
    TfrmFindReplace *dlgFindReplace = nullptr;
    TfrmFindReplace *SearchDialog = nullptr;

    // Find...: the find dialog opens (the replace dialog closes).
    void actEditFindExecute();
    // Replace...: the replace dialog opens (the find dialog closes).
    void actEditFindReplaceExecute();
    // Find Next: repeats the last dialog's search, or opens that dialog when it has no text.
    void actEditFindNextExecute();

    // The dialogs' buttons.
    bool Find(TfrmFindReplace *Dialog);
    void Replace(TfrmFindReplace *Dialog);
    // The number of replacements, after the message.
    int ReplaceAll(TfrmFindReplace *Dialog);

    static QString NotFoundMessage(const QString &Text);
    static QString ReplacedMessage(int Count);

private:
    bool selectionMatches(const TSearchOptions &Options) const;
    QTextEdit *FPane;
    QWidget *FParent;
};

// The plain search: the next occurrence from Cursor (from its selection's end going down, from its start
// going up); a null cursor when there is none.
QTextCursor FindInDocument(const QTextDocument *Document, const QTextCursor &Cursor, const TSearchOptions &Options);
