/*
 * Reads a Yearbox, an XML document that is either stored as is or compressed after a 13-byte magic
 * prefix, into a pugixml document, and answers questions about it. LoadYearboxPackFile reads the
 * file under a size cap and hands its bytes to ParseYearboxPack, which inflates them if needed and
 * loads the XML. The remaining functions walk the loaded tree: groups, topics, texts, the
 * hex-encoded BMP icon, and topic dates checked against a filter. Every failure is thrown as
 * EYearboxError with a message meant for the user.
 */
#include "workspace/imports/YearboxPack.h"

#include "store/FlexDatesAges.h"
#include "store/FlexDatesSegments.h"
#include "store/FlexDatesText.h"
#include "store/XmlFile.h"
#include "store/ZlibStreams.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstring>

namespace {

bool hasMagic(const QByteArray &bytes)
{
    return bytes.size() >= 13 && memcmp(bytes.constData(), YearboxMagic, 13) == 0;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Looks only at direct children, never deeper. It keeps elements whose name matches exactly and
// returns them in document order.
QList<pugi::xml_node> exactChildren(const pugi::xml_node &parent, const char *name)
{
    QList<pugi::xml_node> out;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && strcmp(c.name(), name) == 0)
            out << c;
    return out;
}

} // namespace

void ParseYearboxPack(const QByteArray &Bytes, pugi::xml_document &Doc)
{
    // Doc is cleared first so that on any throw the caller is left holding an empty document,
    // never a partial one.
    Doc.reset();
    QByteArray xml;
    if (hasMagic(Bytes)) {
        // The inflated size is capped as well as the input, so a small compressed file cannot
        // expand past YearboxMaxXmlBytes.
        switch (ZlibInflate(Bytes.mid(13), xml, YearboxMaxXmlBytes)) {
        case ZlibResult::Ok:
            break;
        case ZlibResult::Damaged:
            throw EYearboxError(QStringLiteral("The Yearbox is damaged: its compressed contents cannot be read."));
        case ZlibResult::TooLarge:
            throw EYearboxError(QStringLiteral("The Yearbox is too large to be read."));
        }
    } else {
        if (Bytes.size() > YearboxMaxXmlBytes)
            throw EYearboxError(QStringLiteral("The Yearbox is too large to be read."));
        xml = Bytes;
    }
    try {
        XmlLoad(Doc, xml);
    } catch (const EXmlError &e) {
        Doc.reset();
        throw EYearboxError(QStringLiteral("The Yearbox is damaged: %1").arg(e.Message()));
    }
    if (!XmlRoot(Doc)) {
        Doc.reset();
        throw EYearboxError(QStringLiteral("The Yearbox is empty."));
    }
}

void LoadYearboxPackFile(const QString &FileName, pugi::xml_document &Doc)
{
    Doc.reset();
    const QString name = QFileInfo(FileName).fileName();
    try {
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EYearboxError(QStringLiteral("The file cannot be opened: %1").arg(file.errorString()));
        if (file.size() > YearboxMaxFileBytes)
            throw EYearboxError(QStringLiteral("The Yearbox is too large to be read."));
        // Asks for one byte more than the cap, so a file that grew after the size check above is
        // still caught by the second size check below.
        const QByteArray bytes = file.read(YearboxMaxFileBytes + 1);
        if (file.error() != QFileDevice::NoError)
            throw EYearboxError(QStringLiteral("The file cannot be read: %1").arg(file.errorString()));
        if (bytes.size() > YearboxMaxFileBytes)
            throw EYearboxError(QStringLiteral("The Yearbox is too large to be read."));
        ParseYearboxPack(bytes, Doc);
    } catch (const EYearboxError &e) {
        // Wraps every message, including those from ParseYearboxPack, with the file's name but not
        // its directory.
        throw EYearboxError(QStringLiteral("The Yearbox \"%1\" cannot be imported.\n\n%2").arg(name, e.Message()));
    }
}

QList<pugi::xml_node> YearboxGroups(const pugi::xml_node &Root)
{
    return exactChildren(Root, "group");
}

QList<pugi::xml_node> YearboxTopics(const pugi::xml_node &Group)
{
    return exactChildren(Group, "topic");
}

QString YearboxText(const pugi::xml_node &Node, const char *Name)
{
    // When no such node exists, the result is a null QString.
    const pugi::xml_node found = XmlFindFirst(Node, Name);
    return found ? XmlElementText(found) : QString();
}

bool YearboxHasItems(const pugi::xml_node &Topic)
{
    // Only direct children count, so an item nested deeper does not make the topic have items.
    for (pugi::xml_node c = Topic.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && strcmp(c.name(), "item") == 0)
            return true;
    return false;
}

QImage YearboxIcon(const pugi::xml_node &Root)
{
    const pugi::xml_node icon = XmlFindFirst(Root, "icon");
    if (!icon)
        return {};
    const QString text = XmlElementText(icon);
    // This rough check on the raw text comes before decoding. It allows up to 64K characters of
    // whitespace beyond the digit limit, and the exact digit count is checked after decoding.
    if (text.size() > YearboxMaxIconDigits + 64 * 1024)
        throw EYearboxError(QStringLiteral("The Yearbox's icon is too large."));
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    int high = -1;
    // Each pair of hex digits becomes one byte, high digit first, so "3f" gives 0x3F. Whitespace
    // between or inside pairs is skipped.
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
            continue;
        const int v = hexValue(c);
        if (v < 0)
            throw EYearboxError(QStringLiteral("The Yearbox's icon is damaged: it holds a character that is no "
                                               "hexadecimal digit."));
        if (high < 0) {
            high = v;
        } else {
            bytes.append(char(high << 4 | v));
            high = -1;
        }
    }
    // A leftover high digit means an odd number of digits.
    if (high >= 0)
        throw EYearboxError(QStringLiteral("Error while calculating streamlength"));
    if (bytes.size() * 2 > YearboxMaxIconDigits)
        throw EYearboxError(QStringLiteral("The Yearbox's icon is too large."));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    // The size is read from the BMP header before any pixels are decoded, so an image too large is
    // refused without decoding it.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        throw EYearboxError(QStringLiteral("The Yearbox's icon is not a picture that can be read."));
    if (size.width() > YearboxMaxIconSide || size.height() > YearboxMaxIconSide)
        throw EYearboxError(QStringLiteral("The Yearbox's icon is too large."));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw EYearboxError(QStringLiteral("The Yearbox's icon is not a picture that can be read."));
    return image;
}

TFlexDateRange YearboxTopicDate(const pugi::xml_node &Topic, const TFlexDate &Birthdate)
{
    bool error = false;
    TFlexDateRange date = ClearedFlexDateRange();
    const pugi::xml_node dateNode = XmlFindFirst(Topic, "date");
    if (dateNode) {
        // A date that cannot be parsed counts as no date, so the age is tried next.
        date = TextToFlexDateRange(XmlElementText(dateNode), error);
        if (error)
            date = ClearedFlexDateRange();
    }
    if (IsFlexDateRangeEmpty(date)) {
        const pugi::xml_node ageNode = XmlFindFirst(Topic, "age");
        if (ageNode) {
            error = false;
            const TFlexAgeRange age = TextToFlexAgeRange(XmlElementText(ageNode), error);
            if (!error && !IsFlexAgeRangeEmpty(age))
                date = AgeRangeToDateRange(age, Birthdate);
        }
    }
    return date;
}

bool YearboxTopicWanted(const pugi::xml_node &Topic, const TYearboxFilter &Filter, TFlexDateRange &Date)
{
    // Date is always set, even when the topic is not wanted, so the caller gets the date it was
    // judged by.
    Date = YearboxTopicDate(Topic, Filter.Birthdate);
    if (IsFlexDateRangeEmpty(Date))
        return Filter.Undated;
    // AllEvents accepts every dated topic. Otherwise a dated topic is wanted only when its range
    // overlaps the filter's time span.
    return Filter.AllEvents || FlexDateRangesOverlap(Date, Filter.TimeSpan);
}
