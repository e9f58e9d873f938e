/*
 * Maps each topic status to the byte stored in the Status column and back, and holds its display
 * text, indexed in enum order.
 */
#include "store/TopicStatus.h"

const std::array<QString, 4> TopicStatusNames = {
    QStringLiteral("Not Started"),
    QStringLiteral("In Progress"),
    QStringLiteral("Waiting for Information"),
    QStringLiteral("Completed"),
};

TTopicStatus ByteToTopicStatus(uint8_t value)
{
    // Only 100, 200 and 255 map to statuses: byte 3, tsComplete's enum value, reads as tsNone.
    switch (value) {
    case 100:
        return tsInProgress;
    case 200:
        return tsWaiting;
    case 255:
        return tsComplete;
    default:
        return tsNone;
    }
}

uint8_t TopicStatusToByte(TTopicStatus status)
{
    switch (status) {
    case tsInProgress:
        return 100;
    case tsWaiting:
        return 200;
    case tsComplete:
        return 255;
    case tsNone:
        break;
    }
    return 0;
}
