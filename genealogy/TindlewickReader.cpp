/*
 * Picks one of the two Tindlewick readers by the file's extension and passes the whole read to it
 * on the same Database, returning its result; registration offers both extensions under one entry.
 */
#include "genealogy/TindlewickReader.h"

#include "genealogy/Tindlewick3Reader.h"
#include "genealogy/Tindlewick4Reader.h"
#include "store/TextCompare.h"

#include <QFileInfo>

#include <memory>

bool TTindlewickReader::Read(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // The extension keeps its dot ("tree.twg" gives ".twg"); a name without a dot gives an empty
    // one, which goes to the SQLite reader.
    const QStringView extension = dot < 0 ? QStringView() : QStringView(name).mid(dot);
    std::unique_ptr<TGenReader> reader;
    if (SameText(extension, u".twg"))
        reader = std::make_unique<TTindlewick3Reader>(Database);
    else
        reader = std::make_unique<TTindlewick4Reader>(Database);
    return reader->Read(fileName);
}

void RegisterTindlewickReader()
{
    RegisterGenReader(QStringLiteral("Tindlewick"), QStringLiteral("Tindlewick Files"), QStringLiteral("twgc"),
                      QStringLiteral("*.twgc;*.twg"), QString(), GenReaderClass<TTindlewickReader>());
}
