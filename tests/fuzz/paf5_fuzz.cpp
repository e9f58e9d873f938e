// The PAF 5 reader over a file's bytes, as the import wizard runs it (the model's clean-up included).
#include "genealogy/PAFReader.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TGenDatabase db;
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buffer->open(QIODevice::ReadOnly);
    TPAFReader reader(&db);
    reader.ReadDatabase(std::make_unique<TPaf5Database>(std::move(buffer)));
    db.Cleanup();
    return 0;
}
