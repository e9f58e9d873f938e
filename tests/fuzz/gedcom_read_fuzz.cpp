// A whole GEDCOM file read into the genealogy model, as the import wizard opens it.

#include "FuzzAppInit.h"
#include "GedcomSeeds.h"

#include "genealogy/GedcomReader.h"

static TFuzzSeeds seeds(AddGedcomSeeds);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = FuzzScratchPath(QStringLiteral("input.ged"));
    if (!FuzzWriteFile(path, FuzzBytes(data, size)))
        return 0;
    TGenDatabase db;
    db.OnError = [](TGenDatabase *, const QString &) {};
    (void)db.Open(path, GenReaderClass<TGedcomReader>());
    // What the wizard reads back from every person.
    for (int i = 0; i < db.Individuals.Count(); ++i) {
        const TGenIndiv *p = db.Individuals.Items(i);
        (void)p->GetGivenNames();
        (void)p->GetSurname();
        for (int j = 0; j < p->Events.Count(); ++j) {
            (void)p->Events.Items(j)->GetPlaceName();
            (void)p->Events.Items(j)->GetNote();
        }
    }
    return 0;
}
