// The topic editor's Insert File command.
#include "workspace/editor/Editor.h"

#include "workspace/editor/EditorInsert.h"
#include "workspace/editor/RichEdit.h"

#include <QTextCursor>

void TfrmEditor::actInsertFileExecute()
{
    // The insert works on a copy of Compose's cursor, which is handed back only when something
    // went in.
    QTextCursor cursor = Compose->textCursor();
    if (InsertFileCommand(*Composer, cursor, this)) {
        Compose->setTextCursor(cursor);
        Compose->ensureCursorVisible();
    }
    // This runs even after a cancel or a failed insert.
    ScheduleUpdate();
}
