#pragma once
// Every DATE text of the GEDCOM files the tests hold, gathered from where they live: the files the
// generators write (common/GenealogyFiles.h), the GEDCOM lines written out in the test sources and the
// fuzzing seeds ("2 DATE ..."), the fuzzing seed files, and the date values of the GEDCOM reader's own
// tables. A test that reads them all sees a new fixture's dates without being told of it.

#include "common/GenealogyFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <set>

namespace gedcomdates {

// The tests' source folder: the parent of the fixtures folder every suite is told of.
inline QString testSources() { return QFileInfo(QStringLiteral(WRENFOLD_FIXTURES)).absolutePath(); }

inline void fromGedcomFile(const QByteArray &bytes, std::set<QString> &texts)
{
    static const QRegularExpression line(QStringLiteral("^\\s*\\d+\\s+DATE\\s+(.*?)\\s*$"),
                                         QRegularExpression::MultilineOption);
    const QString text = QString::fromUtf8(bytes).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (QRegularExpressionMatchIterator it = line.globalMatch(text); it.hasNext();)
        texts.insert(it.next().captured(1));
}

inline std::set<QString> fixtureDateTexts()
{
    std::set<QString> texts;
    // The generated files.
    genfiles::TreeOptions plain, rich;
    plain.Individuals = rich.Individuals = 400;
    rich.Rich = true;
    fromGedcomFile(genfiles::GeneratedGedcom(plain), texts);
    fromGedcomFile(genfiles::GeneratedGedcom(rich), texts);
    fromGedcomFile(genfiles::GeneratedGedcom(genfiles::BenchTree(400)), texts);
    fromGedcomFile(genfiles::AccentedGedcomUtf8(8192), texts);
    fromGedcomFile(genfiles::GedcomFamilyLine(120), texts);

    const QDir sources(testSources());
    // GEDCOM lines inside the string literals of the test sources: "...\n2 DATE 5 MAY 1850\n...".
    static const QRegularExpression literalLine(QStringLiteral("\\d DATE ([^\"\\\\\\n]*)"));
    // The first value of each row of the GEDCOM reader's tables: the date values they read.
    static const QRegularExpression tableRow(QStringLiteral("^\\s*\\{u?\"([^\"\\\\]*)\""),
                                             QRegularExpression::MultilineOption);
    QDirIterator it(sources.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (QRegularExpressionMatchIterator m = literalLine.globalMatch(text); m.hasNext();)
            texts.insert(m.next().captured(1).trimmed());
        if (QFileInfo(path).fileName().startsWith(QLatin1String("Gedcom")))
            for (QRegularExpressionMatchIterator m = tableRow.globalMatch(text); m.hasNext();)
                texts.insert(m.next().captured(1));
    }
    // The fuzzing seeds of the GEDCOM readers.
    for (const char *folder : {"fuzz/seeds/gedcom_read", "fuzz/seeds/gedcom_charset"}) {
        QDirIterator seeds(sources.filePath(QLatin1String(folder)), QDir::Files);
        while (seeds.hasNext()) {
            QFile file(seeds.next());
            if (file.open(QIODevice::ReadOnly))
                fromGedcomFile(file.readAll(), texts);
        }
    }
    texts.erase(QString());
    return texts;
}

} // namespace gedcomdates
