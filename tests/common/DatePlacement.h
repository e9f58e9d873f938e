#pragma once
// The rule a date read from a file keeps, checked from outside the readers: either the date places every
// part its text gives and invents none, or it is a date that cannot be read (an empty range). Placing
// every part means:
// - every word of the text is a date word: a month, a weekday, a qualifier, a range word or an era, written
//   whole, shortened to its beginning, or as its own abbreviation (DEC, DECEM, December; ABT, ABOUT) and
//   never a longer other word (Deceased, Married, Julian);
// - every number of the text is in the result as a day, a month or a year (a year of two digits as any
//   year ending in them; a second year of two digits after a first of four completing it, as 1914-18 is
//   1914 to 1918;
//   a year with an era before Christ; the later year of a dual year such as 1731/32); a decimal number
//   (60.5) is no part of any date;
// - no part of the result is unknown ("???", "????") where the text gives a number for it: a day is never
//   left without a month and a year unless the text marks them as not given, and an end never goes without
//   a year when the text gives one, unless it marks it;
// - two dates joined by "or" keep the order they are written in.
// Calendar escapes and phrases in parentheses (GEDCOM) are not part of what is checked; a phrase that is
// all there is is read as the date.

#include "store/FlexDates.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

namespace dateplacement {

inline bool isDateWord(const QString &word)
{
    static const char *const whole[] = {"ABT", "AND", "OR", "TO", "BTW", "FRM", "THRU", "BC", "BCE", "B", "C", "E",
                                        "INT"};
    for (const char *w : whole)
        if (word == QLatin1String(w))
            return true;
    static const char *const names[] = {"JANUARY", "FEBRUARY", "MARCH",   "APRIL",     "MAY",      "JUNE",
                                        "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER",
                                        "SUNDAY",  "MONDAY",   "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY",
                                        "SATURDAY", "ABOUT",   "AFTER",   "BEFORE",    "CALCULATED", "ESTIMATED",
                                        "BETWEEN", "FROM",     "THROUGH", "UNTIL"};
    if (word.size() < 3)
        return false;
    for (const char *name : names)
        if (QLatin1String(name).startsWith(word))
            return true;
    return false;
}

struct Token {
    enum Kind { Word, Number, Marks, Decimal } kind;
    QString text; // upper case for words
    int value = 0;
};

inline std::vector<Token> tokens(QString text)
{
    // Calendar escapes say which calendar, nothing of the date.
    static const QRegularExpression escape(QStringLiteral("@#[^@]*@?"));
    text.replace(escape, QStringLiteral(" "));
    text.replace(QStringLiteral("(B.C.)"), QStringLiteral(" B.C. "), Qt::CaseInsensitive);
    // A phrase beside a date is not read; a phrase alone is the date.
    static const QRegularExpression phrase(QStringLiteral("\\([^)]*\\)?"));
    QString without = text;
    without.replace(phrase, QStringLiteral(" "));
    static const QRegularExpression letterOrDigit(QStringLiteral("[A-Za-z0-9]"));
    if (without.contains(letterOrDigit))
        text = without;
    else
        text.replace(QLatin1Char('('), QLatin1Char(' ')).replace(QLatin1Char(')'), QLatin1Char(' '));
    // A dual year (1731/32) is the later year.
    static const QRegularExpression dual(QStringLiteral("(?<!\\d)(\\d{3,4})/(\\d{1,4})(?!\\d)"));
    for (QRegularExpressionMatch m = dual.match(text); m.hasMatch(); m = dual.match(text, m.capturedStart() + 1)) {
        const int next = m.captured(1).toInt() + 1;
        int modulus = 1;
        for (qsizetype i = 0; i < m.capturedLength(2); ++i)
            modulus *= 10;
        if (next % modulus == m.captured(2).toInt())
            text.replace(m.capturedStart(), m.capturedLength(), QString::number(next));
    }
    static const QRegularExpression decimal(QStringLiteral("(?<![\\d.])\\d+\\.\\d+(?!\\.?\\d)"));
    text.replace(decimal, QStringLiteral(" # "));

    std::vector<Token> out;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        qsizetype end = i + 1;
        if (c == u'#') {
            out.push_back({Token::Decimal, QString()});
        } else if (c.isDigit() && c.unicode() < 128) {
            while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128)
                ++end;
            const QString digits = text.mid(i, end - i);
            out.push_back({Token::Number, digits, digits.size() > 6 ? 999999 : digits.toInt()});
        } else if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) {
            while (end < text.size()
                   && ((text[end] >= u'A' && text[end] <= u'Z') || (text[end] >= u'a' && text[end] <= u'z')))
                ++end;
            out.push_back({Token::Word, text.mid(i, end - i).toUpper()});
        } else if (c == u'?') {
            while (end < text.size() && text[end] == u'?')
                ++end;
            out.push_back({Token::Marks, text.mid(i, end - i)});
        }
        i = end;
    }
    return out;
}

// Whether the era words "before Christ" start at tokens[i] (BC, BCE, B.C., B.C.E.).
inline bool eraAt(const std::vector<Token> &t, size_t i)
{
    if (i >= t.size() || t[i].kind != Token::Word)
        return false;
    if (t[i].text == u"BC" || t[i].text == u"BCE")
        return true;
    return t[i].text == u"B" && i + 1 < t.size() && t[i + 1].kind == Token::Word && t[i + 1].text == u"C";
}

// Why reading text as range breaks the rule; empty when it keeps it.
inline QString Fault(const QString &text, const TFlexDateRange &range)
{
    if (IsFlexDateRangeEmpty(range))
        return {};
    const std::vector<Token> t = tokens(text);
    const TFlexDate *ends[2] = {&range.StartDate, &range.EndDate};
    bool marksMonth = false, marksYear = false;
    std::vector<size_t> numbers;
    for (size_t i = 0; i < t.size(); ++i) {
        switch (t[i].kind) {
        case Token::Decimal:
            return QStringLiteral("a decimal number is read as a date");
        case Token::Word:
            if (!isDateWord(t[i].text))
                return QStringLiteral("the word %1 is taken").arg(t[i].text);
            break;
        case Token::Marks:
            marksMonth = marksMonth || t[i].text.size() == 3;
            marksYear = marksYear || t[i].text.size() == 4;
            break;
        case Token::Number:
            numbers.push_back(i);
            break;
        }
    }

    // A short second year completing a longer first one (1914-18, 1030 or 36).
    const bool hasMonthWord = [&] {
        for (const Token &k : t) {
            if (k.kind != Token::Word || k.text.size() < 3)
                continue;
            static const char *const months[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                                 "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
            for (const char *m : months)
                if (QLatin1String(m).startsWith(k.text))
                    return true;
        }
        return false;
    }();
    bool anyEra = false;
    for (size_t i = 0; i < t.size(); ++i)
        anyEra = anyEra || eraAt(t, i);
    const bool completes = numbers.size() == 2 && !hasMonthWord && !anyEra && t[numbers[0]].text.size() == 4
                           && t[numbers[1]].text.size() == 2;

    auto placedIn = [&](const TFlexDate &d, size_t n) {
        const Token &k = t[n];
        const int v = k.value;
        const qsizetype digits = k.text.size();
        size_t next = n + 1;
        while (next < t.size() && t[next].kind == Token::Marks)
            ++next; // 5? BC
        if (eraAt(t, next))
            return d.Year == -v;
        if (completes && n == numbers[1]) {
            // Unless it is the first year's month (1986-03).
            if (v >= 1 && v <= 12 && d.Month == v)
                return true;
            int modulus = 1;
            for (qsizetype i = 0; i < digits; ++i)
                modulus *= 10;
            return d.Year >= 1000 && d.Year % modulus == v;
        }
        if (v >= 1 && d.Day == v)
            return true;
        if (v >= 1 && v <= 12 && d.Month == v)
            return true;
        if (digits >= 3)
            return v != 0 && d.Year == v;
        return (v != 0 && d.Year == v) || (d.Year >= 100 && d.Year % 100 == v);
    };
    for (size_t n : numbers) {
        if (!placedIn(*ends[0], n) && !placedIn(*ends[1], n))
            return QStringLiteral("the number %1 is not in the date").arg(t[n].text);
    }
    if (range.RangeType == rtOr && !numbers.empty() && !placedIn(*ends[0], numbers[0]))
        return QStringLiteral("the dates joined by \"or\" are not in the order written");

    const bool anyYear = ends[0]->Year != 0 || ends[1]->Year != 0;
    for (int e = 0; e < 2; ++e) {
        const TFlexDate &d = *ends[e];
        if (IsFlexDateEmpty(d))
            continue;
        if (d.Day != 0 && d.Month == 0 && !marksMonth && (d.Year == 0 || ends[1 - e]->Month != 0))
            return QStringLiteral("a day is left without its month");
        if ((d.Day != 0 || d.Month != 0) && d.Year == 0 && !marksYear && anyYear)
            return QStringLiteral("a date is left without the year the text gives");
    }
    return {};
}

// The forms of dates that spreadsheets and genealogy programs write and that were read as dates their
// texts do not say.
inline const char *const FaultForms[] = {
    // Words that only begin like a date word.
    "Deceased", "DECEASED", "Married 1950", "Mayor 1970", "Maybe 1900", "Andover 1990", "JULIAN 918 BCE",
    "AFT JULIAN 90", "Decem 1950", "Sept 1950", "Dec. 1950", "Dec. 25, 1950",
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
    // What spreadsheets show of cells whose format has no day.
    "03/1986", "1986", "March 1986",
    // ISO dates.
    "1986-03-15",
};

} // namespace dateplacement
