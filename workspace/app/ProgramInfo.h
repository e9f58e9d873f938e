#pragma once
// What the running program knows about itself (version, copyright, build date), and the small
// helpers every window shares: the program's folder, the common data folder and URL encoding.

#include <QDate>
#include <QString>

struct TProgramInfo {
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTradeMarks;
    QString OriginalFilename;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QDate BuildDate;
    QString BuildDateText; // BuildDate as "d MMM yyyy" with the locale's short month names
};

// Fills Info from the version compiled into the program. FileName is the program file; it gives
// OriginalFilename only.
void ReadProgramInfo(const QString &FileName, TProgramInfo &Info);

// The record of the running program, filled on first use and never changed afterwards.
const TProgramInfo &ProgramInfo();

// "d MMM yyyy" in the current default locale: 21 Aug 2009.
QString FormatBuildDate(const QDate &date);

// The folder of the running program file, with a trailing slash.
QString ProgramFolder();

// The system-wide data folder shared by all users (where packs shipped with the program may be
// installed), without a trailing slash; empty when there is none.
QString CommonAppDataFolder();

// Percent-encodes S byte by byte (UTF-8): letters and digits are kept, a blank becomes "+" when
// BlankAsPlus and "%20" otherwise, every other byte (period and hyphen too) "%XX".
QString URLEncode(const QString &S, bool BlankAsPlus);
