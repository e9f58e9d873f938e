#include "genealogy/Gedcom551.h"

#include "genealogy/Gedcom551Charset.h"
#include "store/CompareText.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <array>
#include <utility>

const char *const GedcomTags[GedcomTagCount] = {
    "",     "ABBR", "ADDR", "ADOP", "ADR1", "ADR2", "AFN",  "AGE",  "AGNC", "ALIA", "ANCE", "ANCI",
    "ANUL", "ASSO", "AUTH", "BAPL", "BAPM", "BARM", "BASM", "BIRT", "BLES", "BURI", "CALN", "CAST",
    "CAUS", "CENS", "CHAN", "CHAR", "CHIL", "CHR",  "CHRA", "CITY", "CONC", "CONF", "CONL", "CONT",
    "COPR", "CORP", "CREM", "CTRY", "DATA", "DATE", "DEAT", "DESC", "DESI", "DEST", "DIV",  "DIVF",
    "DSCR", "EDUC", "EMAI", "EMIG", "ENDL", "ENGA", "EVEN", "FACT", "FAM",  "FAMC", "FAMF", "FAMS",
    "FAX",  "FCOM", "FILE", "FONE", "FORM", "GEDC", "GIVN", "GRAD", "HEAD", "HUSB", "IDNO", "IMMI",
    "INDI", "LANG", "LATI", "LEGA", "LONG", "MAP",  "MARB", "MARC", "MARL", "MARR", "MARS", "MEDI",
    "NAME", "NATI", "NATU", "NCHI", "NICK", "NMR",  "NOTE", "NPFX", "NSFX", "OBJE", "OCCU", "ORDI",
    "ORDN", "PAGE", "PEDI", "PHON", "PLAC", "POST", "PROB", "PROP", "PUBL", "QUAY", "REFN", "RELA",
    "RELI", "REPO", "RESI", "RESN", "RETI", "RFN",  "RIN",  "ROLE", "ROMN", "SEX",  "SLGC", "SLGS",
    "SOUR", "SPFX", "SSN",  "STAE", "STAT", "SUBM", "SUBN", "SURN", "TEMP", "TEXT", "TIME", "TITL",
    "TRLR", "TYPE", "VERS", "WIFE", "WILL", "WWW",
};

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
// Blanks, control characters and a stray byte-order mark surround a line without belonging to it.
bool isTrimmed(QChar c) { return c.unicode() <= 32 || c.unicode() == 0xFEFF; }

constexpr int MaxLevel = 1000000;

// Reads the level digits at pos; pos moves past them.
int readLevel(QStringView line, qsizetype &pos)
{
    int level = 0;
    while (pos < line.size() && isDigit(line[pos])) {
        level = std::min(level * 10 + (line[pos].unicode() - '0'), MaxLevel);
        ++pos;
    }
    return level;
}

QStringView trimLeft(QStringView s)
{
    qsizetype b = 0;
    while (b < s.size() && isTrimmed(s[b]))
        ++b;
    return s.sliced(b);
}

QStringView trimBoth(QStringView s)
{
    s = trimLeft(s);
    qsizetype e = s.size();
    while (e > 0 && isTrimmed(s[e - 1]))
        --e;
    return s.first(e);
}

QString unescapeAt(QStringView s)
{
    QString text = s.toString();
    if (text.contains(QLatin1String("@@")))
        text.replace(QLatin1String("@@"), QLatin1String("@"));
    return text;
}

} // namespace

namespace {

// CompareText of a table entry (upper-case ASCII) and a tag as read.
int compareTag(const char *entry, QStringView tag)
{
    qsizetype i = 0;
    for (; entry[i] && i < tag.size(); ++i) {
        const char16_t a = char16_t(entry[i]), b = AsciiUpper(tag[i].unicode());
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (!entry[i] && i == tag.size())
        return 0;
    return entry[i] ? 1 : -1;
}

} // namespace

uint8_t GedcomTagIndex(const char *tag) { return GedcomTagIndex(QString::fromLatin1(tag)); }

uint8_t GedcomTagIndex(QStringView tag)
{
    if (tag.isEmpty() || tag.size() > 4)
        return 0; // every tag of the table has 3 or 4 letters
    int low = 1, high = GedcomTagCount - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int c = compareTag(GedcomTags[middle], tag);
        if (c == 0)
            return uint8_t(middle);
        if (c < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return 0;
}

TGedcomTagSet::TGedcomTagSet(std::initializer_list<const char *> tags)
{
    for (const char *tag : tags)
        FBits.set(GedcomTagIndex(tag));
    FBits.reset(0);
}

TGedcomTagSet TGedcomTagSet::operator+(const TGedcomTagSet &other) const
{
    TGedcomTagSet result;
    result.FBits = FBits | other.FBits;
    return result;
}

// ---------------------------------------------------------------------------------------------------

int TGedcomList::Add(TGedcomItem *item)
{
    Sorted = false;
    FItems.push_back(item);
    return int(FItems.size()) - 1;
}

void TGedcomList::Sort()
{
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TGedcomItem *a, const TGedcomItem *b) { return CompareText(a->XRef(), b->XRef()) < 0; });
    Sorted = true;
}

int TGedcomList::IndexOfXRef(QStringView xref)
{
    if (FItems.empty())
        return -1;
    if (!Sorted)
        Sort();
    int low = 0, high = Count() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int c = CompareText(FItems[size_t(middle)]->XRef(), xref);
        if (c == 0)
            return middle;
        if (c < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

TGedcomItem *TGedcomList::FindByXRef(QStringView xref)
{
    const int index = IndexOfXRef(xref);
    return index < 0 ? nullptr : FItems[size_t(index)];
}

void TGedcomItem::Add(TGedcomItem *item)
{
    item->Parent = this;
    item->FNext = nullptr;
    if (FLast)
        FLast->FNext = item;
    else
        FFirst = item;
    FLast = item;
    ++FCount;
}

TGedcomItem *TGedcomItem::Items(int index) const
{
    TGedcomItem *item = FFirst;
    while (item && index-- > 0)
        item = item->FNext;
    return item;
}

int TGedcomItem::ParseLine(QStringView line)
{
    Tag = 0;
    FXRef = FRaw = nullptr;
    FXRefLen = FRawLen = 0;
    line = trimLeft(line);
    qsizetype pos = 0;
    if (line.isEmpty() || !isDigit(line[0]))
        return -1;
    const int level = readLevel(line, pos);
    // Writers differ in the blanks between fields (several blanks, tabs); any run of them delimits.
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    if (pos < line.size() && line[pos] == QLatin1Char('@')) {
        const qsizetype start = ++pos;
        while (pos < line.size() && line[pos] != QLatin1Char('@'))
            ++pos;
        FXRef = line.data() + start;
        FXRefLen = int32_t(pos - start);
        if (pos < line.size())
            ++pos;
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
    }
    const qsizetype tagStart = pos;
    while (pos < line.size() && !isBlank(line[pos]))
        ++pos;
    Tag = GedcomTagIndex(line.sliced(tagStart, pos - tagStart));
    // One delimiter separates the tag from its value; any further blank belongs to the value.
    if (pos + 1 < line.size()) {
        FRaw = line.data() + pos + 1;
        FRawLen = int32_t(std::min<qsizetype>(line.size() - pos - 1, INT32_MAX));
    }
    return level;
}

const QString &TGedcomItem::GetTagName() const
{
    static const auto names = [] {
        std::array<QString, GedcomTagCount> n;
        for (int i = 0; i < GedcomTagCount; ++i)
            n[size_t(i)] = QString::fromLatin1(GedcomTags[i]);
        return n;
    }();
    return names[Tag];
}

QStringView TGedcomItem::trimmedValue() const { return trimBoth(raw()); }

QStringView TGedcomItem::Pointer() const
{
    const QStringView v = trimmedValue();
    // "@@" and "@#" open an escaped "@" and a calendar escape, never a pointer.
    if (v.size() >= 3 && v.front() == QLatin1Char('@') && v.back() == QLatin1Char('@') && v[1] != QLatin1Char('@')
        && v[1] != QLatin1Char('#'))
        return v.sliced(1, v.size() - 2);
    return {};
}

QString TGedcomItem::Value() const
{
    if (!Pointer().isEmpty())
        return QString();
    return unescapeAt(trimmedValue());
}

QString TGedcomItem::RawValue() const
{
    // Only the line-end controls are dropped: blanks at either end are part of continued text.
    const QStringView r = raw();
    qsizetype e = r.size();
    while (e > 0 && r[e - 1].unicode() < 32)
        --e;
    return unescapeAt(r.first(e));
}

TGedcomItem *TGedcomItem::FindChildIn(const TGedcomTagSet &tags) const
{
    for (TGedcomItem *child = FFirst; child; child = child->FNext)
        if (tags.contains(child->Tag))
            return child;
    return nullptr;
}

TGedcomItem *TGedcomItem::FindChild(uint8_t tag) const
{
    for (TGedcomItem *child = FFirst; child; child = child->FNext)
        if (child->Tag == tag)
            return child;
    return nullptr;
}

TGedcomList TGedcomItem::ChildrenIn(const TGedcomTagSet &tags) const
{
    TGedcomList list;
    for (TGedcomItem *child = FFirst; child; child = child->FNext)
        if (tags.contains(child->Tag))
            list.Add(child);
    return list;
}

TGedcomList TGedcomItem::ChildrenWithTag(uint8_t tag) const
{
    TGedcomList list;
    for (TGedcomItem *child = FFirst; child; child = child->FNext)
        if (child->Tag == tag)
            list.Add(child);
    return list;
}

// ---------------------------------------------------------------------------------------------------

int GedcomLineLevel(QStringView line)
{
    line = trimLeft(line);
    qsizetype pos = 0;
    return readLevel(line, pos);
}

void TGedcomFile::Clear()
{
    Header = Trailer = nullptr;
    for (TGedcomList *list : {&INDI, &FAM, &OBJE, &NOTE, &REPO, &SOUR, &SUBM}) {
        list->Clear();
        list->Sorted = false;
    }
    FChunks.clear();
    FChunkUsed = 0;
    FTexts.clear();
    LinesRead = LinesKept = 0;
}

TGedcomItem *TGedcomFile::newItem(TGedcomItem *parent)
{
    constexpr size_t chunkSize = 4096;
    if (FChunks.empty() || FChunkUsed == chunkSize) {
        FChunks.push_back(std::unique_ptr<TGedcomItem[]>(new TGedcomItem[chunkSize]));
        FChunkUsed = 0;
    }
    TGedcomItem *item = &FChunks.back()[FChunkUsed++];
    item->File = this;
    item->Parent = parent;
    return item;
}

void TGedcomFile::LoadFromText(QString text, const TGedcomTagSet &tags)
{
    static const uint8_t tagHEAD = GedcomTagIndex(u"HEAD"), tagTRLR = GedcomTagIndex(u"TRLR"),
                         tagINDI = GedcomTagIndex(u"INDI"), tagFAM = GedcomTagIndex(u"FAM"),
                         tagOBJE = GedcomTagIndex(u"OBJE"), tagNOTE = GedcomTagIndex(u"NOTE"),
                         tagREPO = GedcomTagIndex(u"REPO"), tagSOUR = GedcomTagIndex(u"SOUR"),
                         tagSUBM = GedcomTagIndex(u"SUBM");
    FTexts.push_back(std::move(text));
    const QStringView all(FTexts.back());
    const qsizetype n = all.size();

    // The chain of kept lines that can still take subordinates: each entry's level and item. A new
    // line's parent is the nearest entry of a lower level, whatever the gaps between levels.
    std::vector<std::pair<int, TGedcomItem *>> chain;
    int skipLevel = -1; // while >= 0, lines deeper than this belong to a dropped line
    TGedcomItem line(this, nullptr);

    qsizetype pos = 0;
    while (pos < n) {
        qsizetype eol = pos;
        while (eol < n && all[eol] != QLatin1Char('\r') && all[eol] != QLatin1Char('\n'))
            ++eol;
        const QStringView raw = all.sliced(pos, eol - pos);
        pos = eol;
        if (pos < n) // CR LF is one line end; a lone CR or LF is one too
            pos += (all[pos] == QLatin1Char('\r') && pos + 1 < n && all[pos + 1] == QLatin1Char('\n')) ? 2 : 1;

        const QStringView trimmed = trimLeft(raw);
        if (trimBoth(trimmed).isEmpty())
            continue; // blank lines and a trailing end-of-file mark carry nothing
        ++LinesRead;
        // A line without level digits (text a writer wrapped without CONC) is passed over; it does not
        // end the record or sub-tree it stands in.
        const int level = line.ParseLine(trimmed);
        if (level < 0)
            continue;
        // The level is read from the trimmed line, so indented files keep their structure.
        if (skipLevel >= 0) {
            if (level > skipLevel)
                continue;
            skipLevel = -1;
        }
        while (!chain.empty() && chain.back().first >= level)
            chain.pop_back();
        if (!tags.contains(line.Tag)) {
            skipLevel = level;
            continue;
        }
        TGedcomItem *parent = chain.empty() ? nullptr : chain.back().second;
        TGedcomList *records = nullptr;
        if (!parent) {
            const uint8_t t = line.Tag;
            if (t == tagINDI)
                records = &INDI;
            else if (t == tagFAM)
                records = &FAM;
            else if (t == tagOBJE)
                records = &OBJE;
            else if (t == tagNOTE)
                records = &NOTE;
            else if (t == tagREPO)
                records = &REPO;
            else if (t == tagSOUR)
                records = &SOUR;
            else if (t == tagSUBM)
                records = &SUBM;
            else if (t != tagHEAD && t != tagTRLR) {
                skipLevel = level;
                continue;
            }
        }
        TGedcomItem *item = newItem(nullptr);
        item->Tag = line.Tag;
        item->FXRef = line.FXRef;
        item->FXRefLen = line.FXRefLen;
        item->FRaw = line.FRaw;
        item->FRawLen = line.FRawLen;
        if (parent)
            parent->Add(item);
        else if (records)
            records->Add(item);
        else if (item->Tag == tagHEAD)
            Header = item;
        else
            Trailer = item;
        chain.emplace_back(level, item);
        ++LinesKept;
    }
}

bool TGedcomFile::LoadFromBytes(QByteArrayView bytes, const TGedcomTagSet &tags, QString *error)
{
    QString text;
    if (!DecodeGedcomText(bytes, text, error))
        return false;
    LoadFromText(std::move(text), tags);
    return true;
}

namespace {

// Larger than any genealogy file; refuses what would not fit in memory as decoded text.
constexpr qint64 MaxGedcomFileSize = qint64(1) << 30;

} // namespace

bool TGedcomFile::LoadFromFile(const QString &fileName, const TGedcomTagSet &tags, QString *error)
{
    Clear();
    FileName = fileName;
    QString name = fileName;
    QSet<QString> loaded;
    bool first = true;
    while (!name.isEmpty() && !loaded.contains(QFileInfo(name).absoluteFilePath())) {
        QFile file(name);
        if (!first && !file.exists())
            break;
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Cannot open file \"%1\". %2").arg(name, file.errorString());
            return false;
        }
        if (file.size() > MaxGedcomFileSize) {
            if (error)
                *error = QStringLiteral("The file \"%1\" is too large to be read.").arg(name);
            return false;
        }
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            if (error)
                *error = QStringLiteral("Cannot read file \"%1\". %2").arg(name, file.errorString());
            return false;
        }
        file.close();
        loaded.insert(QFileInfo(name).absoluteFilePath());
        QString text, decodeError;
        if (!DecodeGedcomText(bytes, text, &decodeError)) {
            if (error)
                *error = QStringLiteral("The file \"%1\" cannot be read as text. %2").arg(name, decodeError);
            return false;
        }
        bytes = QByteArray(); // the text alone is needed from here on
        LoadFromText(std::move(text), tags);
        first = false;
        if (Trailer)
            break;
        QString next;
        if (OnNextFile) {
            next = name;
            OnNextFile(this, next);
        }
        name = next;
    }
    return true;
}
