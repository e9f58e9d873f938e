#pragma once
// Drives modal dialogs in tests: waits (from the event loop) until a dialog of the wanted kind is
// the active modal window and then runs the given steps on it.

#include "workspace/UiPrompts.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

template <typename T>
void WhenModal(std::function<void(T *)> steps, int triesLeft = 500)
{
    QTimer::singleShot(10, qApp, [steps = std::move(steps), triesLeft] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            steps(dialog);
            return;
        }
        if (triesLeft > 0)
            WhenModal<T>(steps, triesLeft - 1);
    });
}

// Scripted answers for message boxes; records what was asked.
class ScriptedPrompts : public UiPrompts
{
public:
    struct Asked {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };
    std::vector<QMessageBox::StandardButton> answers;
    std::vector<Asked> asked;

    ScriptedPrompts() { UiPrompts::setInstance(this); }
    ~ScriptedPrompts() override { UiPrompts::setInstance(nullptr); }

    QMessageBox::StandardButton message(QWidget *, QMessageBox::Icon icon, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        asked.push_back({icon, title, text});
        if (answers.empty())
            return QMessageBox::Ok;
        const auto a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool inputText(QWidget *, const QString &, const QString &, QString &) override { return false; }
};
