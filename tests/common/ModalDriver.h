#pragma once
// Drives modal dialogs in tests: waits (from the event loop) until a dialog of the wanted kind is
// the active modal window and then runs the given steps on it.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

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
