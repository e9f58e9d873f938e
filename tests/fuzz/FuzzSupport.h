#pragma once
// Shared by every fuzz target (<name>_fuzz.cpp): the Qt set-up a reader needs, a scratch folder for
// readers that take a file name, and the registry of generated seeds.
//
// A target defines LLVMFuzzerTestOneInput (and LLVMFuzzerInitialize, calling FuzzInit, or includes
// FuzzAppInit.h when that call is all its start-up needs), and may register seeds made with the program's
// own writers:
//     static TFuzzSeeds seeds([](TFuzzSeedList &out) { out.push_back({"empty-project", bytes}); });
// The clang build runs the target under libFuzzer; the test build links it with a replay driver that runs
// the committed seeds, the generated ones and a fixed batch of mutations of them.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);

// Name (a file name without folder) and contents of each generated seed.
using TFuzzSeedList = std::vector<std::pair<QString, QByteArray>>;
using TFuzzSeedWriter = std::function<void(TFuzzSeedList &)>;

std::vector<TFuzzSeedWriter> &FuzzSeedWriters();

struct TFuzzSeeds {
    explicit TFuzzSeeds(TFuzzSeedWriter writer) { FuzzSeedWriters().push_back(std::move(writer)); }
};

// Every registered seed, in registration order.
TFuzzSeedList FuzzGeneratedSeeds();

// Creates the application object (offscreen, test paths, no log output) once. Call from
// LLVMFuzzerInitialize.
void FuzzInit();

// A path in a private scratch folder that lives as long as the process; the same name gives the same path.
QString FuzzScratchPath(const QString &name);

// Writes bytes to path, replacing it; false when it could not be written.
bool FuzzWriteFile(const QString &path, const QByteArray &bytes);

inline QByteArray FuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}
