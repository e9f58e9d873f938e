#pragma once
// The project store has no widgets; these are the program's answers to what it asks of the user:
// the save dialogs and warnings of backup and restore, and the messages about damaged pictures in
// topic documents.

#include "store/Backup.h"

class QWidget;

// Backup and restore through the program's prompts, with the hourglass cursor while working.
class TUiBackupChooser : public TBackupChooser
{
public:
    explicit TUiBackupChooser(QWidget *parent = nullptr) : m_parent(parent) {}
    QString chooseSaveFile(const TSaveFileRequest &request) override;
    void warning(const QString &text) override;
    void busy(bool on) override;

private:
    QWidget *m_parent;
};

// Makes the topic document reader show its picture messages in a message box.
void InstallDocumentMessageHandler();
