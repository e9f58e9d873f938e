// The main window's topic commands: add, journal entry, edit, delete, random topic and the status and
// category submenus.

#include "workspace/main/Main.h"

#include "store/Categories.h"
#include "store/DataFile.h"
#include "store/Errors.h"
#include "store/TopicStatus.h"
#include "store/Topics.h"
#include "store/Database.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/FontStyles.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/app/WaitCursor.h"
#include "workspace/editor/Editor.h"
#include "workspace/editor/EditorActions.h"
#include "workspace/dialogs/ProjectOptions.h"

#include <QAction>
#include <QDate>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QTreeView>

#include <algorithm>

QStyleOptionMenuItem TColoredMenu::ItemStyle(const QAction *action) const
{
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    return option;
}

void TColoredMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    const QVariant color = action ? action->property(ItemColorProperty) : QVariant();
    if (!color.isValid() || option->state.testFlag(QStyle::State_Selected) ||
        !option->state.testFlag(QStyle::State_Enabled))
        return;
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        option->palette.setColor(role, color.value<QColor>());
}

std::vector<TWFTopic *> TfrmMain::SelectedTopicsInOrder() const
{
    // Range by range: asking row by row whether it is selected walks every range each time, and a
    // selection of every other row has as many ranges as rows.
    std::vector<char> selected(TopicsModel->Rows().size(), 0);
    for (const QItemSelectionRange &range : Topics->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const int source = TopicsProxy->mapToSource(TopicsProxy->index(row, 0)).row();
            if (source >= 0 && size_t(source) < selected.size())
                selected[size_t(source)] = 1;
        }
    std::vector<TWFTopic *> topics;
    for (size_t row = 0; row < selected.size(); ++row)
        if (selected[row])
            if (TWFTopic *topic = TopicsModel->Rows()[row].Topic)
                topics.push_back(topic);
    return topics;
}

void TfrmMain::FilterQuestion(bool Hidden, const QString &Question)
{
    if (Hidden && UiPrompts::instance().message(this, QMessageBox::Question, QStringLiteral("Wrenfold"), Question,
                                                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        RemoveFilter();
}

TWFTopic *TfrmMain::OpenEditor(TWFTopic *topic, const QString &Caption, bool Journal)
{
    // The editor stores what the user saves and adds a new topic's focused row itself; what it returns is
    // the topic it saved, null when the user closed it without saving.
    TfrmEditor editor(DataFile, this, this);
    editor.OnEditCategories = [this](QWidget *) {
        if (actTopicsEditCategories->isEnabled())
            actTopicsEditCategories->trigger();
    };
    if (editor.Commands)
        editor.Commands->OnFormatStyles = [this](QWidget *Owner) {
            TfrmProjectOptions dialog(DataFile, this, Owner);
            dialog.PageControl->setCurrentWidget(dialog.tabStyles);
            const bool changed = dialog.exec() == QDialog::Accepted;
            if (changed)
                Topics->viewport()->update();
            return changed;
        };
    if (topic) {
        try {
            editor.LoadTopic(topic);
        } catch (const EWFError &e) {
            // Never shown half-read: a save would replace the stored document with the part that was read.
            UiPrompts::instance().message(this, QMessageBox::Critical, QStringLiteral("Wrenfold"), e.Message(),
                                          QMessageBox::Ok);
            return nullptr;
        }
    } else {
        editor.SetDefaultCaption(Caption);
        if (Journal) {
            const QDate today = QDate::currentDate();
            TFlexDateRange range;
            range.StartDate = TFlexDate{int16_t(today.year()), uint8_t(today.month()), uint8_t(today.day()), fmExact};
            range.RangeType = rtSingle;
            editor.SetNewTopic(QStringLiteral("Journal Entry"), range);
        }
    }
    if (ExecEditor)
        ExecEditor(editor);
    else
        editor.ShowModal();
    return editor.SavedTopic();
}

void TfrmMain::FocusTopicRow(const TWFTopic *topic)
{
    const int row = topic ? TopicsModel->RowOf(topic) : -1;
    const QModelIndex index = row >= 0 ? TopicsProxy->mapFromSource(TopicsModel->index(row, 0)) : QModelIndex();
    if (index.isValid()) {
        Topics->selectionModel()->clearSelection();
        Topics->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    Topics->scrollTo(Topics->currentIndex());
}

void TfrmMain::actTopicsAddExecute()
{
    const TWFTopic *topic = OpenEditor(nullptr, QStringLiteral("Add New Topic"));
    if (!topic)
        return;
    ApplySort();
    FilterQuestion(RefilterTopics(0), QStringLiteral("There is currently a filter in place that hides the new topic.  "
                                                     "Would you like to remove the filter?"));
    // A row the filter hid lost its focus and selection; when the user removed the filter it is back.
    FocusTopicRow(topic);
}

void TfrmMain::actTopicsAddJournalExecute()
{
    const TWFTopic *topic = OpenEditor(nullptr, QStringLiteral("Add Journal Entry"), true);
    if (!topic)
        return;
    ApplySort();
    FilterQuestion(RefilterTopics(0), QStringLiteral("There is currently a filter in place that hides the new topic.  "
                                                     "Would you like to remove the filter?"));
    FocusTopicRow(topic);
}

void TfrmMain::actTopicsEditExecute()
{
    const int row = FocusedRow();
    if (row < 0) {
        actTopicsAddExecute();
        return;
    }
    Topics->scrollTo(Topics->currentIndex());
    TWFTopic *topic = TopicsModel->Row(row).Topic;
    if (!topic)
        return;
    OpenEditor(topic, {});
    ApplySort();
    FilterQuestion(RefilterTopics(0), QStringLiteral("There is currently a filter in place that hides the edited topic.  "
                                                     "Would you like to remove the filter?"));
    FocusTopicRow(topic);
}

void TfrmMain::actTopicsDeleteExecute()
{
    const std::vector<TWFTopic *> topics = SelectedTopicsInOrder();
    if (topics.empty())
        return;
    const QString what = topics.size() == 1 ? QStringLiteral("this item")
                                            : QStringLiteral("these %1 items").arg(topics.size());
    if (UiPrompts::instance().message(this, QMessageBox::Question, QStringLiteral("Wrenfold"),
                                      QStringLiteral("Are you sure you want to delete ") + what + QStringLiteral("?"),
                                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        TWaitCursor wait;
        QStringList gone; // topics whose rows left the list and whose objects the store freed
        bool stored = true;
        {
            // Tens of thousands take seconds: the window is painted again at once where the question
            // stood, and while the topics are marked the status bar shows how far it has come, the
            // list (unchanged until they are all marked) painted with it.
            Progress->setValue(0);
            Progress->show();
            FProgressPainted.invalidate();
            ShowProgressAndRepaint(0, int(topics.size()));
            // One transaction: the project loses every chosen topic or none. After a failed statement
            // SQLite may already have rolled the transaction back, so nothing more is written then.
            TWFTransaction transaction(*DataFile->Database());
            stored = transaction.Active();
            std::vector<TWFTopic *> handled;
            if (stored) {
                int failed = 0;
                handled = DataFile->Topics()->MarkDeleted(topics, true, failed, [&](size_t done) {
                    ShowProgressAndRepaint(int(done), int(topics.size()));
                });
                stored = failed == 0;
            }
            if (stored)
                stored = transaction.Commit();
            for (const TWFTopic *topic : handled)
                gone << topic->Title();
            // The rows of every topic handed to the store go, whatever the outcome, and the store frees
            // their topics; both in one pass however many there are, with the list not painted between.
            BeginListUpdate();
            DeleteTopicRows(handled);
            DataFile->Topics()->Free(handled);
            EndListUpdate();
            Progress->hide();
        }
        RefilterTopics(2);
        if (!stored)
            UiPrompts::instance().message(
                this, QMessageBox::Warning, QStringLiteral("Wrenfold"),
                QStringLiteral("The topics could not be deleted; the project keeps all of them.") +
                    (gone.isEmpty() ? QString()
                                    : QStringLiteral("\nThese come back in the list when the project is opened "
                                                     "again:\n") +
                                          gone.join(QLatin1Char('\n'))),
                QMessageBox::Ok);
        return;
    }
    RefilterTopics(2);
}

void TfrmMain::actTopicsRandomExecute()
{
    // Drawn among the visible unfinished rows directly: the same chances as drawing among all visible
    // rows until an unfinished one comes up, and no endless loop when none is left.
    std::vector<QModelIndex> candidates;
    for (int r = 0; r < TopicsProxy->rowCount(); ++r) {
        const QModelIndex index = TopicsProxy->index(r, 0);
        TWFTopic *topic = TopicsModel->Row(TopicsProxy->mapToSource(index).row()).Topic;
        if (topic && topic->Status() != tsComplete)
            candidates.push_back(index);
    }
    if (candidates.empty())
        return;
    std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
    const QModelIndex chosen = candidates[pick(Random)];
    Topics->selectionModel()->clearSelection();
    Topics->selectionModel()->setCurrentIndex(chosen,
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    actTopicsEdit->trigger();
}

void TfrmMain::itmTopicsChangeStatusPopup()
{
    itmTopicsChangeStatus->clear();
    for (int s = tsNone; s <= tsComplete; ++s) {
        QAction *item = itmTopicsChangeStatus->addAction(TopicStatusNames[size_t(s)]);
        item->setData(s);
        if (s < int(StatusIcons.Images.size()))
            item->setIcon(QIcon(StatusIcons.Images[size_t(s)]));
        connect(item, &QAction::triggered, this, guard([this, s] { itmTopicsChangeStatusDoClick(s); }));
    }
}

void TfrmMain::itmTopicsChangeStatusDoClick(int Status)
{
    TWaitCursor wait;
    for (TWFTopic *topic : SelectedTopicsInOrder())
        topic->SetStatus(TTopicStatus(Status));
    FilterQuestion(RefilterTopics(1), QStringLiteral("There is currently a filter in place that hides these topics.  "
                                                     "Would you like to remove the filter?"));
    Topics->viewport()->update();
}

void TfrmMain::itmTopicsChangeCategoryPopup()
{
    itmTopicsChangeCategory->clear();
    if (!DataFile->IsOpen())
        return;
    TWFCategories *categories = DataFile->Categories();
    categories->SortByOrder();
    auto add = [this](const QString &caption, qint64 id) {
        QAction *item = itmTopicsChangeCategory->addAction(MenuText(caption));
        item->setData(id);
        connect(item, &QAction::triggered, this, guard([this, id] { itmTopicsChangeCategoryDoClick(id); }));
        return item;
    };
    for (int i = 0; i < categories->Count(); ++i) {
        TWFCategory *category = categories->GetCategory(i);
        QAction *item = add(category->Title(), category->ID);
        QPixmap icon(16, 16);
        icon.fill(Qt::transparent);
        {
            QPainter painter(&icon);
            category->DrawIcon(&painter, 0, 0);
        }
        item->setIcon(QIcon(icon));
        item->setFont(StyledFont(itmTopicsChangeCategory->font(), category->FontStyle()));
        item->setProperty(TColoredMenu::ItemColorProperty, TColorToQColor(category->FontColor()));
    }
    QAction *unfiled = add(QStringLiteral("Unfiled"), 0);
    unfiled->setIcon(QIcon(BlankIcon));
    unfiled->setProperty(TColoredMenu::ItemColorProperty, itmTopicsChangeCategory->palette().color(QPalette::Dark));
}

void TfrmMain::itmTopicsChangeCategoryDoClick(qint64 ID)
{
    TWaitCursor wait;
    TWFCategory *category = ID == 0 ? nullptr : DataFile->Categories()->FindByID(ID);
    for (TWFTopic *topic : SelectedTopicsInOrder())
        topic->SetCategory(category);
    FilterQuestion(RefilterTopics(1), QStringLiteral("There is currently a filter in place that hides these topics.  "
                                                     "Would you like to remove the filter?"));
    Topics->viewport()->update();
}
