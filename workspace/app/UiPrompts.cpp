#include "workspace/app/UiPrompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {
UiPrompts *currentPrompts = nullptr;
}

UiPrompts &UiPrompts::instance()
{
    static WidgetUiPrompts dialogs;
    return currentPrompts ? *currentPrompts : dialogs;
}

void UiPrompts::setInstance(UiPrompts *prompts) { currentPrompts = prompts; }

QMessageBox::StandardButton WidgetUiPrompts::message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                                     const QString &text, QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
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
    printer.setFromTo(minPage, maxPage);
    printer.setPrintRange(QPrinter::AllPages);
    return dialog.exec() == QDialog::Accepted;
}

bool UiPrompts::pageSetup(QWidget *parent, QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString UiPrompts::saveFileNameOfType(QWidget *parent, const QString &title, const QString &fileName,
                                      const QString &filter, const QString &defaultExt, int &fileType,
                                      const TSaveTypeChange &typeChanged)
{
    // The captions name their patterns, which is what the Qt dialog reads.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << (parts[i].contains(QLatin1Char('(')) ? parts[i]
                                                        : parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')'));
    QFileDialog dialog(parent, title);
    // Qt's own dialog: its file-name box is reachable, so a type change can rewrite the name in it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    if (fileType >= 1 && fileType <= filters.size())
        dialog.selectNameFilter(filters[fileType - 1]);
    dialog.setDefaultSuffix(defaultExt);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &chosen) {
        if (!typeChanged)
            return;
        auto *box = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QString name = box ? box->text() : QString();
        QString ext = dialog.defaultSuffix();
        typeChanged(int(filters.indexOf(chosen)) + 1, name, ext);
        dialog.setDefaultSuffix(ext);
        if (box && box->text() != name)
            box->setText(name);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    fileType = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().first();
}
