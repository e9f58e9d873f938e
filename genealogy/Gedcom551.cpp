#include "genealogy/Gedcom551.h"

#include "genealogy/Gedcom551Charset.h"
#include "genealogy/GenDB.h"
#include "genealogy/GenItemPool.h"
#include "store/TextCompare.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <array>
#include <new>
#include <type_traits>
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

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Blanks and control characters surround a line without belonging to it; so does a stray UTF-8
// byte-order mark (EF BB BF), which a file set joined from parts can carry mid-file.
qsizetype trimmedPrefix(QByteArrayView s)
{
    qsizetype b = 0;
    while (b < s.size()) {
        const auto c = static_cast<unsigned char>(s[b]);
        if (c <= 32)
            ++b;
        else if (c == 0xEF && s.sliced(b).startsWith("\xEF\xBB\xBF"))
            b += 3;
        else
            break;
    }
    return b;
}

constexpr int MaxLevel = 1000000;

// Reads the level digits at pos; pos moves past them.
int readLevel(QByteArrayView line, qsizetype &pos)
{
    int level = 0;
    while (pos < line.size() && isDigit(line[pos])) {
        level = std::min(level * 10 + (line[pos] - '0'), MaxLevel);
        ++pos;
    }
    return level;
}

QByteArrayView trimLeft(QByteArrayView s) { return s.sliced(trimmedPrefix(s)); }

QByteArrayView trimBoth(QByteArrayView s)
{
    s = trimLeft(s);
    qsizetype e = s.size();
    while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.first(e);
}

QString unescapeAt(QByteArrayView s)
{
    QString text = QString::fromUtf8(s);
    if (text.contains(QLatin1String("@@")))
        text.replace(QLatin1String("@@"), QLatin1String("@"));
    return text;
}

// A tag of up to four characters packed into one number, letters folded to upper case, the first
// character highest: packed tags order as the table does. Zero for a tag that cannot be in the table.
template <class View> uint32_t packTag(View tag)
{
    if (tag.isEmpty() || tag.size() > 4)
        return 0; // every tag of the table has 3 or 4 letters
    uint32_t packed = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        uint32_t c = 0;
        if (i < tag.size()) {
            if constexpr (std::is_same_v<View, QStringView>)
                c = tag[i].unicode();
            else
                c = static_cast<unsigned char>(tag[i]);
            if (c == 0 || c > 0x7F)
                return 0; // the table is plain ASCII letters
            c = AsciiUpper(char16_t(c));
        }
        packed = (packed << 8) | c;
    }
    return packed;
}

// The table's tags packed, in table order (entry 0, the empty tag, is left out).
const std::array<uint32_t, GedcomTagCount - 1> &packedTags()
{
    static const auto packed = [] {
        std::array<uint32_t, GedcomTagCount - 1> p{};
        for (int i = 1; i < GedcomTagCount; ++i)
            p[size_t(i - 1)] = packTag(QByteArrayView(GedcomTags[i]));
        return p;
    }();
    return packed;
}

template <class View> uint8_t tagIndex(View tag)
{
    const uint32_t packed = packTag(tag);
    if (packed == 0)
        return 0;
    const auto &table = packedTags();
    const auto at = std::lower_bound(table.begin(), table.end(), packed);
    return at != table.end() && *at == packed ? uint8_t(at - table.begin() + 1) : 0;
}

// CompareText over UTF-8 bytes: ASCII letters fold, every other byte compares by value.
int compareXRef(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = AsciiUpper(char16_t(static_cast<unsigned char>(a[i])));
        const char16_t y = AsciiUpper(char16_t(static_cast<unsigned char>(b[i])));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

uint8_t GedcomTagIndex(QByteArrayView tag) { return tagIndex(tag); }
uint8_t GedcomTagIndex(QStringView tag) { return tagIndex(tag); }
uint8_t GedcomTagIndex(const char *tag) { return tagIndex(QByteArrayView(tag)); }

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
    std::stable_sort(FItems.begin(), FItems.end(), [](const TGedcomItem *a, const TGedcomItem *b) {
        return compareXRef(a->XRefBytes(), b->XRefBytes()) < 0;
    });
    Sorted = true;
}

int TGedcomList::IndexOfXRef(QByteArrayView xref)
{
    if (FItems.empty())
        return -1;
    if (!Sorted)
        Sort();
    int low = 0, high = Count() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int c = compareXRef(FItems[size_t(middle)]->XRefBytes(), xref);
        if (c == 0)
            return middle;
        if (c < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

TGedcomItem *TGedcomList::FindByXRef(QByteArrayView xref)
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

int TGedcomItem::ParseLine(QByteArrayView line)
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
    if (pos < line.size() && line[pos] == '@') {
        const qsizetype start = ++pos;
        while (pos < line.size() && line[pos] != '@')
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

QByteArrayView TGedcomItem::trimmedValue() const { return trimBoth(raw()); }

QByteArrayView TGedcomItem::PointerBytes() const
{
    const QByteArrayView v = trimmedValue();
    // "@@" and "@#" open an escaped "@" and a calendar escape, never a pointer.
    if (v.size() >= 3 && v.front() == '@' && v.back() == '@' && v[1] != '@' && v[1] != '#')
        return v.sliced(1, v.size() - 2);
    return {};
}

QString TGedcomItem::Value() const
{
    if (!PointerBytes().isEmpty())
        return QString();
    return unescapeAt(trimmedValue());
}

QString TGedcomItem::RawValue() const
{
    // Only the line-end controls are dropped: blanks at either end are part of continued text.
    const QByteArrayView r = raw();
    qsizetype e = r.size();
    while (e > 0 && static_cast<unsigned char>(r[e - 1]) < 32)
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

int GedcomLineLevel(QByteArrayView line)
{
    line = trimLeft(line);
    qsizetype pos = 0;
    return readLevel(line, pos);
}

int GedcomLineLevel(QStringView line) { return GedcomLineLevel(QByteArrayView(line.toUtf8())); }

void TGedcomFile::Clear()
{
    Header = Trailer = nullptr;
    for (TGedcomList *list : {&INDI, &FAM, &OBJE, &NOTE, &REPO, &SOUR, &SUBM}) {
        list->Clear();
        list->Sorted = false;
    }
    FChunks.clear();
    FChunkItems = 0;
    FChunkUsed = 0;
    FTexts.clear();
    LinesRead = LinesKept = 0;
}

TGedcomFile::TChunk::~TChunk()
{
    if (Memory)
        GenFreeChunk(Memory, Size);
}

TGedcomItem *TGedcomFile::newItem(TGedcomItem *parent)
{
    if (FChunks.empty() || FChunkUsed == FChunkItems) {
        const size_t size = GenNextChunkSize(FChunks.empty() ? 0 : FChunks.back().Size);
        FChunks.reserve(FChunks.size() + 1); // nothing can throw between allocating and keeping
        FChunks.emplace_back(GenAllocateChunk(size), size);
        FChunkItems = size / sizeof(TGedcomItem);
        FChunkUsed = 0;
    }
    static_assert(std::is_trivially_destructible_v<TGedcomItem>);
    return new (static_cast<TGedcomItem *>(FChunks.back().Memory) + FChunkUsed++) TGedcomItem(this, parent);
}

void TGedcomFile::LoadFromText(QByteArray utf8, const TGedcomTagSet &tags)
{
    static const uint8_t tagHEAD = GedcomTagIndex("HEAD"), tagTRLR = GedcomTagIndex("TRLR"),
                         tagINDI = GedcomTagIndex("INDI"), tagFAM = GedcomTagIndex("FAM"),
                         tagOBJE = GedcomTagIndex("OBJE"), tagNOTE = GedcomTagIndex("NOTE"),
                         tagREPO = GedcomTagIndex("REPO"), tagSOUR = GedcomTagIndex("SOUR"),
                         tagSUBM = GedcomTagIndex("SUBM");
    FTexts.push_back(std::move(utf8));
    const QByteArrayView all(FTexts.back());
    const char *const data = all.data();
    const qsizetype n = all.size();

    // The chain of kept lines that can still take subordinates: each entry's level and item. A new
    // line's parent is the nearest entry of a lower level, whatever the gaps between levels.
    std::vector<std::pair<int, TGedcomItem *>> chain;
    int skipLevel = -1; // while >= 0, lines deeper than this belong to a dropped line
    TGedcomItem line(this, nullptr);

    qsizetype pos = 0;
    uint32_t sinceCall = 0;
    while (pos < n) {
        if (OnWork && ++sinceCall == 4096) {
            sinceCall = 0;
            OnWork();
        }
        qsizetype eol = pos;
        while (eol < n && data[eol] != '\r' && data[eol] != '\n')
            ++eol;
        const QByteArrayView raw = all.sliced(pos, eol - pos);
        pos = eol;
        if (pos < n) // CR LF is one line end; a lone CR or LF is one too
            pos += (data[pos] == '\r' && pos + 1 < n && data[pos + 1] == '\n') ? 2 : 1;

        const QByteArrayView trimmed = trimLeft(raw);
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
    QByteArray utf8;
    if (!DecodeGedcomToUtf8(bytes.toByteArray(), utf8, error))
        return false;
    LoadFromText(std::move(utf8), tags);
    return true;
}

namespace {

// Larger than any genealogy file; refuses what would not fit in memory as decoded text.
constexpr qint64 MaxGedcomFileSize = qint64(1) << 30;
// The read between two calls of OnWork: a few milliseconds from a disk that keeps up.
constexpr qint64 ReadPieceBytes = qint64(4) << 20;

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
        // Read in pieces into a buffer of the file's size: no growing and copying on the way, and the
        // caller hears from the read between the pieces (a large file on a slow or busy disk takes
        // seconds to read). A device that tells no size, such as a pipe, is read as it comes, up to
        // the same limit: it may never end.
        QByteArray bytes;
        qint64 got = 0;
        if (file.size() > 0) {
            bytes.resize(file.size());
            GenAdviseLargeBlock(bytes.data(), size_t(bytes.size()));
            while (got < bytes.size()) {
                if (OnWork)
                    OnWork();
                const qint64 piece = file.read(bytes.data() + got, std::min<qint64>(ReadPieceBytes, bytes.size() - got));
                if (piece <= 0) {
                    if (piece < 0)
                        got = -1;
                    break; // the end (a file that shrank), or an error told below
                }
                got += piece;
            }
            if (got >= 0 && got < bytes.size())
                bytes.truncate(got);
        } else {
            for (;;) {
                if (OnWork)
                    OnWork();
                const QByteArray piece = file.read(1 << 20);
                if (piece.isEmpty())
                    break; // the end, or an error told below
                if (bytes.size() + piece.size() > MaxGedcomFileSize) {
                    if (error)
                        *error = QStringLiteral("The file \"%1\" is too large to be read.").arg(name);
                    return false;
                }
                bytes += piece;
            }
        }
        if (got < 0 || file.error() != QFileDevice::NoError) {
            if (error)
                *error = QStringLiteral("Cannot read file \"%1\". %2").arg(name, file.errorString());
            return false;
        }
        file.close();
        loaded.insert(QFileInfo(name).absoluteFilePath());
        if (OnWork)
            OnWork();
        QByteArray utf8;
        QString decodeError;
        if (!DecodeGedcomToUtf8(std::move(bytes), utf8, &decodeError)) {
            if (error)
                *error = QStringLiteral("The file \"%1\" cannot be read as text. %2").arg(name, decodeError);
            return false;
        }
        LoadFromText(std::move(utf8), tags);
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
