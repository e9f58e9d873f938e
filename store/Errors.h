#pragma once
// The one base of every exception the program raises itself. Callers that report errors to the user
// catch this type; anything else reaching the error dialog is unexpected.

#include <QString>

#include <stdexcept>

class EWFError : public std::runtime_error {
public:
    explicit EWFError(const QString &message)
        : std::runtime_error(message.toStdString())
        , FMessage(message)
    {
    }

    // The message as the program shows it (what() holds the same text as UTF-8).
    const QString &Message() const noexcept { return FMessage; }

private:
    QString FMessage;
};

// Raised when a project file is refused before anything is done to it or beside it: its name is one that
// SQLite or the store's clean-up would take for another file's companion, or a file of the program's own
// stands where SQLite keeps the project's journal and would be deleted. The message says why and what to do.
class EWFFileRefused : public EWFError {
public:
    using EWFError::EWFError;
};

// Raised when a project's file name, or the path of its folder, is too long for a project; the message
// says which, in the user's words.
class EWFNameTooLong : public EWFFileRefused {
public:
    using EWFFileRefused::EWFFileRefused;
};
