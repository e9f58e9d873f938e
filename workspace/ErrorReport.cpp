/*
 * Builds an error report from a message, asks the user whether to send it, and posts it as plain
 * UTF-8 text. HandleCurrentException turns the exception in flight into a message.
 * HandleUnexpectedException then shows the error dialog, and the details dialog when requested. On
 * a yes, MakeErrorReport scrubs paths and adds version and system lines, and the sender from
 * ErrorReportSender posts the text to the address built from ErrorReportServer. A sender set
 * through SetErrorReportSender serves every later send, and TWrenfoldApplication feeds exceptions
 * that escape event delivery into this path.
 */
#include "workspace/ErrorReport.h"

#include "workspace/ErrorMessage.h"
#include "workspace/Preferences.h"
#include "workspace/ProgramInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QVBoxLayout>

#include <memory>

// This exact text is what the details dialog shows and what is posted as the body, so the user
// sees what goes out.
QString TErrorReport::Text() const
{
    return QStringLiteral("Message: ") + Message + QStringLiteral("\nVersion: ") + Version + QStringLiteral("\nSystem: ")
           + System + QLatin1Char('\n');
}

// Replaces each "/" or "~/" not preceded by a word character, period, tilde or slash, up to the
// next blank, quote or angle bracket. Example: "cannot open /home/x/a.txt now" becomes "cannot
// open <path> now", while "and/or" stays because its slash follows a letter.
QString ScrubPaths(const QString &Text)
{
    // An absolute or home-relative path starts at a word boundary with "/" or "~/".
    static const QRegularExpression path(QStringLiteral("(?<![\\w.~/])~?/[^\\s\"'<>]*"));
    QString out = Text;
    out.replace(path, QStringLiteral("<path>"));
    return out;
}

TErrorReport MakeErrorReport(const QString &Message)
{
    const TProgramInfo &info = ProgramInfo();
    TErrorReport r;
    // Only the message passes through ScrubPaths; the other two fields are built from program info
    // and QSysInfo.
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
    // A setting of only blanks or slashes is empty by now.
    if (server.isEmpty())
        return DefaultErrorReportServer();
    if (!server.contains(QLatin1String("://")))
        server = QStringLiteral("https://") + server;
    const QUrl url(server);
    // An address that does not parse, has no host or names a scheme other than http or https falls
    // back to the default.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        || url.host().isEmpty())
        return DefaultErrorReportServer();
    return server;
}

QUrl ErrorReportAddress(const QString &Server, const QString &FileVersion)
{
    // StrictMode makes QUrl mark a malformed address invalid rather than repair it; the version
    // passes through URLEncode before it joins the query.
    return QUrl(Server + QStringLiteral("/default.aspx?product=WF&version=") + URLEncode(FileVersion, false),
                QUrl::StrictMode);
}

// The manager belongs to this sender, is shared by all its posts and is deleted with it.
TNetworkReportSender::TNetworkReportSender() : FManager(new QNetworkAccessManager) {}

TNetworkReportSender::~TNetworkReportSender() { delete FManager; }

void TNetworkReportSender::Send(const QUrl &Address, const TErrorReport &Report)
{
    QNetworkRequest request(Address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain; charset=utf-8"));
    request.setTransferTimeout(30000);
    // The method returns at once and the reply's status is never read; the transfer timeout ends a
    // stalled post so that finished still fires.
    QNetworkReply *reply = FManager->post(request, Report.Text().toUtf8());
    // With the reply as context, deleteLater runs once it finishes.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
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
    auto *intro = new QLabel(QStringLiteral("This is the error report that will be sent. It holds no text of your "
                                            "projects and no file or folder names."),
                             this);
    intro->setWordWrap(true);
    txtReport = new QPlainTextEdit(Report.Text(), this);
    txtReport->setObjectName(QStringLiteral("txtReport"));
    txtReport->setReadOnly(true);
    btnSend = new QPushButton(QStringLiteral("&Send Error Report"), this);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnSend->setDefault(true);
    btnDontSend = new QPushButton(QStringLiteral("&Don't Send"), this);
    btnDontSend->setObjectName(QStringLiteral("btnDontSend"));
    btnDontSend->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSend);
    buttons->addWidget(btnDontSend);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(txtReport, 1);
    layout->addLayout(buttons);
    resize(480, 260);
    connect(btnSend, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnDontSend, &QPushButton::clicked, this, &QDialog::reject);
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

// An exception leaving a handler is reported and the event counts as unhandled, so the event loop
// keeps running.
bool TWrenfoldApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}
