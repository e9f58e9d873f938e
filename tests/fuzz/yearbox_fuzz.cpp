// A Yearbox event pack read as the import wizard reads it: the pack, its groups and topics, each topic's
// date and outline, and the pack's icon.

#include "FuzzAppInit.h"

#include "store/WFXml.h"
#include "store/ZlibStreams.h"
#include "workspace/imports/YearboxPack.h"

#include <QBuffer>
#include <QImage>

namespace {

// A pack that follows the format: a 16×16 BMP icon as hex, two groups, topics with a date, an age,
// nothing, or nested items, and a byte 0xE9 that is only valid under the declared windows-1252.
QByteArray samplePack()
{
    QImage image(16, 16, QImage::Format_RGB888);
    image.fill(QColor(255, 0, 255));
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<yearbox>\r\n  <icon>" + bmp.toHex() +
           "</icon>\r\n  <group><title>Events</title>\r\n"
           "    <topic><title>Moon landing</title><date>20 Jul 1969</date>\r\n"
           "      <item><title>Where were you?</title><item><title>Who with?</title></item></item>\r\n"
           "    </topic>\r\n"
           "    <topic><title>First job</title><age>about 18</age></topic>\r\n"
           "    <topic><title>Caf\xE9</title></topic>\r\n"
           "  </group>\r\n  <group><title>Prompts</title><topic><date>1970s</date></topic></group>\r\n"
           "</yearbox>\r\n";
}

TFuzzSeeds seeds([](TFuzzSeedList &out) {
    const QByteArray xml = samplePack();
    out.push_back({QStringLiteral("plain.ybox"), xml});
    // The packed form is the 13 bytes of YearboxMagic followed by the deflated XML.
    out.push_back({QStringLiteral("packed.ybox"), QByteArray(YearboxMagic, 13) + ZlibDeflate(xml)});
});

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    pugi::xml_document doc;
    try {
        ParseYearboxPack(FuzzBytes(data, size), doc);
    } catch (const EYearboxError &) {
        return 0;
    }
    const pugi::xml_node root = doc.document_element();
    // 3 March 1950, exact, is both the filter's birthdate and the start of its time span.
    TFlexDate birth;
    birth.Year = 1950;
    birth.Month = 3;
    birth.Day = 3;
    birth.Modifier = fmExact;
    TYearboxFilter filter;
    filter.Birthdate = birth;
    filter.TimeSpan.StartDate = birth;
    for (const pugi::xml_node &group : YearboxGroups(root)) {
        YearboxText(group, "title");
        for (const pugi::xml_node &topic : YearboxTopics(group)) {
            TFlexDateRange date;
            // Decides the topic against the filter and fills in its date; both results are left
            // unused.
            YearboxTopicWanted(topic, filter, date);
            YearboxText(topic, "title");
            // An outline is built only for topics that have items.
            if (YearboxHasItems(topic))
                BuildWfxmlOutline(topic);
        }
    }
    // The icon is read last and its error ignored, so a bad icon still leaves the group walk done.
    try {
        YearboxIcon(root);
    } catch (const EYearboxError &) {
    }
    return 0;
}
