/*
 * Builds GEDCOM text in memory for the tests: a generated family tree, a file of accented names
 * with its ANSEL rendering, and a single line of generations. Each generator writes a header, then
 * its records, then the 0 TRLR trailer, using num for every number it prints. Names, places and
 * dates are chosen by taking the person's or family's index modulo a set size, so values repeat
 * across records.
 */
#include "common/GenealogyFiles.h"

#include <QHash>
#include <QString>

namespace genfiles {

namespace {

QByteArray num(int n)
{
    return QByteArray::number(n);
}

} // namespace

QByteArray GeneratedGedcom(const TreeOptions &o)
{
    const int individuals = o.Individuals;
    QByteArray out = o.Rich ? QByteArray("0 HEAD\n1 SOUR BENCH\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n")
                            : QByteArray("0 HEAD\n1 CHAR UTF-8\n");
    // A size hint only, a rough guess of bytes per person; the text may grow past it.
    out.reserve(qsizetype(individuals) * (o.Rich ? 220 : 200));
    // A place from the sets: town, county and, in rich files, state and country.
    const auto place = [&](int n) {
        // Towns and Counties, like GivenNames and Surnames below, are used as moduli and must be
        // above zero.
        const int town = n % o.Towns;
        QByteArray p = "Town" + num(town) + ", County" + num(town % o.Counties);
        return o.Rich ? p + ", State" + num(town % 50) + ", USA" : p + ", State";
    };
    // One family for every three people, rounded down: 1000 people give 333 families.
    const int families = individuals / 3;
    for (int i = 1; i <= individuals; ++i) {
        const QByteArray n = num(i);
        out += "0 @I" + n + "@ INDI\n1 NAME Given" + num(i % o.GivenNames);
        if (o.MiddleNames > 0)
            out += " Middle" + num(i % o.MiddleNames);
        out += " /Surname" + num(i % o.Surnames) + "/\n1 SEX " + (i % 2 ? "M" : "F") + "\n1 BIRT\n2 DATE " +
               num(1 + i % 28) + " MAR " + num(1700 + i % 300) + "\n2 PLAC " + place(i) + "\n";
        if (o.Rich)
            out += "2 SOUR @S1@\n3 PAGE p. " + n + "\n";
        if (i % 2 == 0) {
            out += "1 DEAT\n2 DATE ABT " + num(1760 + i % 300) + "\n";
            if (o.Rich)
                out += "2 PLAC " + place(i % 1000) + "\n";
        }
        if (o.Rich && i % 10 == 0)
            out += "1 OCCU Farmer\n2 NOTE Worked the land near the river for many years, and kept \n3 CONC a "
                   "diary of the weather.\n3 CONT It survives.\n";
        // Persons i and i+1 (i odd) are the spouses of family (i-1)/2+1, so I1 and I2 form F1 and
        // I3 and I4 form F2. The child family lags by families/2: with 333 families that offset is
        // 166, so I335 and I336 are children of F1 and everyone before I335 has no parents.
        const int fams = (i - 1) / 2 + 1, famc = (i - 1) / 2 - families / 2;
        // Only the first 2×families people marry, I1 to I666 for 1000 people.
        if (fams <= families)
            out += "1 FAMS @F" + num(fams) + "@\n";
        if (famc >= 1 && famc <= families)
            out += "1 FAMC @F" + num(famc) + "@\n";
        if (o.Rich)
            out += "1 CHAN\n2 DATE 1 JAN 2020\n";
    }
    for (int f = 1; f <= families; ++f) {
        out += "0 @F" + num(f) + "@ FAM\n1 HUSB @I" + num(2 * f - 1) + "@\n1 WIFE @I" + num(2 * f) + "@\n";
        if (o.Rich) {
            for (int c = 0; c < 2; ++c) {
                // Rich files also list up to two children in each family, skipping any index past
                // the last person.
                const int child = 2 * (f + families / 2) - 1 + c;
                if (child <= individuals)
                    out += "1 CHIL @I" + num(child) + "@\n";
            }
            out += "1 MARR\n2 DATE BET 1720 AND " + num(1720 + f % 300) + "\n2 PLAC " + place(f) + "\n";
        } else {
            out += "1 MARR\n2 DATE " + num(1720 + f % 300) + "\n";
        }
    }
    if (o.Rich)
        out += "0 @S1@ SOUR\n1 TITL Parish registers\n";
    out += "0 TRLR\n";
    return out;
}

TreeOptions BenchTree(int individuals)
{
    TreeOptions o;
    o.Individuals = individuals;
    o.GivenNames = 700;
    o.MiddleNames = 37;
    o.Surnames = 5000;
    o.Towns = 3000;
    o.Counties = 200;
    o.Rich = true;
    return o;
}

QByteArray AccentedGedcomUtf8(qsizetype bytes)
{
    // The index is taken modulo each array's length (8, 7 and 4 below), so every entry is used.
    static const char16_t *const given[] = {u"Renée", u"Zoë", u"François", u"José", u"Åsa", u"Hélène", u"Jürgen", u"Inés"};
    static const char16_t *const surnames[] = {u"Duprée", u"Brontë", u"Müller", u"Niño", u"Ångström", u"Lefèvre", u"Côté"};
    static const char16_t *const places[] = {u"Québec, Canada", u"Montréal, Québec", u"Zürich, Schweiz", u"Málaga, España"};
    QString text = QStringLiteral("0 HEAD\n1 SOUR BENCH\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n");
    text.reserve(bytes);
    // The loop compares QString length, counted in UTF-16 units, with bytes, so the UTF-8 result
    // runs longer than bytes, because accented letters take two bytes each.
    for (int i = 1; text.size() < bytes; ++i) {
        const QString n = QString::number(i);
        text += QStringLiteral("0 @I") + n + QStringLiteral("@ INDI\n1 NAME ") + QString::fromUtf16(given[i % 8]) +
                QStringLiteral(" /") + QString::fromUtf16(surnames[i % 7]) + QStringLiteral("/\n1 SEX ") +
                (i % 2 ? QStringLiteral("M") : QStringLiteral("F")) + QStringLiteral("\n1 BIRT\n2 DATE ") +
                QString::number(1 + i % 28) + QStringLiteral(" MAR ") + QString::number(1700 + i % 300) +
                QStringLiteral("\n2 PLAC ") + QString::fromUtf16(places[i % 4]) + QStringLiteral("\n");
        if (i % 4 == 0)
            text += QStringLiteral("1 OCCU Élève à l'école\n2 NOTE Née près de la rivière, élevée à Québec.\n");
    }
    text += QStringLiteral("0 TRLR\n");
    return text.toUtf8();
}

QByteArray GedcomUtf8ToAnsel(const QByteArray &utf8)
{
    // Combining marks mapped to their single ANSEL bytes; a mark not listed here becomes '?'.
    static const QHash<char16_t, char> marks = {{0x0300, char(0xE1)}, {0x0301, char(0xE2)}, {0x0302, char(0xE3)},
                                                {0x0303, char(0xE4)}, {0x0308, char(0xE8)}, {0x030A, char(0xEA)},
                                                {0x0327, char(0xF0)}};
    QByteArray out;
    out.reserve(utf8.size());
    // The header is renamed before conversion so the result declares its own encoding.
    const QString text = QString::fromUtf8(utf8).replace(QStringLiteral("CHAR UTF-8"), QStringLiteral("CHAR ANSEL"));
    for (const QChar c : text) {
        // ASCII characters pass through unchanged as single bytes.
        if (c.unicode() < 0x80) {
            out += char(c.unicode());
            continue;
        }
        // Canonical decomposition splits a letter into its base and marks; the marks are written
        // before the base, so é (e plus U+0301) becomes the mapped mark byte followed by 'e'.
        const QString d = QString(c).normalized(QString::NormalizationForm_D);
        for (qsizetype k = 1; k < d.size(); ++k)
            out += marks.value(d[k].unicode(), '?');
        // A base that stays outside ASCII after decomposition has no ANSEL form here and is
        // written as '?'.
        out += d[0].unicode() < 0x80 ? char(d[0].unicode()) : '?';
    }
    return out;
}

QByteArray GedcomFamilyLine(int generations)
{
    QByteArray text = "0 HEAD\n1 CHAR UTF-8\n";
    text.reserve(qsizetype(generations) * 110);
    // Each person I{i} is the husband of F{i} and, from I2 on, a child of F{i-1}. Birth years rise
    // by one per generation until i%1000 wraps back to 0.
    for (int i = 1; i <= generations; ++i) {
        const QByteArray n = num(i);
        text += "0 @I" + n + "@ INDI\n1 NAME G" + n + " /Line/\n1 SEX M\n1 BIRT\n2 DATE " + num(1000 + i % 1000) +
                "\n1 FAMS @F" + n + "@\n";
        if (i > 1)
            text += "1 FAMC @F" + num(i - 1) + "@\n";
        text += "0 @F" + n + "@ FAM\n1 HUSB @I" + n + "@\n";
    }
    text += "0 TRLR\n";
    return text;
}

} // namespace genfiles
