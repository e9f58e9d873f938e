#pragma once
// A seam for proving that every multi-step file replacement (backup, restore, compaction, renaming) is
// safe to interrupt. Code that writes or renames a file on its way to replacing one of the user's files
// asks FileStepAllowed() first and treats a refusal exactly like the operating system failing that step.
// The program never installs a hook; tests install one to fail each step in turn.

#include <QString>
#include <functional>

enum class TFileStep {
    Write,  // one piece of data written to a temporary file
    Commit, // the temporary file renamed over its target
    Remove, // a file the work has replaced (the old name of a renamed project) removed at its end
};

// Returns false to make the step fail.
using TFileStepHook = std::function<bool(TFileStep step, const QString &path)>;

// Installs a hook (an empty function removes it); returns the previous one.
TFileStepHook SetFileStepHook(TFileStepHook hook);

// True when no hook is installed or the hook lets the step go ahead.
bool FileStepAllowed(TFileStep step, const QString &path);
