#include "workspace/app/UiPrompts.h"

#include <QFileDialog>
#include <QInputDialog>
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
