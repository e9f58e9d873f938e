#include "workspace/imports/TextImport.h"

#include "store/Categories.h"
#include "store/Config.h"
#include "store/DataFile.h"
#include "store/Errors.h"
#include "store/FlexDatesAges.h"
#include "store/FlexDatesSegments.h"
#include "store/FlexDatesText.h"
#include "store/ImportWriter.h"
#include "store/WFXml.h"
#include "workspace/imports/TextDataFiles.h"
#include "workspace/imports/XlsWorkbook.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>

const std::array<QString, ImportFieldCount> ImportFieldNames = {
    QStringLiteral("Title"), QStringLiteral("Date"), QStringLiteral("Age"), QStringLiteral("Organizer Text"),
    QStringLiteral("Composer Text"),
};

const std::array<TImportAlias, 9> ImportFieldAliases = {{
    {ifTitle, "Subject"},
    {ifTitle, "Name"},
    {ifDate, "Year"},
    {ifOrganizerText, "Organizer"},
    {ifOrganizerText, "OrganizerText"},
    {ifComposerText, "Composer"},
    {ifComposerText, "ComposerText"},
    {ifComposerText, "Note"},
    {ifComposerText, "Notes"},
}};

bool AutoMatchField(TImportField Field, const QString &Name, std::vector<TImportColumn> &Columns,
                    TFieldColumns &FieldColumns)
{
    int &tied = FieldColumns[size_t(Field - 1)];
    if (tied != 0)
        return false;
    for (auto it = Columns.rbegin(); it != Columns.rend(); ++it) {
        if (it->Name.compare(Name, Qt::CaseInsensitive) == 0) {
            tied = it->Column;
            Columns.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

void AutoMatchFields(std::vector<TImportColumn> &Columns, TFieldColumns &FieldColumns)
{
    for (int field = ifTitle; field <= ifComposerText; ++field)
        AutoMatchField(TImportField(field), ImportFieldNames[size_t(field - 1)], Columns, FieldColumns);
    for (const TImportAlias &alias : ImportFieldAliases)
        AutoMatchField(alias.Field, QString::fromLatin1(alias.Name), Columns, FieldColumns);
}

QString ImportFieldText(const QStringList &Record, const TFieldColumns &FieldColumns, TImportField Field)
{
    const int column = FieldColumns[size_t(Field - 1)];
    if (column < 1 || column > Record.size())
        return QString();
    return Record[column - 1];
}

namespace {

// An ISO 8601 date with its time of day and zone ("2006-12-15T16:02:00", "2006-12-15T16:02:00.25+01:00",
// "2006-12-15 16:02Z"), or the date alone, as most programs export them: the record is dated by the day
// as written, whatever its zone. The day is written out with its month's name ("15 Dec 2006"), which the
// date reader takes in either order of day and month; a month outside 1 to 12 is left for the reader to
// refuse.
QString withIsoDatesWrittenOut(const QString &text)
{
    if (text.size() < 10 || !text.contains(QLatin1Char('-')))
        return text;
    static const QRegularExpression iso(QStringLiteral(
        "(?<![\\w:.+-])(\\d{4})-(\\d\\d)-(\\d\\d)"
        "(?:[Tt ]\\d\\d:\\d\\d(?::\\d\\d(?:[.,]\\d+)?)?(?:[Zz]|[+-]\\d\\d(?::?\\d\\d)?)?)?(?![\\w:.+-])"));
    QString out;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = iso.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int month = m.capturedView(2).toInt();
        if (month < 1 || month > 12)
            continue;
        out += QStringView(text).sliced(done, m.capturedStart() - done);
        out += QStringLiteral("%1 %2 %3")
                   .arg(m.capturedView(3).toInt())
                   .arg(QLatin1String(MonthAbbrevs[size_t(month)].data(), qsizetype(MonthAbbrevs[size_t(month)].size())))
                   .arg(m.capturedView(1));
        done = m.capturedEnd();
    }
    if (done == 0)
        return text;
    out += QStringView(text).sliced(done);
    return out;
}

// Spreadsheets write a date with its time of day ("15 Dec 2006 16:02", "12/15/2006 4:02:05 PM"): the record is
// dated by the day, so times go before the date is read. A time alone leaves no date.
QString withoutTimesOfDay(const QString &text)
{
    if (!text.contains(QLatin1Char(':')))
        return text;
    static const QRegularExpression time(QStringLiteral(
        "(?<![\\w:])\\d+:\\d\\d(?::\\d\\d(?:[.,]\\d+)?)?(?:\\s*[AaPp]\\.?[Mm]?\\.?)?(?![\\w:])"));
    QString out = text;
    out.replace(time, QString());
    return out;
}

bool holdsLetterOrDigit(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Digits and punctuation that give no year ("5", "0.5", "5/12") do not say when a thing happened, nor does
// a range one of whose ends has neither a month nor a year ("5-10", "-1", "1950 to 5"): the reader gives them
// a lone day of no month, which sorts before every year and prints as "5 ??? ????".
bool placesNoDay(const TFlexDateRange &range, QStringView text)
{
    if (IsFlexDateRangeEmpty(range))
        return false;
    const bool letters = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    if (!letters && range.StartDate.Year == 0 && range.EndDate.Year == 0)
        return true;
    if (range.RangeType == rtSingle)
        return false;
    for (const TFlexDate *end : {&range.StartDate, &range.EndDate})
        if (!IsFlexDateEmpty(*end) && end->Month == 0 && end->Year == 0)
            return true;
    return false;
}

// The text the date of a spreadsheet's number is read from. A date or time its format shows is read as
// shown; a whole number from 1 to 3000 shown as a number is a year as typed (a Year column) and read as its
// text; any other number is a day of the workbook's calendar, written out, when it is one. None when it is
// no day: under one (a time of day), negative, or a day the calendar lacks (the 1900 system's 29 February).
std::optional<QString> numberDateText(const TTextDataReader::TNumberField &number, const QString &shown)
{
    if (!number.ShownAsNumber)
        return shown;
    if (!std::isfinite(number.Value))
        return std::nullopt;
    const double whole = std::floor(number.Value);
    if (!number.DateFormat && whole == number.Value && whole >= 1 && whole <= 3000)
        return shown;
    if (whole < 1)
        return std::nullopt;
    const QString day = TXlsWorkbook::DateSerialText(number.Value, number.Date1904);
    if (day.isEmpty())
        return std::nullopt;
    return day;
}

} // namespace

std::optional<TImportTopic> ImportRecordTopic(const QStringList &Record, const TFieldColumns &FieldColumns,
                                              const TFlexDate &Birthdate, const TImportTimeChoice &Time,
                                              TImportLeftOut *LeftOut,
                                              const std::optional<TTextDataReader::TNumberField> &DateNumber)
{
    if (LeftOut)
        *LeftOut = ilIncluded;
    TImportTopic topic;
    topic.Title = ImportFieldText(Record, FieldColumns, ifTitle);
    // A date the reader cannot read, or one that names no day it can tell (a weekday alone), gives no
    // date; its text is kept with the topic instead. Times of day are no date and are not kept.
    const QString dateText = ImportFieldText(Record, FieldColumns, ifDate);
    const std::optional<QString> shown =
        DateNumber && !dateText.isEmpty() ? numberDateText(*DateNumber, dateText) : std::optional(dateText);
    bool error = false;
    bool unreadable = !shown;
    if (shown) {
        const QString readable = withoutTimesOfDay(withIsoDatesWrittenOut(*shown));
        topic.DateRange = TextToFlexDateRange(readable, error);
        unreadable = error || (IsFlexDateRangeEmpty(topic.DateRange) && holdsLetterOrDigit(readable))
                     || placesNoDay(topic.DateRange, readable);
    }
    if (unreadable)
        ClearFlexDateRange(topic.DateRange);
    // Ages that do not read are not reported: the parser leaves what it could read.
    const TFlexAgeRange age = TextToFlexAgeRange(ImportFieldText(Record, FieldColumns, ifAge), error);
    QString outline = ImportFieldText(Record, FieldColumns, ifOrganizerText);
    QString text = ImportFieldText(Record, FieldColumns, ifComposerText);
    outline.replace(QLatin1Char('|'), QStringLiteral("\r\n"));
    text.replace(QLatin1Char('|'), QStringLiteral("\r\n"));

    if (IsFlexDateRangeEmpty(topic.DateRange))
        topic.DateRange = AgeRangeToDateRange(age, Birthdate);
    if (IsFlexDateRangeEmpty(topic.DateRange)) {
        if (!Time.UndatedToo) {
            if (LeftOut)
                *LeftOut = unreadable ? ilUnreadableDate : ilUndated;
            return std::nullopt;
        }
    } else if (!Time.AllEvents && !FlexDateRangesOverlap(topic.DateRange, Time.TimeSpan)) {
        if (LeftOut)
            *LeftOut = ilOutsideTimeSpan;
        return std::nullopt;
    }

    if (unreadable) {
        const QString kept = dateText.trimmed();
        text = text.isEmpty() ? kept : kept + QStringLiteral("\r\n") + text;
        topic.DateUnreadable = true;
    }
    topic.Status = text.isEmpty() ? tsNone : tsInProgress;
    if (!outline.isEmpty() || !text.isEmpty())
        topic.Document = BuildWfxmlFromText(outline, text);
    return topic;
}

QString TextImportSummary(const TTextImportResult &Result)
{
    const int undated = Result.LeftOutUndated, unreadable = Result.LeftOutUnreadableDate,
              outside = Result.LeftOutOutsideTimeSpan, importedUnreadable = Result.ImportedUnreadableDate;
    if (Result.Added > 0 && undated + unreadable + outside + importedUnreadable == 0 && Result.Messages.isEmpty())
        return QString();
    QStringList parts;
    parts << (Result.Added == 1 ? QStringLiteral("1 topic was imported.")
                                : QStringLiteral("%1 topics were imported.").arg(Result.Added));
    QStringList why;
    // Dates that could not be read are told of whichever choice was made for rows without a date.
    if (importedUnreadable > 0)
        why << (importedUnreadable == 1
                    ? QStringLiteral("1 row had a date that could not be read and was imported without it: the text "
                                     "of the date starts the topic's text.")
                    : QStringLiteral("%1 rows had dates that could not be read and were imported without them: the "
                                     "text of each date starts its topic's text.")
                          .arg(importedUnreadable));
    if (undated > 0)
        why << (undated == 1 ? QStringLiteral("1 row was left out because it has no date.")
                             : QStringLiteral("%1 rows were left out because they have no date.").arg(undated));
    if (unreadable > 0)
        why << (unreadable == 1
                    ? QStringLiteral("1 row was left out because its date could not be read.")
                    : QStringLiteral("%1 rows were left out because their dates could not be read.").arg(unreadable));
    if (outside > 0)
        why << (outside == 1 ? QStringLiteral("1 row was left out because its date is outside the time span you chose.")
                             : QStringLiteral("%1 rows were left out because their dates are outside the time span "
                                              "you chose.").arg(outside));
    if (!why.isEmpty())
        parts << why.join(QLatin1Char('\n'));
    if (undated + unreadable > 0)
        parts << (unreadable > 0 ? QStringLiteral("To import rows without a date too, tick \"Import items which do not "
                                                "have dates\" on the Time Span page: the text of a date that could not "
                                                "be read then starts the topic's text.")
                               : QStringLiteral("To import rows without a date too, tick \"Import items which do not "
                                                "have dates\" on the Time Span page."));
    if (Result.Read == 0 && Result.Messages.isEmpty())
        parts << QStringLiteral("The file has no rows below the names of its columns.");
    if (!Result.Messages.isEmpty())
        parts << Result.Messages.join(QLatin1Char('\n'));
    return parts.join(QStringLiteral("\n\n"));
}

// ---------------------------------------------------------------------------------------------------------
// The run

TTextImportRun::TTextImportRun(TWFDataFile &DataFile, TTextDataReader &Reader, const TFieldColumns &FieldColumns)
    : FDataFile(DataFile)
    , FReader(Reader)
    , FFieldColumns(FieldColumns)
{
}

TTextImportResult TTextImportRun::Run()
{
    TTextImportResult result;
    const TFlexDate birthdate = FDataFile.Config()->Birthdate;
    std::unique_ptr<TWFImportWriter> writer;
    // The topics stored in the open transaction: written again should SQLite throw it away.
    std::vector<TImportTopic> batch;
    qint64 categoryID = Category.NewCategory ? 0 : Category.ExistingID;
    bool categoryPending = Category.NewCategory; // the new category is not in the file yet
    TWFCategory *category = nullptr;

    auto reloaded = [&] {
        result.Reloaded = true;
        category = nullptr;
        if (Events.Reloaded)
            Events.Reloaded();
    };
    // A writer given up: what it has to say goes to the user.
    auto endWriter = [&] {
        if (writer)
            result.Messages << writer->Messages();
        writer.reset();
    };
    // A writer whose transaction SQLite threw away has reloaded the lists already.
    auto lostWriter = [&] {
        const QStringList messages = writer->Messages();
        writer.reset();
        const QString why = messages.isEmpty() ? QString() : messages.last().section(QStringLiteral(": "), 1);
        result.Messages << QStringLiteral("The project could not be written: %1").arg(why);
        reloaded();
    };
    auto begin = [&]() -> bool {
        writer = std::make_unique<TWFImportWriter>(FDataFile);
        if (!writer->Begin()) {
            endWriter();
            return false;
        }
        if (categoryPending) {
            TWFCategory *made = writer->AddCategory(Category.NewTitle);
            if (!made) {
                if (writer->Aborted())
                    lostWriter();
                else
                    endWriter();
                return false;
            }
            categoryID = made->ID;
        }
        // Found again every time: a reload replaces the category objects.
        category = categoryID ? FDataFile.Categories()->FindByID(categoryID) : nullptr;
        return true;
    };
    // False when the topic could not be stored; Lost when its whole transaction went with it.
    auto store = [&](const TImportTopic &topic, bool &lost) -> bool {
        TWFTopic *added = writer->AddTopic(topic.Title, category, topic.DateRange, topic.Status, topic.Document);
        if (!added) {
            lost = writer->Aborted();
            return false;
        }
        ++result.Added;
        if (topic.DateUnreadable)
            ++result.ImportedUnreadableDate;
        if (Events.TopicAdded)
            Events.TopicAdded(added);
        return true;
    };
    auto commit = [&]() -> bool {
        if (!writer->Commit())
            return false;
        categoryPending = false;
        batch.clear();
        endWriter();
        return true;
    };

    // Anything else thrown from here on must not leave the writer to roll back behind the list's back.
    struct Guard {
        std::unique_ptr<TWFImportWriter> &Writer;
        std::function<void()> OnLost;
        ~Guard()
        {
            if (Writer && Writer->Active()) {
                Writer.reset();
                OnLost();
            }
        }
    } guard{writer, reloaded};

    if (!begin()) {
        result.Stopped = true;
        return result;
    }

    bool lost = false;
    QStringList fields;
    try {
        while (FReader.ReadRecord(fields)) {
            ++result.Read;
            if (Events.Progress)
                Events.Progress(FReader.Position(), FReader.Size());
            TImportLeftOut why = ilIncluded;
            const int dateColumn = FFieldColumns[ifDate - 1];
            std::optional<TImportTopic> topic =
                ImportRecordTopic(fields, FFieldColumns, birthdate, Time, &why,
                                  dateColumn > 0 ? FReader.NumberField(dateColumn - 1) : std::nullopt);
            if (!topic) {
                (why == ilUnreadableDate ? result.LeftOutUnreadableDate
                 : why == ilOutsideTimeSpan ? result.LeftOutOutsideTimeSpan
                                            : result.LeftOutUndated)++;
                continue;
            }
            if (!store(*topic, lost)) {
                result.Stopped = true;
                break;
            }

            batch.push_back(std::move(*topic));
            if (int(batch.size()) >= BatchSize) {
                if (!commit()) {
                    lost = true;
                    result.Stopped = true;
                    break;
                }
                if (!begin()) {
                    result.Stopped = true;
                    break;
                }
            }
        }
    } catch (const EWFError &e) {
        result.Stopped = true;
        result.Messages << e.Message();
    }
    if (!lost && writer && writer->Active() && !commit())
        lost = true;
    if (!lost) {
        endWriter();
        return result;
    }

    // SQLite threw the transaction away: the lists were read again. Store once more what had been
    // stored in it, so every topic before the error stays.
    result.Stopped = true;
    std::vector<TImportTopic> again = std::move(batch);
    batch.clear();
    // Topics thrown away with a transaction are no longer counted.
    auto forget = [&result](const std::vector<TImportTopic> &topics) {
        result.Added -= int(topics.size());
        result.ImportedUnreadableDate -=
            int(std::count_if(topics.begin(), topics.end(), [](const TImportTopic &t) { return t.DateUnreadable; }));
    };
    forget(again);
    lostWriter();
    if (!begin())
        return result;
    for (const TImportTopic &topic : again) {
        bool lostAgain = false;
        if (!store(topic, lostAgain)) {
            if (lostAgain) {
                forget(batch);
                lostWriter();
                return result;
            }
            break;
        }
        batch.push_back(topic);
    }
    if (!commit()) {
        forget(batch);
        lostWriter();
    }
    return result;
}
