// Every run replays the fuzz seeds of the data-file readers and a fixed set of mutations of them, so the
// readers meet damaged files in CI and not only when someone fuzzes.

#include "fuzz/TextDataFuzz.h"

#include <QDir>
#include <QFile>

#include <glib.h>
#include <gtest/gtest.h>

#include <random>

namespace {

// Returns a copy of the bytes with 1 to 8 random edits drawn from rng, so the same generator state
// always yields the same damaged file.
QByteArray mutate(QByteArray bytes, std::mt19937 &rng)
{
    // An empty input becomes one random byte, because at() below divides by the size.
    if (bytes.isEmpty())
        return QByteArray(1, char(rng()));
    auto at = [&] { return qsizetype(rng() % uint32_t(bytes.size())); };
    const int edits = 1 + int(rng() % 8);
    // The loop stops early once a truncation or removal empties the array, since at() needs a
    // nonzero size.
    for (int i = 0; i < edits && !bytes.isEmpty(); ++i) {
        switch (rng() % 6) {
        case 0:
            bytes[at()] ^= char(1u << (rng() % 8));
            break;
        case 1:
            bytes[at()] = char(rng());
            break;
        case 2: { // an interesting value where a length or an index may sit
            static const uint8_t values[] = {0x00, 0xFF, 0x7F, 0x80, 0xFE, 0x01, 0x20};
            bytes[at()] = char(values[rng() % sizeof values]);
            break;
        }
        case 3:
            // at() is below the size, so this cuts at least one byte and may cut everything.
            bytes.truncate(at());
            break;
        case 4: {
            const qsizetype from = at();
            bytes.insert(at(), bytes.mid(from, qsizetype(rng() % 64)));
            break;
        }
        case 5:
            // Removes up to 15 bytes; a count running past the end removes only what is there, and
            // zero removes nothing.
            bytes.remove(at(), qsizetype(rng() % 16));
            break;
        }
    }
    return bytes;
}

// While alive, sends glib's default log messages to a handler that drops them, and puts the
// earlier handler back on destruction.
struct QuietGlib {
    GLogFunc previous;
    QuietGlib() : previous(g_log_set_default_handler([](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr)) {}
    ~QuietGlib() { g_log_set_default_handler(previous, nullptr); }
};

} // namespace

TEST(DamagedFiles, ReadersRefuseOrReadSeedsAndTheirMutations)
{
    QuietGlib quiet;
    const QString seeds = QStringLiteral(WRENFOLD_FUZZ_SEEDS);
    struct Target {
        const char *folder;
        void (*run)(const uint8_t *, size_t);
    };
    const Target targets[] = {
        {"xls_reader", textdatafuzz::Xls},
        {"tab_text", textdatafuzz::Tab},
        {"comma_text", textdatafuzz::Comma},
    };
    for (const Target &t : targets) {
        const QDir dir(seeds + QLatin1Char('/') + QLatin1String(t.folder));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        // An empty folder fails the test, but the other targets still run.
        EXPECT_FALSE(files.isEmpty()) << t.folder;
        // Reseeded for each target, so every folder sees the same mutations on every run.
        std::mt19937 rng(20261216);
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray seed = f.readAll();
            t.run(reinterpret_cast<const uint8_t *>(seed.constData()), size_t(seed.size()));
            // Each mutation starts again from the unchanged seed, so edits never pile up across
            // iterations.
            for (int i = 0; i < 200; ++i) {
                const QByteArray m = mutate(seed, rng);
                t.run(reinterpret_cast<const uint8_t *>(m.constData()), size_t(m.size()));
            }
        }
    }
}
