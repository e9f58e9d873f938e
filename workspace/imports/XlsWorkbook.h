#pragma once
// Excel 97 workbooks (BIFF8 records in the "Workbook" stream of an OLE2 compound file, or in a stream named
// "Book" as older Excel versions name theirs), as far as tables of text need them: the first worksheet read
// cell by cell, and a new workbook of string cells written.
//
// Files are untrusted: every record length, string, shared-string index and cell position is checked, the
// stream is capped in size, and a workbook this reader cannot or must not read (encrypted, saved by Excel 95
// or older, an .xlsx, anything that is not an OLE2 file) is refused with a message saying so.

#include "workspace/imports/TextDataFiles.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// A workbook that cannot be read or written.
class EXlsError : public ETextDataError
{
public:
    using ETextDataError::ETextDataError;
};

// Caps for untrusted workbooks.
inline constexpr qint64 XlsMaxFileBytes = 256LL * 1024 * 1024;
inline constexpr qint64 XlsMaxStreamBytes = 128LL * 1024 * 1024;
// What an Excel 97 worksheet can hold.
inline constexpr int XlsMaxRows = 65536;
inline constexpr int XlsMaxColumns = 256;
inline constexpr int XlsMaxTextChars = 32767;

// The first worksheet of a workbook, read whole.
class TXlsWorkbook
{
public:
    // Reads the workbook held in Bytes (the whole file). FileName names it in messages. Throws EXlsError.
    static std::unique_ptr<TXlsWorkbook> Read(const QByteArray &Bytes, const QString &FileName);
    // Reads a workbook file. Throws ETextDataError when it cannot be opened, EXlsError when it cannot be read.
    static std::unique_ptr<TXlsWorkbook> ReadFile(const QString &FileName);

    // The used range: the smallest rectangle holding every cell of the sheet (0, 0, 0, 0 for a sheet with
    // none), whatever the sheet's own DIMENSIONS record claims.
    int FirstRow() const { return FFirstRow; }
    int LastRow() const { return FLastRow; }
    int FirstColumn() const { return FFirstCol; }
    int LastColumn() const { return FLastCol; }

    // One field per column of the used range for a row: no cell or a blank cell gives an empty text, a
    // number its general form (a number formatted as a date the date as "5 May 1950", or as much of it as a
    // format without a day shows, "May 1950" or "1950"; as a time the time as
    // "16:02" or "4:02:05 PM", with its day when it holds one: "15 Dec 2006 16:02"; as an elapsed time the
    // duration as "937600:02:05"), a string its text, a Boolean "Yes" or "No", an error its text ("#N/A",
    // "#DIV/0!", ...), a formula its last result.
    QStringList RowTexts(int Row) const;

    // The text of a number as the general format shows it: up to 15 significant digits with the system's
    // decimal separator.
    static QString GeneralNumberText(double Value);
    // The day a date serial number stands for, as "5 May 1950"; empty when the number is no day of the
    // calendar (before the first day, the 1900 system's 29 February 1900, past 9999).
    static QString DateSerialText(double Serial, bool Date1904);
    // A serial number as a number format of the given date style shows it (a date, its month and year or its
    // year alone, a time of day, both, or an elapsed time); empty when it is none of these (negative, or no
    // day of the calendar).
    static QString DateTimeSerialText(double Serial, uint16_t Style, bool Date1904);

    // Kinds of cell content.
    enum class TCellKind : uint8_t { Number, Date, Text, Boolean, Error };
    struct TCell {
        uint32_t Row = 0;
        uint16_t Col = 0;
        TCellKind Kind = TCellKind::Number;
        uint16_t Code = 0;     // Boolean value, error code, or what a date's format shows of it
        uint32_t Text = 0;     // index into the texts
        double Value = 0;      // number or date serial
    };

    // The cell at a position; nullptr when there is none.
    const TCell *CellAt(int Row, int Col) const;
    // The workbook counts the days of its date serial numbers from 1 January 1904 rather than from 1900.
    bool Date1904() const { return FDate1904; }

private:
    friend class TXlsParser;
    std::vector<TCell> FCells;   // sorted by row, then column; one per position
    std::vector<QString> FTexts; // shared strings followed by the texts of other cells
    bool FDate1904 = false;
    int FFirstRow = 0, FLastRow = 0, FFirstCol = 0, FLastCol = 0;
};

// A new workbook whose first worksheet ("Sheet1") holds rows of string cells.
class TXlsWorkbookWriter
{
public:
    explicit TXlsWorkbookWriter(const QString &FileName);

    // Adds a row. Throws EXlsError, keeping nothing of the row, when it would be the 65,537th row, has more
    // than 256 fields or a field over 32,767 characters.
    void AddRow(const QStringList &Fields);
    int RowCount() const { return int(FRows.size()); }

    // The whole file. Throws EXlsError when the container cannot be built.
    QByteArray Save() const;

private:
    QString FFileName;
    std::vector<std::vector<uint32_t>> FRows; // shared-string index per field
    std::vector<QString> FStrings;
    QHash<QString, uint32_t> FIndex;
    qint64 FStringRefs = 0;
};

// Calls gsf_init once for the program.
void EnsureGsfInitialized();
