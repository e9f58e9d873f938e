#pragma once
// The coded dates of the SQLite generation of Tindlewick files: the record a coded text decodes into,
// the decoder, the English phrase written from the record, and the record turned into a flexible date
// range directly (the phrase is for people; the flexible-date parser cannot read all of its words).

#include "store/FlexDates.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <string_view>

struct TTindleDate {
    uint8_t Kind = 0;       // 0 no date, 1 plain date, 2 quarter date, 3 Quaker date, 4 text date
    uint8_t Modifier = 0;   // position in TindleModifierCodes
    uint8_t Qualifier1 = 0; // positions in TindleQualifierCodes
    uint8_t Qualifier2 = 0;
    int16_t Year1 = 0; // negative before year 1; 0 when missing
    int16_t Year2 = 0;
    uint8_t Month1 = 0; // the quarter (1..4) for a quarter date
    uint8_t Month2 = 0;
    uint8_t Day1 = 0;
    uint8_t Day2 = 0;
    bool DoubleDated1 = false; // the year is written with the following one (1750/1)
    bool DoubleDated2 = false;
    QString Text; // the text of a text date

    bool operator==(const TTindleDate &) const = default;
};

inline constexpr std::string_view TindleKindCodes = ".DRQT";
inline constexpr std::string_view TindleModifierCodes = ".ABYORSFTIU-";
inline constexpr std::array<std::string_view, 12> TindleModifierWords{
    "", "after", "before", "by", "", "between", "from", "from", "to", "since", "until", ""};
// Between the two parts, for the two-part modifiers only (O, R, S and the dash).
inline constexpr std::array<std::u16string_view, 12> TindleJoiners{
    u"", u"", u"", u"", u" or ", u" and ", u" to ", u"", u"", u"", u"", u"\u2013"};
inline constexpr std::string_view TindleQualifierCodes = ".ACELS?123456";
inline constexpr std::array<std::string_view, 13> TindleQualifierWords{
    "",         "about",    "circa",    "estimated", "calculated", "say",      "maybe",
    "perhaps",  "apparently", "likely", "possibly",  "probably",   "certainly"};
inline constexpr std::array<std::string_view, 12> TindleMonthNames{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
inline constexpr std::array<std::string_view, 4> TindleQuarterNames{"March Quarter", "June Quarter",
                                                                    "September Quarter", "December Quarter"};

// The digits at the start of a date field, as far as they go; 0 when it does not begin with one. The
// fields are a few characters wide, so the number stays small.
int TindleLeadingNumber(QStringView field);

void ClearTindleDate(TTindleDate &date);
// Clears date, then decodes code; a code too short for its kind, or of no known kind, is no date.
void ParseTindleDate(TTindleDate &date, QStringView code);
// One 10-character date part: sign, year (4), month (2), day (2), "/" when double-dated. A shorter
// text reads as far as it goes.
void ParseTindleDatePart(QStringView part, int16_t &year, uint8_t &month, uint8_t &day, bool &doubleDated);

// The English phrase for the date: 'between about 1900 and 1910', 'circa March Quarter 1900'.
QString TindleDateToText(const TTindleDate &date);
// 1st, 2nd, 3rd, 4th … 11th, 12th, 13th … 21st.
QString OrdinalText(int n);
// '1750/1', '1759/60', '1799/1800', '50 BC'; empty for year 0.
QString TindleYearText(int year, bool doubleDated);

// The date as a flexible date range, read from the record rather than from its phrase. Where the
// flexible-date parser reads the phrase correctly the result is the same as its reading; beyond that:
// circa and the uncertain words are "about", certainly is exact, by is before and since is after;
// the dash joins like a hyphen (but a dash whose second part has no year reads as the parser reads
// the phrase: "1900–10 June" is 10 June 1900), and a dash whose end, without a year, would fall before
// its start runs over the turn of the year ("December 1900–5 January" ends in 1901); a quarter is the
// range between its first and last month; a double-dated year is the later year; BC years are
// negative; a Quaker date keeps its numbers; a day whose month is unknown stays a day without a
// month. Text dates go to the parser as they stand and are read whole or not at all: read (when asked)
// becomes false for a text date that cannot be read, whose range is empty.
TFlexDateRange TindleDateToFlexDateRange(const TTindleDate &date, bool *read = nullptr);
