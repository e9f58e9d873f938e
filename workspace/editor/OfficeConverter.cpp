#include "workspace/editor/OfficeConverter.h"

#include "workspace/editor/EditorInsert.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <QStringDecoder>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <exception>
#include <memory>
#include <mutex>
#include <signal.h>
#include <tuple>
#include <unistd.h>

namespace {

QString &CommandSetting()
{
    static QString command;
    return command;
}

int &TimeoutSetting()
{
    static int ms = 120000;
    return ms;
}

// The first bytes of every compound (OLE2) file.
bool IsCompoundFile(const QByteArray &Head)
{
    return Head.startsWith(QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}

} // namespace

TOfficeConverter::TOfficeConverter()
{
    m_formats.append({QStringLiteral("HTML Files"), {QStringLiteral("htm"), QStringLiteral("html")}, true, {}, {}});
    m_program = command();
    if (m_program.isEmpty())
        return;
    // Word's family: every version LibreOffice reads, whichever of the two entries names the file.
    const QStringList word{"MS Word 97",       "MS Word 95",           "MS WinWord 6.0",
                           "MS WinWord 5",     "MS Word 2007 XML",     "MS Word 2007 XML VBA"};
    const std::tuple<const char *, QStringList, QStringList, QStringList> office[] = {
        {"Word Documents", {"docx", "docm", "dotx"}, {"MS Word 2007 XML", "MS Word 2007 XML VBA", "MS Word 2007 XML Template"}, word},
        {"Word 97-2003 Documents", {"doc", "dot"}, {"MS Word 97", "MS Word 97 Vorlage"}, word},
        {"OpenDocument Text", {"odt", "fodt"}, {"writer8", "OpenDocument Text Flat XML"}, {"writer8", "OpenDocument Text Flat XML"}},
        {"WordPerfect Documents", {"wpd"}, {"WordPerfect"}, {}},
        {"Works Documents", {"wps"}, {"MS_Works"}, {}},
        {"AbiWord Documents", {"abw"}, {"AbiWord"}, {}},
    };
    for (const auto &[name, extensions, filters, family] : office)
        m_formats.append({QString::fromLatin1(name), extensions, false, filters, family});
}

void TOfficeConverter::setCommand(const QString &Program)
{
    CommandSetting() = Program;
}

QString TOfficeConverter::command()
{
    if (!CommandSetting().isEmpty())
        return CommandSetting();
    for (const char *name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

void TOfficeConverter::setTimeoutMs(int Ms)
{
    TimeoutSetting() = Ms > 0 ? Ms : 120000;
}

int TOfficeConverter::timeoutMs()
{
    return TimeoutSetting();
}

QStringList TOfficeConverter::filterEntries() const
{
    QStringList out;
    for (const TConverterFormat &f : m_formats) {
        QStringList masks;
        for (const QString &e : f.Extensions)
            masks << QStringLiteral("*.") + e;
        out << QStringLiteral("%1 (%2)").arg(f.Name, masks.join(QLatin1Char(' ')));
    }
    return out;
}

int TOfficeConverter::formatForFile(const QString &FileName) const
{
    const QString ext = QFileInfo(FileName).suffix().toLower();
    if (ext.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_formats.size(); ++i)
        if (m_formats[i].Extensions.contains(ext))
            return int(i);
    return -1;
}

QString TOfficeConverter::importFilter(int Format, const QString &FileName) const
{
    if (Format < 0 || Format >= m_formats.size())
        return {};
    const TConverterFormat &f = m_formats.at(Format);
    if (f.Filters.isEmpty())
        return {};
    const qsizetype own = f.Extensions.indexOf(QFileInfo(FileName).suffix().toLower());
    return own >= 0 && own < f.Filters.size() ? f.Filters.at(own) : f.Filters.first();
}

namespace {

// The kinds of file the word-processor filters read.
enum class Container { Compound, Zip, Xml, Word2, Other };

Container FileContainer(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return Container::Other;
    QByteArray head = file.read(64);
    if (IsCompoundFile(head))
        return Container::Compound;
    if (head.startsWith(QByteArray("PK\x03\x04", 4)))
        return Container::Zip;
    // Word for Windows 1 and 2 wrote a file of their own.
    if (head.startsWith("\xDB\xA5") || head.startsWith("\x9B\xA5"))
        return Container::Word2;
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    return head.trimmed().startsWith('<') ? Container::Xml : Container::Other;
}

// The kind of file a filter reads; Other for a filter that reads a format of its own.
Container FilterContainer(const QString &Filter)
{
    if (Filter.startsWith(QLatin1String("MS Word 9")) || Filter == QLatin1String("MS WinWord 6.0") ||
        Filter == QLatin1String("MS_Works"))
        return Container::Compound;
    if (Filter.startsWith(QLatin1String("MS Word 2007 XML")) || Filter == QLatin1String("writer8"))
        return Container::Zip;
    if (Filter == QLatin1String("OpenDocument Text Flat XML"))
        return Container::Xml;
    if (Filter == QLatin1String("MS WinWord 5"))
        return Container::Word2;
    return Container::Other;
}

} // namespace

QStringList TOfficeConverter::importFilters(int Format, const QString &FileName) const
{
    const QString own = importFilter(Format, FileName);
    if (own.isEmpty())
        return {};
    const Container kind = FileContainer(FileName);
    QStringList out;
    if (FilterContainer(own) == kind || FilterContainer(own) == Container::Other)
        out << own;
    for (const QString &filter : m_formats.at(Format).Family)
        if (FilterContainer(filter) == kind && !out.contains(filter))
            out << filter;
    // A file no filter of the family would take: its own filter says so.
    if (out.isEmpty())
        out << own;
    return out;
}

namespace {

// Owns one reference to a libgsf object.
struct GsfRef {
    GObject *p = nullptr;
    explicit GsfRef(gpointer object) : p(static_cast<GObject *>(object)) {}
    ~GsfRef()
    {
        if (p)
            g_object_unref(p);
    }
    GsfRef(const GsfRef &) = delete;
    GsfRef &operator=(const GsfRef &) = delete;
};

// Whether a compound file is a document locked with a password: a Word 6, 95 or 97-2003 document whose
// file information block says it is encrypted (that block itself is never encrypted), or an Office 2007
// package, which is kept inside a compound file only when it is encrypted.
bool LockedCompoundFile(const QString &FileName)
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
    GError *error = nullptr;
    GsfRef input(gsf_input_stdio_new(QFile::encodeName(FileName).constData(), &error));
    if (error)
        g_error_free(error);
    if (!input.p)
        return false;
    error = nullptr;
    GsfRef ole(gsf_infile_msole_new(GSF_INPUT(input.p), &error));
    if (error)
        g_error_free(error);
    if (!ole.p)
        return false;
    GsfInfile *root = GSF_INFILE(ole.p);
    {
        GsfRef info(gsf_infile_child_by_name(root, "EncryptionInfo"));
        GsfRef package(gsf_infile_child_by_name(root, "EncryptedPackage"));
        if (info.p && package.p)
            return true;
    }
    GsfRef word(gsf_infile_child_by_name(root, "WordDocument"));
    if (!word.p)
        return false;
    guint8 fib[12];
    if (gsf_input_size(GSF_INPUT(word.p)) < gsf_off_t(sizeof fib) ||
        !gsf_input_read(GSF_INPUT(word.p), sizeof fib, fib))
        return false;
    const unsigned ident = fib[0] | unsigned(fib[1]) << 8;
    const unsigned flags = fib[10] | unsigned(fib[11]) << 8;
    constexpr unsigned Word97 = 0xA5EC, Word6 = 0xA5DC, Encrypted = 0x0100;
    return (ident == Word97 || ident == Word6) && (flags & Encrypted) != 0;
}

} // namespace

bool LooksLikeHtml(const QByteArray &Head)
{
    QString text;
    if (Head.startsWith("\xFF\xFE") || Head.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(Head.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        text = decoder.decode(Head.mid(2));
    } else {
        // Only ASCII matters here; any other byte stands for itself.
        text = QString::fromLatin1(Head.startsWith("\xEF\xBB\xBF") ? Head.mid(3) : Head);
    }
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
    };
    for (;;) {
        skipSpace();
        const QStringView rest = QStringView(text).mid(i);
        qsizetype end = -1;
        if (rest.startsWith(u"<?"))
            end = text.indexOf(QLatin1String("?>"), i + 2) + 2;
        else if (rest.startsWith(u"<!--"))
            end = text.indexOf(QLatin1String("-->"), i + 4) + 3;
        else
            break;
        if (end < i + 2)
            return false; // a declaration or comment longer than the bytes looked at
        i = end;
    }
    // A whole page, or only its body's content as web applications write it under a Word name: a block,
    // a table, a list, a heading, a run of text or a style sheet first.
    static const char *const openings[] = {
        "<!doctype html", "<html", "<head", "<body", "<meta", "<title", "<style", "<link", "<base",
        "<div", "<p", "<table", "<ul", "<ol", "<dl", "<li", "<h1", "<h2", "<h3", "<h4", "<h5", "<h6",
        "<blockquote", "<pre", "<center", "<section", "<article", "<header", "<footer", "<main", "<nav",
        "<aside", "<address", "<figure", "<form", "<hr", "<br", "<img", "<a", "<span", "<font", "<b", "<i",
        "<u", "<s", "<em", "<strong", "<small", "<big", "<sub", "<sup", "<tt", "<code", "<strike", "<tr",
        "<td", "<th", "<caption", "<tbody", "<thead", "<colgroup"};
    for (const char *opening : openings) {
        const QLatin1String o(opening);
        if (QStringView(text).mid(i, o.size()).compare(o, Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype after = i + o.size();
        if (after == text.size() || text.at(after).isSpace() || text.at(after) == QLatin1Char('>') ||
            text.at(after) == QLatin1Char('/'))
            return true;
    }
    return false;
}

TFileContent FileContentOf(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return TFileContent::Other;
    if (QFileInfo(FileName).isFile() && file.size() == 0)
        return TFileContent::Empty;
    const QByteArray head = file.read(4096);
    if (head.startsWith("{\\rtf"))
        return TFileContent::Rtf;
    if (LooksLikeHtml(head))
        return TFileContent::Html;
    if (IsCompoundFile(head) && LockedCompoundFile(FileName))
        return TFileContent::Locked;
    return TFileContent::Other;
}

namespace {

// The converter's own account of a failure: its "Error: ..." line, without the prefix.
QString ConverterError(const QByteArray &Output)
{
    for (const QByteArray &line : Output.split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith("Error:"))
            return QString::fromUtf8(t.mid(6).trimmed());
    }
    return {};
}

// Holds a progress window open while work it cannot stop goes on: Esc and the close box do nothing.
class THoldOpen : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Close) {
            Event->ignore();
            return true;
        }
        if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape)
            return true;
        return QObject::eventFilter(Watched, Event);
    }
};

// Runs Work on a worker thread while this thread's event loop goes on, so that the windows repaint and
// the progress window stays alive; what Work throws is thrown again here.
void RunAside(const std::function<void()> &Work)
{
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            Work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // Input goes only to the modal progress window, which ignores it meanwhile.
    loop.exec();
    worker->wait();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

TConvertResult TOfficeConverter::convertToRtf(const QString &FileName, int Format, QByteArray &Rtf, QWidget *Parent,
                                              const std::function<void(const QByteArray &Rtf)> &ReadResult)
{
    Rtf.clear();
    m_reason.clear();
    if (m_program.isEmpty())
        return TConvertResult::Missing;
    const QStringList filters = importFilters(Format, FileName);
    if (filters.isEmpty()) {
        m_reason = QStringLiteral("no converter reads it");
        return TConvertResult::Failed;
    }
    // A private folder (mode 0700) for the profile and the result; removed when this returns. The tries
    // share the profile, so that only the first pays for making it.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/wrenfold-convert-XXXXXX"));
    if (!work.isValid())
        return TConvertResult::Failed;
    const QString outDir = work.filePath(QStringLiteral("out"));
    QDir().mkpath(outDir);
    // Its own temporary files go into the private folder too, and so are removed with it.
    const QString ownTemp = work.filePath(QStringLiteral("tmp"));
    QDir().mkpath(ownTemp);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), ownTemp);
    // An absolute path can never be taken for an option.
    const QString input = QFileInfo(FileName).absoluteFilePath();
    const QString resultPath = QDir(outDir).filePath(QFileInfo(FileName).completeBaseName() + QStringLiteral(".rtf"));

    QProgressDialog progress(QCoreApplication::translate("TOfficeConverter", "Converting \"%1\"...")
                                 .arg(QFileInfo(FileName).fileName()),
                             QCoreApplication::translate("TOfficeConverter", "Cancel"), 0, 0, Parent);
    progress.setWindowTitle(QCoreApplication::translate("TOfficeConverter", "Insert File"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.hide();
    QDeadlineTimer deadline(timeoutMs());

    for (const QString &filter : filters) {
        // Declared before the process, so that it outlives any output the process's end still delivers.
        QByteArray output;
        constexpr qsizetype MaxOutput = 64 * 1024;
        QProcess process;
        process.setProgram(m_program);
        process.setArguments({QStringLiteral("-env:UserInstallation=") +
                                  QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(QUrl::FullyEncoded),
                              QStringLiteral("--headless"), QStringLiteral("--norestore"),
                              QStringLiteral("--infilter=") + filter, QStringLiteral("--convert-to"),
                              QStringLiteral("rtf"), QStringLiteral("--outdir"), outDir, input});
        process.setProcessEnvironment(environment);
        // Its messages tell why it failed; only their start is kept.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardInputFile(QProcess::nullDevice());
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
            const QByteArray more = process.readAllStandardOutput();
            if (output.size() < MaxOutput)
                output += more.left(MaxOutput - output.size());
        });
        // Its own process group, so that killing it takes the helpers it starts along.
        process.setChildProcessModifier([] { ::setsid(); });
        process.start();
        if (!process.waitForStarted(10000))
            return TConvertResult::Missing;
        const qint64 pid = process.processId();

        bool cancelled = false, timedOut = false;
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
            cancelled = true;
            loop.quit();
        });
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        timer.start(int(qMax<qint64>(0, deadline.remainingTime())));
        progress.show();
        if (process.state() != QProcess::NotRunning)
            loop.exec();

        if (process.state() != QProcess::NotRunning) {
            progress.hide();
            ::kill(pid_t(-pid), SIGKILL);
            process.kill();
            process.waitForFinished(10000);
            if (cancelled)
                return TConvertResult::Cancelled;
            return timedOut ? TConvertResult::TimedOut : TConvertResult::Failed;
        }
        // Helpers it left behind in its group go too: the folder is about to be removed.
        ::kill(pid_t(-pid), SIGKILL);
        if (cancelled) {
            progress.hide();
            return TConvertResult::Cancelled;
        }
        output += process.readAllStandardOutput().left(qMax<qsizetype>(0, MaxOutput - output.size()));
        const QString said = ConverterError(output);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            progress.hide();
            m_reason = !said.isEmpty() ? said
                       : process.exitStatus() != QProcess::NormalExit
                           ? QStringLiteral("the converter stopped unexpectedly")
                           : QStringLiteral("the converter ended with exit code %1").arg(process.exitCode());
            return TConvertResult::Failed;
        }

        // LibreOffice ends normally also when the filter could not load the file: then it writes no
        // document, and the family's next filter may read it.
        QFile result(resultPath);
        if (!result.open(QIODevice::ReadOnly)) {
            if (said.contains(QLatin1String("could not be loaded")))
                m_reason = QStringLiteral("it could not be read as %1").arg(m_formats.at(Format).Name);
            else
                m_reason = !said.isEmpty() ? said : QStringLiteral("the converter produced no document");
            continue;
        }
        m_reason.clear();
        if (result.size() > InsertFileMaxBytes()) {
            progress.hide();
            return TConvertResult::TooLarge;
        }
        Rtf = result.read(InsertFileMaxBytes() + 1);
        if (Rtf.isEmpty()) {
            progress.hide();
            m_reason = QStringLiteral("the converter produced an empty document");
            return TConvertResult::Failed;
        }
        if (ReadResult) {
            // The converter is done and cannot be stopped any more than the reading can: the window stays
            // up, telling that the file is still on its way, but offers nothing to press.
            THoldOpen hold;
            progress.installEventFilter(&hold);
            if (auto *cancel = progress.findChild<QPushButton *>())
                cancel->setEnabled(false);
            for (QShortcut *escape : progress.findChildren<QShortcut *>())
                escape->setEnabled(false);
            const QByteArray converted = Rtf;
            RunAside([&] { ReadResult(converted); });
        }
        progress.hide();
        return TConvertResult::Ok;
    }
    progress.hide();
    return TConvertResult::Failed;
}

QString TOfficeConverter::message(TConvertResult Result, const QString &FileName, const QString &Reason)
{
    const QString name = QFileInfo(FileName).fileName();
    switch (Result) {
    case TConvertResult::Ok:
    case TConvertResult::Cancelled:
        return {};
    case TConvertResult::Missing:
        return QStringLiteral("The converter for \"%1\" could not be started.").arg(name);
    case TConvertResult::TimedOut:
        return QStringLiteral("Converting \"%1\" took too long and was stopped.").arg(name);
    case TConvertResult::Failed:
        if (!Reason.isEmpty())
            return QStringLiteral("The file \"%1\" could not be converted: %2.").arg(name, Reason);
        return QStringLiteral("The file \"%1\" could not be converted.").arg(name);
    case TConvertResult::TooLarge:
        return QString::fromLatin1(MsgInsertFileTooLarge).arg(name);
    }
    return {};
}
