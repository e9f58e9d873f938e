#pragma once
// The form every wizard of the program derives from: one TlxWizard filling a dialog, and the question
// asked when the user closes the wizard before pressing Finish.
//
// A derived wizard builds its pages on pnlWizard, calls pnlWizard->Loaded() and then its own FormCreate,
// which calls TfrmWizard::FormCreate first. The caller creates the form, sets its public fields, runs
// exec() and deletes the form afterwards; the form never deletes itself. The dialog's result is
// Rejected after Finish as well as after Cancel: callers look at Finished.

#include "workspace/controls/lxWizard.h"

#include <QDialog>
#include <QPixmap>

// The program's two wizard pictures, drawn from their resources at the sizes the pages are laid out for:
// the small one in the header band of interior pages, the tall one down the left of welcome pages. Null
// when the resources are not there.
inline constexpr QSize WizardImageSmallSize{55, 55};
inline constexpr QSize WizardImageBigSize{164, 314};
QPixmap WizardImageSmall();
// The tall picture at Size device pixels (a taller wizard shows it larger).
QPixmap WizardImageBig(QSize Size = WizardImageBigSize);

class TfrmWizard : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmWizard(QWidget *parent = nullptr);

    TlxWizard *pnlWizard;
    // Set by the Finish button; the form then closes without asking.
    bool Finished = false;
    // The question asked when the form closes before Finish.
    QString ClosePrompt;

    virtual void FormCreate();
    // Whether the form may close now: after Finish always, else when the user answers Yes.
    bool FormCloseQuery();

    void pnlWizardCancelButtonClick(QObject *sender);
    void pnlWizardFinishButtonClick(QObject *sender);

    // Every way of closing (Esc, the close box, Cancel, reject() from code) asks the question.
    void reject() override;
    // Before the form is first shown it grows to give every page room for its texts (in the user's
    // font), within the screen.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};
