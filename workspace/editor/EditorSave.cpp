// The topic editor's loading, saving and closing.

#include "workspace/editor/Editor.h"

#include "store/Categories.h"
#include "store/Config.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/Errors.h"
#include "store/Topics.h"
#include "store/WFXml.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/TopicListOps.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/app/WaitCursor.h"
#include "workspace/controls/StatusCategoryBoxes.h"
#include "workspace/editor/Organizer.h"
#include "workspace/editor/RichEdit.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QLineEdit>
#include <QTimer>

#include <optional>

void TfrmEditor::LoadTopic(TWFTopic *ATopic)
{
    Topic = ATopic;
    TopicID = ATopic ? ATopic->ID : 0;
    if (!ATopic)
        return;
    const TWFConfig *config = FDataFile ? FDataFile->Config() : nullptr;
    txtTitle->setText(ATopic->Title());
    txtDate->SetDates(ATopic->DateRange());
    txtAge->SetAges(DateRangeToAgeRange(ATopic->DateRange(), config ? config->Birthdate : TFlexDate{}));
    UpdateFamilyAges();
    cbxCategory->SelectCategory(ATopic->Category());
    cbxStatus->SetStatus(ATopic->Status());
    {
        // A document that cannot be read raises from here: the window must not be shown half-filled, where a
        // Save would replace the stored bytes with what little was read.
        TWaitCursor wait;
        // Marks the topic when its document cannot be read, so that nothing is ever saved over it.
        WFXmlInterface->LoadFromTopic(*ATopic);
        StyleEmptyPane();
        Compose->moveCursor(QTextCursor::Start);
        Compose->document()->setModified(false);
        Organizer->Modified = false;
    }
    ShowCaption();
    ScheduleUpdate();
}

bool TfrmEditor::StoreTopic()
{
    const auto fail = [this](const QString &reason) {
        UiPrompts::instance().message(this, QMessageBox::Critical, QStringLiteral("Wrenfold"),
                                      QStringLiteral("The topic could not be saved.\n\n%1").arg(reason),
                                      QMessageBox::Ok);
        return false;
    };
    if (!FDataFile || !FDataFile->Database() || !FDataFile->Topics())
        return fail(QStringLiteral("No project is open."));

    // The document first: one that cannot be written (a picture or an outline beyond what a document holds)
    // stops the save before anything is stored.
    QByteArray document;
    try {
        QBuffer stream(&document);
        stream.open(QIODevice::WriteOnly);
        WFXmlInterface->SaveToStream(stream);
    } catch (const EWFError &e) {
        return fail(e.Message());
    }

    TWFCategory *category = cbxCategory->SelectedCategory();
    const QString title = txtTitle->text();
    const TFlexDateRange dates = txtDate->Dates;
    const TTopicStatus status = cbxStatus->Status();

    // Header and document go in together or not at all; on any failure memory is put back to what the
    // project holds, so the list and the topic show the old values and Save can be tried again.
    TWFTopics *topics = FDataFile->Topics();
    TWFTopic *added = nullptr;
    std::optional<TWFTopic::TMemoryState> before;
    if (Topic)
        before = Topic->MemoryState();
    try {
        TWFTransaction transaction(*FDataFile->Database());
        if (!transaction.Active())
            throw EWFDatabaseError(FDataFile->Database()->LastError());
        TWFTopic *target = Topic;
        if (target) {
            target->Update(title, category, dates, status);
        } else {
            added = topics->Add(title, category, dates, status);
            if (!added)
                throw EWFError(QStringLiteral("The project did not accept a new topic."));
            target = added;
        }
        target->SetDocument(document);
        if (!transaction.Commit())
            throw EWFDatabaseError(FDataFile->Database()->LastError());
    } catch (const EWFError &e) {
        if (added)
            topics->Remove(added); // its row went with the rollback
        if (Topic && before)
            Topic->RestoreMemoryState(*before);
        return fail(e.Message());
    }

    if (added) {
        Topic = added;
        TopicID = added->ID;
        if (FList)
            FList->AddTopicRow(added, true);
    }
    return true;
}

bool TfrmEditor::actFileSaveExecute()
{
    if (!DatesValid())
        return false;
    if (!StoreTopic())
        return false;
    Compose->document()->setModified(false);
    Organizer->Modified = false;
    Modified = false;
    FSaveDone = true;
    FClosing = true;
    done(QDialog::Accepted);
    return true;
}

bool TfrmEditor::FormCloseQuery()
{
    UpdateModified();
    if (!Modified)
        return true;
    switch (UiPrompts::instance().message(this, QMessageBox::Question, QStringLiteral("Wrenfold"),
                                          QStringLiteral("Do you want to save the changes?"),
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        // A save that was done has closed the window already.
        actFileSaveExecute();
        return false;
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

void TfrmEditor::closeEvent(QCloseEvent *event)
{
    if (FClosing) {
        event->accept();
        return;
    }
    bool close = false;
    guarded([&] { close = FormCloseQuery(); });
    if (close) {
        FClosing = true;
        event->accept();
        QDialog::reject();
    } else {
        event->ignore();
    }
}

void TfrmEditor::reject()
{
    // Escape and the close box come here: both ask like the Exit command.
    if (FClosing) {
        QDialog::reject();
        return;
    }
    close();
}
