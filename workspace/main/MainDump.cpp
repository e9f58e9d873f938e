// The main window's hidden commands that dump a topic's document to a file and read it back, the
// records of the list export, and the steps that follow an import or a change of the project options.

#include "workspace/main/Main.h"

#include "store/DataFile.h"
#include "store/Errors.h"
#include "store/Topics.h"
#include "store/XmlFile.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/FreeMemory.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/app/WaitCursor.h"
#include "workspace/main/ExportRecords.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTreeView>

#include <pugixml.hpp>

namespace {

void messageBox(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    UiPrompts::instance().message(parent, icon, QStringLiteral("Wrenfold"), text, QMessageBox::Ok);
}

// Whether bytes read as a topic document: XML within the reader's caps whose root is "wfxml".
bool isTopicDocument(const QByteArray &bytes)
{
    try {
        pugi::xml_document doc;
        XmlLoad(doc, bytes);
        const pugi::xml_node root = doc.document_element();
        return root && QString::fromUtf8(root.name()).compare(QLatin1String("wfxml"), Qt::CaseInsensitive) == 0;
    } catch (const EWFError &) {
        return false;
    }
}
} // namespace

QString TfrmMain::TopicDumpFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/TopicDump.xml");
}

void TfrmMain::actTopicDumpToFileExecute()
{
    const TWFTopic *topic = FocusedTopic();
    if (!topic)
        return;
    const QString name = TopicDumpFileName();
    TWaitCursor wait;
    QDir().mkpath(QFileInfo(name).absolutePath());
    std::unique_ptr<QFile> file = topic->DumpDocument(name);
    file->close();
}

void TfrmMain::actTopicGetFromDumpExecute()
{
    TWFTopic *topic = FocusedTopic();
    if (!topic)
        return;
    const QString name = TopicDumpFileName();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        messageBox(this, QMessageBox::Warning,
                   QStringLiteral("%1 could not be opened.").arg(QDir::toNativeSeparators(name)));
        return;
    }
    // The whole file is read only when it may be a document the store keeps.
    if (file.size() > TWFTopic::MaxDocumentSize) {
        messageBox(this, QMessageBox::Warning,
                   QStringLiteral("%1 is too large to be a topic's text.").arg(QDir::toNativeSeparators(name)));
        return;
    }
    QByteArray bytes;
    {
        TWaitCursor wait;
        bytes = file.read(TWFTopic::MaxDocumentSize + 1);
    }
    if (bytes.size() > TWFTopic::MaxDocumentSize || !isTopicDocument(bytes)) {
        messageBox(this, QMessageBox::Warning,
                   QStringLiteral("%1 does not hold a topic's text; nothing was changed.")
                       .arg(QDir::toNativeSeparators(name)));
        return;
    }
    if (UiPrompts::instance().message(this, QMessageBox::Question, QStringLiteral("Wrenfold"),
                                      QStringLiteral("Replace the text of \"%1\" with the text in %2?")
                                          .arg(topic->Title(), QDir::toNativeSeparators(name)),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    TWaitCursor wait;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    topic->LoadDump(&buffer);
    Topics->viewport()->update();
}

std::vector<QStringList> TfrmMain::ExportRecords() const
{
    std::vector<const TWFTopic *> rows;
    VisitVisibleRows([&](TWFTopic *topic) {
        rows.push_back(topic);
        return true;
    });
    return TopicExportRecords(History->Current(), rows, TopicsModel->AgeContext());
}

void TfrmMain::FinishImport()
{
    ApplySort();
    FilterQuestion(RefilterTopics(1), QStringLiteral("There is currently a filter in place that hides some of the "
                                                     "imported topics.  Would you like to remove the filter?"));
    Topics->selectionModel()->clearSelection();
    UpdateStatusText();
    ReleaseFreedMemory();
}

void TfrmMain::ProjectOptionsChanged()
{
    SetupTimeline();
    // Timeline counts, the age filter and the Age column follow the dates just set.
    RefilterTopics(2);
    Topics->viewport()->update();
}
