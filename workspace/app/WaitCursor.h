#pragma once
// The wait cursor for the length of a scope, or until restore() when a message must show the normal cursor
// before the scope ends.

#include <QGuiApplication>

class TWaitCursor
{
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { restore(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;

    void restore()
    {
        if (FActive) {
            FActive = false;
            QGuiApplication::restoreOverrideCursor();
        }
    }

private:
    bool FActive = true;
};
