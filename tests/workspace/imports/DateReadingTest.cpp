// A date typed into a date box and the same text in the Date column of an imported table are read alike,
// and neither reading places a part the text does not give or leaves out one it does.
#include "store/FlexDatesText.h"
#include "store/WFXml.h"
#include "workspace/controls/FlexEdit.h"
#include "workspace/imports/TextImport.h"

#include "common/DatePlacement.h"
#include "common/FlexPrinters.h"

#include <gtest/gtest.h>

namespace {

struct Readings {
    TFlexDateRange Typed;    // empty when the date box refuses the text
    TFlexDateRange Imported; // empty when the import could not read it
    bool TypedValid = false;
    bool Unreadable = false; // the import could not read the date
    bool TextKept = false;   // the import kept the text in the topic
};

Readings readBothWays(const QString &text)
{
    Readings r;
    const TFlexValidation typed = ValidateFlexText(text, {ffDates}, false);
    r.TypedValid = typed.Valid;
    if (typed.Valid)
        r.Typed = typed.Dates;
    const TFieldColumns ties{1, 2, 0, 0, 0};
    const TImportTimeChoice everything{true, true, {}};
    const std::optional<TImportTopic> topic =
        ImportRecordTopic({QStringLiteral("Title"), text}, ties, ClearedFlexDate(), everything);
    if (topic) {
        r.Imported = topic->DateRange;
        r.Unreadable = topic->DateUnreadable;
        r.TextKept = !topic->Document.isEmpty() && topic->Document == BuildWfxmlFromText(QString(), text.trimmed());
    }
    return r;
}

TEST(DateReading, FaultFormsPlaceEveryPartTheyGiveTypedAndImported)
{
    QStringList faults;
    for (TDateOrder order : {TDateOrder::DayFirst, TDateOrder::MonthFirst}) {
        SetFlexDateOrder(order);
        for (const char *form : dateplacement::FaultForms) {
            const QString text = QString::fromLatin1(form);
            const Readings r = readBothWays(text);
            for (const auto &[how, range] : {std::pair{"typed", r.Typed}, std::pair{"imported", r.Imported}})
                if (const QString fault = dateplacement::Fault(text, range); !fault.isEmpty())
                    faults << QStringLiteral("%1 %2 as \"%3\": %4")
                                  .arg(text, QLatin1String(how), FlexDateRangeToText(range, true, false), fault);
        }
    }
    SetFlexDateOrder(std::nullopt);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// Every form above, typed into a date box and read from a table's Date column, reads the same, in either
// order of day and month: the date it says, or no date, with the text kept in the imported topic.
TEST(DateReading, TypedAndImportedAgree)
{
    const std::pair<const char *, const char *> cases[] = {
        // Words that only begin like a date word.
        {"Deceased", ""}, {"DECEASED", ""}, {"Married 1950", ""}, {"Mayor 1970", ""}, {"Maybe 1900", ""},
        {"Andover 1990", ""}, {"JULIAN 918 BCE", ""}, {"AFT JULIAN 90", ""}, {"Decem 1950", "Dec 1950"},
        {"Sept 1950", "Sep 1950"}, {"Dec. 25, 1950", "25 Dec 1950"}, {"abt 1950", "Abt. 1950"},
        {"Bet 1950 and 1955", "Bet. 1950 and 1955"},
        // A month and a two-digit year.
        {"Mar-86", "Mar 1986"}, {"Dec-99", "Dec 1999"}, {"Jan-00", "Jan 2000"}, {"Aug-01", "Aug 2001"},
        {"Mar-1986", "Mar 1986"},
        // The year 2000 as "00".
        {"1-Jan-00", "1 Jan 2000"}, {"31-Dec-00", "31 Dec 2000"}, {"1 Jan 00", "1 Jan 2000"},
        {"Jun 5, 00", "5 Jun 2000"}, {"1/1/00", "1 Jan 2000"},
        // One hyphen.
        {"12-2006", "Dec 2006"}, {"1986-3", "Mar 1986"}, {"1986-13", ""}, {"0000-03", ""}, {"-1", ""},
        {"03-1986", "Mar 1986"}, {"1986-03/04", ""}, {"1914-18", "1914 - 1918"}, {"1912-13", "1912 - 1913"},
        {"1920-25", "1920 - 1925"}, {"1939-45", "1939 - 1945"}, {"1914 - 18", "1914 - 1918"},
        {"1986-03", "Mar 1986"}, {"1950-55", "1950 - 1955"}, {"1950-1955", "1950 - 1955"},
        // Stray numbers.
        {"60.5", ""}, {"12.5", ""}, {"2.5", ""}, {"15.5.", ""}, {"1.2.", ""}, {"10+", ""}, {"5? BC", "5 B.C."},
        // Dates joined by "or".
        {"1030 or 36", "1030 or 1036"}, {"58 or 82", "1958 or 1982"},
        {"abt. 824 BC or 620 BC", "Abt. 824 B.C. or 620 B.C."},
        // What spreadsheets show of cells whose format has no day.
        {"03/1986", "Mar 1986"}, {"1986", "1986"}, {"March 1986", "Mar 1986"},
        // ISO dates.
        {"1986-03-15", "15 Mar 1986"},
    };
    for (TDateOrder order : {TDateOrder::DayFirst, TDateOrder::MonthFirst}) {
        SetFlexDateOrder(order);
        for (const auto &[form, expected] : cases) {
            const QString text = QString::fromLatin1(form);
            SCOPED_TRACE(std::string(form) + (order == TDateOrder::DayFirst ? " (day first)" : " (month first)"));
            const Readings r = readBothWays(text);
            const bool readable = *expected != 0;
            EXPECT_EQ(r.TypedValid, readable);
            EXPECT_EQ(FlexDateRangeToText(r.Typed, false, false).toStdString(), expected);
            EXPECT_EQ(FlexDateRangeToText(r.Imported, false, false).toStdString(), expected);
            EXPECT_EQ(r.Unreadable, !readable);
            EXPECT_EQ(r.TextKept, !readable);
        }
    }
    SetFlexDateOrder(std::nullopt);
}

} // namespace
