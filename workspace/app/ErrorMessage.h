#pragma once
// The program's own dialog for an unexpected error. OK sends the error report, Esc or
// "Don't Send" sends nothing, F3 asks to see the report first.

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;

class TfrmErrorMessage : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmErrorMessage(QWidget *parent = nullptr);

    QLabel *Image = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblErrorMessage = nullptr;
    QLabel *lblPleaseTell = nullptr;
    QLabel *lblInstructions = nullptr;
    QPushButton *btnSend = nullptr;
    QPushButton *btnDontSend = nullptr;

    bool DetailsRequested() const { return FDetailsRequested; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool FormKeyUp(int key);
    bool FDetailsRequested = false;
};

// The two buttons both error dialogs end with, right-aligned in the row returned: "Send Error Report"
// (the default, accepts the dialog) and "Don't Send" (rejects it).
QHBoxLayout *AddSendButtons(QDialog *Dialog, QPushButton *&Send, QPushButton *&DontSend);
