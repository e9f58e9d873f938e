// The main window's publishing command.
#include "workspace/main/Main.h"

#include "workspace/print/Publisher.h"

void TfrmMain::actToolsPublisherExecute()
{
    ShowPublisher(DataFile, this, this);
}
