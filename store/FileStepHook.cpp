/*
 * Keeps the one file-step hook in a function-local static that SetFileStepHook swaps and
 * FileStepAllowed consults.
 */
#include "store/FileStepHook.h"

#include <utility>

namespace {
TFileStepHook &currentHook()
{
    static TFileStepHook hook;
    return hook;
}
} // namespace

TFileStepHook SetFileStepHook(TFileStepHook hook)
{
    return std::exchange(currentHook(), std::move(hook));
}

bool FileStepAllowed(TFileStep step, const QString &path)
{
    const TFileStepHook &hook = currentHook();
    return !hook || hook(step, path);
}
