#pragma once
// The one registered reader of Tindlewick files: ".twg" picks the older DBF file set, anything else
// the SQLite database.

#include "genealogy/GenDB.h"

class TTindlewickReader : public TGenReader
{
public:
    using TGenReader::TGenReader;
    bool Read(const QString &fileName) override;
};

// Registers the reader under "Tindlewick".
void RegisterTindlewickReader();
