#include "genealogy/Tindlewick4Reader.h"

#include "genealogy/TindleDates.h"
#include "genealogy/lxUnicode.h"
#include "store/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

struct TFactTemplate {
    int ID;
    const char16_t *Template;
};

const TFactTemplate FactTemplates[] = {
    {1, u"[Name] was born"},
    {2, u"[Name] died [Desc]"},
    {3, u"[Name] was christened"},
    {4, u"[Name] was buried"},
    {5, u"[Name] was cremated"},
    {6, u"[Name] was adopted"},
    {7, u"[Name] was baptized"},
    {8, u"[Name] celebrated his bar mitzvah"},
    {9, u"[Name] celebrated her bas mitzvah"},
    {10, u"[Name] was blessed"},
    {11, u"[Name] was christened"},
    {12, u"[Name] was confirmed"},
    {13, u"[Name] received first communion"},
    {14, u"[Name] was ordained"},
    {15, u"[Name] was naturalized"},
    {16, u"[Name] emigrated"},
    {17, u"[Name] immigrated"},
    {18, u"[Name] appeared in the census"},
    {19, u"[Name] had [HisHer] estate probated"},
    {20, u"[Name] signed a will"},
    {21, u"[Name] graduated"},
    {22, u"[Name] retired"},
    {23, u"[Name] was described as [Desc]"},
    {24, u"[Name] was educated [Desc]"},
    {25, u"[Name] was [Desc]"},
    {26, u"[Name] was [ADesc]"},
    {27, u"[Name] owned [Desc]"},
    {28, u"[Name] was [Desc]"},
    {29, u"[Name] lived [Desc]"},
    {30, u"[Name] had Social Security Number [Desc]"},
    {31, u"[Name] was baptized into the LDS Church"},
    {32, u"[Name] was endowed"},
    {33, u"[Name] was sealed to [HisHer] parents"},
    {34, u"[Name] has Ancestral File Number [Desc]"},
    {35, u"[Name] has reference number [Desc]"},
    {36, u"[Name] was associated with [Desc]"},
    {37, u"[Name] held the title of [Desc]"},
    {38, u"[Name] was confirmed a member of the LDS Church"},
    {39, u"[Name] received LDS initiatory"},
    {300, u"[Name] [WasWere] married"},
    {301, u"[Name] had their marriage annulled"},
    {302, u"[Name] [WasWere] divorced"},
    {303, u"[Name] filed for divorce"},
    {304, u"[Name] [WasWere] engaged"},
    {305, u"[Name] had marriage banns published"},
    {306, u"[Name] signed a marriage contract"},
    {307, u"[Name] obtained a marriage license"},
    {308, u"[Name] obtained a marriage settlement"},
    {309, u"[Name] were sealed together"},
    {310, u"[Name] lived  [Desc]"},
    {311, u"[Name] appeared in the census"},
    {500, u"[Name] received a [Desc] degree"},
    {501, u"[Name] served in the military [Desc]"},
    {502, u"[Name] served a mission"},
    {503, u"[Name] was stillborn"},
    {504, u"[Name] was ill with [Desc]"},
    {505, u"[Name] was living"},
    {507, u"[Name] was elected as [Desc]"},
    {508, u"[Name] was excommunicated"},
    {509, u"[Name] was named after [Desc]"},
    {510, u"[Name] were separated"},
};

// What the progress handler needs: the budget of instructions until the next row.
struct TQueryBudget {
    int64_t Left = 0;
    int64_t PerRow = 0;
    bool Exhausted = false;
};

constexpr int ProgressInterval = 1000; // instructions between two calls of the handler

int progressHandler(void *data) noexcept
{
    auto *budget = static_cast<TQueryBudget *>(data);
    budget->Left -= ProgressInterval;
    if (budget->Left > 0)
        return 0;
    budget->Exhausted = true;
    return 1; // interrupts the statement
}

struct TConnection {
    sqlite3 *Db = nullptr;
    ~TConnection() { sqlite3_close_v2(Db); }
};

struct TStatementDeleter {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using TStatement = std::unique_ptr<sqlite3_stmt, TStatementDeleter>;

QString columnText(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

// The column's text up to its first maxChars characters; cut counts a text that was longer.
QString columnText(sqlite3_stmt *statement, int column, int64_t maxChars, int &cut)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    if (!text)
        return {};
    int64_t bytes = sqlite3_column_bytes(statement, column);
    if (bytes > maxChars) {
        // The bytes of the first maxChars characters: a character begins at every byte that does not
        // continue one. Only the part kept is decoded.
        int64_t chars = 0;
        for (int64_t i = 0; i < bytes; ++i) {
            if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                continue;
            if (chars++ == maxChars) {
                bytes = i;
                ++cut;
                break;
            }
        }
    }
    return QString::fromUtf8(text, qsizetype(bytes));
}

// The part of a temple's name after its code ("SLAKE - Salt Lake") and the word Temple.
QString templeName(const QString &name)
{
    const qsizetype dash = name.indexOf(QLatin1StringView(" - "));
    return (dash < 0 ? name : name.mid(dash + 3)) + QStringLiteral(" Temple");
}

// The eight bytes that begin a rollback journal that still has to be played back.
bool isHotJournal(const QString &path)
{
    QFile journal(path);
    if (!journal.open(QIODevice::ReadOnly))
        return false;
    static const char magic[8] = {char(0xd9), char(0xd5), 0x05, char(0xf9), 0x20, char(0xa1), 0x63, char(0xd7)};
    return journal.read(8) == QByteArray(magic, 8);
}

} // namespace

QString Tindlewick4FactTemplates(int64_t factTypeID)
{
    for (const TFactTemplate &entry : FactTemplates)
        if (entry.ID == factTypeID)
            return QString::fromUtf16(entry.Template);
    return {};
}

void TTindlewick4Reader::NextStep()
{
    ++FStep;
    Progress(FStep);
}

bool TTindlewick4Reader::Read(const QString &fileName)
{
    if (!Database)
        return false;
    IndexWords(true); // this reader alone changes the model until it returns
    const bool result = GuardedRead(QStringLiteral("There is not enough memory to read \"%1\".").arg(fileName), [&] {
        readDatabase(fileName);
        return true;
    });
    IndexWords(false);
    return result;
}

void TTindlewick4Reader::readDatabase(const QString &fileName)
{
    Status(QStringLiteral("Opening Database"));
    FStep = 0;
    Progress(0);
    ProgressMax(6);

    const QString shown = QDir::toNativeSeparators(fileName);
    const QFileInfo info(fileName);
    if (!info.isFile())
        throw EWFError(QStringLiteral("Cannot open file %1").arg(shown));
    // The reader never changes the user's file or its side files. SQLite would play a hot journal
    // back, or write the shared-memory and log files of a database in WAL mode, even for a reading
    // connection; so a database with unfinished changes is refused, and every other one is opened
    // as immutable, which touches nothing but the file itself.
    const QString path = info.absoluteFilePath();
    if (isHotJournal(path + QStringLiteral("-journal")))
        throw EWFError(QStringLiteral("%1 holds changes that were not finished (its journal file is beside it). "
                                      "Open it in Tindlewick once, close Tindlewick, then import it again.")
                           .arg(shown));
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0)
        throw EWFError(QStringLiteral("%1 is in use, or holds changes that were not finished (its -wal file is "
                                      "beside it). Close Tindlewick, then import it again.")
                           .arg(shown));

    TConnection connection;
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?mode=ro&immutable=1";
    if (sqlite3_open_v2(uri.constData(), &connection.Db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        throw EWFError(QStringLiteral("Cannot open file %1").arg(shown));
    sqlite3 *db = connection.Db;

    // The file is untrusted: no code from its schema with side effects, checked pages, no memory
    // mapping, bounded values, and a budget of work for each row.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, Limits.MaxValueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    TQueryBudget budget;
    sqlite3_progress_handler(db, ProgressInterval, progressHandler, &budget);
    if (sqlite3_create_collation_v2(db, "TWNOCASE", SQLITE_UTF16LE, nullptr, CompareTWNOCASE, nullptr) != SQLITE_OK)
        throw EWFError(QStringLiteral("Cannot open file %1").arg(shown));

    auto fail = [&](const char *what) {
        if (budget.Exhausted)
            throw EWFError(QStringLiteral("%1 could not be read: a query of its %2 ran too long.")
                               .arg(shown, QString::fromLatin1(what)));
        const QString reason = QStringLiteral("%1 could not be read (%2): %3")
                                   .arg(shown, QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(db)));
        // A file that is no database, a damaged one, or a database without the tables and columns of
        // this program: the reader's own words first, SQLite's reason after them. Memory and disk
        // failures are no fault of the file.
        switch (sqlite3_errcode(db)) {
        case SQLITE_ERROR:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_MISMATCH:
        case SQLITE_RANGE:
        case SQLITE_TOOBIG:
            throw EWFError(QStringLiteral("This does not appear to be a valid Tindlewick file.\n\n") + reason);
        default:
            throw EWFError(reason);
        }
    };
    auto prepare = [&](const char *sql, const char *what) {
        budget = TQueryBudget{Limits.MaxStepsBetweenRows, Limits.MaxStepsBetweenRows, false};
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            fail(what);
        }
        return TStatement(raw);
    };
    // Steps the statement through its rows, calling row() for each, within the caps.
    auto eachRow = [&](sqlite3_stmt *statement, const char *what, auto &&row) {
        int64_t rows = 0;
        for (;;) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE)
                return;
            if (rc != SQLITE_ROW)
                fail(what);
            if (++rows > Limits.MaxRowsPerTable)
                throw EWFError(QStringLiteral("%1 could not be read: its %2 hold more rows than can be read.")
                                   .arg(shown, QString::fromLatin1(what)));
            budget.Left = budget.PerRow;
            row();
        }
    };
    for (const char *pragma : {"PRAGMA cell_size_check=ON", "PRAGMA mmap_size=0"}) {
        TStatement statement = prepare(pragma, "settings");
        eachRow(statement.get(), "settings", [] {});
    }

    Status(QStringLiteral("Loading Place Names"));
    {
        TStatement q = prepare("SELECT PlaceID, PlaceType, Name, Latitude, Longitude FROM PlaceTable", "places");
        sqlite3_stmt *s = q.get();
        eachRow(s, "places", [&] {
            const int type = sqlite3_column_int(s, 1);
            if (type != 0 && type != 1)
                return;
            const QString name = columnText(s, 2);
            AddPlaceEx(sqlite3_column_int(s, 0), type == 1 ? templeName(name) : name,
                       double(sqlite3_column_int64(s, 3)) / 10000000.0, double(sqlite3_column_int64(s, 4)) / 10000000.0,
                       false, false);
        });
    }
    NextStep();

    Status(QStringLiteral("Loading Fact Types"));
    {
        TStatement q = prepare("SELECT FactTypeID, Name FROM FactTypeTable", "fact types");
        sqlite3_stmt *s = q.get();
        eachRow(s, "fact types", [&] {
            const int id = sqlite3_column_int(s, 0);
            AddEventType(id, columnText(s, 1), Tindlewick4FactTemplates(id));
        });
    }
    NextStep();

    Status(QStringLiteral("Loading Individuals"));
    {
        // One person per person row, named by the first primary name row, else the first name row.
        struct TName {
            QString Given, Surname;
            bool Primary = false;
        };
        QHash<int, TName> names;
        {
            TStatement q = prepare("SELECT OwnerID, Given, Surname, IsPrimary FROM NameTable", "names");
            sqlite3_stmt *s = q.get();
            eachRow(s, "names", [&] {
                const int owner = sqlite3_column_int(s, 0);
                const bool primary = sqlite3_column_int(s, 3) == 1;
                auto found = names.find(owner);
                if (found != names.end() && (found->Primary || !primary))
                    return;
                names.insert(owner, TName{columnText(s, 1), columnText(s, 2), primary});
            });
        }
        TStatement q = prepare("SELECT PersonID, Sex FROM PersonTable", "individuals");
        sqlite3_stmt *s = q.get();
        eachRow(s, "individuals", [&] {
            const int id = sqlite3_column_int(s, 0);
            // A missing sex is unknown, not the 0 (male) an empty integer would read as.
            const int sex = sqlite3_column_type(s, 1) == SQLITE_NULL ? -1 : sqlite3_column_int(s, 1);
            const auto name = names.constFind(id);
            AddIndividual(id, name == names.cend() ? QString() : name->Given,
                          name == names.cend() ? QString() : name->Surname, sex == 0 ? 1 : sex == 1 ? 2 : 0);
        });
    }
    NextStep();

    Status(QStringLiteral("Loading Families"));
    {
        TStatement q = prepare("SELECT FamilyID, FatherID, MotherID FROM FamilyTable", "families");
        sqlite3_stmt *s = q.get();
        eachRow(s, "families", [&] {
            AddFamily(sqlite3_column_int(s, 0), Database->Individuals.FindByID(sqlite3_column_int(s, 1)),
                      Database->Individuals.FindByID(sqlite3_column_int(s, 2)));
        });
    }
    NextStep();

    Status(QStringLiteral("Loading Children"));
    {
        // Files without the child links still give their people, families and events.
        bool present = false;
        TStatement check = prepare("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? "
                                   "COLLATE NOCASE",
                                   "children");
        sqlite3_bind_text(check.get(), 1, "ChildTable", -1, SQLITE_STATIC);
        eachRow(check.get(), "children", [&] { present = true; });
        if (present) {
            TStatement q = prepare("SELECT ChildID, FamilyID FROM ChildTable", "children");
            sqlite3_stmt *s = q.get();
            eachRow(s, "children", [&] {
                AddChild(Database->Families.FindByID(sqlite3_column_int(s, 1)),
                         Database->Individuals.FindByID(sqlite3_column_int(s, 0)));
            });
        }
    }
    NextStep();

    Status(QStringLiteral("Loading Events"));
    int cutTexts = 0;
    {
        // A note may be longer than any other value of the file: an event row may be as long as the file
        // itself, and its long texts are cut below, with a word.
        const int64_t rowLimit = std::clamp<int64_t>(info.size(), Limits.MaxValueBytes, std::numeric_limits<int>::max());
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, int(rowLimit));
        TStatement q = prepare("SELECT EventID, EventType, OwnerType, OwnerID, PlaceID, Date, Details, Note FROM "
                               "EventTable",
                               "events");
        sqlite3_stmt *s = q.get();
        TTindleDate coded;
        eachRow(s, "events", [&] {
            const int ownerType = sqlite3_column_int(s, 2);
            if (ownerType != 0 && ownerType != 1)
                return;
            TGenEventType *type = Database->EventTypes.FindByID(sqlite3_column_int(s, 1));
            ParseTindleDate(coded, columnText(s, 5));
            bool dateRead = true;
            const TFlexDateRange date = TindleDateToFlexDateRange(coded, &dateRead);
            TGenPlace *place = Database->Places.FindByID(sqlite3_column_int(s, 4));
            const QString details = columnText(s, 6, Limits.MaxTextChars, cutTexts);
            const QString note = columnText(s, 7, Limits.MaxTextChars, cutTexts);
            const int typeID = type ? type->ID : -1;
            // A date text that cannot be read leads the note, so that nothing the file says is lost.
            const QString eventNote = dateRead ? note : NoteWithDateText(coded.Text, note);
            if (ownerType == 0)
                AddIndividualEvent(type, Database->Individuals.FindByID(sqlite3_column_int(s, 3)), date, place, details,
                                   eventNote, typeID == 1, typeID == 3, typeID == 2, typeID == 4);
            else
                AddFamilyEvent(type, Database->Families.FindByID(sqlite3_column_int(s, 3)), date, place, details,
                               eventNote, typeID == 300);
        });
    }
    NextStep();

    // Everything was read: the user is told of the texts that were not kept whole, and the read stands.
    if (cutTexts > 0) {
        const QString longest = QLocale(QLocale::English).toString(qlonglong(Limits.MaxTextChars));
        Error(cutTexts == 1 ? QStringLiteral("In the file \"%1\", a text is longer than %2 characters; only its first %2 "
                                             "characters were read.")
                                  .arg(shown, longest)
                            : QStringLiteral("In the file \"%1\", %2 texts are longer than %3 characters; only the "
                                             "first %3 characters of each were read.")
                                  .arg(shown, QString::number(cutTexts), longest));
    }
}
