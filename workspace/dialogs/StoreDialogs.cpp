/*
 * Answers the backup chooser's save-file, warning and busy requests through the program's prompt
 * service, with the widget given at construction as parent. It also routes the topic document
 * reader's default messages to a critical message box over whichever window is active when one
 * arrives.
 */
#include "workspace/dialogs/StoreDialogs.h"

#include "store/WFXml.h"
#include "workspace/app/UiPrompts.h"

#include <QApplication>

QString TUiBackupChooser::chooseSaveFile(const TSaveFileRequest &request)
{
    return UiPrompts::instance().saveFileName(m_parent, request.Title, request.FileName, request.Filter);
}

void TUiBackupChooser::warning(const QString &text)
{
    UiPrompts::instance().message(m_parent, QMessageBox::Warning, QApplication::applicationName(), text,
                                  QMessageBox::Ok);
}

void TUiBackupChooser::busy(bool on)
{
    // The override cursor is a stack, so each busy(true) must be matched by one busy(false) or the
    // wait cursor stays.
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void InstallDocumentMessageHandler()
{
    TWFXml::setDefaultMessageHandler([](const QString &message) {
        UiPrompts::instance().message(QApplication::activeWindow(), QMessageBox::Critical,
                                      QApplication::applicationName(), message, QMessageBox::Ok);
    });
}
