#pragma once
// Reading Yearbox event packs: files of dated topics, grouped by kind, that a user adds to a project
// for context. A pack is either plain XML or a short magic followed by one zlib stream of that XML.
// Packs come from outside, so every size is capped and a damaged pack raises EYearboxError with a
// message for the user rather than anything the error-report dialog is for.

#include "store/Errors.h"
#include "store/FlexDates.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <pugixml.hpp>

class EYearboxError : public EWFError
{
public:
    using EWFError::EWFError;
};

// The twelve characters and the zero byte that mark a compressed pack.
inline constexpr char YearboxMagic[13] = {'Y', 'E', 'A', 'R', 'B', 'O', 'X', 'P', 'A', 'C', 'K', '1', '\0'};
// No real pack comes near these; they keep a hostile one from taking the machine's memory.
inline constexpr qint64 YearboxMaxFileBytes = 64LL * 1024 * 1024;
inline constexpr qint64 YearboxMaxXmlBytes = 32LL * 1024 * 1024;
inline constexpr qsizetype YearboxMaxIconDigits = 2 * 1024 * 1024;
inline constexpr int YearboxMaxIconSide = 256;

// The pack's XML from its bytes: inflated when they start with the magic, else the bytes themselves.
// Throws EYearboxError saying what is wrong (without the file's name).
void ParseYearboxPack(const QByteArray &Bytes, pugi::xml_document &Doc);
// The same for a file; the message names the file.
void LoadYearboxPackFile(const QString &FileName, pugi::xml_document &Doc);

// The pack's groups: the root's direct children named exactly "group", in order.
QList<pugi::xml_node> YearboxGroups(const pugi::xml_node &Root);
// The topics of a group: its direct children named exactly "topic", in order.
QList<pugi::xml_node> YearboxTopics(const pugi::xml_node &Group);
// The text of the first element of that name below Node (depth first, any case); empty when none.
QString YearboxText(const pugi::xml_node &Node, const char *Name);
// Whether a topic has outline items (direct children named exactly "item").
bool YearboxHasItems(const pugi::xml_node &Topic);

// The pack's icon: the hexadecimal text of its first "icon" element, blanks and line ends skipped,
// loaded as a bitmap file. A null image when the pack has no icon. Throws EYearboxError for an odd
// number of digits ("Error while calculating streamlength"), a character that is no digit, text or a
// picture over the caps, or bytes that are no bitmap.
QImage YearboxIcon(const pugi::xml_node &Root);

// What a run imports, and the rule that decides it.
struct TYearboxFilter {
    bool AllEvents = false;      // "All events": every dated topic
    TFlexDateRange TimeSpan;     // otherwise a dated topic must overlap this
    bool Undated = true;         // topics without a date (nor an age to give one)
    TFlexDate Birthdate;         // turns an age into a date
};

// A topic's date: its "date" text, else its "age" text turned into dates from the birth date; the
// empty range when neither gives one. Parse errors give the empty range, unreported.
TFlexDateRange YearboxTopicDate(const pugi::xml_node &Topic, const TFlexDate &Birthdate);
// Whether the topic is imported, and its date.
bool YearboxTopicWanted(const pugi::xml_node &Topic, const TYearboxFilter &Filter, TFlexDateRange &Date);
