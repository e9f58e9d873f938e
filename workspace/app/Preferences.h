#pragma once
// Program-wide settings (window placement, recent projects, editor options), kept in the user's
// settings file. Every operation opens the file, works and closes it again, so nothing stays open
// while the program waits for the user. A setting that is missing, of the wrong kind or absurd is
// read as its default, and the default is written back when the file can be written.

#include <QRect>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

class TlxPreferences
{
public:
    enum TState { psClosed = 0, psReadWrite = 1, psReadOnly = 2 };

    TlxPreferences();
    virtual ~TlxPreferences();
    TlxPreferences(const TlxPreferences &) = delete;
    TlxPreferences &operator=(const TlxPreferences &) = delete;

    bool Open(bool MachineWide = false);
    void Close();
    int State() const { return FState; }

    // On an opened file.
    QString ReadString(const QString &Name, const QString &Default);
    bool ReadBool(const QString &Name, bool Default);
    int ReadInteger(const QString &Name, int Default);
    void WriteString(const QString &Name, const QString &Value);
    void WriteBool(const QString &Name, bool Value);
    void WriteInteger(const QString &Name, int Value);
    bool DeleteEntry(const QString &Name);

    // Each opens and closes the file itself.
    void RestoreWindow(QWidget *Form, Qt::WindowState DefaultState, int DefaultWidth, int DefaultHeight,
                       bool MachineWide = false);
    void SaveWindow(QWidget *Form, bool MachineWide = false);
    void LoadList(const QString &Name, QStringList &Strings, bool MachineWide = false);
    void SaveList(const QString &Name, const QStringList &Strings, bool MachineWide = false);
    QString GetString(const QString &Name, const QString &Default, bool MachineWide = false);
    int GetInteger(const QString &Name, int Default, bool MachineWide = false);
    bool GetBool(const QString &Name, bool Default, bool MachineWide = false);
    void SetString(const QString &Name, const QString &Value, bool MachineWide = false);
    void SetInteger(const QString &Name, int Value, bool MachineWide = false);
    void SetBool(const QString &Name, bool Value, bool MachineWide = false);

    // A list longer than this is taken as damaged and read only this far.
    static constexpr int MaxListCount = 1000;

protected:
    // The settings file to use; tests point it elsewhere.
    virtual std::unique_ptr<QSettings> CreateSettings(bool MachineWide) const;
    // Whether an opened file may be changed.
    virtual bool CanWrite(const QSettings &Settings) const;
    // The rectangle of all screens together and the size of the main screen.
    virtual QRect Desktop() const;
    virtual QSize ScreenSize() const;
    // The usable areas of the screens, inside which a restored window is kept whole.
    virtual QList<QRect> ScreenAreas() const;

    QString FOrganization;
    QString FApplication;

private:
    std::unique_ptr<QSettings> FSettings;
    int FState = psClosed;
};

// The program's own preferences: organisation and application "Wrenfold".
class TPreferences : public TlxPreferences
{
public:
    TPreferences();
};

// The one preferences object of a run, made by StartUp and freed when the event loop has ended.
extern TPreferences *Preferences;

// Where a window goes when restored: the stored values (with the defaults already applied) kept
// on the desktop (RestoreWindow then keeps the whole window inside one screen's usable area). Sizes outside 1..4 × the desktop are taken as damaged and replaced by the
// defaults; a size larger than the desktop is cut to it.
struct TWindowPlacement {
    int Left = 50;
    int Top = 50;
    int Width = 0;
    int Height = 0;
};
TWindowPlacement ClampWindowPlacement(TWindowPlacement Stored, int DefaultWidth, int DefaultHeight,
                                      const QRect &Desktop);
