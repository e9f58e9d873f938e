// A file chosen in Insert File under a Word name (".doc"), judged by its content as Insert File judges it:
// an empty file, RTF, a web page, or a compound file whose Word document or Office package says it is
// locked with a password; what the program reads itself is inserted into a pane. A file that would go to
// the outside converter stops at the judgement.

#include "FuzzAppInit.h"

#include "common/GenFiles.h"
#include "common/RtfFixtures.h"
#include "common/ScriptedPrompts.h"

#include "store/Config.h"
#include "store/DocumentStyles.h"
#include "workspace/editor/EditorInsert.h"
#include "workspace/editor/OfficeConverter.h"

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The file information block of a Word document's main stream: signature, version, language, flags.
QByteArray WordStream(quint16 ident, quint16 flags)
{
    QByteArray fib(64, '\0');
    const quint16 fields[] = {ident, 0x00C1, 0, 0x0409, 0, flags};
    for (int i = 0; i < 6; ++i) {
        fib[2 * i] = char(fields[i] & 0xFF);
        fib[2 * i + 1] = char(fields[i] >> 8);
    }
    return fib;
}

void addSeeds(TFuzzSeedList &out)
{
    out.push_back({QStringLiteral("export.doc"),
                   "<html xmlns:o='urn:schemas-microsoft-com:office:office' "
                   "xmlns:w='urn:schemas-microsoft-com:office:word'><head><meta charset='utf-8'>"
                   "<!--[if gte mso 9]><xml><w:WordDocument/></xml><![endif]--></head>"
                   "<body><p><b>Bold</b> and <img src=\"data:image/png;base64,AAAA\"></p></body></html>"});
    out.push_back({QStringLiteral("xhtml.doc"), "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- x --><!DOCTYPE html>"
                                                "<html><body><p align=center>c</p></body></html>"});
    // A page's body alone, with numbered and bulleted lists nested in one another.
    out.push_back({QStringLiteral("body-lists.doc"),
                   "<div><ol start=\"3\" type=a><li>c<ul type=square><li>s</li></ul></li><li>d</li></ol>"
                   "<ol type=I start='-2'><li>x</li></ol><p>t<!-- <ol start=9> --></p></div>"});
    out.push_back({QStringLiteral("rtf.doc"), rtffixtures::WordDocument()});
    out.push_back({QStringLiteral("locked97.doc"),
                   GenFiles::compoundFile({{"WordDocument", WordStream(0xA5EC, 0x0100)}, {"1Table", QByteArray(64, 0)}})});
    out.push_back({QStringLiteral("locked95.doc"), GenFiles::compoundFile({{"WordDocument", WordStream(0xA5DC, 0x0100)}})});
    out.push_back({QStringLiteral("open.doc"), GenFiles::compoundFile({{"WordDocument", WordStream(0xA5EC, 0x0004)}})});
    out.push_back({QStringLiteral("short-fib.doc"), GenFiles::compoundFile({{"WordDocument", QByteArray("\xEC\xA5\xC1", 3)}})});
    out.push_back({QStringLiteral("package.doc"), GenFiles::compoundFile({{"EncryptionInfo", QByteArray(40, 4)},
                                                                          {"EncryptedPackage", QByteArray(80, 9)}})});
}

TFuzzSeeds seeds(addSeeds);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzScratchPath(QStringLiteral("input.doc"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    if (FileContentOf(path) == TFileContent::Other)
        return 0;

    ScriptedPrompts prompts(QMessageBox::Ok);
    QTextDocument document;
    TWFStyleSheet styles;
    BuildStyles(styles, TWFConfig(nullptr), false);
    TWFRichPane pane(&document, &styles);
    TWFPaneItem text;
    text.Text = QStringLiteral("before after");
    pane.appendItem(text);
    pane.format();
    QTextCursor cursor(&document);
    cursor.setPosition(7);
    TOfficeConverter::setCommand(QStringLiteral("/nonexistent/soffice"));
    TOfficeConverter converter;
    // The Word 97-2003 entry chosen, as for a file of that name.
    InsertFileAt(pane, cursor, path, 3, converter, nullptr);
    (void)pane.items();
    return 0;
}
