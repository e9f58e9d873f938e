#pragma once
// Tables kept as files: tab-separated text, comma-separated text and Excel 97 workbooks, read and written one
// record (a list of field texts) at a time. The text import reads through a TTextDataReader; the topic-list
// export writes through a TTextDataWriter.
//
// Text files are decoded at this edge: a byte-order mark first (UTF-8, UTF-16LE, UTF-16BE), else UTF-16 when
// the zero bytes of its Latin characters alternate through the first 64 KB, else UTF-8 when the whole file is
// valid UTF-8, else windows-1252; lines end in CR LF, LF or CR. Writers keep every
// character: a text file whose text fits windows-1252 is written in it, any other as UTF-8 with a byte-order
// mark. Every writer writes through a temporary file: nothing reaches the named file until Finish()
// succeeds, and a writer destroyed without Finish() leaves the named file as it was.

#include "store/Errors.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSaveFile;

// Raised when a data file cannot be opened, read, created or written, or breaks one of the caps below.
class ETextDataError : public EWFError
{
public:
    using EWFError::EWFError;
};

// A physical line longer than this is refused: it cannot be a table a person made, and reading it whole
// would let a damaged file take any amount of memory.
inline constexpr qsizetype TextDataMaxLineChars = 1 << 20;
// A quoted comma field may run over following lines (a spreadsheet cell holding line breaks) for at most
// this many characters beyond its first line, the most a spreadsheet cell holds; an unclosed quote ends there.
inline constexpr qsizetype TextDataMaxContinuedChars = 32767;

// Appends the fields of one comma-separated line to Fields (which is not emptied first). A quoted field whose
// closing quote is missing runs to the end of the line; text between a closing quote and the next comma
// joins the field as it stands ("abc" def gives abc def).
void SplitCommaText(const QString &Line, QStringList &Fields);

// True when Line ends inside a quoted field (its closing quote is on a later line).
bool CommaTextEndsInQuote(const QString &Line);

// The three kinds of data file, in the order the import offers them.
enum class TTextDataType { Tab, Comma, Xls };

// The base of the readers.
class TTextDataReader
{
public:
    explicit TTextDataReader(const QString &FileName);
    virtual ~TTextDataReader();
    TTextDataReader(const TTextDataReader &) = delete;
    TTextDataReader &operator=(const TTextDataReader &) = delete;

    const QString &FileName() const { return FFileName; }
    // The folder part of the file name, with its trailing separator (empty for a bare name).
    const QString &Path() const { return FPath; }

    // Replaces Fields with the next record; false (with Fields empty) at the end.
    virtual bool ReadRecord(QStringList &Fields);
    // How far reading has got, for progress: a position from 0 to Size().
    virtual qint64 Position() const { return 0; }
    virtual qint64 Size() const { return 0; }
    // A field of the last record that a spreadsheet holds as a number rather than as text.
    struct TNumberField {
        double Value = 0;
        // Its text is the number in the general form, not a date or a time of day that a date format shows
        // (a number that is no day of the calendar shows so under a date format too).
        bool ShownAsNumber = true;
        bool DateFormat = false; // its format shows dates or times
        bool Date1904 = false;   // the workbook counts its days from 1 January 1904, not from 1900
    };
    // The number behind field Index (0-based) of the last record read; none for text files and for fields
    // that hold anything but a number.
    virtual std::optional<TNumberField> NumberField(qsizetype Index) const;

    // False for a text file that seems to be something else (a picture or a program given a text file's
    // name): NUL bytes in most of its lines, or bytes that none of the encodings tried can hold. It is
    // read all the same; the caller asks the user.
    virtual bool LooksLikeText() const { return true; }

private:
    QString FFileName;
    QString FPath;
};

// Lines of a text file, decoded as described at the top. Used by the tab and comma readers.
class TTextLineSource
{
public:
    // Opens the file and works out its encoding; throws ETextDataError when it cannot be opened or read.
    explicit TTextLineSource(const QString &FileName);
    // Reads from memory (the same decoding as a file).
    explicit TTextLineSource(const QByteArray &Bytes);
    ~TTextLineSource();

    // The next line without its line end and without NUL characters (which no field holds: a stray NUL
    // goes, the rest of the line stays); false at the end of the file. Throws ETextDataError for a line
    // longer than TextDataMaxLineChars or a read error.
    bool ReadLine(QString &Line);
    // Makes Line the next line ReadLine returns (one line at most).
    void PushBack(const QString &Line);

    enum class TEncoding { Utf8Bom, Utf16LE, Utf16BE, Utf8, Windows1252 };
    TEncoding Encoding() const { return FEncoding; }
    // See TTextDataReader::LooksLikeText.
    bool LooksLikeText() const { return FLooksLikeText; }
    // Bytes taken from the file so far (read ahead by at most one piece), and its size.
    qint64 Position() const;
    qint64 Size() const;

private:
    void detectEncoding();
    bool bareUtf16(qint64 &start);
    void checkText(qint64 start);
    bool fillBuffer();
    void takeLine(QString &Line, qsizetype length);
    qint64 readRaw(char *data, qint64 max);
    bool seekRaw(qint64 pos);

    QString FName;
    std::unique_ptr<QFile> FFile;
    QByteArray FMemory;
    qint64 FMemoryPos = 0;
    TEncoding FEncoding = TEncoding::Utf8;
    bool FLooksLikeText = true;
    QByteArray FPendingBytes; // undecoded tail (a character split across reads)
    QString FText;            // decoded, not yet returned
    qsizetype FTextPos = 0;
    bool FAtEnd = false;
    std::optional<QString> FPushedBack;
    qint64 FLineNumber = 0;
};

// Tab-separated text, one record per line.
class TTabTextReader : public TTextDataReader
{
public:
    explicit TTabTextReader(const QString &FileName);
    explicit TTabTextReader(const QByteArray &Bytes); // for readers of memory (tests, fuzzing)
    bool ReadRecord(QStringList &Fields) override;
    qint64 Position() const override { return FSource.Position(); }
    qint64 Size() const override { return FSource.Size(); }
    bool LooksLikeText() const override { return FSource.LooksLikeText(); }

private:
    TTextLineSource FSource;
};

// Comma-separated text, one record per line (a quoted field holding line breaks spans lines).
class TCommaTextReader : public TTextDataReader
{
public:
    explicit TCommaTextReader(const QString &FileName);
    explicit TCommaTextReader(const QByteArray &Bytes);
    bool ReadRecord(QStringList &Fields) override;
    qint64 Position() const override { return FSource.Position(); }
    qint64 Size() const override { return FSource.Size(); }
    bool LooksLikeText() const override { return FSource.LooksLikeText(); }

private:
    TTextLineSource FSource;
};

class TXlsWorkbook;

// The first worksheet of an Excel 97 workbook, one record per row from the first to the last used row, each
// spanning the first to the last used column.
class TXlsTextReader : public TTextDataReader
{
public:
    explicit TXlsTextReader(const QString &FileName);
    TXlsTextReader(const QString &FileName, const QByteArray &Bytes); // the file's bytes already read
    ~TXlsTextReader() override;
    bool ReadRecord(QStringList &Fields) override;
    // Rows read of the rows in the used range.
    qint64 Position() const override;
    qint64 Size() const override;
    std::optional<TNumberField> NumberField(qsizetype Index) const override;

private:
    std::unique_ptr<TXlsWorkbook> FWorkbook;
    int FNextRow = 0;
    int FLastRowRead = -1;
};

// The base of the writers. Records go to a temporary file; Finish() puts it in place of the named file.
class TTextDataWriter
{
public:
    // Throws ETextDataError when the file cannot be created in its folder.
    explicit TTextDataWriter(const QString &FileName);
    virtual ~TTextDataWriter();
    TTextDataWriter(const TTextDataWriter &) = delete;
    TTextDataWriter &operator=(const TTextDataWriter &) = delete;

    const QString &FileName() const { return FFileName; }
    const QString &Path() const { return FPath; }

    virtual void WriteRecord(const QStringList &Fields) = 0;
    // Writes what is still held, then replaces the named file. Throws ETextDataError on failure, leaving the
    // named file untouched. Calling it again does nothing.
    void Finish();
    bool Finished() const { return FFinished; }

protected:
    // The whole content of the file, asked for once by Finish().
    virtual QByteArray Content() = 0;
    void requireOpen() const;

private:
    QString FFileName;
    QString FPath;
    std::unique_ptr<QSaveFile> FFile;
    bool FFinished = false;
};

// Text writers keep their lines until Finish() so the encoding can be chosen for the whole file.
class TTextLinesWriter : public TTextDataWriter
{
public:
    using TTextDataWriter::TTextDataWriter;

protected:
    void addLine(const QString &Line);
    QByteArray Content() override;

private:
    QString FText;
};

// Tab-separated text: fields joined by TAB, no quoting, lines ended by CR LF.
class TTabTextWriter : public TTextLinesWriter
{
public:
    using TTextLinesWriter::TTextLinesWriter;
    void WriteRecord(const QStringList &Fields) override;
};

// Comma-separated text with quoting where a field needs it, lines ended by CR LF.
class TCommaTextWriter : public TTextLinesWriter
{
public:
    using TTextLinesWriter::TTextLinesWriter;
    void WriteRecord(const QStringList &Fields) override;
    // One field as it is written.
    static QString QuoteField(const QString &Field);
};

class TXlsWorkbookWriter;

// An Excel 97 workbook whose first worksheet holds the records as string cells, one row each. A record past
// the 65,536th row, past the 256th column or with a text over 32,767 characters is refused when it is written.
class TXlsTextWriter : public TTextDataWriter
{
public:
    explicit TXlsTextWriter(const QString &FileName);
    ~TXlsTextWriter() override;
    void WriteRecord(const QStringList &Fields) override;

protected:
    QByteArray Content() override;

private:
    std::unique_ptr<TXlsWorkbookWriter> FWorkbook;
};

// A reader or writer of the given kind for a file.
std::unique_ptr<TTextDataReader> CreateTextDataReader(TTextDataType Type, const QString &FileName);
std::unique_ptr<TTextDataWriter> CreateTextDataWriter(TTextDataType Type, const QString &FileName);
