// Flexible date and age text as users type it and as stored views hold it: whatever the readers
// accept must print as a text that reads back as the same value, whatever the bytes.
#include "store/FlexDatesAges.h"
#include "store/FlexDatesText.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Dates typed with digits follow the locale's order: the first byte picks one, so both are covered.
    if (size == 0)
        return 0;
    SetFlexDateOrder(data[0] & 1 ? TDateOrder::MonthFirst : TDateOrder::DayFirst);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    bool error = true;
    const TFlexDateRange dates = TextToFlexDateRange(text, error);
    if (!error) {
        for (bool weekday : {false, true}) {
            bool again = true;
            if (TextToFlexDateRange(FlexDateRangeToText(dates, true, weekday), again) != dates || again)
                std::abort();
        }
    }
    const TFlexAgeRange ages = TextToFlexAgeRange(text, error);
    if (!error) {
        for (bool prefix : {false, true}) {
            bool again = true;
            if (TextToFlexAgeRange(FlexAgeRangeToText(ages, true, prefix, false), again) != ages || again)
                std::abort();
        }
    }
    // The printed short forms and the years-only age are never refused by the printer either.
    (void)FlexDateRangeToText(dates, false, false);
    (void)FlexAgeRangeToText(ages, false, true, true);
    return 0;
}
