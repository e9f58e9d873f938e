/*
 * Builds the welcome dialog's widgets in code: a picture beside each of the first three choices,
 * five radio choices in one group, the recent list under the recent choice, and an OK button that
 * accepts. Picking an entry of the recent list checks the recent choice. Both ending the dialog
 * and closing its window pass through FormCloseQuery, which keeps the dialog open while no choice
 * is checked.
 */
#include "workspace/main/Welcome.h"

#include "workspace/app/HelpRouter.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// A label fixed at 24 x 24 showing the resource's icon drawn at that same size, so the picture
// neither scales nor moves the grid.
QLabel *Picture(QWidget *parent, const char *name, const QString &resource)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedSize(24, 24);
    label->setPixmap(QIcon(resource).pixmap(24, 24));
    return label;
}
} // namespace

TfrmWelcome::TfrmWelcome(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmWelcome"));
    setWindowTitle(QStringLiteral("Welcome to Wrenfold"));
    setProperty("helpContext", HelpContexts::Welcome);

    lblWelcome = new QLabel(QStringLiteral("Welcome to Wrenfold"), this);
    lblWelcome->setObjectName(QStringLiteral("lblWelcome"));
    QFont big = lblWelcome->font();
    big.setBold(true);
    // The heading is 1.6 times the label's font, so a 9 point font becomes 14.4 points.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    lblWelcome->setFont(big);
    lblWelcome2 = new QLabel(QStringLiteral("What would you like to do?"), this);
    lblWelcome2->setObjectName(QStringLiteral("lblWelcome2"));

    radNew = new QRadioButton(QStringLiteral("&Create a new Wrenfold Project."), this);
    radNew->setObjectName(QStringLiteral("radNew"));
    radOpen = new QRadioButton(QStringLiteral("&Open an existing Wrenfold Project."), this);
    radOpen->setObjectName(QStringLiteral("radOpen"));
    radSearch = new QRadioButton(QStringLiteral("&Search for Wrenfold Projects on your computer."), this);
    radSearch->setObjectName(QStringLiteral("radSearch"));
    radRecent = new QRadioButton(QStringLiteral("Open a &recently-used Wrenfold Project :"), this);
    radRecent->setObjectName(QStringLiteral("radRecent"));
    lstRecent = new QListWidget(this);
    lstRecent->setObjectName(QStringLiteral("lstRecent"));
    lstRecent->setMinimumHeight(90);
    radExit = new QRadioButton(QStringLiteral("&Exit Wrenfold"), this);
    radExit->setObjectName(QStringLiteral("radExit"));
    // Alt+O belongs to the Open choice; OK is also reached with Enter.
    btnOK = new QPushButton(QStringLiteral("O&K"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    imgNew = Picture(this, "imgNew", QStringLiteral(":/images/new.svg"));
    imgOpen = Picture(this, "imgOpen", QStringLiteral(":/images/open.svg"));
    imgSearch = Picture(this, "imgSearch", QStringLiteral(":/images/search.svg"));

    // The group makes the five choices exclusive although the recent list sits between two of them
    // in the grid, so checking one unchecks the others.
    auto *choices = new QButtonGroup(this);
    for (QRadioButton *r : {radNew, radOpen, radSearch, radRecent, radExit})
        choices->addButton(r);
    // A choice is checked from the start, so FormCloseQuery holds as soon as the dialog opens.
    radNew->setChecked(true);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(imgNew, 0, 0);
    grid->addWidget(radNew, 0, 1);
    grid->addWidget(imgOpen, 1, 0);
    grid->addWidget(radOpen, 1, 1);
    grid->addWidget(imgSearch, 2, 0);
    grid->addWidget(radSearch, 2, 1);
    grid->addWidget(radRecent, 3, 1);
    grid->addWidget(lstRecent, 4, 1);
    grid->addWidget(radExit, 5, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblWelcome);
    layout->addWidget(lblWelcome2);
    layout->addSpacing(6);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized, but is never narrower than 460.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(460);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(lstRecent, &QListWidget::itemClicked, this, &TfrmWelcome::lstRecentClick);
    // A keyboard move changes the current row without a click, and clicking the current item
    // changes no row, so both signals are needed.
    connect(lstRecent, &QListWidget::currentRowChanged, this, &TfrmWelcome::lstRecentClick);
}

void TfrmWelcome::lstRecentClick()
{
    // A list that has just been cleared (row -1), or an item that is current but not selected,
    // leaves the choice as it was.
    if (lstRecent->currentRow() >= 0 && !lstRecent->selectedItems().isEmpty())
        radRecent->setChecked(true);
}

bool TfrmWelcome::FormCloseQuery() const
{
    return radNew->isChecked() || radOpen->isChecked() || radSearch->isChecked() || radRecent->isChecked()
           || radExit->isChecked();
}

void TfrmWelcome::done(int result)
{
    // Accept, reject and Escape all end here; skipping QDialog::done keeps the dialog open.
    if (FormCloseQuery())
        QDialog::done(result);
}

void TfrmWelcome::closeEvent(QCloseEvent *event)
{
    // The window's close button arrives here, and ignoring the event keeps the window open.
    if (FormCloseQuery())
        QDialog::closeEvent(event);
    else
        event->ignore();
}
