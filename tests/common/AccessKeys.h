#pragma once
// Finds the access keys (Alt and a letter, the underlined letter of a caption) that two captions of one
// window or one menu share. Where two share a key, Alt and the letter only moves the focus between them
// and runs neither, and Enter afterwards does whatever the default button does.
//
// In a window, the keys that count together are those of the controls shown at one time: the menu
// bar's titles, every button (tool buttons with a caption too), every group box, every label that leads
// to a control, and the titles of the tabs; the controls of a tab that is not shown do not answer, so
// each tab is looked at in turn. In a menu, the items of that menu (each submenu on its own). In a
// wizard, each page with the buttons it shows, in every state a choice on the page puts them in.

#include "workspace/controls/Wizard.h"
#include "workspace/controls/lxWizard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace accesskeys {

inline QString Describe(const QObject *Object, const QString &Caption)
{
    const QString name = Object->objectName().isEmpty() ? QString::fromLatin1(Object->metaObject()->className())
                                                        : Object->objectName();
    return name + QStringLiteral(" \"") + Caption + QLatin1Char('"');
}

// The captions given, "name \"caption\"" each: every key two of them share, as one line per pair.
inline QStringList Clashes(const QString &Where, const QList<QPair<QString, QString>> &Captions)
{
    QStringList found;
    QHash<QString, QString> keys;
    for (const auto &[description, caption] : Captions) {
        const QString key = QKeySequence::mnemonic(caption).toString();
        if (key.isEmpty())
            continue;
        if (keys.contains(key))
            found << Where + QStringLiteral(": ") + keys.value(key) + QStringLiteral(" and ") + description +
                         QStringLiteral(" share ") + key;
        else
            keys.insert(key, description);
    }
    return found;
}

// The captions with an access key that Window answers to as it stands (tabs as they are now).
inline QList<QPair<QString, QString>> ShownCaptions(QWidget *Window)
{
    QList<QPair<QString, QString>> captions;
    const auto shown = [Window](const QWidget *w) { return w->window() == Window && w->isVisibleTo(Window); };
    const auto add = [&](const QObject *o, const QString &caption) { captions.append({Describe(o, caption), caption}); };
    for (QWidget *w : Window->findChildren<QWidget *>()) {
        if (!shown(w))
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            add(button, button->text());
        else if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->buddy())
                add(label, label->text());
        } else if (auto *box = qobject_cast<QGroupBox *>(w))
            add(box, box->title());
        else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    add(tabs, tabs->tabText(i));
        } else if (auto *bar = qobject_cast<QMenuBar *>(w)) {
            for (QAction *action : bar->actions())
                if (action->isVisible() && !action->isSeparator())
                    add(action->menu() ? static_cast<QObject *>(action->menu()) : action, action->text());
        }
    }
    return captions;
}

// Every key two items of Menu share (its submenus are looked at on their own).
inline QStringList MenuClashes(QMenu *Menu)
{
    QList<QPair<QString, QString>> captions;
    for (QAction *action : Menu->actions())
        if (action->isVisible() && !action->isSeparator())
            captions.append({QLatin1Char('"') + action->text() + QLatin1Char('"'), action->text()});
    const QString where = Menu->objectName().isEmpty() ? QStringLiteral("menu \"%1\"").arg(Menu->title())
                                                        : Menu->objectName();
    return Clashes(where, captions);
}

// Every key shared on any page of the wizard Form: each page is shown in turn (a disabled one enabled
// for the purpose) with the wizard's buttons as that page shows them, first as the page is entered and
// then after each of its radio buttons and check boxes is clicked, since a choice may show other
// buttons (Yes on the last page of an import shows Next in place of Finish) or other controls. A
// process page is shown as during its work, without running it: its own controls with the buttons it
// names. The wizard is left on a page of its own choosing, its choices as the clicks left them.
inline QStringList WizardClashes(TfrmWizard *Form)
{
    const QString where = Form->objectName().isEmpty() ? QString::fromLatin1(Form->metaObject()->className())
                                                        : Form->objectName();
    QStringList found;
    TlxWizard *wizard = Form->pnlWizard;
    QPointer<TlxWizardCustomPage> manual;
    for (int i = 0; i < wizard->Pages().Count(); ++i) {
        TlxWizardCustomPage *page = wizard->Pages()[i];
        const QString here = where + QStringLiteral(" (page ") +
                             (page->objectName().isEmpty() ? QLatin1Char('"') + page->Title() + QLatin1Char('"')
                                                           : page->objectName()) +
                             QLatin1Char(')');
        if (manual)
            manual->hide();
        manual = nullptr;
        if (qobject_cast<TlxWizardProcessPage *>(page)) {
            wizard->SetActivePage(nullptr);
            page->raise();
            page->show();
            manual = page;
            const int helpContext = Form->property("helpContext").toInt();
            for (int kind = 0; kind < lxWizardButtonCount; ++kind) {
                const auto k = TlxWizardButtonKind(kind);
                wizard->Buttons[kind]->setVisible(page->VisibleButtons().contains(k) &&
                                                  (k != bkHelp || page->HelpContext != 0 || wizard->HelpContext != 0 ||
                                                   helpContext != 0));
            }
            found << Clashes(here, ShownCaptions(Form));
            continue;
        }
        page->setEnabled(true);
        wizard->SetActivePage(page);
        QApplication::processEvents();
        if (wizard->ActivePage() != page)
            continue;
        found << Clashes(here, ShownCaptions(Form));
        QList<QPointer<QAbstractButton>> choices;
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
            if (qobject_cast<QRadioButton *>(b) || qobject_cast<QCheckBox *>(b))
                choices << b;
        for (const QPointer<QAbstractButton> &choice : choices) {
            if (!choice || !choice->isVisibleTo(Form) || !choice->isEnabled() || wizard->ActivePage() != page)
                continue;
            choice->click();
            QApplication::processEvents();
            if (wizard->ActivePage() == page)
                found << Clashes(here + QStringLiteral(" after \"") + choice->text() + QLatin1Char('"'),
                                 ShownCaptions(Form));
        }
    }
    if (manual)
        manual->hide();
    found.removeDuplicates();
    return found;
}

// Every key shared in Window: among its controls with each tab of each tab control shown in turn, and
// in each of its menus (the menu bar's, their submenus and the popup menus it owns). The tabs are left
// as they were. A wizard is looked at on every page (WizardClashes).
inline QStringList WindowClashes(QWidget *Window)
{
    if (auto *wizard = qobject_cast<TfrmWizard *>(Window)) {
        QStringList found = WizardClashes(wizard);
        for (QMenu *menu : Window->findChildren<QMenu *>())
            found << MenuClashes(menu);
        found.removeDuplicates();
        return found;
    }
    const QString where = Window->objectName().isEmpty() ? QString::fromLatin1(Window->metaObject()->className())
                                                          : Window->objectName();
    QStringList found = Clashes(where, ShownCaptions(Window));
    for (QTabWidget *tabs : Window->findChildren<QTabWidget *>()) {
        if (tabs->window() != Window || !tabs->isVisibleTo(Window))
            continue;
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == current || !tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            found << Clashes(where + QStringLiteral(" (tab \"") + tabs->tabText(i) + QStringLiteral("\")"),
                             ShownCaptions(Window));
        }
        tabs->setCurrentIndex(current);
    }
    for (QMenu *menu : Window->findChildren<QMenu *>())
        found << MenuClashes(menu);
    found.removeDuplicates();
    return found;
}

} // namespace accesskeys
