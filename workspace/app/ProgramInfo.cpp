/*
 * Builds the program's description of itself from values compiled in from ProgramVersion.h and
 * caches it for the run. Also offers folder and URL-encoding helpers that keep no state.
 */
#include "workspace/app/ProgramInfo.h"

#include "ProgramVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

// Every field is set on each call, so a reused record keeps nothing from before. ProductVersion
// has major and minor only: 3 and 2 give "3.2".
void ReadProgramInfo(const QString &FileName, TProgramInfo &Info)
{
    Info.CompanyName = QStringLiteral(WRENFOLD_COMPANY_NAME);
    Info.FileDescription = QStringLiteral(WRENFOLD_FILE_DESCRIPTION);
    Info.FileVersion = QStringLiteral(WRENFOLD_VERSION);
    Info.InternalName = QStringLiteral(WRENFOLD_INTERNAL_NAME);
    Info.LegalCopyright = QStringLiteral(WRENFOLD_COPYRIGHT);
    Info.LegalTradeMarks.clear();
    Info.OriginalFilename = FileName.isEmpty() ? QString() : QFileInfo(FileName).fileName();
    Info.ProductName = QStringLiteral(WRENFOLD_PRODUCT_NAME);
    Info.ProductVersion = QStringLiteral("%1.%2").arg(WRENFOLD_VERSION_MAJOR).arg(WRENFOLD_VERSION_MINOR);
    Info.Comments.clear();
    // Expects an ISO date; text that does not parse gives an invalid date and so an empty
    // BuildDateText.
    Info.BuildDate = QDate::fromString(QStringLiteral(WRENFOLD_BUILD_DATE), Qt::ISODate);
    Info.BuildDateText = FormatBuildDate(Info.BuildDate);
}

const TProgramInfo &ProgramInfo()
{
    // Filled once, on the first call. Before the application object exists the file name is empty,
    // and OriginalFilename then stays empty for the whole run.
    static const TProgramInfo info = [] {
        TProgramInfo i;
        ReadProgramInfo(QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString(), i);
        return i;
    }();
    return info;
}

QString FormatBuildDate(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return QLocale().toString(date, QStringLiteral("d MMM yyyy"));
}

QString ProgramFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString CommonAppDataFolder()
{
    // The first system-wide data folder: the user's own comes first in the list and is skipped.
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QStringList all = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &dir : all) {
        // cleanPath drops trailing slashes, so "/x/" and "/x" count as the same folder.
        if (QDir::cleanPath(dir) != QDir::cleanPath(own))
            return QDir::cleanPath(dir);
    }
    return QString();
}

QString URLEncode(const QString &S, bool BlankAsPlus)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = S.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes, not characters, are tested: with BlankAsPlus, "a b/é" gives "a+b%2F%C3%A9".
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out += QLatin1Char(static_cast<char>(c));
        } else if (c == ' ') {
            out += BlankAsPlus ? QStringLiteral("+") : QStringLiteral("%20");
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0x0F]);
        }
    }
    return out;
}
