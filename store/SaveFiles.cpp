#include "store/SaveFiles.h"

#include <QSaveFile>

namespace {

// Why the last write failed: writing the buffer out once more makes the system say it.
QString writeFailure(QFileDevice &out)
{
    out.flush();
    return out.errorString();
}

} // namespace

QString WriteWhole(QFileDevice &Out, const char *Data, qint64 Size)
{
    for (qint64 done = 0; done < Size;) {
        const qint64 written = Out.write(Data + done, Size - done);
        if (written <= 0)
            return writeFailure(Out);
        done += written;
    }
    return {};
}

QString FlushWhole(QFileDevice &Out)
{
    return Out.flush() ? QString() : writeFailure(Out);
}

QString CommitWhole(QSaveFile &Out)
{
    const QString reason = FlushWhole(Out);
    if (!reason.isEmpty()) {
        Out.cancelWriting();
        Out.commit(); // only closes and removes the temporary file
        return reason;
    }
    if (!Out.commit())
        return Out.errorString();
    return {};
}
