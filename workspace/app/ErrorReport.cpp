/*
 * Turns an exception into a report with paths removed, asks the user through the error dialog, or
 * the details dialog after F3, and posts the report as plain text. Control runs from
 * HandleCurrentException to HandleUnexpectedException, then MakeErrorReport, and ends with
 * ErrorReportSender().Send to the address from ErrorReportServer and ErrorReportAddress. The
 * network sender writes one HTTP/1.1 POST by hand over a TCP or TLS socket. It drops the socket on
 * the first reply bytes, a disconnect, an error or 30 seconds. GuardedNotify routes exceptions
 * that escape event delivery into this path.
 */
#include "workspace/app/ErrorReport.h"

#include "workspace/app/ErrorMessage.h"
#include "workspace/app/HelpRouter.h"
#include "workspace/app/Preferences.h"
#include "workspace/app/ProgramInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSslSocket>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QVBoxLayout>

#include <memory>

QString TErrorReport::Text() const
{
    // The body that is posted and the text the details dialog shows are this same string.
    return QStringLiteral("Message: ") + Message + QStringLiteral("\nVersion: ") + Version + QStringLiteral("\nSystem: ")
           + System + QLatin1Char('\n');
}

// Example: 'open "/home/u/My Files/a.txt" failed' gives 'open <path> failed': the first quoted
// token starts with a slash and leaves the quote open, and the next token holds the closing quote,
// so both are dropped along with the blank between them.
QString ScrubPaths(const QString &Text)
{
    // A word with a slash is taken for (a piece of) a path when it starts with a separator or "~",
    // or holds a period or a second separator; "and/or" and "1/2" stay. A path in quotes is
    // replaced up to its closing quote, blanks and all; an unquoted path with blanks falls apart
    // into words, each of which is tested.
    static const QRegularExpression word(QStringLiteral("\\S+"));
    QString out;
    qsizetype last = 0;
    QChar openQuote;
    auto it = word.globalMatch(Text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString token = m.captured();
        if (!openQuote.isNull()) { // inside a quoted path: swallowed with the blanks before it
            last = m.capturedEnd();
            if (token.contains(openQuote))
                openQuote = QChar();
            continue;
        }
        // The blanks between the previous token and this one are copied unchanged, so spacing
        // survives outside paths.
        out += Text.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        QString bare = token;
        QChar quote;
        // Leading quotes and brackets are stripped only for the test; the last quote among them is
        // remembered, and the whole token, prefix included, is still what gets kept or replaced.
        while (!bare.isEmpty() && QStringLiteral("\"'([<").contains(bare.front())) {
            if (bare.front() == QLatin1Char('"') || bare.front() == QLatin1Char('\''))
                quote = bare.front();
            bare.remove(0, 1);
        }
        // Both separators count, so "a\\b\\c" has two and is a path.
        const qsizetype seps = bare.count(QLatin1Char('/')) + bare.count(QLatin1Char('\\'));
        const bool path = seps > 0
                          && (bare.startsWith(QLatin1Char('/')) || bare.startsWith(QLatin1Char('~'))
                              || bare.startsWith(QLatin1Char('\\')) || seps > 1 || bare.contains(QLatin1Char('.')));
        if (!path) {
            out += token;
            continue;
        }
        out += QStringLiteral("<path>");
        // A quote that opens in this token but does not close in it swallows the following tokens
        // until one holds it; if none does, everything up to the end is replaced.
        if (!quote.isNull() && !bare.contains(quote))
            openQuote = quote;
    }
    // Text after the last token; with a quote still open this is only trailing blanks.
    out += Text.mid(last);
    return out;
}

TErrorReport MakeErrorReport(const QString &Message)
{
    const TProgramInfo &info = ProgramInfo();
    TErrorReport r;
    r.Message = ScrubPaths(Message);
    r.Version = info.FileVersion + QStringLiteral(" (") + info.BuildDateText + QLatin1Char(')');
    r.System = QSysInfo::prettyProductName() + QStringLiteral("; ") + QSysInfo::kernelType() + QLatin1Char(' ')
               + QSysInfo::kernelVersion() + QStringLiteral("; ") + QSysInfo::currentCpuArchitecture()
               + QStringLiteral("; Qt ") + QString::fromLatin1(qVersion());
    return r;
}

QString DefaultErrorReportServer() { return QStringLiteral("https://reports.wrenfold.org"); }

QString ErrorReportServer()
{
    // With Preferences null the default is used without reading any setting.
    QString server = Preferences ? Preferences->GetString(QLatin1String(ErrorReportServerSetting),
                                                          DefaultErrorReportServer())
                                 : DefaultErrorReportServer();
    server = server.trimmed();
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    if (server.isEmpty())
        return DefaultErrorReportServer();
    if (!server.contains(QLatin1String("://")))
        server = QStringLiteral("https://") + server;
    const QUrl url(server);
    // An unparsable address, a missing host or a scheme other than http or https falls back to the
    // default.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        || url.host().isEmpty())
        return DefaultErrorReportServer();
    return server;
}

QString ErrorReportAddress(const QString &Server, const QString &FileVersion)
{
    // The server has no trailing slash by now; Send checks the result before using it.
    return Server + QStringLiteral("/default.aspx?product=WF&version=") + URLEncode(FileVersion, false);
}

// Parent of every socket this sender opens; deleting it in the destructor deletes any still alive.
TNetworkReportSender::TNetworkReportSender() : FSockets(new QObject) {}

TNetworkReportSender::~TNetworkReportSender() { delete FSockets; }

void TNetworkReportSender::Send(const QString &Address, const TErrorReport &Report)
{
    const qsizetype schemeEnd = Address.indexOf(QLatin1String("://"));
    // 0 is an address that starts with "://", negative one with no scheme.
    if (schemeEnd <= 0)
        return;
    const QString scheme = Address.left(schemeEnd).toLower();
    const bool secure = scheme == QLatin1String("https");
    if (!secure && scheme != QLatin1String("http"))
        return;
    const qsizetype pathStart = Address.indexOf(QLatin1Char('/'), schemeEnd + 3);
    // Runs from after "://" to the next slash, or to the end when there is none.
    const QString authority = Address.mid(schemeEnd + 3, pathStart < 0 ? -1 : pathStart - schemeEnd - 3);
    // An address with no path posts to "/".
    QString target = pathStart < 0 ? QStringLiteral("/") : Address.mid(pathStart);
    const qsizetype fragment = target.indexOf(QLatin1Char('#'));
    if (fragment >= 0)
        target.truncate(fragment);
    // The request line must stay one line of three words.
    for (const QChar c : target)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return;
    // Only scheme and authority go through QUrl, to check the host and get the port; an address
    // with user info is refused, so the Host line never carries it.
    const QUrl server(scheme + QStringLiteral("://") + authority);
    if (!server.isValid() || server.host().isEmpty() || !server.userInfo().isEmpty())
        return;
    // port() returns the given default when the authority names none: 443 for https, 80 for http.
    const quint16 port = quint16(server.port(secure ? 443 : 80));

    const QByteArray body = Report.Text().toUtf8();
    QByteArray request = "POST " + target.toLatin1() + " HTTP/1.1\r\n";
    request += "Host: " + server.authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    request += "Content-Type: text/plain; charset=utf-8\r\n";
    // The UTF-8 byte count, so a message with non-ASCII text still matches its body.
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // Asks the server to end the connection after its reply.
    request += "Connection: close\r\n\r\n";
    request += body;

    QTcpSocket *socket = secure ? new QSslSocket(FSockets) : new QTcpSocket(FSockets);
    // abort drops the connection at once; deleteLater defers the deletion so the socket is not
    // destroyed inside one of its own signals.
    auto finish = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    // Whatever the server answers, the report has been handed over; nothing waits for the reply.
    QObject::connect(socket, &QTcpSocket::readyRead, socket, finish);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, finish);
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, finish);
    // With the socket as context, the timer goes with the socket; otherwise it ends a connection
    // still open after 30 seconds.
    QTimer::singleShot(30000, socket, finish);
    // The request is written only after the TLS handshake or the TCP connect completes; each
    // lambda holds its own copy of it.
    if (secure) {
        auto *ssl = static_cast<QSslSocket *>(socket);
        QObject::connect(ssl, &QSslSocket::encrypted, ssl, [ssl, request] { ssl->write(request); });
        ssl->connectToHostEncrypted(server.host(), port);
    } else {
        QObject::connect(socket, &QTcpSocket::connected, socket, [socket, request] { socket->write(request); });
        socket->connectToHost(server.host(), port);
    }
}

namespace {
// Null selects the built-in network sender; a sender set here is not owned and must outlive its
// use.
TErrorReportSender *currentSender = nullptr;
}

TErrorReportSender &ErrorReportSender()
{
    if (currentSender)
        return *currentSender;
    // Built on first use and kept for the rest of the program.
    static TNetworkReportSender network;
    return network;
}

void SetErrorReportSender(TErrorReportSender *Sender) { currentSender = Sender; }

// Send accepts and Don't Send rejects; HandleUnexpectedException reads only that result.
TfrmErrorDetails::TfrmErrorDetails(const TErrorReport &Report, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmErrorDetails"));
    setWindowTitle(QStringLiteral("Wrenfold Error Report"));
    setProperty("helpContext", HelpContexts::ErrorReport);
    auto *intro = new QLabel(QStringLiteral("This is the error report that will be sent. It holds no text of your "
                                            "projects and no file or folder names."),
                             this);
    intro->setWordWrap(true);
    txtReport = new QPlainTextEdit(Report.Text(), this);
    txtReport->setObjectName(QStringLiteral("txtReport"));
    txtReport->setReadOnly(true);
    QHBoxLayout *buttons = AddSendButtons(this, btnSend, btnDontSend);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(txtReport, 1);
    layout->addLayout(buttons);
    resize(480, 260);
}

// Returns Sent once the report is handed to the sender, else NotSent; noexcept and the catch-all
// keep any exception from leaving.
TErrorOutcome HandleUnexpectedException(const QString &Message) noexcept
{
    try {
        int result;
        bool details;
        {
            // The scope destroys the first dialog before the report is built, so the two dialogs
            // never show together.
            TfrmErrorMessage dialog(QApplication::activeWindow());
            dialog.lblErrorMessage->setText(Message);
            result = dialog.exec();
            details = dialog.DetailsRequested();
        }
        const TErrorReport report = MakeErrorReport(Message);
        bool send = false;
        // F3 rejects the first dialog but sets DetailsRequested, so then only the details dialog's
        // answer counts.
        if (details) {
            TfrmErrorDetails dialog(report, QApplication::activeWindow());
            send = dialog.exec() == QDialog::Accepted;
        } else {
            send = result == QDialog::Accepted;
        }
        if (!send)
            return TErrorOutcome::NotSent;
        ErrorReportSender().Send(ErrorReportAddress(ErrorReportServer(), ProgramInfo().FileVersion), report);
        return TErrorOutcome::Sent;
    } catch (...) {
        // Failing to report an error must not become another error.
        return TErrorOutcome::NotSent;
    }
}

// Must run inside a catch block: the bare throw rethrows the active exception, and with none the
// language calls std::terminate.
TErrorOutcome HandleCurrentException() noexcept
{
    QString message;
    try {
        throw;
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("An unknown error occurred.");
    }
    return HandleUnexpectedException(message);
}

TWrenfoldApplication::TWrenfoldApplication(int &argc, char **argv) : QApplication(argc, argv) {}

// The qualified call skips virtual dispatch, so an override that calls this does not recurse. The
// application instance must be a QApplication for the static_cast to hold. An exception that
// escapes is reported and the event counts as unhandled.
bool GuardedNotify(QObject *Receiver, QEvent *Event)
{
    try {
        // The base delivery, whatever application class is running.
        return static_cast<QApplication *>(QCoreApplication::instance())->QApplication::notify(Receiver, Event);
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}

bool TWrenfoldApplication::notify(QObject *receiver, QEvent *event) { return GuardedNotify(receiver, event); }
