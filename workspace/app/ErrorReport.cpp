#include "workspace/app/ErrorReport.h"

#include "workspace/app/ErrorMessage.h"
#include "workspace/app/Preferences.h"
#include "workspace/app/ProgramInfo.h"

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

QString TErrorReport::Text() const
{
    return QStringLiteral("Message: ") + Message + QStringLiteral("\nVersion: ") + Version + QStringLiteral("\nSystem: ")
           + System + QLatin1Char('\n');
}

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
        out += Text.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        QString bare = token;
        QChar quote;
        while (!bare.isEmpty() && QStringLiteral("\"'([<").contains(bare.front())) {
            if (bare.front() == QLatin1Char('"') || bare.front() == QLatin1Char('\''))
                quote = bare.front();
            bare.remove(0, 1);
        }
        const qsizetype seps = bare.count(QLatin1Char('/')) + bare.count(QLatin1Char('\\'));
        const bool path = seps > 0
                          && (bare.startsWith(QLatin1Char('/')) || bare.startsWith(QLatin1Char('~'))
                              || bare.startsWith(QLatin1Char('\\')) || seps > 1 || bare.contains(QLatin1Char('.')));
        if (!path) {
            out += token;
            continue;
        }
        out += QStringLiteral("<path>");
        if (!quote.isNull() && !bare.contains(quote))
            openQuote = quote;
    }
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
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        || url.host().isEmpty())
        return DefaultErrorReportServer();
    return server;
}

QString ErrorReportAddress(const QString &Server, const QString &FileVersion)
{
    return Server + QStringLiteral("/default.aspx?product=WF&version=") + URLEncode(FileVersion, false);
}

TNetworkReportSender::TNetworkReportSender() : FManager(new QNetworkAccessManager) {}

TNetworkReportSender::~TNetworkReportSender() { delete FManager; }

void TNetworkReportSender::Send(const QUrl &Address, const TErrorReport &Report)
{
    QNetworkRequest request(Address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain; charset=utf-8"));
    request.setTransferTimeout(30000);
    QNetworkReply *reply = FManager->post(request, Report.Text().toUtf8());
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

namespace {
TErrorReportSender *currentSender = nullptr;
}

TErrorReportSender &ErrorReportSender()
{
    if (currentSender)
        return *currentSender;
    static TNetworkReportSender network;
    return network;
}

void SetErrorReportSender(TErrorReportSender *Sender) { currentSender = Sender; }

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

TErrorOutcome HandleUnexpectedException(const QString &Message) noexcept
{
    try {
        int result;
        bool details;
        {
            TfrmErrorMessage dialog(QApplication::activeWindow());
            dialog.lblErrorMessage->setText(Message);
            result = dialog.exec();
            details = dialog.DetailsRequested();
        }
        const TErrorReport report = MakeErrorReport(Message);
        bool send = false;
        if (details) {
            TfrmErrorDetails dialog(report, QApplication::activeWindow());
            send = dialog.exec() == QDialog::Accepted;
        } else {
            send = result == QDialog::Accepted;
        }
        if (!send)
            return TErrorOutcome::NotSent;
        ErrorReportSender().Send(QUrl(ErrorReportAddress(ErrorReportServer(), ProgramInfo().FileVersion)), report);
        return TErrorOutcome::Sent;
    } catch (...) {
        // Failing to report an error must not become another error.
        return TErrorOutcome::NotSent;
    }
}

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
