#pragma once
// The search window: the result frame with OK and Cancel. The search starts when the window shows
// and stops when it closes.

#include <QDialog>

class QPushButton;
class TlxFindFilesFrame;

class TlxFindFilesForm : public QDialog
{
    Q_OBJECT
public:
    explicit TlxFindFilesForm(QWidget *parent = nullptr);

    void SetTitle(const QString &Title);
    void SetOKButtonText(const QString &Text);
    void SetSearchMasks(const QString &Masks);
    void SetSearchRoots(const QStringList &Roots);
    QString GetFilename() const;

    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    TlxFindFilesFrame *FindFiles = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FileSelected();
    void FileDoubleClicked();
    bool FStarted = false;
};

// The system's icon font, at most 9 points.
void SetDialogFont(QWidget *Form);
