#pragma once
// Small GEDCOM files for the GEDCOM fuzz targets, one per character set the reader tells apart, each with
// the lines the reader acts on: people, a family, events with dates of every kind, places, notes with
// CONC and CONT, a shared NOTE record.

#include "FuzzSupport.h"

#include <QString>
#include <QStringEncoder>

inline QByteArray GedcomSeedText(const QByteArray &charName)
{
    return "0 HEAD\n1 SOUR FUZZ\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR " + charName +
           "\n0 @I1@ INDI\n1 NAME Ren\xC3\xA9" "e /Dupr\xC3\xA9" "e/\n1 SEX F\n1 BIRT\n2 DATE ABT 12 MAR 1750/51\n"
           "2 PLAC Lyon, Rh\xC3\xB4ne, France\n1 DEAT\n2 DATE BET 0045 AND 2800\n1 BAPL\n2 TEMP SLAKE\n"
           "1 OCCU Weaver\n2 NOTE Kept a \n3 CONC diary.\n3 CONT Second line.\n1 FAMS @F1@\n1 NOTE @N1@\n"
           "0 @I2@ INDI\n1 NAME John /Smith/\n1 SEX M\n1 BIRT\n2 DATE FROM 44 B.C. TO 2800\n1 FAMS @F1@\n"
           "0 @I3@ INDI\n1 NAME Ann /Smith/\n1 BIRT\n2 DATE @#DJULIAN@ 1 JAN 1700\n1 CHR\n2 DATE INT 1701 (about)\n"
           "1 EVEN\n2 TYPE Emigration\n2 DATE AFT 1720\n1 FAMC @F1@\n"
           "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n1 CHIL @I3@\n1 MARR\n2 DATE 5 JUN 1745\n2 PLAC Paris\n"
           "0 @N1@ NOTE Shared note\n1 CONT with two lines\n0 TRLR\n";
}

// The same file in UTF-8 (plain and with a byte-order mark), UTF-16 both ways (with and without mark),
// ANSEL (acute accent E2 before its letter), IBM PC and ANSI.
inline void AddGedcomSeeds(TFuzzSeedList &out)
{
    const QByteArray utf8 = GedcomSeedText("UTF-8");
    out.push_back({QStringLiteral("utf8.ged"), utf8});
    out.push_back({QStringLiteral("utf8-bom.ged"), "\xEF\xBB\xBF" + utf8});
    const QString unicode = QString::fromUtf8(GedcomSeedText("UNICODE"));
    QStringEncoder le(QStringEncoder::Utf16LE), be(QStringEncoder::Utf16BE);
    const QByteArray utf16le = le.encode(unicode), utf16be = be.encode(unicode);
    out.push_back({QStringLiteral("utf16le-bom.ged"), "\xFF\xFE" + utf16le});
    out.push_back({QStringLiteral("utf16be-bom.ged"), "\xFE\xFF" + utf16be});
    out.push_back({QStringLiteral("utf16le.ged"), utf16le});
    QByteArray ansel = GedcomSeedText("ANSEL");
    ansel.replace("Ren\xC3\xA9" "e", "Ren\xE2" "ee").replace("Dupr\xC3\xA9" "e", "Dupr\xE2" "ee")
        .replace("Rh\xC3\xB4ne", "Rh\xE3one");
    out.push_back({QStringLiteral("ansel.ged"), ansel});
    QByteArray ibm = GedcomSeedText("IBMPC");
    ibm.replace("\xC3\xA9", "\x82").replace("\xC3\xB4", "\x93");
    out.push_back({QStringLiteral("ibmpc.ged"), ibm});
    QByteArray ansi = GedcomSeedText("ANSI");
    ansi.replace("\xC3\xA9", "\xE9").replace("\xC3\xB4", "\xF4");
    out.push_back({QStringLiteral("ansi.ged"), ansi});
}
