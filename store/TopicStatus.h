#pragma once
// A topic's writing status, its stored byte and the texts it is shown with.

#include <QString>

#include <array>
#include <cstdint>

enum TTopicStatus : uint8_t {
    tsNone = 0,
    tsInProgress = 1,
    tsWaiting = 2,
    tsComplete = 3,
};

// Any byte other than the three stored values reads as not started.
TTopicStatus ByteToTopicStatus(uint8_t value);
uint8_t TopicStatusToByte(TTopicStatus status);

// Display texts, indexed by the status.
extern const std::array<QString, 4> TopicStatusNames;
