#pragma once
// Walks every page of a wizard as the user would see it and finds what does not fit: texts cut off by
// their controls, header texts running under the picture or off the page, and accelerators that two
// controls of one page share. With WRENFOLD_SCREENSHOTS naming a folder, each page is also saved there as
// a picture to look at.

#include "workspace/controls/Wizard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTableWidget>

#include <functional>

namespace wizardpages {

// The application's font made larger for a while (1.25 = the common "125 %" setting).
class TScaledFont
{
public:
    explicit TScaledFont(qreal Factor) : FOld(QApplication::font())
    {
        QFont scaled = FOld;
        scaled.setPointSizeF(FOld.pointSizeF() * Factor);
        QApplication::setFont(scaled);
    }
    ~TScaledFont() { QApplication::setFont(FOld); }
    TScaledFont(const TScaledFont &) = delete;
    TScaledFont &operator=(const TScaledFont &) = delete;

private:
    QFont FOld;
};

inline QString Describe(const QWidget *W, const QString &Text)
{
    return (W->objectName().isEmpty() ? QString::fromLatin1(W->metaObject()->className()) : W->objectName()) +
           QStringLiteral(" \"") + Text + QLatin1Char('"');
}

inline bool Shown(const QWidget *W, const QWidget *Root)
{
    return W->isVisibleTo(Root) && W->width() > 0 && W->height() > 0;
}

// Texts of a page (the one shown) and of the wizard's buttons that their widgets cut off.
inline QStringList CutTexts(TfrmWizard *Form, TlxWizardCustomPage *page)
{
    QStringList cut;
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (!Shown(label, Form) || label->text().isEmpty())
            continue;
        const QRect inside = label->contentsRect();
        const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height() &&
                                                  label->minimumSizeHint().width() <= label->width()
                                            : label->sizeHint().width() <= label->width() &&
                                                  label->sizeHint().height() <= label->height();
        if (!fits || inside.isEmpty())
            cut << Describe(label, label->text());
    }
    QList<QAbstractButton *> buttons = page->findChildren<QAbstractButton *>();
    for (TlxWizardButton *button : Form->pnlWizard->Buttons)
        buttons << button;
    for (QAbstractButton *button : buttons) {
        if (!Shown(button, Form) || button->text().isEmpty())
            continue;
        const QSize hint = button->sizeHint();
        // A push button's hint adds a generous margin around its caption; the caption itself must fit.
        const int needed = qobject_cast<QPushButton *>(button)
                               ? QFontMetrics(button->font()).horizontalAdvance(QString(button->text()).remove('&')) + 8
                               : hint.width();
        if (needed > button->width() || hint.height() > button->height() + 2)
            cut << Describe(button, button->text());
    }
    for (QTableWidget *grid : page->findChildren<QTableWidget *>()) {
        if (!Shown(grid, Form))
            continue;
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c)
                if (const QTableWidgetItem *cell = grid->item(r, c))
                    if (QFontMetrics(grid->font()).horizontalAdvance(cell->text()) + 4 > grid->columnWidth(c))
                        cut << Describe(grid, cell->text());
    }
    for (QGroupBox *box : page->findChildren<QGroupBox *>())
        if (Shown(box, Form) && box->minimumSizeHint().width() > box->width())
            cut << Describe(box, box->title());

    // The header: title and subtitle stand on one line each left of the small picture, the process page's
    // status on one line; drawn texts of any page must leave room below them.
    const int picture = Form->pnlWizard->ImageSmall().width();
    if (qobject_cast<TlxWizardInteriorPage *>(page)) {
        QFont bold = page->font();
        bold.setBold(true);
        if (25 + QFontMetrics(bold).horizontalAdvance(page->Title()) + 5 + picture > page->width())
            cut << Describe(page, page->Title());
        if (40 + QFontMetrics(page->font()).horizontalAdvance(page->Subtitle()) + 5 + picture > page->width())
            cut << Describe(page, page->Subtitle());
    }
    if (auto *process = qobject_cast<TlxWizardProcessPage *>(page))
        if (80 + QFontMetrics(page->font()).horizontalAdvance(process->Status()) > page->width())
            cut << Describe(page, process->Status());
    if (page->FreeArea().height() < 0)
        cut << Describe(page, page->Instructions().join(QLatin1Char(' ')));
    return cut;
}

// Accelerators that more than one control of the page shown has (the wizard's buttons included), so that
// Alt and the letter only moves the focus between them.
inline QStringList SharedAccelerators(TfrmWizard *Form, TlxWizardCustomPage *page)
{
    QList<QPair<QString, QString>> keys; // key, caption
    const auto add = [&](const QWidget *W, const QString &Text) {
        const QKeySequence key = QKeySequence::mnemonic(Text);
        if (Shown(W, Form) && !key.isEmpty())
            keys.append({key.toString(), Text});
    };
    if (page) {
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
            add(button, button->text());
        for (QLabel *label : page->findChildren<QLabel *>())
            if (label->buddy())
                add(label, label->text());
        for (QGroupBox *box : page->findChildren<QGroupBox *>())
            add(box, box->title());
    }
    for (TlxWizardButton *button : Form->pnlWizard->Buttons)
        add(button, button->text());
    QStringList shared;
    for (int i = 0; i < keys.size(); ++i)
        for (int j = i + 1; j < keys.size(); ++j)
            if (keys[i].first == keys[j].first)
                shared << keys[i].first + QStringLiteral(": \"") + keys[i].second + QStringLiteral("\" and \"") +
                              keys[j].second + QLatin1Char('"');
    return shared;
}

// Shows Form and each of its pages in turn (a disabled page is enabled for the purpose; a process page
// is shown without running its work) and calls Visit on each, after saving its picture when
// WRENFOLD_SCREENSHOTS is set (as <folder>/<Name>-<page number>-<page name>.png).
inline void ForEachPage(TfrmWizard *Form, const QString &Name, const std::function<void(TlxWizardCustomPage *)> &Visit)
{
    Form->show();
    const QString folder = qEnvironmentVariable("WRENFOLD_SCREENSHOTS");
    TlxWizard *wizard = Form->pnlWizard;
    TlxWizardCustomPage *manual = nullptr;
    for (int i = 0; i < wizard->Pages().Count(); ++i) {
        TlxWizardCustomPage *page = wizard->Pages()[i];
        if (manual)
            manual->hide();
        manual = nullptr;
        if (qobject_cast<TlxWizardProcessPage *>(page)) {
            // Shown as during the work, without starting it: no active page, no buttons.
            wizard->SetActivePage(nullptr);
            wizard->SetButtonBarHeight(0);
            page->raise();
            page->show();
            manual = page;
        } else {
            page->setEnabled(true);
            wizard->SetActivePage(page);
        }
        QApplication::processEvents();
        if (!folder.isEmpty())
            Form->grab().save(QDir(folder).filePath(
                QStringLiteral("%1-%2-%3.png").arg(Name).arg(i + 1, 2, 10, QLatin1Char('0')).arg(page->objectName())));
        Visit(page);
    }
}

} // namespace wizardpages
