/*
 * Holds a project's settings: the subjects of the history, its type and five report fonts, stored
 * as text rows of key and value in the Config table. Every typed read and write goes through
 * ReadString or writeString. Reading a missing key inserts its default, so Load runs in one
 * transaction and calls Reset first, since fonts are read with the in-memory values as defaults.
 * Save writes every key in one transaction and reports whether all succeeded. GetLifeSpan derives
 * a date range for the history from the birth and death dates, estimating a missing end or start.
 */
#include "store/Config.h"

#include <algorithm>
#include <charconv>

namespace {

// The limits passed to TextValue for every key and value written or looked up.
constexpr int KeyMaxLength = 50;
constexpr int ValueMaxLength = 255;

// Font key prefixes and the fields they stand for, in the order they are read and written.
struct FontSlot {
    const char *prefix;
    TWFFont TWFConfig::*font;
};
constexpr FontSlot FontSlots[] = {
    {"DocumentTitle", &TWFConfig::DocumentTitleFont}, {"ChapterTitle", &TWFConfig::ChapterTitleFont},
    {"TopicTitle", &TWFConfig::TopicTitleFont},       {"TopicDate", &TWFConfig::TopicDateFont},
    {"NormalText", &TWFConfig::NormalTextFont},
};

// KnownAs with the suffix "2" gives KnownAs2, the second subject's key; an empty suffix gives the
// first subject's.
QString key(const QString &name, const QString &suffix) { return name + suffix; }

uint8_t sexFromText(const QString &text)
{
    // Only the first letter counts, without case: "Male" gives 0, "f" gives 1, and empty or any
    // other text gives 2.
    const QChar first = text.isEmpty() ? QChar() : text.at(0).toUpper();
    if (first == u'M')
        return 0;
    if (first == u'F')
        return 1;
    return 2;
}

QString sexToText(uint8_t sex)
{
    // The inverse of sexFromText: 2 and every other value are written as "?", which reads back as
    // 2.
    switch (sex) {
    case 0:
        return QStringLiteral("M");
    case 1:
        return QStringLiteral("F");
    default:
        return QStringLiteral("?");
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------

QFont TWFFont::ToQFont() const
{
    // A Size of 0 or below keeps the size QFont gives the family.
    QFont font(Name);
    if (Size > 0)
        font.setPointSize(Size);
    font.setBold(Style.testFlag(fsBold));
    font.setItalic(Style.testFlag(fsItalic));
    font.setUnderline(Style.testFlag(fsUnderline));
    font.setStrikeOut(Style.testFlag(fsStrikeOut));
    return font;
}

TWFFont TWFFont::FromQFont(const QFont &font, TColor color)
{
    TWFFont result;
    result.Name = font.family();
    result.Size = font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF());
    result.Style.setFlag(fsBold, font.bold());
    result.Style.setFlag(fsItalic, font.italic());
    result.Style.setFlag(fsUnderline, font.underline());
    result.Style.setFlag(fsStrikeOut, font.strikeOut());
    result.Color = color;
    return result;
}

// ---------------------------------------------------------------------------------------------------

TWFConfig::TWFConfig(TWFDatabase *database)
    : TWFDatabaseItems(database)
    , FToday([] { return QDate::currentDate(); })
{
    Reset();
}

void TWFConfig::Reset()
{
    // These are the values a project without Config keys reads back, because Load calls Reset
    // before reading with them as defaults.
    HistoryType = htMyself;
    KnownAs.clear();
    GivenName.clear();
    Surname.clear();
    Sex = 2;
    ClearFlexDate(Birthdate);
    ClearFlexDate(Deathdate);
    KnownAs2.clear();
    GivenName2.clear();
    Surname2.clear();
    Sex2 = 2;
    ClearFlexDate(Birthdate2);
    ClearFlexDate(Deathdate2);
    DocumentTitleFont = {QStringLiteral("Arial"), 16, fsBold, clBlack};
    ChapterTitleFont = {QStringLiteral("Arial"), 14, fsBold, clBlack};
    TopicTitleFont = {QStringLiteral("Arial"), 12, fsBold, clBlack};
    TopicDateFont = {QStringLiteral("Times New Roman"), 11, fsItalic, clBlack};
    NormalTextFont = {QStringLiteral("Times New Roman"), 11, {}, clBlack};
}

bool TWFConfig::connected() const { return FDatabase && FDatabase->IsConnected(); }

bool TWFConfig::CreateTable()
{
    if (!FDatabase)
        return false;
    // A new table starts with a Version key of 1.
    return FDatabase->Execute(QStringLiteral("CREATE TABLE Config (ConfigKey TEXT NOT NULL PRIMARY KEY, ConfigValue TEXT)"))
        && FDatabase->Execute(QStringLiteral("INSERT INTO Config (ConfigKey, ConfigValue) VALUES (?, ?)"),
                              {QStringLiteral("Version"), QStringLiteral("1")});
}

void TWFConfig::SetHistoryType(THistoryType value)
{
    // The narrower types drop data they cannot use: htMyself clears the death date and the whole
    // second subject, htAnotherIndividual the second subject only, and any other type keeps
    // everything. Only memory changes; Save writes it.
    HistoryType = value;
    if (value == htMyself)
        ClearFlexDate(Deathdate);
    if (value == htMyself || value == htAnotherIndividual) {
        KnownAs2.clear();
        GivenName2.clear();
        Surname2.clear();
        ClearFlexDate(Birthdate2);
        ClearFlexDate(Deathdate2);
    }
}

bool TWFConfig::KeyExists(const QString &key)
{
    if (!connected())
        return false;
    // True when a row with the key exists; without a connected database every key counts as
    // missing.
    return !FDatabase->OpenQuery(QStringLiteral("SELECT ConfigKey FROM Config WHERE ConfigKey=?"),
                                 {TWFDatabase::TextValue(key, KeyMaxLength)})
                ->Eof();
}

bool TWFConfig::writeString(const QString &key, const QString &value)
{
    if (!connected())
        return false;
    const QVariant k = TWFDatabase::TextValue(key, KeyMaxLength);
    const QVariant v = TWFDatabase::TextValue(value, ValueMaxLength);
    // The key is looked up first because ConfigKey is the primary key, so a second INSERT of it
    // would fail.
    if (KeyExists(key))
        return FDatabase->Execute(QStringLiteral("UPDATE Config SET ConfigValue=? WHERE ConfigKey=?"), {v, k});
    return FDatabase->Execute(QStringLiteral("INSERT INTO Config (ConfigKey, ConfigValue) VALUES (?, ?)"), {k, v});
}

// The public writers drop the success flag; Save calls writeString directly to learn it.
void TWFConfig::WriteString(const QString &key, const QString &value) { writeString(key, value); }

void TWFConfig::WriteBool(const QString &key, bool value)
{
    writeString(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TWFConfig::WriteInteger(const QString &key, int64_t value) { writeString(key, QString::number(value)); }

QString TWFConfig::ReadString(const QString &key, const QString &def)
{
    // Without a connection the result is empty rather than def, so ReadBool gives false and
    // ReadInteger 0.
    if (!connected())
        return {};
    const QVariant k = TWFDatabase::TextValue(key, KeyMaxLength);
    auto query = FDatabase->OpenQuery(QStringLiteral("SELECT ConfigValue FROM Config WHERE ConfigKey=?"), {k});
    if (!query->Eof())
        return query->AsString(0);
    // A missing key is written with its default, so the file always holds every setting once read.
    FDatabase->Execute(QStringLiteral("INSERT INTO Config (ConfigKey, ConfigValue) VALUES (?, ?)"),
                       {k, TWFDatabase::TextValue(def, ValueMaxLength)});
    return def;
}

bool TWFConfig::ReadBool(const QString &key, bool def)
{
    // Only the exact text "1" is true; "true" or "2" read as false.
    return ReadString(key, def ? QStringLiteral("1") : QStringLiteral("0")) == QLatin1StringView("1");
}

int64_t TWFConfig::ParseStoredInteger(const QString &text, int64_t def, int64_t min, int64_t max)
{
    // Stored values are plain ASCII; anything else ends the number.
    QByteArray ascii;
    ascii.reserve(text.size());
    for (QChar c : text)
        ascii.append(c.unicode() < 0x80 ? char(c.unicode()) : '\x7f');
    const char *begin = ascii.constData();
    const char *end = begin + ascii.size();

    int64_t value = 0;
    // A whole number, optionally signed (system colours are stored negative).
    const char *digits = begin;
    if (digits != end && (*digits == '+' || *digits == '-'))
        ++digits;
    // The whole text must be digits after an optional sign, then fit in 64 bits and lie within min
    // and max, or def is returned: "-2147483640" reads back as stored, while "3000000000" gives
    // ReadInteger's def.
    if (digits != end && std::all_of(digits, end, [](char c) { return c >= '0' && c <= '9'; })) {
        // from_chars accepts a leading minus but no plus, so a plus is skipped.
        const char *from = *begin == '+' ? begin + 1 : begin;
        const auto [ptr, ec] = std::from_chars(from, end, value);
        if (ec != std::errc() || ptr != end || value < min || value > max)
            return def;
        return value;
    }
    // Otherwise the number formed by the leading digits, 0 when there are none.
    const char *stop = begin;
    while (stop != end && *stop >= '0' && *stop <= '9')
        ++stop;
    if (stop == begin)
        return 0;
    const auto [ptr, ec] = std::from_chars(begin, stop, value);
    if (ec != std::errc() || value > max)
        return def;
    return value;
}

int32_t TWFConfig::ReadInteger(const QString &key, int32_t def)
{
    // The default is also the text inserted for a missing key.
    return int32_t(ParseStoredInteger(ReadString(key, QString::number(def)), def, INT32_MIN, INT32_MAX));
}

bool TWFConfig::writeFont(const QString &prefix, const TWFFont &font)
{
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // Each write runs before ok is tested, so a failed key does not stop the rest from being
    // written; only the result records the failure.
    bool ok = writeString(prefix + QLatin1StringView("Name"), font.Name);
    ok = writeString(prefix + QLatin1StringView("Size"), QString::number(font.Size)) && ok;
    ok = writeString(prefix + QLatin1StringView("Bold"), flag(font.Style.testFlag(fsBold))) && ok;
    ok = writeString(prefix + QLatin1StringView("Italic"), flag(font.Style.testFlag(fsItalic))) && ok;
    ok = writeString(prefix + QLatin1StringView("Underline"), flag(font.Style.testFlag(fsUnderline))) && ok;
    ok = writeString(prefix + QLatin1StringView("Strikeout"), flag(font.Style.testFlag(fsStrikeOut))) && ok;
    ok = writeString(prefix + QLatin1StringView("Color"), QString::number(font.Color)) && ok;
    return ok;
}

void TWFConfig::WriteFont(const QString &prefix, const TWFFont &font) { writeFont(prefix, font); }

void TWFConfig::ReadFont(const QString &prefix, TWFFont &font)
{
    // The font's current fields are the defaults, so a missing key keeps the in-memory value and
    // inserts it.
    font.Name = ReadString(prefix + QLatin1StringView("Name"), font.Name);
    font.Size = ReadInteger(prefix + QLatin1StringView("Size"), font.Size);
    font.Style.setFlag(fsBold, ReadBool(prefix + QLatin1StringView("Bold"), font.Style.testFlag(fsBold)));
    font.Style.setFlag(fsItalic, ReadBool(prefix + QLatin1StringView("Italic"), font.Style.testFlag(fsItalic)));
    font.Style.setFlag(fsUnderline,
                       ReadBool(prefix + QLatin1StringView("Underline"), font.Style.testFlag(fsUnderline)));
    font.Style.setFlag(fsStrikeOut,
                       ReadBool(prefix + QLatin1StringView("Strikeout"), font.Style.testFlag(fsStrikeOut)));
    // Color is read as a signed 32-bit integer, which holds system colours: clWindowText,
    // 0x80000008, is stored as -2147483640.
    font.Color = ReadInteger(prefix + QLatin1StringView("Color"), font.Color);
}

// A missing date key inserts "0". With the full 64-bit range as bounds, only a number too large
// for 64 bits gives EmptyDateKey.
TFlexDate TWFConfig::readDate(const QString &key)
{
    // Date keys are read in 64 bits so that every key a date can have reads back.
    return KeyToFlexDate(ParseStoredInteger(ReadString(key, QStringLiteral("0")), EmptyDateKey, INT64_MIN, INT64_MAX));
}

void TWFConfig::readSubject(const QString &suffix, QString &knownAs, QString &givenName, QString &surname,
                            uint8_t &sex, TFlexDate &birth, TFlexDate &death)
{
    knownAs = ReadString(key(QStringLiteral("KnownAs"), suffix), QString());
    givenName = ReadString(key(QStringLiteral("GivenName"), suffix), QString());
    surname = ReadString(key(QStringLiteral("Surname"), suffix), QString());
    sex = sexFromText(ReadString(key(QStringLiteral("Sex"), suffix), QStringLiteral("?")));
    birth = readDate(key(QStringLiteral("Birthdate"), suffix));
    death = readDate(key(QStringLiteral("Deathdate"), suffix));
}

bool TWFConfig::Load()
{
    if (!connected())
        return false;
    TWFDatabaseItems::Load();
    // Fonts are read with the values in memory as defaults: those must be a new project's, never the
    // previous project's.
    Reset();
    // Reading a project that lacks keys inserts them; one transaction keeps that to one write.
    TWFTransaction transaction(*FDatabase);
    // Both subjects are read before the history type so that SetHistoryType then clears what the
    // type does not use, even when the file holds it.
    readSubject(QString(), KnownAs, GivenName, Surname, Sex, Birthdate, Deathdate);
    readSubject(QStringLiteral("2"), KnownAs2, GivenName2, Surname2, Sex2, Birthdate2, Deathdate2);
    const int32_t history = ReadInteger(QStringLiteral("HistoryType"), 0);
    // A stored type outside htMyself to htFamily is read as htMyself.
    SetHistoryType(history >= htMyself && history <= htFamily ? THistoryType(history) : htMyself);
    for (const FontSlot &slot : FontSlots)
        ReadFont(QLatin1StringView(slot.prefix), this->*slot.font);
    transaction.Commit();
    return true;
}

bool TWFConfig::writeSubject(const QString &suffix, const QString &knownAs, const QString &givenName,
                             const QString &surname, uint8_t sex, const TFlexDate &birth, const TFlexDate &death)
{
    // Dates are stored as their key numbers, which readDate turns back into dates.
    bool ok = writeString(key(QStringLiteral("KnownAs"), suffix), knownAs);
    ok = writeString(key(QStringLiteral("GivenName"), suffix), givenName) && ok;
    ok = writeString(key(QStringLiteral("Surname"), suffix), surname) && ok;
    ok = writeString(key(QStringLiteral("Sex"), suffix), sexToText(sex)) && ok;
    ok = writeString(key(QStringLiteral("Birthdate"), suffix), QString::number(FlexDateToKey(birth))) && ok;
    ok = writeString(key(QStringLiteral("Deathdate"), suffix), QString::number(FlexDateToKey(death))) && ok;
    return ok;
}

bool TWFConfig::Save()
{
    if (!connected())
        return false;
    TWFDatabaseItems::Save();
    try {
        // All keys or none: a save that fails half way leaves the settings as they were.
        TWFTransaction transaction(*FDatabase);
        // No transaction could start, so nothing is written.
        if (!transaction.Active())
            return false;
        bool ok = writeSubject(QString(), KnownAs, GivenName, Surname, Sex, Birthdate, Deathdate);
        ok = writeSubject(QStringLiteral("2"), KnownAs2, GivenName2, Surname2, Sex2, Birthdate2, Deathdate2) && ok;
        ok = writeString(QStringLiteral("HistoryType"), QString::number(int(HistoryType))) && ok;
        for (const FontSlot &slot : FontSlots)
            ok = writeFont(QLatin1StringView(slot.prefix), this->*slot.font) && ok;
        // Commit is attempted only when every write succeeded.
        return ok && transaction.Commit();
    } catch (const EWFDatabaseError &) {
        // An unreadable table: the transaction guard has rolled back.
        return false;
    }
}

void TWFConfig::SetTodayFunction(std::function<QDate()> today)
{
    // An empty function restores the system date; a fixed function makes GetLifeSpan's cap at the
    // current year repeatable.
    FToday = today ? std::move(today) : std::function<QDate()>([] { return QDate::currentDate(); });
}

TFlexDateRange TWFConfig::GetLifeSpan() const
{
    TFlexDateRange span;
    TFlexDate otherBirth, otherDeath;
    // For a family the span starts at the earlier birth, and the later birth is kept in otherBirth
    // for the estimate below; on equal births Birthdate2 starts the span.
    if (HistoryType == htFamily) {
        const bool birth1 = !IsFlexDateEmpty(Birthdate), birth2 = !IsFlexDateEmpty(Birthdate2);
        if (birth1 && birth2) {
            const bool firstEarlier = CompareFlexDates(Birthdate, Birthdate2) < 0;
            span.StartDate = firstEarlier ? Birthdate : Birthdate2;
            otherBirth = firstEarlier ? Birthdate2 : Birthdate;
        } else if (birth1) {
            span.StartDate = Birthdate;
        } else if (birth2) {
            span.StartDate = Birthdate2;
        }
        // An end is set only when both deaths are known, and it is the later of the two; with one
        // death the end stays empty and is estimated from the births.
        if (!IsFlexDateEmpty(Deathdate) && !IsFlexDateEmpty(Deathdate2)) {
            const bool secondLater = CompareFlexDates(Deathdate, Deathdate2) < 0;
            span.EndDate = secondLater ? Deathdate2 : Deathdate;
            otherDeath = secondLater ? Deathdate : Deathdate2;
        }
    } else {
        span.StartDate = Birthdate;
        span.EndDate = Deathdate;
    }

    // A history without an end runs to about 85 years after the (later) birth, but not into the future;
    // one without a start begins about 85 years before the (earlier) death.
    const bool hasStart = !IsFlexDateEmpty(span.StartDate), hasEnd = !IsFlexDateEmpty(span.EndDate);
    // Trace: births in 1930 and 1935 with no deaths give 1935 + 85 = 2020, lowered to the current
    // year when that is earlier, with month and day 0 and fmAbout. A single subject born in 1950
    // with no death gets 2035, capped the same way.
    if (!hasEnd && hasStart) {
        const TFlexDate &from = IsFlexDateEmpty(otherBirth) ? span.StartDate : otherBirth;
        int year = from.Year + 85;
        const int currentYear = FToday().year();
        if (year > currentYear)
            year = currentYear;
        span.EndDate = MakeFlexDate(year, 0, 0, fmAbout);
    } else if (!hasStart && hasEnd) {
        const TFlexDate &from = IsFlexDateEmpty(otherDeath) ? span.EndDate : otherDeath;
        span.StartDate = MakeFlexDate(from.Year - 85, 0, 0, fmAbout);
    }
    NormalizeFlexDateRange(span);
    return span;
}
