// The topic editor's state: the caption, the modified state with the automatic status, the enabled state of
// the actions it owns, the coupling of the date and age boxes, and the category dialog opened from the
// category box.

#include "workspace/editor/Editor.h"
#include "workspace/editor/EditorActions.h"

#include "store/Categories.h"
#include "store/Config.h"
#include "store/DataFile.h"
#include "store/Topics.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/controls/StatusCategoryBoxes.h"
#include "workspace/editor/EditorRules.h"
#include "workspace/editor/Organizer.h"
#include "workspace/editor/RichEdit.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

void TfrmEditor::ScheduleUpdate()
{
    if (FUpdateTimer && !FUpdateTimer->isActive())
        FUpdateTimer->start();
}

void TfrmEditor::SetDefaultCaption(const QString &Caption)
{
    DefaultCaption = Caption;
    ShowCaption();
}

void TfrmEditor::ShowCaption()
{
    setWindowTitle(txtTitle->text().isEmpty() ? DefaultCaption : txtTitle->text());
}

void TfrmEditor::StyleEmptyPane()
{
    QTextDocument *document = Compose->document();
    if (document->blockCount() != 1 || document->firstBlock().length() > 1)
        return;
    const bool modified = document->isModified();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.setBlockFormat(Style.BlockFormat(0));
    cursor.setBlockCharFormat(Style.CharFormat(0));
    document->setUndoRedoEnabled(undo);
    document->setModified(modified);
}

void TfrmEditor::txtTitleChange()
{
    ShowCaption();
    ScheduleUpdate();
}

void TfrmEditor::SetNewTopic(const QString &Title, const TFlexDateRange &Dates)
{
    txtTitle->setText(Title);
    txtDate->SetDates(Dates);
    SetAgeFromDates();
}

void TfrmEditor::UpdateFamilyAges()
{
    const TWFConfig *config = FDataFile ? FDataFile->Config() : nullptr;
    if (!config || config->HistoryType != htFamily)
        return;
    const auto ageText = [this](const TFlexDate &birth) {
        return FlexAgeRangeToText(DateRangeToAgeRange(txtDate->Dates, birth), true, false, false);
    };
    lblFamilyAge->setText(QStringLiteral("Husband: ") + ageText(config->Birthdate) + QStringLiteral("; Wife: ") +
                          ageText(config->Birthdate2));
}

bool TfrmEditor::DatesValid()
{
    for (TFlexEdit *box : {txtDate, txtAge}) {
        if (box->ValidateWithBeep())
            continue;
        // The box that refused the save has the focus (back), red, so the user can mend it at once.
        if (box->isVisible() && box->isEnabled())
            box->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void TfrmEditor::SetAgeFromDates()
{
    const TWFConfig *config = FDataFile ? FDataFile->Config() : nullptr;
    txtAge->SetAges(DateRangeToAgeRange(txtDate->Dates, config ? config->Birthdate : TFlexDate{}));
    UpdateFamilyAges();
}

void TfrmEditor::SetDatesFromAges()
{
    const TWFConfig *config = FDataFile ? FDataFile->Config() : nullptr;
    txtDate->SetDates(AgeRangeToDateRange(txtAge->Ages, config ? config->Birthdate : TFlexDate{}));
}

void TfrmEditor::txtDateChange()
{
    if (EditorCouplingOnChange(true, txtDate->hasFocus(), txtDate->Valid()) == TEditorCoupling::DatesToAge)
        SetAgeFromDates();
    ScheduleUpdate();
}

void TfrmEditor::txtAgeChange()
{
    if (EditorCouplingOnChange(false, txtAge->hasFocus(), txtAge->Valid()) == TEditorCoupling::AgesToDate)
        SetDatesFromAges();
    ScheduleUpdate();
}

void TfrmEditor::txtDateEnter()
{
    DatesOnEnter = txtDate->Dates;
}

void TfrmEditor::txtDateExit()
{
    if (CompareFlexDateRanges(DatesOnEnter, txtDate->Dates) != 0)
        SetAgeFromDates();
    ScheduleUpdate();
}

void TfrmEditor::txtAgeEnter()
{
    AgesOnEnter = txtAge->Ages;
}

void TfrmEditor::txtAgeExit()
{
    if (CompareFlexAgeRanges(AgesOnEnter, txtAge->Ages) != 0)
        SetDatesFromAges();
    ScheduleUpdate();
}

void TfrmEditor::cbxStatusClick()
{
    StatusTouched = true;
    ScheduleUpdate();
}

void TfrmEditor::UpdateModified()
{
    TEditorModifiedInput in;
    in.PaneModified = Compose->document()->isModified();
    in.OutlineModified = Organizer->Modified;
    in.NewTopic = Topic == nullptr;
    in.StatusTouched = StatusTouched;
    in.StatusFocused = cbxStatus->hasFocus();
    in.StatusShown = cbxStatus->Status();
    if (Topic) {
        const TWFCategory *category = cbxCategory->SelectedCategory();
        const TEditorHeader shown{txtTitle->text(), txtDate->Dates, category ? category->ID : 0, cbxStatus->Status()};
        const TEditorHeader stored{Topic->Title(), Topic->DateRange(), Topic->Category() ? Topic->Category()->ID : 0,
                                   Topic->Status()};
        in.HeaderDiffers = EditorHeaderDiffers(shown, stored);
    }
    const TEditorModifiedState state = EditorModifiedState(in);
    if (state.StartProgress)
        cbxStatus->SetStatus(tsInProgress);
    Modified = state.Modified;
    UpdateActions();
}

void TfrmEditor::UpdateActions()
{
    actFileSave->setEnabled(Modified);
    const bool paneFocused = Compose->hasFocus();
    actEditUndo->setEnabled(paneFocused && Compose->document()->isUndoAvailable());
    actEditRedo->setEnabled(paneFocused && Compose->document()->isRedoAvailable());
    const bool itemsSelected = !Organizer->selectedItems().isEmpty();
    for (QAction *action : {actOrganizerMoveLeft, actOrganizerMoveRight, actOrganizerMoveUp, actOrganizerMoveDown})
        action->setEnabled(itemsSelected);
    if (Commands)
        Commands->UpdateActions();
}

void TfrmEditor::cbxCategoryEditCategories()
{
    // The dialog can delete the categories the header refers to and the very topic being edited (which frees
    // it). Nothing held across it is trusted: the box refills itself by ID when this returns, and then
    // AfterEditCategories looks the topic up again.
    FCategoriesEdited = true;
    if (OnEditCategories)
        OnEditCategories(this);
}

void TfrmEditor::AfterEditCategories()
{
    if (!FDataFile)
        return;
    bool topicGone = false;
    if (TopicID != 0) {
        Topic = FDataFile->Topics()->FindTopic(TopicID);
        if (!Topic) {
            TopicID = 0;
            topicGone = true;
        }
    }
    // The category the box showed was deleted: show where the topic is filed now (unfiled, or where the
    // removal moved it) rather than an empty box.
    if (cbxCategory->currentIndex() < 0 ||
        cbxCategory->currentText() == QLatin1String(CategoryBoxTexts::EditCategories))
        cbxCategory->SelectCategory(Topic ? Topic->Category() : nullptr);

    if (topicGone) {
        // Whatever was typed is kept: the window turns into a new-topic editor, whose Save adds it again.
        SetDefaultCaption(QStringLiteral("Add New Topic"));
        UiPrompts::instance().message(this, QMessageBox::Information, QStringLiteral("Wrenfold"),
                                      QStringLiteral("The topic you are editing was deleted. Save to keep what you "
                                                     "wrote as a new topic."),
                                      QMessageBox::Ok);
    }
    ScheduleUpdate();
}
