/*
 * Routes every prompt through instance(), which returns the set installed by setInstance or else a
 * static set of real Qt dialogs. Before a message box shows its text, zero-width spaces are put
 * into long words so they can wrap. saveFile and openFile both go through fileDialog, which turns
 * the "description|patterns" filter into Qt name filters, shows Qt's own dialog and reports back
 * the chosen type. saveFile then adds the default extension and asks before a file is replaced,
 * showing the dialog again on No.
 */
#include "workspace/app/UiPrompts.h"

#include "workspace/app/ErrorReport.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBoundaryFinder>

namespace {
// Null means the real dialogs; only setInstance changes it.
UiPrompts *currentPrompts = nullptr;

// A message box breaks its lines only at blanks, and cuts a longer word (a path, a file name) at its
// edge. A zero-width space, which shows nothing, lets such a word wrap: after each folder separator, and
// between any two characters of a piece still too long. Words shorter than this stay whole.
constexpr int LongWord = 24;

// Piece, with a break allowed between any two of its characters as the reader sees them.
void AppendBreakable(QString &Result, QStringView Piece)
{
    // A short piece is copied whole: a 10-character segment gets no breaks.
    if (Piece.size() < LongWord) {
        Result += Piece;
        return;
    }
    // Breaking at grapheme boundaries keeps a surrogate pair or a letter and its combining marks
    // together.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, Piece.data(), Piece.size());
    qsizetype from = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next != -1; next = graphemes.toNextBoundary()) {
        // from is 0 only before the first cluster, so no break is put in front of the piece.
        if (from > 0)
            Result += QChar(0x200B);
        Result += Piece.mid(from, next - from);
        from = next;
    }
}

QString BreakableText(const QString &Text)
{
    QString result;
    result.reserve(Text.size() * 2);
    const QStringView text(Text);
    qsizetype start = 0;
    // Each pass copies one run of non-blank characters, then the blanks after it unchanged.
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const QStringView word = text.mid(start, end - start);
        if (word.size() < LongWord) {
            result += word;
        } else {
            // Pieces are cut just after each '/' or '\\', so each separator stays at the end of
            // its piece; the pieces are joined by a zero-width space.
            qsizetype from = 0;
            for (qsizetype i = 0; i < word.size(); ++i) {
                if (word.at(i) != QLatin1Char('/') && word.at(i) != QLatin1Char('\\'))
                    continue;
                AppendBreakable(result, word.mid(from, i + 1 - from));
                // A separator that ends the word gets no break after it; the blank or the end of
                // the text follows.
                if (i + 1 < word.size())
                    result += QChar(0x200B);
                from = i + 1;
            }
            // The rest after the last separator, or the whole word when it has none;
            // AppendBreakable leaves it whole when it is under 24 characters.
            AppendBreakable(result, word.mid(from));
        }
        while (end < text.size() && text.at(end).isSpace())
            result += text.at(end++);
        start = end;
    }
    return result;
}
} // namespace

UiPrompts &UiPrompts::instance()
{
    static WidgetUiPrompts dialogs;
    // The static dialogs are built on the first call even when a replacement is installed.
    return currentPrompts ? *currentPrompts : dialogs;
}

void UiPrompts::setInstance(UiPrompts *prompts) { currentPrompts = prompts; }

QMessageBox::StandardButton WidgetUiPrompts::message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                                     const QString &text, QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    // Plain text, so characters in file names that look like markup are shown as they are.
    QMessageBox box(icon, title, BreakableText(text), buttons, parent);
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString WidgetUiPrompts::openFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
}

QString WidgetUiPrompts::openFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter,
                                      QString *selectedFilter)
{
    return QFileDialog::getOpenFileName(parent, title, dir, filter, selectedFilter);
}

QString UiPrompts::openFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter,
                                QString *)
{
    return openFileName(parent, title, dir, filter);
}

QString WidgetUiPrompts::saveFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, title, dir, filter);
}

bool WidgetUiPrompts::inputText(QWidget *parent, const QString &title, const QString &label, QString &value)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, value, &ok);
    // On cancel value keeps what the caller offered.
    if (ok)
        value = text;
    return ok;
}

bool UiPrompts::printDialog(QWidget *parent, QPrinter &printer, int minPage, int maxPage)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(minPage, maxPage);
    // The range starts out as every page from minPage to maxPage; the dialog may narrow it.
    printer.setFromTo(minPage, maxPage);
    printer.setPrintRange(QPrinter::AllPages);
    return dialog.exec() == QDialog::Accepted;
}

bool UiPrompts::pageSetup(QWidget *parent, QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QStringList UiPrompts::QtNameFilters(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Entries are read in pairs, and a trailing description without patterns is dropped. For
    // example, "A (*.x)|*.x|All Files (*.*)|*.*" gives the pairs ("A (*.x)", "*.x") and ("All
    // Files (*.*)", "*.*").
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QStringList patterns;
        for (const QString &pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // "*.*" matches every file on Windows, but only names with a dot here.
            const QString p = pattern.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : pattern.trimmed();
            if (!p.isEmpty() && !patterns.contains(p))
                patterns << p;
        }
        // Qt reads the patterns from the parentheses at the end of the description.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // The old parenthesised list is replaced by the cleaned patterns, so "All Files (*.*)"
        // becomes "All Files (*)". open > 0 keeps a description that begins with '('.
        if (open > 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(open).trimmed();
        result << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

QString UiPrompts::WithDefaultExt(const QString &name, const QString &ext)
{
    // "report" with "txt" gives "report.txt", while "report.csv" is returned unchanged.
    if (name.isEmpty() || ext.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    return name + QLatin1Char('.') + ext;
}

QString UiPrompts::saveFile(QWidget *parent, TFileDialogRequest &request)
{
    for (;;) {
        const QString name = WithDefaultExt(fileDialog(parent, request, true), request.DefaultExt);
        // An empty name (cancel) ends the loop at once.
        if (name.isEmpty() || !request.OverwritePrompt || !QFileInfo::exists(name))
            return name;
        if (message(parent, QMessageBox::Warning, request.Title,
                    QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(name)),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
            return name;
        // After No, the dialog opens again offering the name just chosen.
        request.FileName = name;
    }
}

QString UiPrompts::openFile(QWidget *parent, TFileDialogRequest &request)
{
    return WithDefaultExt(fileDialog(parent, request, false), request.DefaultExt);
}

namespace {
// The box of Qt's own dialog; its file-name edit is found by the name Qt gives it.
class QtFileDialogBox : public TFileDialogBox
{
public:
    QtFileDialogBox(QFileDialog &dialog, const QStringList &filters) : FDialog(dialog), FFilters(filters) {}
    // A selected filter not in the list gives indexOf -1, so the result is 0; any other entry
    // counts from 1.
    int FilterIndex() const override { return int(FFilters.indexOf(FDialog.selectedNameFilter())) + 1; }
    QString FileNameText() const override
    {
        // Qt's widget dialog names its edit "fileNameEdit"; without it the text reads as empty and
        // setting it does nothing.
        const auto *edit = FDialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        return edit ? edit->text() : QString();
    }
    void SetFileNameText(const QString &text) override
    {
        if (auto *edit = FDialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(text);
    }
    void SetDefaultExt(const QString &ext) override { FDialog.setDefaultSuffix(ext); }

private:
    QFileDialog &FDialog;
    QStringList FFilters;
};
} // namespace

QString UiPrompts::fileDialog(QWidget *parent, TFileDialogRequest &request, bool save)
{
    QFileDialog dialog(parent, request.Title, request.FileName);
    // Qt's own dialog: the type-change hook reaches its file-name box.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : (request.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    // The overwrite question is asked by saveFile, after the default extension is added.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = QtNameFilters(request.Filter);
    dialog.setNameFilters(filters);
    // An index outside 1..count leaves Qt's first filter selected.
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.FilterIndex - 1]);
    dialog.setDefaultSuffix(request.DefaultExt);
    QtFileDialogBox box(dialog, filters);
    if (request.TypeChange)
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, guard([&] { request.TypeChange(box); }));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // FilterIndex is written back only when the dialog was accepted with a file, so a cancel
    // leaves the caller's value.
    request.FilterIndex = box.FilterIndex();
    return dialog.selectedFiles().constFirst();
}
