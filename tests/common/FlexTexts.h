#pragma once
// Texts for the flexible date and age readers: generated from the readers' own vocabulary, and the
// fixed ones that once read as one value and printed as a text that reads as another.
#include <QString>

#include <iterator>
#include <random>

// Texts built from the readers' own vocabulary, so most of them read without error and reach the
// filling, swapping and normalising rules in every combination.
inline QString randomDateLikeText(std::mt19937 &rng)
{
    static const char *const pieces[] = {
        "1", "2", "5", "12", "13", "20", "29", "31", "45", "0", "00", "1950", "1960", "2009", "3000", "44",
        "Jan", "May", "Jun", "Dec", "abt", "bef", "aft", "cal", "est", "Monday", "B.C.", "BC", "and", "bet",
        "from", "or", "thru", "to", "until", "-", "/", "???", "????", "age", "old", "years", "y", "months",
        "m", "weeks", "days", "d", ",",
    };
    std::uniform_int_distribution<int> count(1, 7), pick(0, int(std::size(pieces)) - 1), glue(0, 5);
    QString text;
    for (int n = count(rng); n > 0; --n) {
        text += QLatin1String(pieces[pick(rng)]);
        if (glue(rng) != 0)
            text += u' ';
    }
    return text;
}

// Texts that once read as one value and printed as a text reading as another.
inline const char16_t *const TrickyTexts[] = {
    u"1/-1", u"Jan to 1", u"May 2009 and 2", u"2 ??? ???? and May 2009", u"Jun 1950 and 5", u"1950 to Aug",
    u"5 to 1950", u"Aug 1950 to Jun", u"bef 1950 or aft 1960", u"2 to age", u"2 to old", u"2 to abt",
    u"30 years to 0", u"about to 5", u"to 1950", u"to age", u"Jun to Aug 44 B.C.", u"5 B.C. to Mar",
    u"abt 3 B.C.", u"20 1950 B.C.", u"1 B.C. and 1", u"1/2/3", u"12 to 1 Jan", u"3 and 4", u"Jan and 4 Feb",
};

