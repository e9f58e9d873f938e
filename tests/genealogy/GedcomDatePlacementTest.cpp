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

// The forms of dates that real files hold and that were read as dates their texts do not say, read as
// GEDCOM dates.
TEST(GedcomDatePlacement, FaultFormsPlaceEveryPartTheyGive)
{
    QStringList faults;
    for (const char *form : dateplacement::FaultForms)
        if (const QString fault = gedcomFault(QString::fromLatin1(form)); !fault.isEmpty())
            faults << fault;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
