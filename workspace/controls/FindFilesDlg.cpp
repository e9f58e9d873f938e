/*
 * Builds the search window: the result frame sits above a right-aligned row with OK and Cancel,
 * and the setters pass the title, OK text, masks and roots on to the buttons and the frame. The
 * walk starts on the first show and is stopped in done(), which both accept and reject pass
 * through. OK stays disabled until the frame reports a pick with a file name, and a double-click
 * accepts only through OK.
 */
#include "workspace/controls/FindFilesDlg.h"

#include "workspace/app/HelpRouter.h"
#include "workspace/controls/FindFiles.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

void SetDialogFont(QWidget *Form)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // This only ever lowers the size: a 10-point system font becomes 9 points, and an 8-point one
    // stays at 8.
    if (font.pointSizeF() > 9.0)
        font.setPointSizeF(9.0);
    Form->setFont(font);
}

TlxFindFilesForm::TlxFindFilesForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("lxFindFilesForm"));
    setProperty("helpContext", HelpContexts::FindFiles);
    SetDialogFont(this);
    FindFiles = new TlxFindFilesFrame(this);
    FindFiles->setObjectName(QStringLiteral("FindFiles"));
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Cancel never becomes the default button while it has the focus, so Enter still goes to OK.
    btnCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(FindFiles, 1);
    layout->addLayout(buttons);
    resize(640, 420);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FindFiles, &TlxFindFilesFrame::OnFileSelect, this, &TlxFindFilesForm::FileSelected);
    connect(FindFiles, &TlxFindFilesFrame::OnFileDblClick, this, &TlxFindFilesForm::FileDoubleClicked);
}

void TlxFindFilesForm::SetTitle(const QString &Title) { setWindowTitle(Title); }
void TlxFindFilesForm::SetOKButtonText(const QString &Text) { btnOK->setText(Text); }
void TlxFindFilesForm::SetSearchMasks(const QString &Masks) { FindFiles->SetSearchMasks(Masks); }
void TlxFindFilesForm::SetSearchRoots(const QStringList &Roots) { FindFiles->SetSearchRoots(Roots); }
QString TlxFindFilesForm::GetFilename() const { return FindFiles->Filename(); }

void TlxFindFilesForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window that is shown again after hiding gets a new showEvent, so the flag limits the
    // search to one start per form.
    if (!FStarted) {
        FStarted = true;
        FindFiles->StartSearch();
    }
}

void TlxFindFilesForm::done(int result)
{
    // The walk ends with the window, whether it runs or is paused.
    FindFiles->StopSearch();
    QDialog::done(result);
}

void TlxFindFilesForm::FileSelected() { btnOK->setEnabled(!FindFiles->Filename().isEmpty()); }

// click() does nothing while OK is disabled, so double-clicking a row that gave no file name
// leaves the window open.
void TlxFindFilesForm::FileDoubleClicked() { btnOK->click(); }
