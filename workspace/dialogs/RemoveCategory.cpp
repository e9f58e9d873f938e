/*
 * Builds the dialog that asks what becomes of the topics of a category being removed. They can be
 * marked unfiled (checked at the start), moved to a category picked in the drop-down, or deleted.
 * The radio buttons share one parent, so Qt keeps exactly one checked. Picking a category selects
 * the move choice. The dialog acts on none of the choices itself: OK and Cancel only accept or
 * reject.
 */
#include "workspace/dialogs/RemoveCategory.h"

#include "workspace/app/ErrorReport.h"
#include "workspace/app/HelpRouter.h"
#include "workspace/controls/StatusCategoryBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmRemoveCategory::TfrmRemoveCategory(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRemoveCategory"));
    setWindowTitle(tr("Remove Category"));
    setProperty("helpContext", HelpContexts::RemoveCategory);
    lblPrompt = new QLabel(
        tr("There are [X] topics currently assigned to the category \"[C]\".  What do you wish to do with them?"),
        this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    radUnfiled = new QRadioButton(tr("Mark the topics as \"Unfiled\"."), this);
    radUnfiled->setObjectName(QStringLiteral("radUnfiled"));
    radUnfiled->setChecked(true);
    radCategory = new QRadioButton(tr("Assign the topics to another category :"), this);
    radCategory->setObjectName(QStringLiteral("radCategory"));
    cbxCategory = new TCategoryComboBox(this);
    cbxCategory->setObjectName(QStringLiteral("cbxCategory"));
    cbxCategory->SetShowAll(false);
    cbxCategory->SetShowEdit(false);
    cbxCategory->setMinimumWidth(180);
    // Choosing an entry in the drop-down checks "Assign the topics to another category", so the
    // picked category is the one the dialog ends with.
    cbxCategory->OnChange = [this](QObject *) { cbxCategoryClick(); };
    radDelete = new QRadioButton(tr("Delete all topics assigned to this category."), this);
    radDelete->setObjectName(QStringLiteral("radDelete"));
    btnOK = new QPushButton(tr("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addSpacing(6);
    layout->addWidget(radUnfiled);
    layout->addWidget(radCategory);
    auto *category = new QHBoxLayout;
    // Indents the drop-down under its radio button to show that it belongs to that choice.
    category->addSpacing(24);
    category->addWidget(cbxCategory, 1);
    layout->addLayout(category);
    layout->addWidget(radDelete);
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(405, 251);
}

void TfrmRemoveCategory::cbxCategoryClick()
{
    // Runs on every change of the drop-down, even when the move choice is already checked.
    radCategory->setChecked(true);
}
