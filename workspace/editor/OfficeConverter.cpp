#include "workspace/editor/OfficeConverter.h"

#include "workspace/editor/EditorInsert.h"

#include <QBuffer>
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

namespace {

// The characters at the start of a file, read in pieces as they are needed: decoded by a UTF-16 byte-order
// mark, otherwise one character a byte (after a UTF-8 one), since only ASCII decides what a file seems to
// be. What was looked at can be forgotten, so that a long comment costs no memory.
class TFileHead
{
public:
    explicit TFileHead(QIODevice &In) : m_in(In) {}

    // The character at I of what is kept, reading on as needed; a null character past the end.
    QChar at(qsizetype I)
    {
        while (I >= m_text.size())
            if (!more())
                return {};
        return m_text.at(I);
    }
    bool startsWith(qsizetype I, QLatin1String Word)
    {
        for (qsizetype k = 0; k < Word.size(); ++k)
            if (at(I + k).toLower() != QLatin1Char(Word[k]))
                return false;
        return true;
    }
    // Where Needle next stands from From, forgetting what comes before From and what the search passed;
    // -1 when the file ends first. The answer and From count in what is kept.
    qsizetype find(QLatin1String Needle, qsizetype From)
    {
        for (;;) {
            const qsizetype found = m_text.indexOf(Needle, From);
            if (found >= 0)
                return found;
            const qsizetype keep = qMax<qsizetype>(From, m_text.size() - Needle.size() + 1);
            m_text.remove(0, qMin(keep, m_text.size()));
            From = 0;
            if (!more())
                return -1;
        }
    }
    // Forgets the characters before I.
    void drop(qsizetype I) { m_text.remove(0, qMin(I, m_text.size())); }
    // Up to Count characters from the start of what is kept.
    QStringView first(qsizetype Count)
    {
        (void)at(Count - 1);
        return QStringView(m_text).first(qMin(Count, m_text.size()));
    }

private:
    bool more()
    {
        char piece[16384];
        const qint64 got = m_in.read(piece, sizeof piece);
        if (got <= 0)
            return false;
        QByteArrayView bytes(piece, got);
        if (!m_started) {
            m_started = true;
            if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
                m_utf16 = std::make_unique<QStringDecoder>(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                                                          : QStringConverter::Utf16BE);
                bytes = bytes.sliced(2);
            } else if (bytes.startsWith("\xEF\xBB\xBF")) {
                bytes = bytes.sliced(3);
            }
        }
        m_text += m_utf16 ? m_utf16->decode(bytes) : QString::fromLatin1(bytes);
        return true;
    }

    QIODevice &m_in;
    QString m_text;
    bool m_started = false;
    std::unique_ptr<QStringDecoder> m_utf16;
};

// The elements of web pages, current and obsolete.
bool IsHtmlElement(QStringView Name)
{
    static const char *const names[] = {
        "a", "abbr", "acronym", "address", "area", "article", "aside", "audio", "b", "base", "basefont", "bdi",
        "bdo", "big", "blockquote", "body", "br", "button", "canvas", "caption", "center", "cite", "code", "col",
        "colgroup", "data", "datalist", "dd", "del", "details", "dfn", "dialog", "dir", "div", "dl", "dt", "em",
        "embed", "fieldset", "figcaption", "figure", "font", "footer", "form", "frame", "frameset", "h1", "h2",
        "h3", "h4", "h5", "h6", "head", "header", "hgroup", "hr", "html", "i", "iframe", "img", "input", "ins",
        "kbd", "label", "legend", "li", "link", "main", "map", "mark", "marquee", "menu", "meta", "meter", "nav",
        "nobr", "noframes", "noscript", "object", "ol", "optgroup", "option", "output", "p", "param", "picture",
        "pre", "progress", "q", "rp", "rt", "ruby", "s", "samp", "script", "search", "section", "select",
        "small", "source", "span", "strike", "strong", "style", "sub", "summary", "sup", "table", "tbody", "td",
        "template", "textarea", "tfoot", "th", "thead", "time", "title", "tr", "track", "tt", "u", "ul", "var",
        "video", "wbr", "xmp"};
    for (const char *name : names)
        if (Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Whether a tag of a web page's element opens at I of Text ("<p", "</td", "<!DOCTYPE html"); with Whole,
// only a tag that is closed by its '>' before another '<' counts, as text may hold a lone "<b".
bool HtmlTagAt(QStringView Text, qsizetype I, bool Whole)
{
    if (Text.mid(I).startsWith(QLatin1String("<!doctype"), Qt::CaseInsensitive)) {
        qsizetype k = I + 9;
        while (k < Text.size() && Text.at(k).isSpace())
            ++k;
        return k > I + 9 && Text.mid(k, 4).compare(QLatin1String("html"), Qt::CaseInsensitive) == 0;
    }
    qsizetype k = I + 1;
    const bool closing = k < Text.size() && Text.at(k) == QLatin1Char('/');
    if (closing)
        ++k;
    const qsizetype from = k;
    while (k < Text.size() && Text.at(k).unicode() < 0x80 && Text.at(k).isLetterOrNumber())
        ++k;
    if (k == from || !IsHtmlElement(Text.mid(from, k - from)))
        return false;
    if (k < Text.size() && !Text.at(k).isSpace() && Text.at(k) != QLatin1Char('>') && Text.at(k) != QLatin1Char('/'))
        return false;
    if (!Whole)
        return true;
    for (; k < Text.size(); ++k) {
        if (Text.at(k) == QLatin1Char('>'))
            return true;
        if (Text.at(k) == QLatin1Char('<') || (closing && !Text.at(k).isSpace()))
            return false;
    }
    return false;
}

// Text, not binary: no control characters but white space.
bool IsText(QStringView Text)
{
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f') || u == 0x7F)
            return false;
    }
    return true;
}

// Whether a file seems to be a web page, read from its start: after white space, XML declarations and
// comments of any length, a tag of a web page's element or its document type; or text with such tags in
// its first 4 KB, as web applications write a page's body alone under a Word name.
bool SeemsWebPage(QIODevice &In)
{
    TFileHead head(In);
    qsizetype i = 0;
    for (;;) {
        while (head.at(i).isSpace()) {
            // White space passed is forgotten, however much of it there is.
            if (++i >= 65536) {
                head.drop(i);
                i = 0;
            }
        }
        QLatin1String end;
        if (head.startsWith(i, QLatin1String("<?")))
            end = QLatin1String("?>");
        else if (head.startsWith(i, QLatin1String("<!--")))
            end = QLatin1String("-->");
        else
            break;
        const qsizetype found = head.find(end, i + 2);
        if (found < 0)
            return false; // a declaration or comment that never ends
        head.drop(found + end.size());
        i = 0;
    }
    head.drop(i);
    constexpr qsizetype Looked = 4096;
    const QStringView text = head.first(Looked);
    if (text.isEmpty())
        return false;
    if (text.front() == QLatin1Char('<'))
        return HtmlTagAt(text, 0, false);
    if (!IsText(text))
        return false;
    for (qsizetype k = text.indexOf(QLatin1Char('<')); k >= 0; k = text.indexOf(QLatin1Char('<'), k + 1))
        if (HtmlTagAt(text, k, true))
            return true;
    return false;
}

} // namespace

bool LooksLikeHtml(const QByteArray &Head)
{
    QBuffer buffer;
    buffer.setData(Head);
    buffer.open(QIODevice::ReadOnly);
    return SeemsWebPage(buffer);
}

TFileContent FileContentOf(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return TFileContent::Other;
    if (QFileInfo(FileName).isFile() && file.size() == 0)
        return TFileContent::Empty;
    char bytes[8];
    const qint64 got = file.read(bytes, sizeof bytes);
    const QByteArrayView head(bytes, qMax<qint64>(got, 0));
    if (head.startsWith("{\\rtf"))
        return TFileContent::Rtf;
    if (IsCompoundFile(head.toByteArray()))
        return LockedCompoundFile(FileName) ? TFileContent::Locked : TFileContent::Other;
    if (!file.seek(0))
        return TFileContent::Other;
    return SeemsWebPage(file) ? TFileContent::Html : TFileContent::Other;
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
        if (ReadWithin(result, InsertFileMaxBytes(), Rtf) == TReadWithin::TooLarge) {
            progress.hide();
            return TConvertResult::TooLarge;
        }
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
