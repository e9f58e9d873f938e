#include "genealogy/GedcomReader.h"
#include "store/FlexDatesText.h"

#include "common/DatePlacement.h"
#include "common/FlexPrinters.h"
#include "common/GedcomDateTexts.h"

#include <gtest/gtest.h>

namespace {

// What the GEDCOM reader makes of a DATE text, checked against the rule. A date kept with its text in the
// event's note (a Julian date moved to the model's calendar, a phrase, a word after a complete date) tells
// the user what it left out and is not held to it.
QString gedcomFault(const QString &text)
{
    bool read = true;
    const TFlexDateRange range = GedcomDateToFlexDateRange(text, &read);
    if (!read && !IsFlexDateRangeEmpty(range))
        return {};
    const QString fault = dateplacement::Fault(text, range);
    if (fault.isEmpty())
        return {};
    return text + QStringLiteral(" read as \"") + FlexDateRangeToText(range, true, false) + QStringLiteral("\": ")
           + fault;
}

// Every DATE text of the GEDCOM files the tests hold places every part it gives or cannot be read.
TEST(GedcomDatePlacement, EveryFixtureDatePlacesEveryPartItGives)
{
    const std::set<QString> texts = gedcomdates::fixtureDateTexts();
    // The collection finds the fixtures' dates; a handful would mean it no longer looks where they are.
    EXPECT_GT(texts.size(), size_t(150));
    QStringList faults;
    for (const QString &text : texts)
        if (const QString fault = gedcomFault(text); !fault.isEmpty())
            faults << fault;
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " of " << texts.size() << ":\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
}

// The forms of dates that real files hold and that were read as dates their texts do not say.
TEST(GedcomDatePlacement, FaultFormsPlaceEveryPartTheyGive)
{
    const char *const forms[] = {
        // Words that only begin like a date word.
        "Deceased", "DECEASED", "Married 1950", "Mayor 1970", "Maybe 1900", "Andover 1990", "JULIAN 918 BCE",
        "AFT JULIAN 90", "Decem 1950", "Sept 1950", "Dec. 1950",
        // A month and a two-digit year.
        "Mar-86", "Dec-99", "Jan-00", "Aug-01",
        // The year 2000 as "00".
        "1-Jan-00", "31-Dec-00", "1 Jan 00", "Jun 5, 00", "1/1/00",
        // One hyphen.
        "12-2006", "1986-3", "1986-13", "0000-03", "-1", "03-1986", "1986-03/04", "1914-18", "1912-13", "1920-25",
        "1939-45", "1914 - 18", "1986-03", "1950-55",
        // Stray numbers.
        "60.5", "12.5", "2.5", "15.5.", "1.2.", "10+", "5? BC",
        // Dates joined by "or".
        "1030 or 36", "58 or 82", "abt. 824 BC or 620 BC",
        // What spreadsheets show.
        "03/1986", "1986", "March 1986",
        // ISO dates.
        "1986-03-15",
    };
    QStringList faults;
    for (const char *form : forms)
        if (const QString fault = gedcomFault(QString::fromLatin1(form)); !fault.isEmpty())
            faults << fault;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
