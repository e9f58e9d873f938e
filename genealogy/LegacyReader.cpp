/*
 * Reads a Legacy family file into the genealogy model through a row source that yields chosen
 * columns of one table at a time as texts. The Jet source runs a helper program once per table and
 * watches it for silence, an overall deadline, too much output and the user's cancel. It then
 * parses the helper's length-prefixed stream into rows. The memory source serves tables added
 * beforehand. TLegacyReader::readAll walks eight tables in a fixed order so that each later table
 * finds, by ID in the hashes filled earlier, the items it links to.
 */
#include "genealogy/LegacyReader.h"

#include "store/FlexDatesText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

namespace {

// Thrown for a file that fails the Jet signature test and for helper failure codes other than 2
// and 3.
const char NotLegacyMessage[] = "This does not appear to be a valid Legacy file.";
// Used for a stream that breaks the format or a cap, and for a helper run that times out or sends
// too much output.
const char DamagedLegacyMessage[] = "The Legacy file could not be read: it may be damaged.";

// Sentence fields and what they become, in the order they are replaced.
const std::pair<const char *, const char *> SentenceFields[] = {
    {"Address", ""},
    {"atDesc", "[AtDesc]"},
    {"atPlace", ""},
    {"CoupleFirstNames", "[Name]"},
    {"CoupleNames", "[Name]"},
    {"CR", ""},
    {"Date", ""},
    {"Desc", "[Desc]"},
    {"Desc/Notes", "[Desc]"},
    {"EventName", "[Event]"},
    {"FirstHeShe", "[Name]"},
    {"FirstName", "[Name]"},
    {"fromDesc", "[FromDesc]"},
    {"fromPlace", ""},
    {"GivenHeShe", "[Name]"},
    {"HeShe", "[Name]"},
    {"HisHer", "[HisHer]"},
    {"HusbFirstName", "[Name]"},
    {"HusbFullName", "[Name]"},
    {"HusbMarriedSurname", "[Name]"},
    {"HusbSurname", "[Name]"},
    {"inDesc", "[InDesc]"},
    {"inPlace", ""},
    {"Notes", ""},
    {"onDate", ""},
    {"onDesc", "[OnDesc]"},
    {"onPlace", ""},
    {"Place", ""},
    {"Sources", ""},
    {"toDesc", "[ToDesc]"},
    {"toPlace", ""},
    {"WifeFirstName", "[Name]"},
    {"WifeFullName", "[Name]"},
    {"WifeMarriedSurname", "[Name]"},
    {"WifeSurname", "[Name]"},
};

// The number at 1-based position pos, len characters long: 0 unless every one of them is a digit.
int codedNumber(const QString &text, int pos, int len)
{
    // A field that runs past the end reads as 0, so a short date text gives 0 for its missing
    // parts: with 10 characters, position 11 for 2 characters is past the end.
    if (pos - 1 + len > text.size())
        return 0;
    int value = 0;
    for (int i = pos - 1; i < pos - 1 + len; ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        // Digits accumulate left to right: "0612" at pos 1, len 4 gives 0, 6, 61, 612. The callers
        // here read at most four digits, so the int cannot overflow.
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Rows in memory

void TLegacyMemorySource::AddTable(const QString &name, const QStringList &columns, const QList<QStringList> &rows)
{
    // Names are keyed in lower case, so adding a table whose name differs only in case replaces
    // the earlier one.
    FTables.insert(name.toLower(), TTable{columns, rows});
}

void TLegacyMemorySource::Open(const QString &table, const QStringList &columns)
{
    // State is reset before the lookup, so after a failed Open nothing is open and Next returns
    // false.
    FOpen.clear();
    FRow = 0;
    FPositions.clear();
    const auto it = FTables.constFind(table.toLower());
    if (it == FTables.constEnd())
        throw std::runtime_error(QStringLiteral("The table \"%1\" is missing.").arg(table).toStdString());
    for (const QString &column : columns) {
        int at = -1;
        // Column names match regardless of case, and the first matching stored column wins.
        for (int i = 0; i < it->Columns.size() && at < 0; ++i)
            if (it->Columns[i].compare(column, Qt::CaseInsensitive) == 0)
                at = i;
        if (at < 0)
            throw std::runtime_error(
                QStringLiteral("The column \"%1\" of the table \"%2\" is missing.").arg(column, table).toStdString());
        // FPositions maps each requested column, in request order, to its index in the stored
        // rows.
        FPositions << at;
    }
    // The stored lower-case key is kept, so Next finds the table again by the same key.
    FOpen = it.key();
}

bool TLegacyMemorySource::Next(QStringList &row)
{
    const auto it = FTables.constFind(FOpen);
    // Also false when no table was opened, or when the table was removed with RemoveTable after
    // Open.
    if (FOpen.isEmpty() || it == FTables.constEnd() || FRow >= it->Rows.size())
        return false;
    const QStringList &stored = it->Rows[FRow++];
    row.clear();
    for (int at : FPositions)
        row << stored.value(at);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Rows of a Jet database

bool TJetRows::Parse(QByteArrayView data, int columns, QString &error)
{
    // Every result field is reset, so one TJetRows can parse several streams in turn.
    Rows.clear();
    CutValues = 0;
    Ended = false;
    FailCode = 0;
    FailName.clear();
    const QString damaged = QString::fromLatin1(DamagedLegacyMessage);
    qsizetype at = 0;
    // Reads a little-endian 32-bit length at the cursor. The cursor moves only when all four bytes
    // are there.
    const auto take32 = [&](quint32 &value) {
        if (data.size() - at < 4)
            return false;
        value = qFromLittleEndian<quint32>(data.data() + at);
        at += 4;
        return true;
    };
    // The stream is a sequence of records, each starting with a mark byte: 'R' for a row, 'X' for
    // the helper's failure, 'E' for the end.
    while (at < data.size()) {
        const char mark = data[at++];
        if (mark == 'E') {
            // The end mark must be the very last byte; anything after it makes the stream damaged.
            Ended = at == data.size();
            if (!Ended)
                error = damaged;
            return Ended;
        }
        if (mark == 'X') {
            quint32 length = 0;
            const char code = at < data.size() ? data[at++] : 0;
            // A failure record is a code byte, a 32-bit length of at most 4096, then the name as
            // UTF-8. A zero code byte counts as damage. Rows parsed before it stay in Rows.
            if (!code || !take32(length) || length > 4096 || data.size() - at < qsizetype(length)) {
                error = damaged;
                return false;
            }
            FailCode = code;
            FailName = QString::fromUtf8(data.sliced(at, qsizetype(length)));
            // True means the stream was read; the caller decides from FailCode.
            return true;
        }
        // An unknown mark, or a row beyond MaxRows, ends the parse as damaged. The cap is checked
        // before the row is read.
        if (mark != 'R' || Rows.size() >= MaxRows) {
            error = damaged;
            return false;
        }
        QStringList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            quint32 length = 0;
            if (!take32(length)) {
                error = damaged;
                return false;
            }
            // The high bit flags a value the helper cut, and the lower 31 bits are still its
            // length in bytes: 0x80000010 is a cut value of 16 bytes.
            if (length & 0x80000000u) { // cut at the longest the helper gives
                length &= 0x7FFFFFFFu;
                ++CutValues;
            }
            // A length over MaxValueBytes, or past the bytes left, is damage. It is checked before
            // slicing.
            if (length > quint32(MaxValueBytes) || data.size() - at < qsizetype(length)) {
                error = damaged;
                return false;
            }
            row << QString::fromUtf8(data.sliced(at, qsizetype(length)));
            at += length;
        }
        Rows << row;
    }
    // Reached when the data ends without an 'E' or 'X' record, including an empty stream.
    error = damaged; // cut short before its end mark
    return false;
}

TJetRowSource::TJetRowSource(const QString &fileName, std::function<bool()> cancelled)
    : FCancelled(std::move(cancelled))
    , FFileName(fileName)
{
}

QString TJetRowSource::HelperPath()
{
    // Otherwise the helper is the file wf-jetrows in the directory of the running program.
    if (!HelperOverride.isEmpty())
        return HelperOverride;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("wf-jetrows"));
}

qint64 TJetRowSource::DeadlineMs(qint64 fileSize)
{
    if (DeadlineOverrideMs > 0)
        return DeadlineOverrideMs;
    // The size counts whole megabytes plus one. A 5242880-byte file gives 5 + 1 = 6, so 60000 + 6
    // × 10000 = 120000 ms. An empty file gives 70000 ms. The cap of 100000 megabytes keeps the
    // product from overflowing.
    const qint64 megabytes = std::max<qint64>(fileSize, 0) / (1024 * 1024) + 1;
    return DeadlineBaseMs + std::min<qint64>(megabytes, 100000) * DeadlinePerMBMs;
}

bool TJetRowSource::LooksLikeJet(const QString &fileName)
{
    // Page 0 begins with its type and "Standard Jet DB" (Jet 3 and 4) or "Standard ACE DB".
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only 20 bytes are read: byte 0 must be 0, byte 1 must be 1, and bytes 4 to 18 hold the
    // 15-character signature.
    const QByteArray head = file.read(20);
    return head.size() == 20 && head[0] == '\0' && head[1] == '\x01'
           && (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB");
}

void TJetRowSource::Open(const QString &table, const QStringList &columns)
{
    // The previous table's rows are dropped first, so after a failed Open, Next returns false.
    FRows.clear();
    FRow = 0;
    const QFileInfo file(FFileName);
    if (!file.isFile())
        throw std::runtime_error(QStringLiteral("The file \"%1\" could not be opened.").arg(FFileName).toStdString());
    // The signature is checked before the helper starts, so a file that is not a Jet database gets
    // NotLegacyMessage without a run.
    if (!LooksLikeJet(FFileName))
        throw std::runtime_error(NotLegacyMessage);
    const QString helper = HelperPath();
    if (!QFileInfo(helper).isExecutable())
        throw std::runtime_error(
            QStringLiteral("Legacy files cannot be read: the program \"%1\" is missing.").arg(helper).toStdString());
    QProcess process;
    // The file goes as one argument, never through a shell; its full path keeps the library from
    // looking for it along a search path.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // MDBPATH is removed from the helper's environment, so only the full path given below locates
    // the file.
    environment.remove(QStringLiteral("MDBPATH"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // The helper's error output is discarded; only its standard output carries the row stream.
    process.setStandardErrorFile(QProcess::nullDevice());
    // The arguments are the absolute file path, the table name, then each column name in order.
    process.start(helper, QStringList{file.absoluteFilePath(), table} + columns, QIODevice::ReadOnly);
    if (!process.waitForStarted(TimeoutMs))
        throw std::runtime_error(
            QStringLiteral("Legacy files cannot be read: the program \"%1\" could not be started.").arg(helper).toStdString());
    QByteArray output;
    bool timedOut = false, tooLarge = false, cancelled = false;
    // Waits in short slices, so that Cancel is seen soon; silence and the whole run are timed apart.
    constexpr int SliceMs = 100;
    QElapsedTimer run, silence, cancelAsked;
    run.start();
    silence.start();
    cancelAsked.start();
    const qint64 deadline = DeadlineMs(file.size());
    while (process.state() != QProcess::NotRunning) {
        // waitForReadyRead returns false both when a slice passes without output and when the
        // helper ends; the state check tells the two apart.
        if (process.waitForReadyRead(SliceMs)) {
            silence.restart();
            output += process.readAllStandardOutput();
            // Output is checked against MaxStreamBytes as it grows, so a runaway helper is stopped
            // before its stream is parsed.
            if (output.size() > TJetRows::MaxStreamBytes) {
                tooLarge = true;
                break;
            }
        } else if (process.state() == QProcess::NotRunning)
            break;
        // The user is asked at most every slice: the question lets the windows work, which costs more
        // than a piece of output.
        if (FCancelled && cancelAsked.elapsed() >= SliceMs) {
            cancelAsked.restart();
            if (FCancelled()) {
                cancelled = true;
                break;
            }
        }
        // silence restarts only when output arrives, so TimeoutMs bounds a quiet helper. The
        // deadline bounds the whole run, however the output trickles in.
        if (silence.elapsed() >= TimeoutMs || run.elapsed() >= deadline) {
            timedOut = true;
            break;
        }
    }
    if (timedOut || tooLarge || cancelled) {
        // Any abnormal stop kills the helper and waits for it before throwing. A cancel throws
        // EGenReadCancelled instead of the damage message.
        process.kill();
        process.waitForFinished(TimeoutMs);
        if (cancelled)
            throw EGenReadCancelled();
        throw std::runtime_error(DamagedLegacyMessage);
    }
    // After a normal end, output written between the last read and the exit is collected here.
    process.waitForFinished(TimeoutMs);
    output += process.readAllStandardOutput();
    TJetRows rows;
    QString error;
    // A stream that arrived whole stands even if the helper stumbled afterwards; anything else,
    // a crash included, is a damaged file.
    if (!rows.Parse(output, int(columns.size()), error))
        throw std::runtime_error(error.toStdString());
    // Only codes 2 and 3 have their own messages; code 1 and any other code report the file as not
    // a Legacy file.
    switch (rows.FailCode) {
    case 0: break;
    case 2: throw std::runtime_error(QStringLiteral("The table \"%1\" is missing.").arg(table).toStdString());
    case 3:
        throw std::runtime_error(QStringLiteral("The column \"%1\" of the table \"%2\" is missing.")
                                     .arg(rows.FailName, table)
                                     .toStdString());
    default: throw std::runtime_error(NotLegacyMessage);
    }
    FRows = std::move(rows.Rows);
    // Cut values add up over every table opened through this source, for the single message at the
    // end of the read.
    FCutValues += rows.CutValues;
    // Starting this timer makes Next ask about cancel while the rows are consumed.
    FCancelAsked.start();
}

bool TJetRowSource::Next(QStringList &row)
{
    if (FRow >= FRows.size())
        return false;
    // Asks at most every 100 ms, the same slice Open uses. isValid is false until an Open has
    // succeeded, so nothing is asked before then.
    if (FCancelled && FCancelAsked.isValid() && FCancelAsked.elapsed() >= 100) {
        FCancelAsked.restart();
        if (FCancelled())
            throw EGenReadCancelled();
    }
    // Rows are copied out one at a time, and FRow counts how many have been given.
    row = FRows[FRow++];
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Conversions

int TLegacyReader::VersionNumber(const QString &text)
{
    // Only leading digits count, and the value is capped at each step. "4.0.0" gives 4; "600"
    // gives 6, 60, then 255; "v4" gives 0.
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = std::min(255, value * 10 + (c.unicode() - '0'));
    }
    return value;
}

double TLegacyReader::DMSToDegrees(double value)
{
    // NaN and infinities give 0. The clamp keeps the unpacking in a range where doubles hold whole
    // numbers exactly.
    if (!std::isfinite(value))
        return 0;
    // Packed as D × 10000 + M × 100 + S; each part keeps the sign of the whole.
    const double v = std::trunc(std::clamp(value, -1e12, 1e12));
    // 1234530 gives d = 123, m = trunc(4530 / 100) = 45 and s = 30, so 123 + 45/60 + 30/3600 ≈
    // 123.7583. -1234530 gives -123, -45 and -30, so ≈ -123.7583. The trunc above drops fractions
    // of a second.
    const double d = std::trunc(v / 10000);
    const double m = std::trunc((v - d * 10000) / 100);
    const double s = v - d * 10000 - m * 100;
    return d + m / 60 + s / 3600;
}

void TLegacyReader::DecodeDate(const QString &text, TFlexDateRange &date, QString *unread)
{
    // The range is cleared and unread emptied first, so an empty text gives an empty range and an
    // empty unread.
    ClearFlexDateRange(date);
    if (unread)
        unread->clear();
    if (text.isEmpty())
        return;
    if (text.size() >= 2 && text[0] == QLatin1Char(':')) {
        // A text starting with ':' holds a date as words. When character 18 is a backslash, the
        // first 19 characters are skipped; otherwise only the colon is.
        const int start = (text.size() >= 19 && text[18] == QLatin1Char('\\')) ? 19 : 1;
        // Only a text that ReadDateText rejects is passed back in unread, for the event's note.
        if (!ReadDateText(QStringView(text).mid(start), date) && unread)
            *unread = text.mid(start);
        return;
    }
    TFlexModifier modifier = fmEmpty;
    // The first character picks a modifier or a range type. Any other character leaves both as the
    // clear left them.
    switch (text[0].unicode()) {
    case '1':
    case '2': modifier = fmAbout; break;
    case '3': modifier = fmBefore; break;
    case '4': modifier = fmAfter; break;
    case '<': modifier = fmEstimated; break;
    case '5': date.RangeType = rtBetween; break;
    case 'M': date.RangeType = rtTo; break;
    default: break;
    }
    // Fixed 1-based positions: start day 3–4, month 5–6, year 7–10; end day 11–12, month 13–14,
    // year 15–18. "201506190100000000" gives about 15 June 1901, with an end of all zeros.
    date.StartDate.Day = uint8_t(codedNumber(text, 3, 2));
    date.StartDate.Month = uint8_t(codedNumber(text, 5, 2));
    date.StartDate.Year = int16_t(codedNumber(text, 7, 4));
    date.EndDate.Day = uint8_t(codedNumber(text, 11, 2));
    date.EndDate.Month = uint8_t(codedNumber(text, 13, 2));
    date.EndDate.Year = int16_t(codedNumber(text, 15, 4));
    // Both ends share the modifier taken from the first character.
    date.StartDate.Modifier = date.EndDate.Modifier = modifier;
    // A second character other than '0' negates both years. A 1-character text also does, though
    // its years are already 0.
    if (text.size() < 2 || text[1] != QLatin1Char('0')) {
        date.StartDate.Year = int16_t(-date.StartDate.Year);
        date.EndDate.Year = int16_t(-date.EndDate.Year);
    }
    NormalizeFlexDateRange(date);
}

QString TLegacyReader::ReplaceSentenceField(const QString &text, const QString &field, const QString &replacement)
{
    QString result = text;
    // Each field is matched in three bracket forms, "[field]", "[-field]" and "[~field]", in any
    // letter case, and every occurrence is replaced.
    for (const char *open : {"[", "[-", "[~"})
        result.replace(QLatin1String(open) + field + QLatin1Char(']'), replacement, Qt::CaseInsensitive);
    return result;
}

QString TLegacyReader::RemoveTrailingWord(const QString &text, const QString &word)
{
    // The word matches only after a space, so "main" keeps its ending while "died in" loses " in".
    const QString ending = QLatin1Char(' ') + word;
    // A text shorter than the space and word is returned unchanged.
    if (text.size() < ending.size())
        return text;
    // Letter case of A–Z only is ignored.
    const QStringView tail = QStringView(text).right(ending.size());
    for (qsizetype i = 0; i < ending.size(); ++i) {
        QChar a = tail[i], b = ending[i];
        if (a.unicode() < 128 && b.unicode() < 128) {
            a = QChar(QLatin1Char(char(std::tolower(a.unicode()))));
            b = QChar(QLatin1Char(char(std::tolower(b.unicode()))));
        }
        if (a != b)
            return text;
    }
    // The remainder is trimmed, so any spaces before the removed word go too.
    return text.left(text.size() - ending.size()).trimmed();
}

QString TLegacyReader::ConvertSentence(const QString &sentence)
{
    QString text = sentence;
    // Fields are replaced in the table's order, and an empty replacement deletes the field:
    // "[HeShe] was born [onDate] [inPlace]." becomes "[Name] was born  .".
    for (const auto &[field, replacement] : SentenceFields)
        text = ReplaceSentenceField(text, QLatin1String(field), QLatin1String(replacement));
    for (const char *tag : {"[b]", "[/b]", "[u]", "[/u]", "[i]", "[/i]"})
        text.remove(QLatin1String(tag), Qt::CaseInsensitive);
    // Only a sentence starting exactly with "He " or "She ", in that letter case, gets [Name] in
    // place of the pronoun.
    if (text.startsWith(QLatin1String("He ")))
        text = QStringLiteral("[Name] ") + text.mid(3);
    if (text.startsWith(QLatin1String("She ")))
        text = QStringLiteral("[Name] ") + text.mid(4);
    // Pairs of spaces left by deleted fields become one: "born  ." becomes "born .".
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    // Repeats while a trailing comma, full stop or colon is chopped. "[Name] was born ." loses the
    // stop, and the next trim ends it at "[Name] was born".
    for (;;) {
        text = text.trimmed();
        // Each joining word is removed at most once per pass, tried in this order.
        for (const char *word : {"and", "or", "to", "from", "in", "on", "at"})
            text = RemoveTrailingWord(text, QLatin1String(word));
        if (text.isEmpty())
            break;
        const QChar last = text.back();
        if (last != QLatin1Char(',') && last != QLatin1Char('.') && last != QLatin1Char(':'))
            break;
        text.chop(1);
    }
    // A sentence opening with [HisHer] gets the name and a colon in front: "[HisHer] will" becomes
    // "[Name]: [HisHer] will".
    if (text.startsWith(QLatin1String("[HisHer]"), Qt::CaseInsensitive))
        text = QStringLiteral("[Name]: ") + text;
    text = text.trimmed();
    // A sentence with nothing left, or with only the event and its description, falls back to
    // DefaultEventTemplate.
    if (text.isEmpty() || text == QLatin1String("[Event]: [Desc]"))
        return DefaultEventTemplate;
    return text;
}

// ---------------------------------------------------------------------------------------------------
// Reading

void TLegacyReader::OpenQuery(const QString &table, const QStringList &columns)
{
    // The table name is kept for the messages that id throws.
    FTable = table;
    FSource->Open(table, columns);
}

// Each step advances the progress by one, up to the 8 set in readAll.
void TLegacyReader::NextStep() { Progress(++FStep); }

qint64 TLegacyReader::id(const QString &text, const char *column) const
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const double value = text.toDouble(&ok); // numbers come in the C locale, whole or not
    // Empty text gives 0 above. Anything that is not a finite number within the 32-bit range
    // throws, naming the value (its first 40 characters), the column and the table. "12.0" gives
    // 12 and "-3.7" gives -3, since the conversion truncates toward zero.
    if (!ok || !std::isfinite(value) || std::abs(value) > 2147483647.0)
        throw std::runtime_error(QStringLiteral("The value \"%1\" of the column \"%2\" in the table \"%3\" is not a "
                                                "number.")
                                     .arg(text.left(40), QLatin1String(column), FTable)
                                     .toStdString());
    return qint64(value);
}

QList<QStringList> TLegacyReader::rows(const QString &table, const QStringList &columns, bool ordered)
{
    // The whole table is read into memory before any sorting.
    OpenQuery(table, columns);
    QList<QStringList> all;
    QStringList row;
    while (FSource->Next(row))
        all << row;
    if (ordered) {
        QList<std::pair<qint64, int>> keys;
        // Each key pairs a row's first-column number with its position; a bad first column makes
        // id throw here.
        for (int i = 0; i < all.size(); ++i)
            keys << std::pair(id(all[i].value(0), qPrintable(columns.value(0))), i);
        // The sort is stable, so rows with the same number keep the order the source gave.
        std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QList<QStringList> sorted;
        for (const auto &key : keys)
            sorted << all[key.second];
        all = sorted;
    }
    return all;
}

void TLegacyReader::AddLegacyEvent(TFixedType type, TGenIDItem *owner, const QString &date, const QString &note,
                                   const QString &placeID, bool temple)
{
    // Fixed event types carry no description.
    AddLegacyEvent(FFixed[type], owner, date, note, placeID, QString(), temple);
}

void TLegacyReader::AddLegacyEvent(TGenEventType *type, TGenIDItem *owner, const QString &date, const QString &note,
                                   const QString &placeID, const QString &description, bool temple)
{
    qint64 placeNo = id(placeID, "place");
    // Temple IDs are shifted by FMaxPlaceID to match the keys the temples were stored under: with
    // places up to 50, temple 3 is key 53. A place number of 0 or less means no place.
    if (placeNo > 0 && temple)
        placeNo += FMaxPlaceID;
    // An unknown place number gives a null place rather than an error.
    TGenPlace *place = placeNo > 0 ? FPlaces.value(placeNo) : nullptr;
    // An event without a date still carries what the file says about it; only an event with nothing
    // at all is left out.
    if (date.isEmpty() && !place && note.isEmpty() && description.isEmpty())
        return;
    TFlexDateRange range;
    QString unread;
    // A date text that could not be read goes into the note through NoteWithDateText.
    DecodeDate(date, range, &unread);
    FFixed.AddEvent(*this, type, owner, range, place, description, NoteWithDateText(unread, note));
}

bool TLegacyReader::Read(const QString &fileName)
{
    if (!Database)
        return false;
    // The row source lives only for this read, and cancel is asked through the reader's
    // CancelRequested.
    TJetRowSource source(fileName, [this] { return CancelRequested(); });
    // FFileName is set only while reading, for the cut-values message.
    FFileName = fileName;
    const bool result = ReadRows(source);
    FFileName.clear();
    return result;
}

bool TLegacyReader::ReadRows(TLegacyRowSource &source)
{
    if (!Database)
        return false;
    // FSource points at the caller's object and is reset below, so it never outlives the read.
    FSource = &source;
    const bool result = GuardedRead(QStringLiteral("There is not enough memory to read this Legacy file."), [&] {
        readAll();
        return true;
    });
    FSource = nullptr;
    // The ID hashes and fixed types are cleared whether or not the read succeeded, so no pointers
    // from one read carry into the next.
    FPlaces.clear();
    FIndividuals.clear();
    FFamilies.clear();
    FEventTypes.clear();
    FFixed.Clear();
    return result;
}

void TLegacyReader::readAll()
{
    Status(QStringLiteral("Opening Database"));
    FStep = 0;
    Progress(0);
    ProgressMax(8);
    // The version and the largest place ID are reset, since the temples' keys depend on
    // FMaxPlaceID from this read.
    FVersion = 0;
    FMaxPlaceID = 0;

    Status(QStringLiteral("Loading Legacy Version"));
    OpenQuery(QStringLiteral("tblHR"), {QStringLiteral("Item"), QStringLiteral("Setting")});
    QStringList row;
    // Only the first Version row counts. The walk stops there, and the next OpenQuery starts
    // afresh.
    while (FSource->Next(row))
        if (row.value(0).compare(QLatin1String("Version"), Qt::CaseInsensitive) == 0) {
            FVersion = VersionNumber(row.value(1));
            break;
        }
    // Version 4 and later have coordinates, event sentences and event descriptions; earlier files
    // are read without those columns.
    const bool v4 = FVersion >= 4;
    NextStep();

    Status(QStringLiteral("Loading Place Names"));
    QStringList placeColumns{QStringLiteral("IDLR"), QStringLiteral("Location")};
    if (v4)
        placeColumns << QStringLiteral("Latitude") << QStringLiteral("Longitude");
    // The place loop must finish before the temples, which are keyed above the final FMaxPlaceID.
    for (const QStringList &r : rows(QStringLiteral("tblLR"), placeColumns, true)) {
        const qint64 placeID = id(r.value(0), "IDLR");
        // Coordinates come packed as degrees, minutes and seconds and are unpacked by
        // DMSToDegrees; a text that is not a number reads as 0.
        const double latitude = v4 ? DMSToDegrees(r.value(2).toDouble()) : 0;
        const double longitude = v4 ? DMSToDegrees(r.value(3).toDouble()) : 0;
        TGenPlace *place = AddPlaceEx(int32_t(placeID), r.value(1), latitude, longitude, false, false);
        FPlaces.insert(placeID, place);
        FMaxPlaceID = std::max(FMaxPlaceID, placeID);
    }
    NextStep();

    Status(QStringLiteral("Loading Temple Names"));
    for (const QStringList &r : rows(QStringLiteral("tblTR"), {QStringLiteral("IDTR"), QStringLiteral("Temple")}, true)) {
        const qint64 placeID = FMaxPlaceID + id(r.value(0), "IDTR");
        // Each temple is keyed FMaxPlaceID + IDTR, the key AddLegacyEvent looks for when temple is
        // set.
        FPlaces.insert(placeID, AddPlace(int32_t(placeID), r.value(1), true, false));
    }
    NextStep();

    Status(QStringLiteral("Loading Event Types"));
    QStringList typeColumns{QStringLiteral("IDET"), QStringLiteral("EventType")};
    if (v4)
        typeColumns << QStringLiteral("Sentence");
    qint64 maxType = 0;
    OpenQuery(QStringLiteral("tblET"), typeColumns);
    while (FSource->Next(row)) {
        const qint64 typeID = id(row.value(0), "IDET");
        // Before version 4 the sentence is empty; otherwise it is converted to the model's field
        // names.
        FEventTypes.insert(typeID, AddEventType(int32_t(typeID), row.value(1),
                                                v4 ? ConvertSentence(row.value(2)) : QString()));
        maxType = std::max(maxType, typeID);
    }
    // Runs after all event types and before the individuals, whose events are the first to use
    // FFixed. It is given one past the highest event type ID.
    FFixed.Add(*this, maxType + 1);
    NextStep();

    Status(QStringLiteral("Loading Individuals"));
    OpenQuery(QStringLiteral("tblIR"),
              QStringLiteral("IDIR GivenName Surname Gender BirthD BirthNote IDLRBirth ChrisD ChrisNote IDLRChris "
                             "DeathD DeathNote IDLRDeath BuriedD BuriedNote IDLRBuried BaptismD IDTRBaptism EndowD "
                             "IDTREndow")
                  .split(QLatin1Char(' ')));
    while (FSource->Next(row)) {
        const qint64 indivID = id(row.value(0), "IDIR");
        const QString gender = row.value(3);
        // "0" maps to 1 and "1" maps to 2; any other text, empty included, maps to 0.
        const uint8_t sex = gender == QLatin1String("0") ? 1 : gender == QLatin1String("1") ? 2 : 0;
        TGenIndiv *indiv = AddIndividual(int32_t(indivID), row.value(1), row.value(2), sex);
        // A repeated IDIR still adds an individual, but links keep pointing at the first one with
        // that ID.
        if (!FIndividuals.contains(indivID))
            FIndividuals.insert(indivID, indiv);
        AddLegacyEvent(ftBirth, indiv, row.value(4), row.value(5), row.value(6), false);
        AddLegacyEvent(ftChristening, indiv, row.value(7), row.value(8), row.value(9), false);
        AddLegacyEvent(ftDeath, indiv, row.value(10), row.value(11), row.value(12), false);
        AddLegacyEvent(ftBurial, indiv, row.value(13), row.value(14), row.value(15), false);
        // Church events use temple IDs, so the temple flag is set, and they carry no note.
        AddLegacyEvent(ftLdsBaptism, indiv, row.value(16), QString(), row.value(17), true);
        AddLegacyEvent(ftLdsEndowment, indiv, row.value(18), QString(), row.value(19), true);
    }
    NextStep();

    Status(QStringLiteral("Loading Families"));
    OpenQuery(QStringLiteral("tblMR"),
              QStringLiteral("IDMR IDIRHusb IDIRWife MarD IDLRMar Notes SealD IDTRSeal").split(QLatin1Char(' ')));
    while (FSource->Next(row)) {
        const qint64 familyID = id(row.value(0), "IDMR");
        // An unknown or empty husband or wife ID gives a null spouse.
        TGenFamily *family = AddFamily(int32_t(familyID), FIndividuals.value(id(row.value(1), "IDIRHusb")),
                                       FIndividuals.value(id(row.value(2), "IDIRWife")));
        if (!FFamilies.contains(familyID))
            FFamilies.insert(familyID, family);
        // The marriage note is column 5 and its place is column 4, hence the swapped indices.
        AddLegacyEvent(ftMarriage, family, row.value(3), row.value(5), row.value(4), false);
        AddLegacyEvent(ftLdsSealingToSpouse, family, row.value(6), QString(), row.value(7), true);
    }
    NextStep();

    Status(QStringLiteral("Loading Children"));
    OpenQuery(QStringLiteral("tblCR"), QStringLiteral("IDCR IDIR IDMR ParSealD IDTRParSeal").split(QLatin1Char(' ')));
    while (FSource->Next(row)) {
        TGenIndiv *child = FIndividuals.value(id(row.value(1), "IDIR"));
        // Children whose individual is unknown are skipped without an error. An unknown family is
        // passed on as null.
        if (!child)
            continue;
        AddChild(FFamilies.value(id(row.value(2), "IDMR")), child);
        AddLegacyEvent(ftLdsSealingToParents, child, row.value(3), QString(), row.value(4), true);
    }
    NextStep();

    Status(QStringLiteral("Loading Events"));
    QStringList eventColumns = QStringLiteral("IDER IDIR IDType IDET EventD IDLREvent Desc").split(QLatin1Char(' '));
    if (v4)
        eventColumns << QStringLiteral("Description");
    OpenQuery(QStringLiteral("tblER"), eventColumns);
    while (FSource->Next(row)) {
        TGenEventType *type = FEventTypes.value(id(row.value(3), "IDET"));
        const qint64 ownerID = id(row.value(1), "IDIR");
        // A nonzero IDType makes the owner a family, and zero makes it an individual. An unknown
        // owner or event type is passed on as null.
        TGenIDItem *owner = id(row.value(2), "IDType") != 0 ? static_cast<TGenIDItem *>(FFamilies.value(ownerID))
                                                             : static_cast<TGenIDItem *>(FIndividuals.value(ownerID));
        AddLegacyEvent(type, owner, row.value(4), row.value(6), row.value(5), v4 ? row.value(7) : QString(), false);
    }
    NextStep();

    // Everything was read: the user is told of texts that could not be read whole, and the read stands.
    if (const int cut = FSource->CutValues(); cut > 0) {
        const QString file = FFileName.isEmpty() ? QStringLiteral("this Legacy file") : QStringLiteral("\"%1\"").arg(FFileName);
        // MaxValueBytes divided by one megabyte gives 64, so the message says 64 MB.
        const QString longest = QLocale(QLocale::English).toString(qlonglong(TJetRows::MaxValueBytes / (1024 * 1024)));
        // One message covers all cut values across the tables, worded singular or plural by count.
        Error(cut == 1 ? QStringLiteral("In %1, a text is longer than can be read (%2 MB); only its beginning was read.")
                             .arg(file, longest)
                       : QStringLiteral("In %1, %2 texts are longer than can be read (%3 MB); only the beginning of "
                                        "each was read.")
                             .arg(file, QString::number(cut), longest));
    }
}

void RegisterLegacyReader()
{
    // Registers under "Legacy" for files with the .fdb extension, created through GenReaderClass.
    RegisterGenReader(QStringLiteral("Legacy"), QStringLiteral("Legacy Family Files"), QStringLiteral("fdb"),
                      QStringLiteral("*.fdb"), QString(), GenReaderClass<TLegacyReader>());
}
