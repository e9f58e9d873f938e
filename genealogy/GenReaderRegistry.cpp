#include "genealogy/GenReaderRegistry.h"

#include "genealogy/FTMReader.h"
#include "genealogy/GedcomReader.h"
#include "genealogy/LegacyReader.h"
#include "genealogy/PAFReader.h"
#include "genealogy/TindlewickReader.h"

void RegisterBuiltInGenReaders()
{
    // The registry lives on the UI thread, like everything that lists it.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterGedcomReader();
    RegisterTindlewickReader();
    RegisterPAFReader();
    RegisterLegacyReader();
    RegisterFTMReader();
}
