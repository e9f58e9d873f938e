#pragma once
// The converters Insert File offers beside RTF and plain text: HTML, read by the program itself and
// always present, and the word-processor formats LibreOffice reads, when LibreOffice is found at run
// time. LibreOffice runs as a separate process ("soffice --headless --infilter=... --convert-to rtf") with
// an import filter of the chosen format's family forced (so that a damaged file fails instead of being
// read as plain text): the filters of the family that read the file's kind of container (a compound
// file, a zip package, XML), the extension's own first, are tried in turn until one loads the file, so
// that every version of the family converts (Word 6 and 95 as well as 97, a .docx under a .doc name).
// Each run has a private profile, an argument list and a private temporary output folder that is removed
// afterwards; one time limit covers the tries, and a small progress dialog lets the user cancel them and
// stays up while the result is read.
// The command is settable for tests.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct TConverterFormat {
    QString Name;          // "Word Documents"
    QStringList Extensions; // lower case, without dot
    bool Html = false;      // read by the program itself
    QStringList Filters;    // LibreOffice's import filter for each extension, in the same order
    QStringList Family;     // the family's filters for files of another version or under another name
};

enum class TConvertResult {
    Ok,
    Cancelled,  // the user pressed Cancel: nothing to tell
    Missing,    // the converter could not be started
    TimedOut,   // killed after the time limit
    Failed,     // it ended without a result
    TooLarge,   // its result is beyond the insert limit
};

// What a file holds by its first bytes, whatever its name says: word processors and web applications save
// RTF and web pages under Word's names, and a document locked with a password can only be refused.
enum class TFileContent {
    Empty,  // not a byte in it
    Rtf,    // begins as RTF
    Html,   // seems to be a web page (see LooksLikeHtml)
    Locked, // a Word 6-2003 document, or an Office package, protected by a password
    Other,  // anything else, and a file that cannot be read
};
TFileContent FileContentOf(const QString &FileName);

// Whether a file that begins with Head seems to be a web page: after a byte-order mark, white space, XML
// declarations and comments (of any length: FileContentOf reads on past them), a document type of "html"
// or a tag of any of a web page's elements (html, body, div, p, label, a list, a heading, a run of text …);
// or text that holds whole tags of such elements in its first 4 KB, as web applications write a page's
// body alone, beginning with its text, under a Word name.
bool LooksLikeHtml(const QByteArray &Head);

class TOfficeConverter
{
public:
    TOfficeConverter();

    // The program run for LibreOffice conversions; empty (the default) looks for "soffice", then
    // "libreoffice", on the PATH. Tests set a stand-in.
    static void setCommand(const QString &Program);
    static QString command();
    // The time limit of one conversion in milliseconds (default two minutes).
    static void setTimeoutMs(int Ms);
    static int timeoutMs();

    // HTML first, then the LibreOffice formats when the command is found (looked up once per object).
    const QList<TConverterFormat> &formats() const { return m_formats; }
    // The dialog filter entries, one per format: "HTML Files (*.htm *.html)".
    QStringList filterEntries() const;
    // The format for a file's extension; -1 when none reads it.
    int formatForFile(const QString &FileName) const;

    // The import filter that reads FileName as Format: the one of its extension when the format has it,
    // else the format's first. Empty for HTML and for a format out of range.
    QString importFilter(int Format, const QString &FileName) const;

    // The filters tried on FileName for Format, in order: those of the format's family that read the
    // file's kind of container, the extension's own first; the extension's own alone when none does.
    QStringList importFilters(int Format, const QString &FileName) const;

    // Converts FileName with LibreOffice into RTF, read by the first of importFilters that loads it. Rtf
    // receives the converted document. A failure leaves its reason in lastReason(). A progress window
    // with the file's name (and Cancel) shows while the converter runs. ReadResult, when given, is handed
    // the converted document and runs on a worker thread while that window stays up, without Cancel, and
    // the windows go on repainting: reading a large result (pictures come as hexadecimal text) takes a
    // while of its own. It must touch nothing of the user-interface thread; what it throws is thrown here.
    TConvertResult convertToRtf(const QString &FileName, int Format, QByteArray &Rtf, QWidget *Parent,
                                const std::function<void(const QByteArray &Rtf)> &ReadResult = {});
    // Why the last conversion failed, in the user's words ("the converter could not load it"); may be empty.
    QString lastReason() const { return m_reason; }
    // The message for a failed conversion of FileName (empty for Ok and Cancelled), with Reason when given.
    static QString message(TConvertResult Result, const QString &FileName, const QString &Reason = {});

private:
    QString m_program;
    QList<TConverterFormat> m_formats;
    QString m_reason;
};
