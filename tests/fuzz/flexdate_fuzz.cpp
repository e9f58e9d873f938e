// Flexible date and age text as typed into the date boxes, kept in views and read from genealogy files:
// parsing, printing, keys and segments of whatever parses.

#include "FuzzAppInit.h"

#include "genealogy/GedcomReader.h"
#include "store/FlexDatesAges.h"
#include "store/FlexDatesSegments.h"
#include "store/FlexDatesText.h"

namespace {

// Each date and age text goes in twice, as typed and, when it parses, as the printer writes it
// back in long form, so the fuzzer starts from both the readers' inputs and the printers' outputs.
void addSeeds(TFuzzSeedList &out)
{
    // Texts the printers write, so the fuzzer starts from every form the parser gives back.
    const char *dates[] = {"15 Mar 44 B.C.", "abt 12 March 1750", "between May 1970 and 1972",
                           "from 1 Jan 1900 to 31 Dec 1999", "before 1066", "after Jun 2001", "3/4/1999",
                           "circa 1800s", "2 to age", "1/-1", "BET 0045 AND 2800", "@#DJULIAN@ 1 JAN 1700",
                           "INT 1701 (about)", "1750/51", "1986-03", "abt 1986-03 to 1987-11",
                           "@#DJULIAN@ INT 1 JAN 1800 (new style)", "29 FEB 0014", "1 JAN 0", "Mar-86",
                           "1914-18", "1914 - 18", "1986-03-15", "1-Jan-00", "60.5", "1030 or 36",
                           "abt. 824 BC or 620 BC", "Deceased", "10-Jun"};
    // One counter numbers the date and the age seeds alike, so no two share a name: the first date
    // gives date0, and date1 as well if it parses.
    int n = 0;
    for (const char *text : dates) {
        bool error = false;
        const TFlexDateRange range = TextToFlexDateRange(QString::fromLatin1(text), error);
        out.push_back({QStringLiteral("date%1.txt").arg(n++), QByteArray(text)});
        // A text the parser refuses is still kept as a seed, since refusals are part of what is
        // fuzzed.
        if (!error)
            out.push_back({QStringLiteral("date%1.txt").arg(n++), FlexDateRangeToText(range, true, true).toUtf8()});
    }
    const char *ages[] = {"age 5 to 10 years", "about 3 years 2 months", "under 1 year", "12y 3m 4d", "2 to old"};
    for (const char *text : ages) {
        bool error = false;
        const TFlexAgeRange range = TextToFlexAgeRange(QString::fromLatin1(text), error);
        out.push_back({QStringLiteral("age%1.txt").arg(n++), QByteArray(text)});
        if (!error)
            out.push_back({QStringLiteral("age%1.txt").arg(n++), FlexAgeRangeToText(range, true, true, false).toUtf8()});
    }
}

TFuzzSeeds seeds(addSeeds);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The bytes are read as UTF-8, so any input becomes some text for the parsers.
    const QString text = QString::fromUtf8(FuzzBytes(data, size));
    // One fixed birth date serves both conversions, between dates and ages.
    const TFlexDate birth = MakeFlexDate(1940, 2, 29);

    bool error = false;
    TFlexDateRange range = TextToFlexDateRange(text, error);
    // Only a range that parsed goes on to the printers, keys, segments and age conversion.
    if (!error) {
        for (bool longForm : {false, true})
            (void)FlexDateRangeToText(range, longForm, true);
        TFlexDateKey start = 0, end = 0;
        uint8_t type = 0;
        // The keys are filled through the references and then turned back into a range.
        FlexDateRangeToKeys(range, start, end, type);
        (void)KeysToFlexDateRange(start, end, type);
        (void)FlexDateRangeToSegments(range);
        (void)DateRangeToAgeRange(range, birth);
        // This changes the range in place, so it comes after every other use of the parsed value.
        MakeFlexDateRangeContinuous(range);
        (void)FlexDateRangeToText(range, false, false);
    }
    (void)TextToFlexDate(text, error);

    // The same text is read again as an age range, and the ages follow the same path as the dates.
    TFlexAgeRange ages = TextToFlexAgeRange(text, error);
    if (!error) {
        for (bool longForm : {false, true})
            (void)FlexAgeRangeToText(ages, longForm, true, false);
        TFlexAgeKey start = 0, end = 0;
        uint8_t type = 0;
        FlexAgeRangeToKeys(ages, start, end, type);
        (void)AgeRangeToDateRange(ages, birth);
        MakeFlexAgeRangeContinuous(ages);
        (void)FlexAgeRangeToText(ages, false, false, true);
    }

    (void)FlexDateRangeToText(GedcomDateToFlexDateRange(text), false, false);
    return 0;
}
