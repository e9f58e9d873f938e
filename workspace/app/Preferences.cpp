/*
 * Keeps settings in an INI file through QSettings, in the user's or the system-wide scope. Open
 * makes the QSettings object and chooses between read-write and read-only. The Read methods fall
 * back to the given default and write it back, the Write methods store only when read-write, and
 * Close syncs a read-write file and drops the object. Open always closes an earlier session first,
 * so each one-shot method here (window placement, lists, Get and Set) ends any session the caller
 * had open. ClampWindowPlacement keeps a restored window on the desktop before KeepWindowInside
 * fits it to a screen.
 */
#include "workspace/app/Preferences.h"

#include "workspace/app/WindowPlacement.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <climits>

TPreferences *Preferences = nullptr;

namespace {

// A value stored as text that is a whole number in C notation (no locale, no overflow).
bool ParseStoredInt(const QVariant &v, int &out)
{
    // Native integers come from values set in this run. One outside the int range, such as
    // 3000000000, is rejected and the default is used; other native types fail.
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::LongLong
        || v.typeId() == QMetaType::ULongLong) {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok || n < INT_MIN || n > INT_MAX)
            return false;
        out = int(n);
        return true;
    }
    if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray)
        return false;
    bool ok = false;
    // Trimmed and read in base 10 only: " 42 " gives 42, while "0x10", "4.5" or an overflowing
    // number fail.
    const int n = v.toString().trimmed().toInt(&ok, 10);
    if (ok)
        out = n;
    return ok;
}

bool ParseStoredBool(const QVariant &v, bool &out)
{
    // A native Int goes through its text, so 1 and 0 parse but 2 does not.
    if (v.typeId() == QMetaType::Bool) {
        out = v.toBool();
        return true;
    }
    if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray && v.typeId() != QMetaType::Int)
        return false;
    // " TRUE " is true; "yes" or "on" fail and so read as the default.
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("1") || s == QLatin1String("true")) {
        out = true;
        return true;
    }
    if (s == QLatin1String("0") || s == QLatin1String("false")) {
        out = false;
        return true;
    }
    return false;
}

// A stored value as Parse reads it. A value that is missing or does not parse gives the default, which
// is written back in its place.
template <typename T, typename Parse, typename WriteDefault>
T readParsed(const QSettings *settings, const QString &name, T fallback, Parse parse, WriteDefault writeDefault)
{
    if (!settings)
        return fallback;
    T value = fallback;
    if (parse(settings->value(name), value))
        return value;
    // Written through a Write method, so only a read-write file gets the default back.
    writeDefault();
    return fallback;
}

// One value read or written with the preferences opened for it alone: a read gives the default, and a
// write does nothing, when they cannot be opened.
template <typename T, typename Read>
T getOnce(TlxPreferences &prefs, bool machineWide, const QString &name, const T &fallback, Read read)
{
    // Open ends any session already open on prefs, and Close syncs whatever the read wrote back.
    if (!prefs.Open(machineWide))
        return fallback;
    const T v = (prefs.*read)(name, fallback);
    prefs.Close();
    return v;
}

template <typename T, typename Write>
void setOnce(TlxPreferences &prefs, bool machineWide, const QString &name, const T &value, Write write)
{
    if (!prefs.Open(machineWide))
        return;
    (prefs.*write)(name, value);
    prefs.Close();
}

} // namespace

// The application's names are taken now, so they must be set before this object is made; a
// subclass may replace them in its constructor.
TlxPreferences::TlxPreferences()
    : FOrganization(QCoreApplication::organizationName()), FApplication(QCoreApplication::applicationName())
{
}

TlxPreferences::~TlxPreferences() { Close(); }

std::unique_ptr<QSettings> TlxPreferences::CreateSettings(bool MachineWide) const
{
    // MachineWide picks the system-wide file instead of the user's; IniFormat gives the same file
    // layout on every platform.
    return std::make_unique<QSettings>(QSettings::IniFormat, MachineWide ? QSettings::SystemScope : QSettings::UserScope,
                                       FOrganization, FApplication);
}

bool TlxPreferences::CanWrite(const QSettings &Settings) const { return Settings.isWritable(); }

bool TlxPreferences::Open(bool MachineWide)
{
    Close();
    auto settings = CreateSettings(MachineWide);
    if (!settings)
        return false;
    const QFileInfo file(settings->fileName());
    // A file that exists but cannot be read cannot be opened at all; writing over it would lose it.
    if (file.exists() && !file.isReadable())
        return false;
    // AccessError fails the open; a FormatError (an unparsable file) still opens, read-only.
    if (settings->status() == QSettings::AccessError)
        return false;
    if (settings->status() == QSettings::NoError && CanWrite(*settings))
        FState = psReadWrite;
    else
        FState = psReadOnly; // a damaged file is read but never overwritten
    FSettings = std::move(settings);
    return true;
}

void TlxPreferences::Close()
{
    if (FSettings) {
        if (FState == psReadWrite)
            FSettings->sync();
        FSettings.reset();
    }
    FState = psClosed;
}

QString TlxPreferences::ReadString(const QString &Name, const QString &Default)
{
    if (!FSettings)
        return Default;
    const QVariant v = FSettings->value(Name);
    // Numbers and Booleans written in this run come back as such: they are texts too.
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        break;
    }
    // An unquoted text with commas in the file reads as a list; it is still the text that was meant.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1String(", "));
    // Anything else, including a missing entry (an invalid QVariant), gives the default, which is
    // stored back when the file is read-write.
    WriteString(Name, Default);
    return Default;
}

bool TlxPreferences::ReadBool(const QString &Name, bool Default)
{
    return readParsed(FSettings.get(), Name, Default, ParseStoredBool, [&] { WriteBool(Name, Default); });
}

int TlxPreferences::ReadInteger(const QString &Name, int Default)
{
    return readParsed(FSettings.get(), Name, Default, ParseStoredInt, [&] { WriteInteger(Name, Default); });
}

void TlxPreferences::WriteString(const QString &Name, const QString &Value)
{
    if (FState == psReadWrite)
        FSettings->setValue(Name, Value);
}

void TlxPreferences::WriteBool(const QString &Name, bool Value)
{
    if (FState == psReadWrite)
        FSettings->setValue(Name, Value ? 1 : 0);
}

void TlxPreferences::WriteInteger(const QString &Name, int Value)
{
    if (FState == psReadWrite)
        FSettings->setValue(Name, Value);
}

bool TlxPreferences::DeleteEntry(const QString &Name)
{
    if (FState != psReadWrite)
        return false;
    FSettings->remove(Name);
    return true;
}

QRect TlxPreferences::Desktop() const
{
    // Uniting with an empty rectangle gives the other rectangle, so the loop starts from the first
    // screen; with no screens, 1024×768 at the origin is used.
    QRect all;
    for (const QScreen *screen : QGuiApplication::screens())
        all = all.united(screen->geometry());
    return all.isEmpty() ? QRect(0, 0, 1024, 768) : all;
}

QList<QRect> TlxPreferences::ScreenAreas() const
{
    return AvailableScreenAreas();
}

QSize TlxPreferences::ScreenSize() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

TWindowPlacement ClampWindowPlacement(TWindowPlacement p, int DefaultWidth, int DefaultHeight, const QRect &Desktop)
{
    // Integer division lets a size up to four times the limit plus 3 pass. On a desktop 1920 wide,
    // 9000 (9000/4 = 2250) is replaced by the default, while 5000 passes and is cut to 1920 below.
    // Zero or negative sizes are replaced too.
    const auto sane = [](int v, int limit) { return v > 0 && v / 4 <= limit; };
    if (!sane(p.Width, Desktop.width()))
        p.Width = DefaultWidth;
    if (!sane(p.Height, Desktop.height()))
        p.Height = DefaultHeight;
    p.Width = std::clamp(p.Width, 1, std::max(1, Desktop.width()));
    p.Height = std::clamp(p.Height, 1, std::max(1, Desktop.height()));
    // 64-bit so that stored extremes cannot overflow the comparisons.
    const qint64 right = qint64(Desktop.left()) + Desktop.width();
    const qint64 bottom = qint64(Desktop.top()) + Desktop.height();
    // A left edge fewer than 50 pixels from the right end moves the window so that it ends there:
    // desktop 0..1920, Left 1900, Width 800 gives Left 1120. Width is at most the desktop's, so
    // that Left is never left of the desktop.
    if (p.Left > right - 50)
        p.Left = int(right - p.Width);
    else if (p.Left < Desktop.left())
        p.Left = Desktop.left();
    // The vertical test has no margin: a title bar just above the bottom edge stays.
    if (p.Top > bottom)
        p.Top = int(bottom - p.Height);
    else if (p.Top < Desktop.top())
        p.Top = Desktop.top();
    return p;
}

void TlxPreferences::RestoreWindow(QWidget *Form, Qt::WindowState DefaultState, int DefaultWidth, int DefaultHeight,
                                   bool MachineWide)
{
    if (!Form || !Open(MachineWide))
        return;
    const QSize screen = ScreenSize();
    // A zero default means the main screen less 100 pixels across and less 150 down.
    if (DefaultWidth == 0)
        DefaultWidth = screen.width() - 100;
    if (DefaultHeight == 0)
        DefaultHeight = screen.height() - 150;
    const QString name = Form->objectName();
    TWindowPlacement p;
    // Keys are the objectName plus a suffix, so forms with the same name share a placement;
    // missing keys are written back with their defaults.
    p.Left = ReadInteger(name + QLatin1String("Left"), 50);
    p.Top = ReadInteger(name + QLatin1String("Top"), 50);
    p.Width = ReadInteger(name + QLatin1String("Width"), DefaultWidth);
    p.Height = ReadInteger(name + QLatin1String("Height"), DefaultHeight);
    p = ClampWindowPlacement(p, DefaultWidth, DefaultHeight, Desktop());
    const bool maximised = ReadBool(name + QLatin1String("Max"), DefaultState == Qt::WindowMaximized);
    // The file is closed before the window is touched, which syncs the defaults written back
    // above.
    Close();
    Form->move(p.Left, p.Top);
    Form->resize(p.Width, p.Height);
    // The rule above only keeps a corner of the window on the desktop; a window restored from another
    // screen layout could still have its title bar above the screen or its side beyond it.
    KeepWindowInside(Form, ScreenAreas());
    // Only the maximised flag changes; the window's other state flags stay as they are.
    Form->setWindowState(maximised ? (Form->windowState() | Qt::WindowMaximized)
                                   : (Form->windowState() & ~Qt::WindowMaximized));
}

void TlxPreferences::SaveWindow(QWidget *Form, bool MachineWide)
{
    if (!Form || !Open(MachineWide))
        return;
    const QString name = Form->objectName();
    const bool maximised = Form->isMaximized();
    // A maximised window keeps the placement it returns to when restored.
    QRect r(Form->pos(), Form->size());
    // normalGeometry is the client area, while move takes the frame position, so the frame offset
    // is taken off. For example, pos (100,80) with the client at (108,110) is an offset of (8,30),
    // and a normal client at (208,130) is stored as (200,100). The size stays the client size,
    // which resize expects.
    if (maximised && Form->normalGeometry().isValid()) {
        const QRect g = Form->normalGeometry();
        r = QRect(g.topLeft() - (Form->geometry().topLeft() - Form->pos()), g.size());
    }
    WriteInteger(name + QLatin1String("Left"), r.left());
    WriteInteger(name + QLatin1String("Top"), r.top());
    WriteInteger(name + QLatin1String("Width"), r.width());
    WriteInteger(name + QLatin1String("Height"), r.height());
    WriteBool(name + QLatin1String("Max"), maximised);
    Close();
}

void TlxPreferences::LoadList(const QString &Name, QStringList &Strings, bool MachineWide)
{
    Strings.clear();
    if (!Open(MachineWide))
        return;
    // Entries are Name1…NameCount, and a negative count reads as none. A missing item reads as
    // empty, and the empty text is written back.
    const int count = std::clamp(ReadInteger(Name + QLatin1String("Count"), 0), 0, MaxListCount);
    for (int i = 1; i <= count; ++i)
        Strings.append(ReadString(Name + QString::number(i), QString()));
    Close();
}

void TlxPreferences::SaveList(const QString &Name, const QStringList &Strings, bool MachineWide)
{
    if (!Open(MachineWide))
        return;
    // Entries past the new length are removed first: an old count of 5 with three new strings
    // deletes Name4 and Name5.
    const int oldCount = std::clamp(ReadInteger(Name + QLatin1String("Count"), 0), 0, MaxListCount);
    for (qsizetype i = Strings.size() + 1; i <= oldCount; ++i)
        DeleteEntry(Name + QString::number(i));
    WriteInteger(Name + QLatin1String("Count"), int(Strings.size()));
    for (qsizetype i = 0; i < Strings.size(); ++i)
        WriteString(Name + QString::number(i + 1), Strings[i]);
    Close();
}

QString TlxPreferences::GetString(const QString &Name, const QString &Default, bool MachineWide)
{
    return getOnce(*this, MachineWide, Name, Default, &TlxPreferences::ReadString);
}

int TlxPreferences::GetInteger(const QString &Name, int Default, bool MachineWide)
{
    return getOnce(*this, MachineWide, Name, Default, &TlxPreferences::ReadInteger);
}

bool TlxPreferences::GetBool(const QString &Name, bool Default, bool MachineWide)
{
    return getOnce(*this, MachineWide, Name, Default, &TlxPreferences::ReadBool);
}

void TlxPreferences::SetString(const QString &Name, const QString &Value, bool MachineWide)
{
    setOnce(*this, MachineWide, Name, Value, &TlxPreferences::WriteString);
}

void TlxPreferences::SetInteger(const QString &Name, int Value, bool MachineWide)
{
    setOnce(*this, MachineWide, Name, Value, &TlxPreferences::WriteInteger);
}

void TlxPreferences::SetBool(const QString &Name, bool Value, bool MachineWide)
{
    setOnce(*this, MachineWide, Name, Value, &TlxPreferences::WriteBool);
}

TPreferences::TPreferences()
{
    // Replacing the names here is enough, as they are used only when Open makes the QSettings.
    FOrganization = QStringLiteral("Wrenfold");
    FApplication = QStringLiteral("Wrenfold");
}
