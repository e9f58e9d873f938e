/*
 * Builds the Edit Categories dialog around one TframeEditCategories and lays it out above a
 * right-aligned Close button that accepts. FormDestroy calls the frame's Finalize from both done
 * and the destructor. The frame's FFinalized flag makes the second call return at once, so the
 * order is written a single time.
 */
#include "workspace/dialogs/EditCategories.h"

#include "workspace/app/ErrorReport.h"
#include "workspace/dialogs/EditCategoriesFrame.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEditCategories::TfrmEditCategories(TWFDataFile *dataFile, TTopicListOps *topicList, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditCategories"));
    setWindowTitle(tr("Edit Categories"));
    setProperty("helpContext", HelpContext);
    frameEditCategories = new TframeEditCategories(this);
    // Both pointers must be set before FormCreate at the end of the constructor, because
    // Initialize hands DataFile to the category list.
    frameEditCategories->DataFile = dataFile;
    frameEditCategories->TopicList = topicList;
    btnClose = new QPushButton(tr("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frameEditCategories, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    setFixedSize(470, 350);
    FormCreate();
}

TfrmEditCategories::~TfrmEditCategories()
{
    // A dialog destroyed without closing still stores its order.
    guarded([this] { FormDestroy(); });
}

void TfrmEditCategories::FormCreate()
{
    frameEditCategories->Initialize();
}

void TfrmEditCategories::FormDestroy()
{
    frameEditCategories->Finalize();
}

void TfrmEditCategories::done(int result)
{
    // The base closes the dialog first, and the frame is finalized while it still exists.
    QDialog::done(result);
    guarded([this] { FormDestroy(); });
}
