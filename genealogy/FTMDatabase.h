#pragma once
// Access to a Family Tree Maker file: a compound (OLE2 structured-storage) file whose "IND.DB" stream
// holds 128-byte individual records and whose "AUX.DB" stream holds 64-byte auxiliary records, some
// of them linked into chains that carry texts and lists. Also the splitting of a full name.
//
// The file is untrusted: record numbers, chain links and lengths come from it, so every read is bounded
// by what the streams can actually hold.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>

struct _GsfInfile;
struct _GsfInput;

class TFtmDatabase
{
public:
    static constexpr int IndRecordSize = 128;
    static constexpr int AuxRecordSize = 64;
    static constexpr int ChainDataBytes = 50; // datum bytes carried by one chain record

    // Opens the file for reading. When it is not a compound file, its storage cannot be opened, or it
    // holds neither IND.DB nor AUX.DB, ErrorMessage says so and there are no streams.
    explicit TFtmDatabase(const QString &fileName);
    // The same over bytes in memory, which must outlive the object.
    explicit TFtmDatabase(const QByteArray &bytes);
    ~TFtmDatabase();
    TFtmDatabase(const TFtmDatabase &) = delete;
    TFtmDatabase &operator=(const TFtmDatabase &) = delete;

    bool IsOpen() const { return Storage != nullptr; }
    QString ErrorMessage;

    _GsfInfile *Storage = nullptr;
    _GsfInput *AuxStream = nullptr;
    _GsfInput *IndStream = nullptr;
    _GsfInput *GeneralStream = nullptr; // opened, never read

    // The record's bytes; all zero, and false, when the number is out of range, the stream is absent
    // or the record cannot be read.
    bool ReadIndRecord(int64_t n, uint8_t (&buffer)[IndRecordSize]);
    bool ReadAuxRecord(int64_t n, uint8_t (&buffer)[AuxRecordSize]);
    // Stream size over record size, never more records than the file itself could hold; 0 without the
    // stream.
    int64_t IndRecordCount() const { return FIndCount; }
    int64_t AuxRecordCount() const { return FAuxCount; }

    // The chained datum starting at AUX.DB record start; empty for start 0 or less. The chain is left
    // at a record already visited, after AuxRecordCount records, and the length is capped at what that
    // many records can carry.
    void ReadAuxChain(int64_t start, QByteArray &bytes);
    // The chained datum as UTF-16LE text cut before its first NUL; skip > 1 drops that many leading bytes.
    void ReadAuxString(int64_t start, int skip, QString &text);

    static void SplitName(QStringView fullName, QString &givenNames, QString &surname, QString &suffix);

private:
    void open(_GsfInput *input);
    static QByteArray readWhole(_GsfInput *stream, int64_t &count, int size);
    static bool readRecord(const QByteArray &records, int64_t count, int size, int64_t n, uint8_t *buffer);

    // Both record streams are read once: a reader walks them record by record and follows chains back
    // and forth, which through the storage layer costs a seek and a copy per record.
    QByteArray FIndBytes;
    QByteArray FAuxBytes;

    int64_t FIndCount = 0;
    int64_t FAuxCount = 0;
};

// Reads little-endian numbers out of record buffers.
inline uint32_t FtmDword(const uint8_t *p, int at)
{
    return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
}
inline uint16_t FtmWord(const uint8_t *p, int at) { return uint16_t(p[at] | p[at + 1] << 8); }
