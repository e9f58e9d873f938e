#pragma once
// The wait cursor for the length of a scope: shown when made, taken back when the scope is left, on every
// way out. Override cursors stack, so nested ones undo in order.

#include <QGuiApplication>

class TWaitCursor
{
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};
