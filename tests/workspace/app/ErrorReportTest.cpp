/*
 * Tests how an unexpected error is reported: URL encoding, the report address and server setting,
 * path removal from report text, the modal error dialog with its details dialog, the guarded
 * wrappers that turn exceptions into that dialog, the network sender against a loopback TCP
 * server, and the dialog's layout for long messages. A dialog is driven by a WhenModal call queued
 * before the blocking call that opens it, so the scripted steps run from inside the dialog's own
 * modal loop. FakeSender replaces the process-wide report sender while it lives, so reports are
 * recorded rather than sent. Tests that set the Preferences global clear it again before their
 * local preferences object is destroyed.
 */
#include "common/QtPrinters.h"
#include "common/ModalDriver.h"

#include "workspace/app/ErrorMessage.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/Preferences.h"
#include "workspace/app/ProgramInfo.h"

#include <QAction>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScreen>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <stdexcept>

inline void PrintTo(const QUrl &u, std::ostream *os) { *os << u.toString().toStdString(); }

namespace {

// Records each Send call in order. The constructor and destructor install and remove it as the
// process-wide sender, so it must outlive every dialog its test opens.
class FakeSender : public TErrorReportSender
{
public:
    FakeSender() { SetErrorReportSender(this); }
    ~FakeSender() override { SetErrorReportSender(nullptr); }
    void Send(const QString &address, const TErrorReport &report) override
    {
        addresses.append(address);
        reports.append(report);
    }
    QList<QString> addresses;
    QList<TErrorReport> reports;
};

// The cases show every byte outside ASCII letters and digits becoming %XX in upper-case hex, even
// '.', '-', '_', '~' and '/'. With plus set, a space becomes '+' instead of %20. Non-ASCII text is
// escaped through its UTF-8 bytes, so é gives two escapes.
TEST(URLEncode, ByteByByte)
{
    struct Case {
        const char *in;
        bool plus;
        const char *out;
    };
    const Case cases[] = {
        {"a b.c", false, "a%20b%2Ec"},
        {"a b.c", true, "a+b%2Ec"},
        {"", false, ""},
        {"1.4.0.41", false, "1%2E4%2E0%2E41"},
        {"AZaz09-_~/", false, "AZaz09%2D%5F%7E%2F"},
        {"\xc3\xa9", false, "%C3%A9"}, // é as its two UTF-8 bytes
    };
    for (const Case &c : cases)
        EXPECT_EQ(URLEncode(QString::fromUtf8(c.in), c.plus), QString::fromLatin1(c.out)) << c.in;
}

// The version goes through URLEncode without plus, so each of its dots becomes %2E.
TEST(ErrorReport, AddressCarriesTheEncodedFileVersion)
{
    EXPECT_EQ(ErrorReportAddress("https://reports.wrenfold.org", "1.4.0.41"),
              "https://reports.wrenfold.org/default.aspx?product=WF&version=1%2E4%2E0%2E41");
}

TEST(ErrorReport, ServerSettingIsHttpsUnlessItSaysOtherwise)
{
    QTemporaryDir dir;
    // Points user-scope INI settings at the temporary directory, so the test never reads or writes
    // the user's real preferences.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    TPreferences prefs;
    Preferences = &prefs;
    struct Case {
        const char *setting;
        const char *server;
    };
    const Case cases[] = {
        {"reports.example.net", "https://reports.example.net"},
        {"https://reports.example.net/", "https://reports.example.net"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"ftp://reports.example.net", "https://reports.wrenfold.org"},
        {"", "https://reports.wrenfold.org"},
    };
    for (const Case &c : cases) {
        prefs.SetString(ErrorReportServerSetting, c.setting);
        EXPECT_EQ(ErrorReportServer(), QString(c.server)) << c.setting;
    }
    // Cleared while prefs is still alive, so the global never points at a destroyed object during
    // later tests.
    Preferences = nullptr;
}

TEST(ErrorReport, ReportHoldsNoPaths)
{
    // The expected text shows an unquoted path containing a blank turning into two markers and the
    // semicolon after the home-relative path vanishing, while "and/or" and "1/2" stay as they are.
    const TErrorReport r = MakeErrorReport("Cannot open /home/ann/My Story/story.wfst or ~/x.wfst; and/or 1/2 stay");
    EXPECT_EQ(r.Message, "Cannot open <path> <path> or <path> and/or 1/2 stay");
    EXPECT_EQ(ScrubPaths("File \"/tmp/a b c.wfst\" is damaged."), "File <path> is damaged.");
    EXPECT_EQ(ScrubPaths("no paths here"), "no paths here");
    EXPECT_TRUE(r.Version.startsWith(ProgramInfo().FileVersion));
    EXPECT_FALSE(r.System.isEmpty());
    EXPECT_TRUE(r.Text().contains("Message: Cannot open"));
}

// The three ways of leaving the error dialog, and F3 into the details.
TEST(ErrorDialog, OkSendsEscAndDontSendDoNot)
{
    // Each case opens the dialog once and leaves it by a different route; only the Send button,
    // whether clicked or reached with Return, counts as sending.
    FakeSender sender;
    struct Case {
        const char *what;
        std::function<void(TfrmErrorMessage *)> leave;
        bool sent;
    };
    const Case cases[] = {
        {"OK", [](TfrmErrorMessage *d) { d->btnSend->click(); }, true},
        {"Enter", [](TfrmErrorMessage *d) { QTest::keyClick(d->btnSend, Qt::Key_Return); }, true},
        {"Esc", [](TfrmErrorMessage *d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
        {"Don't Send", [](TfrmErrorMessage *d) { d->btnDontSend->click(); }, false},
        {"title bar", [](TfrmErrorMessage *d) { d->close(); }, false},
    };
    for (const Case &c : cases) {
        // Cleared on each pass, so the count check below sees only the current case's sends.
        sender.addresses.clear();
        QString shownMessage, caption;
        // Queued before HandleUnexpectedException because that call blocks until the dialog
        // closes; the steps read what was shown before leaving by the case's route.
        WhenModal<TfrmErrorMessage>([&](TfrmErrorMessage *d) {
            shownMessage = d->lblErrorMessage->text();
            caption = d->windowTitle();
            c.leave(d);
        });
        const TErrorOutcome outcome = HandleUnexpectedException("Something broke");
        EXPECT_EQ(caption, "Wrenfold Error") << c.what;
        EXPECT_EQ(shownMessage, "Something broke") << c.what;
        EXPECT_EQ(outcome, c.sent ? TErrorOutcome::Sent : TErrorOutcome::NotSent) << c.what;
        // ASSERT rather than EXPECT, so addresses[0] is never read when nothing was recorded.
        ASSERT_EQ(sender.addresses.size(), c.sent ? 1 : 0) << c.what;
        if (c.sent) {
            EXPECT_EQ(sender.addresses[0],
                      ErrorReportAddress("https://reports.wrenfold.org", ProgramInfo().FileVersion));
        }
    }
}

TEST(ErrorDialog, TextsAreTheProgramsOwn)
{
    // The dialog is constructed but never shown; its texts, its default button and the details
    // flag are already set at construction.
    TfrmErrorMessage d;
    EXPECT_EQ(d.lblTitle->text(), "Wrenfold has encountered an unexpected error:");
    EXPECT_EQ(d.lblPleaseTell->text(), "Please Tell Tindlewick about this problem");
    EXPECT_EQ(d.lblInstructions->text(),
              "We have created an error report that you can send to us via the Internet.  This report will help us "
              "locate and fix the problem and will improve the quality of Wrenfold.");
    EXPECT_EQ(d.btnSend->text(), "&Send Error Report");
    EXPECT_EQ(d.btnDontSend->text(), "&Don't Send");
    // Send as the default button is what makes Return send in the previous test.
    EXPECT_TRUE(d.btnSend->isDefault());
    EXPECT_FALSE(d.DetailsRequested());
}

TEST(ErrorDialog, F3ShowsTheReportWhichCanBeSentOrNot)
{
    FakeSender sender;
    for (const bool sendFromDetails : {true, false}) {
        sender.reports.clear();
        QString reportText;
        WhenModal<TfrmErrorMessage>([&](TfrmErrorMessage *d) {
            QTest::keyClick(d->btnSend, Qt::Key_F3); // F3 wherever the focus is
            // Scheduled from inside the error dialog's steps, so its polling starts only after F3
            // has opened the details dialog on top of the error dialog.
            WhenModal<TfrmErrorDetails>([&](TfrmErrorDetails *details) {
                reportText = details->txtReport->toPlainText();
                if (sendFromDetails)
                    details->btnSend->click();
                else
                    QTest::keyClick(details, Qt::Key_Escape);
            });
        });
        // The returned outcome is ignored here; whether a report went out is checked through
        // sender.reports.
        HandleUnexpectedException("Could not read /home/ann/story.wfst");
        EXPECT_TRUE(reportText.contains("Message: Could not read <path>")) << reportText.toStdString();
        // The details text must already have the path removed, not only the report that is sent.
        EXPECT_FALSE(reportText.contains("/home/ann"));
        EXPECT_TRUE(reportText.contains("Version: " + ProgramInfo().FileVersion));
        EXPECT_TRUE(reportText.contains("System: "));
        EXPECT_EQ(sender.reports.size(), sendFromDetails ? 1 : 0);
    }
}

// A handler that throws shows the dialog once; the program goes on and the handler works again.
TEST(Guarded, ExceptionBecomesTheErrorDialogAndTheProgramContinues)
{
    FakeSender sender;
    QStringList shown;
    // Clicking Don't Send keeps every report away from the sender, which the last check confirms.
    const auto dismiss = [&](TfrmErrorMessage *d) {
        shown.append(d->lblErrorMessage->text());
        d->btnDontSend->click();
    };

    bool after = false;
    // Each WhenModal handles a single dialog, so one is queued before each failure that is
    // expected to open one.
    WhenModal<TfrmErrorMessage>(dismiss);
    // guarded shows the dialog and then returns normally, so the statements after it still run.
    guarded([] { throw std::runtime_error("first failure"); });
    after = true;
    EXPECT_TRUE(after);

    QAction action;
    int runs = 0;
    // guard wraps the slot, so an exception thrown during signal dispatch becomes the error dialog
    // and does not escape trigger().
    QObject::connect(&action, &QAction::triggered, &action, guard([&](bool) {
                         ++runs;
                         if (runs == 1)
                             throw 42; // not a std::exception
                     }));
    WhenModal<TfrmErrorMessage>(dismiss);
    action.trigger();
    // The second run does not throw, and no WhenModal is pending, so runs reaching 2 shows that
    // the wrapped slot still works after a failure.
    action.trigger();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(shown, QStringList({"first failure", "An unknown error occurred."}));
    EXPECT_TRUE(sender.reports.isEmpty());
}

class ThrowingObject : public QObject
{
public:
    // Throws only for QEvent::User; every other event type goes to QObject's normal handling.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::logic_error("handler failed");
        return QObject::event(e);
    }
};

TEST(Guarded, NotifyIsTheBackstop)
{
    FakeSender sender;
    QString shown;
    WhenModal<TfrmErrorMessage>([&](TfrmErrorMessage *d) {
        shown = d->lblErrorMessage->text();
        QTest::keyClick(d, Qt::Key_Escape);
    });
    ThrowingObject object;
    QEvent event(QEvent::User);
    // GuardedNotify reports the event as unhandled after the dialog has shown the exception's
    // message.
    EXPECT_FALSE(GuardedNotify(&object, &event));
    EXPECT_EQ(shown, "handler failed");
    // An event whose handler throws nothing passes through GuardedNotify without any dialog.
    QEvent other(QEvent::None);
    EXPECT_NO_THROW(GuardedNotify(&object, &other));
}

// An address that would not make one plain request line is not sent at all.
TEST(ErrorReport, AddressThatWouldBreakTheRequestIsNotSent)
{
    // The server only counts connections and closes each one at once; whether a request arrives is
    // all that matters.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        ++connections;
        server.nextPendingConnection()->close();
    });
    const QString base = QString("http://127.0.0.1:%1").arg(server.serverPort());
    // The five addresses have a blank in the path, a CR LF that would add a header line, a
    // non-ASCII character, a non-HTTP scheme, and no scheme at all.
    TNetworkReportSender network;
    TErrorReport report;
    report.Message = "boom";
    for (const QString &address : {base + "/a b?version=1", base + "/a\r\nX-Injected: 1", base + "/caf\u00e9",
                                   QString("ftp://127.0.0.1:%1/x").arg(server.serverPort()), QString("no address")})
        network.Send(address, report);
    // Waits long enough for a wrongly opened connection to reach the server before the count is
    // checked.
    QTest::qWait(300);
    EXPECT_EQ(connections, 0);
    // A well-formed address must connect, which shows that the zero count above comes from the
    // refused addresses and not from an unreachable server.
    network.Send(base + "/default.aspx?product=WF&version=1%2E0", report);
    EXPECT_TRUE(QTest::qWaitFor([&] { return connections == 1; }, 60000));
}

// OK sends the report over the network to the server of the setting; a loopback server receives it.
TEST(ErrorDialog, OkPostsTheReportToTheServer)
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    TPreferences prefs;
    Preferences = &prefs;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The setting carries an explicit http scheme and the loopback port, so ErrorReportServer
    // keeps it unchanged.
    prefs.SetString(ErrorReportServerSetting, QString("http://127.0.0.1:%1").arg(server.serverPort()));
    QByteArray received;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        // Data is gathered across reads until the report body has arrived; the reply is then a
        // minimal 200 response and the socket is closed.
        QObject::connect(socket, &QTcpSocket::readyRead, [&, socket] {
            received += socket->readAll();
            if (received.contains("Message: boom")) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            }
        });
    });

    TNetworkReportSender network;
    // The real network sender replaces the global one for this test and is removed again at the
    // end.
    SetErrorReportSender(&network);
    WhenModal<TfrmErrorMessage>([](TfrmErrorMessage *d) { d->btnSend->click(); });
    EXPECT_EQ(HandleUnexpectedException("boom"), TErrorOutcome::Sent);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.contains("Message: boom"); }, 60000));
    // The request line carries the address exactly as built: the dots of the version stay encoded.
    ASSERT_TRUE(ProgramInfo().FileVersion.contains('.'));
    // The request line is everything before the first CR LF of what was received.
    const QByteArray requestLine = received.left(received.indexOf("\r\n"));
    // The path in the request must carry the version exactly as URLEncode gave it, with %2E left
    // undecoded; the assertion above that the version holds a dot makes this check meaningful.
    EXPECT_EQ(requestLine, "POST /default.aspx?product=WF&version=" + URLEncode(ProgramInfo().FileVersion, false).toLatin1()
                               + " HTTP/1.1");
    EXPECT_TRUE(requestLine.contains("%2E"));
    EXPECT_TRUE(received.contains(QString("\r\nHost: 127.0.0.1:%1\r\n").arg(server.serverPort()).toLatin1()));
    // Gives the event loop time to handle the reply before the sender is unregistered and the
    // server and socket are destroyed.
    QTest::qWait(50);
    SetErrorReportSender(nullptr);
    Preferences = nullptr;
}

} // namespace

// Two messages are tried: a long reason containing a 70-character unbroken word, and 400 short
// lines. Each time the frame must stay inside the screen's available area and the label must be
// tall enough for its wrapped lines and as wide as its widest word. Only the 400-line case has to
// be cut by scrolling.
TEST(ErrorDialog, TheDialogGrowsToShowItsWholeMessageWithinTheScreen)
{
    const QString long_ = QStringLiteral("The topic \"Summer holidays at the lake with the whole family, 1962\" could not "
                                         "be published: its document cannot be read.\n\nThe compressed data is damaged: "
                                         "invalid bit length repeat. ") +
                          QString(70, QLatin1Char('x')) + QStringLiteral(" (an unbroken word)");
    QStringList lines;
    for (int i = 1; i <= 400; ++i)
        lines << QStringLiteral("Line %1 of a very long report").arg(i);
    struct Case {
        const char *what;
        QString message;
        bool scrolls;
    } cases[] = {{"a long reason", long_, false}, {"more lines than the screen holds", lines.join('\n'), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TfrmErrorMessage d;
        d.lblErrorMessage->setText(c.message);
        d.show();
        // Lets the show and the layout changes take effect before any geometry is measured.
        QApplication::processEvents();
        const QRect screen = d.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(d.frameGeometry()))
            << testing::PrintToString(screen) << " " << testing::PrintToString(d.frameGeometry());
        QLabel *l = d.lblErrorMessage;
        // Every line of the message is laid out in the label, none cut at its sides.
        EXPECT_GE(l->height(), l->heightForWidth(l->width()));
        int longestWord = 0;
        // Splitting on runs of whitespace gives the unbroken words; the widest one is the
        // narrowest width at which none of them is cut.
        for (const QString &word : c.message.split(QRegularExpression("\\s+")))
            longestWord = qMax(longestWord, QFontMetrics(l->font()).horizontalAdvance(word));
        EXPECT_GE(l->width(), longestWord);
        // What the label holds is seen, or reached by scrolling.
        const QRect seen = l->visibleRegion().boundingRect();
        // The part of the label that is visible is shorter than the label only when its scroll
        // area is clipping it.
        EXPECT_EQ(seen.height() < l->height(), c.scrolls);
        for (QLabel *other : {d.lblTitle, d.lblPleaseTell, d.lblInstructions})
            EXPECT_GE(other->height(), other->heightForWidth(other->width())) << other->objectName().toStdString();
    }
}

TEST(ErrorDialog, AWordWiderThanTheDialogWrapsInsideItSoNothingIsCut)
{
    // Numbered words are appended until 250 characters are reached, then the result is cut to
    // exactly 250, leaving no blank for the wrap to use.
    QString title; // a topic title of 250 characters without a blank
    for (int i = 0; title.size() < 250; ++i)
        title += QStringLiteral("Summer%1").arg(i);
    title.truncate(250);
    const QString path = QStringLiteral("/home/mary/Documents/Family/Memoirs/") + QString(160, QLatin1Char('m')) +
                         QStringLiteral("/Memoir.wfst");
    struct Case {
        const char *what;
        QString message;
    } cases[] = {
        {"a 250-character title", QStringLiteral("The topic \"%1\" could not be saved: the disk is full.").arg(title)},
        {"a long path without blanks", QStringLiteral("%1 could not be opened: unable to open database file").arg(path)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TfrmErrorMessage d;
        d.lblErrorMessage->setText(c.message);
        d.show();
        QApplication::processEvents();
        const QRect screen = d.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(d.frameGeometry()))
            << testing::PrintToString(screen) << " " << testing::PrintToString(d.frameGeometry());
        QLabel *l = d.lblErrorMessage;
        // The label is no wider than the part of the dialog that shows it, and tall enough for its lines.
        EXPECT_LE(l->width(), d.scrErrorMessage->viewport()->width());
        // At least as tall as heightForWidth means no wrapped line is clipped at the bottom.
        EXPECT_GE(l->height(), l->heightForWidth(l->width()));
        // Those lines hold the whole text: no fewer than its length over the label's width.
        const QFontMetrics metrics(l->font());
        // The number of lines is the wrapped height divided by the line spacing. For example, a
        // height of 200 with a spacing of 20 gives 10 lines, and 10 times the label width must be
        // at least the advance of the whole message.
        const int lines = l->heightForWidth(l->width()) / metrics.lineSpacing();
        EXPECT_GE(qint64(lines) * l->width(), metrics.horizontalAdvance(c.message));
        // The text is drawn out to the right edge, not beyond it and not leaving a wide empty band.
        const QImage image = l->grab().toImage();
        // The bottom-right pixel of the grabbed label is taken as its background colour.
        const QColor background = image.pixelColor(image.width() - 1, image.height() - 1);
        int rightmost = -1;
        // For each column the row scan stops once rightmost already reaches that column, so
        // rightmost ends at the last column holding any pixel that differs from the background.
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height() && rightmost < x; ++y)
                if (image.pixelColor(x, y) != background)
                    rightmost = x;
        // The text must reach to within three average character widths of the label's right edge.
        EXPECT_GT(rightmost, l->width() - 3 * metrics.averageCharWidth());
        // The dialog may not grow past 90% of the screen width while wrapping such words.
        EXPECT_LE(d.width(), int(screen.width() * 0.9));
    }
}
