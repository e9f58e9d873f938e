#pragma once
// The program's own dialog for an unexpected error. OK sends the error report, Esc or
// "Don't Send" sends nothing, F3 asks to see the report first.

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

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
    // Holds lblErrorMessage: a message taller than the screen allows scrolls here.
    QScrollArea *scrErrorMessage = nullptr;

    bool DetailsRequested() const { return FDetailsRequested; }

    // The width the dialog has at least.
    static constexpr int MinimumWidth = 440;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool FormKeyUp(int key);
    // Makes the dialog wide enough for the message's longest word and, within the screen, tall and wide
    // enough for all of it; beyond that the message scrolls. A word wider than the screen allows wraps
    // inside itself.
    void FitToMessage();
    bool FDetailsRequested = false;
};

// The two buttons both error dialogs end with, right-aligned in the row returned: "Send Error Report"
// (the default, accepts the dialog) and "Don't Send" (rejects it).
QHBoxLayout *AddSendButtons(QDialog *Dialog, QPushButton *&Send, QPushButton *&DontSend);
