/*
 * Reads a Family Tree Maker database through libgsf. Each constructor first checks the OLE2
 * signature of a file or of bytes in memory, then open() takes the compound storage and its
 * IND.DB, AUX.DB and GENERAL.DB streams. readWhole loads both record streams into memory once and
 * lowers the record counts to what actually arrived. ReadIndRecord and ReadAuxRecord copy single
 * records out of those bytes. ReadAuxChain follows next-record links through AUX.DB, and
 * ReadAuxString decodes such a chain as UTF-16LE text. SplitName does not touch the file and
 * splits a full name into given names, surname and suffix.
 */
#include "genealogy/FTMDatabase.h"

#include "genealogy/GenDB.h"

#include <QFile>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace {

const char NotFtmMessage[] = "This does not appear to be a valid Family Tree Maker database.";

const uint8_t Ole2Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

void initGsf()
{
    static std::once_flag once;
    // gsf_init must run before any libgsf call. call_once makes it run once per process, even when
    // databases are opened from several threads.
    std::call_once(once, [] { gsf_init(); });
}

bool hasSignature(const char *head, qint64 size)
{
    // A size under 8, including -1 from a failed open or read, fails before memcmp looks at the
    // bytes.
    return size >= 8 && memcmp(head, Ole2Signature, 8) == 0;
}

// Compared against the last word of a name after upper-casing.
const char16_t *const NameSuffixes[] = {u"JR", u"JR.", u"JUNIOR", u"SR", u"SR.", u"SENIOR", u"II", u"III"};
// Compared against the word before the surname after upper-casing; a match joins that word to the
// surname.
const char16_t *const SurnamePrefixes[] = {u"DAL", u"DA",  u"DELA", u"DELOS", u"DEL",    u"DEN",    u"DES", u"DE",
                                           u"DI",  u"DU",  u"D'",   u"LE",    u"LA",     u"LOS",    u"LO",  u"L'",
                                           u"MAC", u"MC",  u"O'",   u"SANTA", u"SAN",    u"SAINT",  u"ST",  u"ST.",
                                           u"VANDEN", u"VANDER", u"VAN", u"VONDEN", u"VONDER", u"VON"};

template <size_t N> bool inTable(const char16_t *const (&table)[N], const QString &upper)
{
    // An exact whole-word match on the upper-cased word: "jr." matches, but "JR," does not.
    return std::any_of(std::begin(table), std::end(table),
                       [&](const char16_t *entry) { return upper == QStringView(entry); });
}

} // namespace

TFtmDatabase::TFtmDatabase(const QString &fileName)
{
    initGsf();
    QFile file(fileName);
    // Zeroed so that a short read leaves no indeterminate bytes.
    char head[8] = {};
    const qint64 got = file.open(QIODevice::ReadOnly) ? file.read(head, 8) : -1;
    file.close();
    if (!hasSignature(head, got)) {
        ErrorMessage = QString::fromLatin1(NotFtmMessage);
        return;
    }
    GError *error = nullptr;
    GsfInput *input = gsf_input_stdio_new(QFile::encodeName(fileName).constData(), &error);
    // The GError is only freed; a failed open shows up as a null input, which open() reports.
    if (error)
        g_error_free(error);
    open(input);
}

TFtmDatabase::TFtmDatabase(const QByteArray &bytes)
{
    initGsf();
    if (!hasSignature(bytes.constData(), bytes.size())) {
        ErrorMessage = QString::fromLatin1(NotFtmMessage);
        return;
    }
    // FALSE leaves the buffer owned by the caller's QByteArray, which is why the bytes must
    // outlive the object.
    open(gsf_input_memory_new(reinterpret_cast<const guint8 *>(bytes.constData()), gsf_off_t(bytes.size()), FALSE));
}

void TFtmDatabase::open(GsfInput *input)
{
    if (!input) {
        ErrorMessage = QString::fromLatin1(NotFtmMessage);
        return;
    }
    // A stream lives inside the file, so it cannot hold more records than the file has bytes for,
    // whatever size its directory entry claims.
    const gsf_off_t fileSize = std::max<gsf_off_t>(gsf_input_size(input), 0);
    GError *error = nullptr;
    GsfInfile *storage = gsf_infile_msole_new(input, &error);
    if (error)
        g_error_free(error);
    g_object_unref(input); // the storage keeps its own reference
    if (!storage) {
        ErrorMessage = QString::fromLatin1(NotFtmMessage);
        return;
    }
    IndStream = gsf_infile_child_by_name(storage, "IND.DB");
    AuxStream = gsf_infile_child_by_name(storage, "AUX.DB");
    // A compound file with neither record stream is another program's (a workbook, a document, a
    // mail picked by mistake), not a Family Tree Maker file that happens to be empty.
    if (!IndStream && !AuxStream) {
        g_object_unref(storage);
        ErrorMessage = QString::fromLatin1(NotFtmMessage);
        return;
    }
    // Storage is set only once a record stream has been found, so IsOpen stays false for every
    // rejected file.
    Storage = storage;
    GeneralStream = gsf_infile_child_by_name(storage, "GENERAL.DB");
    auto count = [fileSize](GsfInput *stream, int size) -> int64_t {
        if (!stream)
            return 0;
        // For example, an IND.DB entry claiming 1,000,000 bytes in a 40,000-byte file is capped at
        // 40,000, which gives 312 records of 128. A negative size counts as 0.
        const gsf_off_t bytes = std::min<gsf_off_t>(std::max<gsf_off_t>(gsf_input_size(stream), 0), fileSize);
        return int64_t(bytes / size);
    };
    FIndCount = count(IndStream, IndRecordSize);
    FAuxCount = count(AuxStream, AuxRecordSize);
    // readWhole may lower these counts further when a stream ends before its stated size.
    FIndBytes = readWhole(IndStream, FIndCount, IndRecordSize);
    FAuxBytes = readWhole(AuxStream, FAuxCount, AuxRecordSize);
}

QByteArray TFtmDatabase::readWhole(GsfInput *stream, int64_t &count, int size)
{
    QByteArray records;
    // A failed seek, which returns non-zero, or no records at all leaves count at 0 and the bytes
    // empty.
    if (!stream || count <= 0 || gsf_input_seek(stream, 0, G_SEEK_SET)) {
        count = 0;
        return records;
    }
    // Read in pieces so a stream that ends early (a damaged allocation table) keeps the records before
    // the damage, as reading them one at a time did.
    constexpr int64_t Piece = 1 << 20;
    // count * size is capped by the file size, so this reservation stays within the file's length.
    records.reserve(qsizetype(count * size));
    int64_t left = count * size;
    while (left > 0) {
        const int64_t take = std::min(left, Piece);
        const qsizetype at = records.size();
        records.resize(at + qsizetype(take));
        if (!gsf_input_read(stream, size_t(take), reinterpret_cast<guint8 *>(records.data() + at))) {
            // The buffer grows before each read and shrinks back when the read fails, so only
            // pieces that arrived whole are kept.
            records.resize(at);
            break;
        }
        left -= take;
    }
    // For example, three 1 MiB pieces read and a fourth failing leave 3,145,728 bytes, or 24,576
    // records of 128. The truncate keeps the byte count a multiple of size.
    count = records.size() / size;
    records.truncate(qsizetype(count * size));
    return records;
}

TFtmDatabase::~TFtmDatabase()
{
    // Streams are released before the storage that contains them.
    for (GsfInput *stream : {AuxStream, IndStream, GeneralStream})
        if (stream)
            g_object_unref(stream);
    if (Storage)
        g_object_unref(Storage);
}

bool TFtmDatabase::readRecord(const QByteArray &records, int64_t count, int size, int64_t n, uint8_t *buffer)
{
    // Record 0 is out of range, as is any number at or past count. The zeroed buffer makes every
    // field read from it 0.
    if (n <= 0 || n >= count) {
        memset(buffer, 0, size_t(size));
        return false;
    }
    // n < count and count * size bytes were kept, so this copy stays inside records.
    memcpy(buffer, records.constData() + n * size, size_t(size));
    return true;
}

bool TFtmDatabase::ReadIndRecord(int64_t n, uint8_t (&buffer)[IndRecordSize])
{
    return readRecord(FIndBytes, FIndCount, IndRecordSize, n, buffer);
}

bool TFtmDatabase::ReadAuxRecord(int64_t n, uint8_t (&buffer)[AuxRecordSize])
{
    return readRecord(FAuxBytes, FAuxCount, AuxRecordSize, n, buffer);
}

void TFtmDatabase::ReadAuxChain(int64_t start, QByteArray &bytes)
{
    bytes.clear();
    if (start <= 0)
        return;
    // The most a chain could carry if it used every AUX.DB record: 1,000 records give 50,000
    // bytes. A stated length is capped at this.
    const int64_t maxLength = int64_t(ChainDataBytes) * FAuxCount;
    int64_t total = 0; // 0 while the chain has not given a length
    // Most chains are one or two records long; only a long one pays for a set of visited records.
    int64_t recent[8];
    int recentCount = 0;
    std::unordered_set<int64_t> visited;
    int64_t record = start;
    // steps < FAuxCount bounds the walk on its own; a link of 0 or less ends the chain.
    for (int64_t steps = 0; record > 0 && steps < FAuxCount; ++steps) {
        if (recentCount < 8) {
            if (std::find(recent, recent + recentCount, record) != recent + recentCount)
                break;
            recent[recentCount++] = record;
        } else {
            // When the ninth record arrives, the set is seeded with the first eight, so a loop
            // back to any earlier record is still caught.
            if (visited.empty())
                visited.insert(recent, recent + 8);
            if (!visited.insert(record).second)
                break;
        }
        uint8_t buffer[AuxRecordSize];
        if (!ReadAuxRecord(record, buffer))
            break;
        // Bytes 4..7 give the datum length. A record with length 0 keeps whatever length an
        // earlier record gave.
        if (const uint32_t length = FtmDword(buffer, 4))
            total = std::min<int64_t>(length, maxLength);
        if (total > 0 && bytes.size() >= total)
            break;
        // Data starts at byte 8, and the last record supplies only what is left: a length of 120
        // takes 50, 50, then 20.
        const int64_t take = total > 0 ? std::min<int64_t>(ChainDataBytes, total - bytes.size()) : ChainDataBytes;
        bytes.append(reinterpret_cast<const char *>(buffer + 8), qsizetype(take));
        if (total > 0 && bytes.size() >= total)
            break;
        // Bytes 0..3 link to the next record.
        record = FtmDword(buffer, 0);
    }
    // This matters when a later record lowers the length. If a first record says 120 and 50 bytes
    // are taken, and a second says 30, the loop stops and the bytes are cut to 30.
    if (total > 0 && bytes.size() > total)
        bytes.truncate(qsizetype(total));
}

void TFtmDatabase::ReadAuxString(int64_t start, int skip, QString &text)
{
    text.clear();
    if (start == 0)
        return;
    QByteArray bytes;
    ReadAuxChain(start, bytes);
    // A skip of 1 is ignored like 0; a skip of 2 drops one character.
    if (skip > 1)
        bytes.remove(0, skip);
    const qsizetype chars = bytes.size() / 2; // an odd last byte is no character
    text.resize(chars);
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.constData());
    for (qsizetype i = 0; i < chars; ++i)
        text[i] = QChar(char16_t(p[2 * i] | p[2 * i + 1] << 8));
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
}

void TFtmDatabase::SplitName(QStringView fullName, QString &givenNames, QString &surname, QString &suffix)
{
    givenNames.clear();
    surname.clear();
    suffix.clear();
    const qsizetype nul = fullName.indexOf(QChar(0));
    const QString name = GenTrim(nul >= 0 ? fullName.left(nul) : fullName);
    // Backslashes mark the parts explicitly: "John\Smith\Jr" gives given names "John", surname
    // "Smith" and suffix "Jr".
    const qsizetype slash = name.indexOf(u'\\');
    if (slash >= 0) {
        givenNames = name.left(slash);
        surname = name.mid(slash + 1);
        const qsizetype second = surname.indexOf(u'\\');
        if (second >= 0) {
            suffix = surname.mid(second + 1);
            surname.truncate(second);
        }
    } else if (!name.contains(u' ')) {
        // A single word has no blank before it to end it; it is the person's given name.
        givenNames = name;
    } else {
        // counter counts words from the end: 0 is a possible suffix, 1 the surname, 2 a possible
        // surname prefix. "John van Buren Jr" gives suffix "Jr", surname "van Buren" and given
        // names "John".
        int counter = 0;
        int words = 0;
        qsizetype end = name.size();
        // Scans backwards for blanks and takes the word after each one, for at most three words.
        // The first word of the name is never taken as a word, so it stays in givenNames.
        for (qsizetype i = name.size() - 1; i >= 0 && words < 3; --i) {
            if (name[i] != u' ')
                continue;
            const QString word = name.mid(i + 1, end - i - 1);
            ++words;
            if (counter == 0) {
                if (inTable(NameSuffixes, word.toUpper()))
                    suffix = word;
                else
                    counter = 1;
            }
            if (counter == 1) {
                surname = word;
                givenNames = GenTrim(QStringView(name).left(i));
            } else if (counter == 2 && inTable(SurnamePrefixes, word.toUpper())) {
                surname = word + u' ' + surname;
                // Left untrimmed here; the trims below remove the trailing blank.
                givenNames = name.left(i);
            }
            ++counter;
            end = i;
        }
    }
    givenNames = GenTrim(givenNames);
    surname = GenTrim(surname);
    suffix = GenTrim(suffix);
    // A comma after the surname is dropped, so "John Smith, Jr" gives surname "Smith" and suffix
    // "Jr".
    if (surname.endsWith(u','))
        surname.chop(1);
}
