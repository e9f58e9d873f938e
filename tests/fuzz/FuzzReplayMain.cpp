// Runs a fuzz target without libFuzzer, so the ordinary test build checks every target on each change:
//   <name>_replay [--mutations N] [--seed S] [PATH...]   runs the generated seeds, every file found under
//       each PATH, then N mutations (default 200) of them made by a generator seeded with S (default 1), so
//       a run is the same every time;
//   <name>_replay --write-seeds DIR                      writes the generated seeds into DIR and ends.
// When an input brings the process down, its name and bytes are left in the working folder.

#include "FuzzSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>

// The sanitizer runtime's death callback exists only when a sanitizer is linked in; the header is there
// either way, so it is the compiler's own flag that tells.
#if defined(__SANITIZE_ADDRESS__)
#define WRENFOLD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WRENFOLD_SANITIZED 1
#endif
#endif
#if defined(WRENFOLD_SANITIZED) && defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define WRENFOLD_HAVE_DEATH_CALLBACK 1
#endif
#endif

namespace {

struct TInput {
    QString Name;
    QByteArray Bytes;
};

const TInput *gCurrent = nullptr;

// Leaves the input that ended the process where the developer can replay it.
void reportCurrent()
{
    if (!gCurrent)
        return;
    fprintf(stderr, "replay: the process ended while running %s (%lld bytes); saved as replay-crash.bin\n",
            qPrintable(gCurrent->Name), static_cast<long long>(gCurrent->Bytes.size()));
    if (FILE *f = fopen("replay-crash.bin", "wb")) {
        fwrite(gCurrent->Bytes.constData(), 1, size_t(gCurrent->Bytes.size()), f);
        fclose(f);
    }
}

// A target's own checks end with abort(), and a fault without a sanitizer with a signal: both name the input.
void onSignal(int signal)
{
    reportCurrent();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void run(const TInput &input)
{
    gCurrent = &input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.Bytes.constData()), size_t(input.Bytes.size()));
    gCurrent = nullptr;
}

void collect(const QString &path, std::vector<TInput> &inputs)
{
    const QFileInfo info(path);
    QStringList files;
    if (info.isDir()) {
        QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
    } else if (info.isFile()) {
        files << path;
    }
    for (const QString &file : files) {
        if (QFileInfo(file).fileName() == QLatin1String("README"))
            continue;
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            inputs.push_back({file, f.readAll()});
    }
}

// A few changes of the kinds that find faults in readers: flipped bits, bytes set to boundary values,
// parts cut, repeated or taken from another input, lengths replaced by extreme numbers.
QByteArray mutate(const std::vector<TInput> &inputs, std::mt19937_64 &rng)
{
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    QByteArray b = inputs[pick(inputs.size())].Bytes;
    const int changes = 1 + int(rng() % 4);
    for (int c = 0; c < changes; ++c) {
        const size_t size = size_t(b.size());
        switch (rng() % 9) {
        case 0: // flip a bit
            if (size) {
                const qsizetype at = qsizetype(pick(size));
                b[at] = char(b[at] ^ (1 << (rng() % 8)));
            }
            break;
        case 1: { // a boundary byte
            static const char values[] = {0, 1, 0x7f, char(0x80), char(0xff), '<', '>', '&', '@', '\n', '/'};
            if (size)
                b[qsizetype(pick(size))] = values[pick(sizeof values)];
            break;
        }
        case 2: // cut a piece
            if (size) {
                const size_t at = pick(size);
                b.remove(qsizetype(at), qsizetype(1 + pick(std::min<size_t>(size - at, 256))));
            }
            break;
        case 3: // repeat a piece
            if (size) {
                const size_t at = pick(size);
                const QByteArray piece = b.mid(qsizetype(at), qsizetype(1 + pick(std::min<size_t>(size - at, 64))));
                const int times = 1 + int(rng() % 16);
                b.insert(qsizetype(pick(size + 1)), piece.repeated(times));
            }
            break;
        case 4: // truncate
            b.truncate(qsizetype(pick(size + 1)));
            break;
        case 5: { // random bytes
            QByteArray r;
            for (size_t i = 0, n = 1 + pick(16); i < n; ++i)
                r.append(char(rng()));
            b.insert(qsizetype(pick(size + 1)), r);
            break;
        }
        case 6: { // an extreme 32-bit number (lengths, counts, offsets)
            static const uint32_t values[] = {0, 1, 0x7fffffff, 0x80000000, 0xffffffff, 0xfffffffe, 0x10000};
            if (size >= 4) {
                const uint32_t v = values[pick(sizeof values / sizeof *values)];
                const size_t at = pick(size - 3);
                for (int i = 0; i < 4; ++i)
                    b[qsizetype(at + size_t(i))] = char(v >> (8 * i));
            }
            break;
        }
        case 7: { // splice with another input
            const QByteArray &other = inputs[pick(inputs.size())].Bytes;
            if (!other.isEmpty())
                b = b.left(qsizetype(pick(size + 1))) + other.mid(qsizetype(pick(size_t(other.size()))));
            break;
        }
        case 8: // a decimal number made large (counts, levels, dates)
            if (size) {
                const size_t at = pick(size);
                b.insert(qsizetype(at), rng() % 2 ? "99999999999" : "-2147483649");
            }
            break;
        }
        if (b.size() > (1 << 20))
            b.truncate(1 << 20);
    }
    return b;
}

int usage()
{
    fprintf(stderr, "usage: replay [--mutations N] [--seed S] [PATH...] | replay --write-seeds DIR\n");
    return 2;
}

} // namespace

// libFuzzer declares LLVMFuzzerInitialize weak for targets that have none; so does this driver.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

int main(int argc, char **argv)
{
#ifdef WRENFOLD_HAVE_DEATH_CALLBACK
    __sanitizer_set_death_callback(reportCurrent);
#endif
    for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, onSignal);
    std::set_terminate([] {
        reportCurrent();
        abort();
    });

    long mutations = 200;
    unsigned long long seed = 1;
    QString writeDir;
    QStringList paths;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--mutations" || a == "--seed" || a == "--write-seeds") && i + 1 < argc) {
            const char *v = argv[++i];
            if (a == "--mutations")
                mutations = std::strtol(v, nullptr, 10);
            else if (a == "--seed")
                seed = std::strtoull(v, nullptr, 10);
            else
                writeDir = QString::fromLocal8Bit(v);
        } else if (a.rfind("--", 0) == 0) {
            return usage();
        } else {
            paths << QString::fromLocal8Bit(argv[i]);
        }
    }

    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    else
        FuzzInit();

    if (!writeDir.isEmpty()) {
        if (!QDir().mkpath(writeDir))
            return 1;
        for (const auto &[name, bytes] : FuzzGeneratedSeeds())
            if (!FuzzWriteFile(QDir(writeDir).filePath(name), bytes))
                return 1;
        return 0;
    }

    std::vector<TInput> inputs;
    for (auto &[name, bytes] : FuzzGeneratedSeeds())
        inputs.push_back({QStringLiteral("generated:") + name, bytes});
    for (const QString &path : paths)
        collect(path, inputs);
    if (inputs.empty())
        inputs.push_back({QStringLiteral("empty"), QByteArray()});

    for (const TInput &input : inputs)
        run(input);
    std::mt19937_64 rng(seed);
    for (long i = 0; i < mutations; ++i) {
        const TInput input{QStringLiteral("mutation %1 of seed %2").arg(i).arg(seed), mutate(inputs, rng)};
        run(input);
    }
    printf("replay: %zu inputs and %ld mutations ran\n", inputs.size(), mutations);
    return 0;
}
