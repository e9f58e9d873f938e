/*
 * Builds the dialog that asks for a favourite view's name: an instruction line, a name box and
 * OK/Cancel. OK starts disabled, because the box starts empty. Every change of the text, whether
 * typed or set by SetRename, runs txtNameChange, which keeps OK enabled only for a name that is
 * not blank. The caller reads txtName once the dialog is accepted.
 */
#include "workspace/main/EditFavoriteView.h"

#include "workspace/app/ErrorReport.h"
#include "workspace/app/HelpRouter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmEditFavoriteView::TfrmEditFavoriteView(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditFavoriteView"));
    setWindowTitle(QStringLiteral("Add Favorite View"));
    setProperty("helpContext", HelpContexts::FavoriteView);
    lblInstructions = new QLabel(QStringLiteral("Wrenfold will add the current view to your list of favorites."), this);
    lblInstructions->setObjectName(QStringLiteral("lblInstructions"));
    lblInstructions->setWordWrap(true);
    lblName = new QLabel(QStringLiteral("Name :"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    lblName->setBuddy(txtName);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(lblInstructions, 0, 0, 1, 2);
    layout->addWidget(lblName, 1, 0);
    layout->addWidget(txtName, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons, 2, 0, 1, 2);
    // Width is fixed at 360 while the height follows the layout, so the word-wrapped instructions
    // get the rows they need.
    resize(360, sizeHint().height());

    // Text set by code (the rename case) runs the check too.
    connect(txtName, &QLineEdit::textChanged, this, guard([this] { txtNameChange(); }));
    // The enabled state is checked again, so the dialog is accepted only while the name is not
    // blank.
    connect(btnOK, &QPushButton::clicked, this, guard([this] {
                if (btnOK->isEnabled())
                    accept();
            }));
    connect(btnCancel, &QPushButton::clicked, this, guard([this] { reject(); }));
}

void TfrmEditFavoriteView::SetRename(const QString &name)
{
    setWindowTitle(QStringLiteral("Rename Favorite View"));
    lblInstructions->setText(QStringLiteral("Enter the new name for this favorite view."));
    // setText emits textChanged, so the OK state is recomputed for the name given; an empty name
    // leaves OK disabled.
    txtName->setText(name);
}

// A name of "   " trims to empty and keeps OK disabled; " a " trims to "a" and enables it.
void TfrmEditFavoriteView::txtNameChange() { btnOK->setEnabled(!txtName->text().trimmed().isEmpty()); }
