#pragma once
// What happens to an unexpected error: every action and event handler runs inside guarded(), which
// turns an exception into the program's error dialog and lets the program go on; the application's
// notify() is the backstop for anything that escapes a handler. From the dialog the user may send an
// error report (message, version and system only: no project text, no paths) to the report server,
// whose address is a setting.

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QUrl>

#include <exception>
#include <type_traits>
#include <utility>

class QPlainTextEdit;
class QPushButton;

struct TErrorReport {
    QString Message;
    QString Version;
    QString System;
    // The text sent and shown: one "Name: value" line each.
    QString Text() const;
};

// The report of an error with this message; paths in the message are replaced by "<path>".
TErrorReport MakeErrorReport(const QString &Message);
QString ScrubPaths(const QString &Text);

// The setting that holds the report server, and its value when missing.
inline constexpr const char *ErrorReportServerSetting = "ErrorReportServer";
QString DefaultErrorReportServer();
// The server from the settings; HTTPS unless the setting names another scheme (http for a local test server).
QString ErrorReportServer();
// Server + "/default.aspx?product=WF&version=" + the encoded file version ("." as "%2E").
QString ErrorReportAddress(const QString &Server, const QString &FileVersion);

// Sends a report to an address that is already encoded; the program's sender posts it over the
// network, tests put their own in its place.
class TErrorReportSender
{
public:
    virtual ~TErrorReportSender() = default;
    virtual void Send(const QString &Address, const TErrorReport &Report) = 0;
};

// Posts the report with a request line that carries the address's path and query byte for byte.
// A URL object would be shorter, but it normalises "%2E" back to "." on the wire, and the report
// server is addressed exactly as the address is built.
class TNetworkReportSender : public TErrorReportSender
{
public:
    TNetworkReportSender();
    ~TNetworkReportSender() override;
    // Posts the report and returns at once; failures are not reported to the user. An address that
    // is not http(s), or whose path holds a blank or a control or non-ASCII character, is not sent.
    void Send(const QString &Address, const TErrorReport &Report) override;

private:
    QObject *FSockets; // parent of the connections still under way
};

TErrorReportSender &ErrorReportSender();
void SetErrorReportSender(TErrorReportSender *Sender); // nullptr: the network sender again

// The report as it will be sent, with Send and Don't Send.
class TfrmErrorDetails : public QDialog
{
    Q_OBJECT
public:
    TfrmErrorDetails(const TErrorReport &Report, QWidget *parent = nullptr);
    QPlainTextEdit *txtReport = nullptr;
    QPushButton *btnSend = nullptr;
    QPushButton *btnDontSend = nullptr;
};

enum class TErrorOutcome { NotSent, Sent };

// Shows the error dialog for Message and sends the report as the user chose. Never throws.
TErrorOutcome HandleUnexpectedException(const QString &Message) noexcept;
TErrorOutcome HandleCurrentException() noexcept; // inside a catch block

// Runs F; an exception becomes the error dialog and does not go further.
template <typename F>
void guarded(F &&f) noexcept
{
    try {
        std::forward<F>(f)();
    } catch (...) {
        HandleCurrentException();
    }
}

// F wrapped in guarded(), for connecting to a signal. A handler without parameters becomes a
// handler without parameters, so that no signal argument (nor a signal's private tag) reaches it.
template <typename F>
auto guard(F f)
{
    if constexpr (std::is_invocable_v<const F &>) {
        return [f = std::move(f)]() { guarded(f); };
    } else {
        return [f = std::move(f)](auto &&...args) { guarded([&] { f(std::forward<decltype(args)>(args)...); }); };
    }
}

// Delivers an event as the application does; an exception that escapes its handler becomes the
// error dialog and the event counts as not handled.
bool GuardedNotify(QObject *Receiver, QEvent *Event);

// The application: nothing that a handler throws leaves the event loop.
class TWrenfoldApplication : public QApplication
{
    Q_OBJECT
public:
    TWrenfoldApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
