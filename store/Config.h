#pragma once
// A project's own settings, kept in the key/value table Config of the project file: who the history is
// about (one subject, or the two of a family history, with names, sex, birth and death dates), the kind
// of history and the five fonts of published documents. Unlike topics they are not written through:
// Load reads them all (inserting every missing key with its default), callers change the fields, and
// Save writes the whole set in one transaction.

#include "store/Categories.h" // TColor, TFontStyles
#include "store/Database.h"
#include "store/FlexDates.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QString>

#include <functional>

enum THistoryType : uint8_t {
    htMyself = 0,            // the user's own history: no death date, no second person
    htAnotherIndividual = 1, // another person's history: no second person
    htFamily = 2,            // a family: two subjects
};

// A document font as stored in the settings: name, size in points, style bits and a Windows colour value.
struct TWFFont {
    QString Name;
    int Size = 0;
    TFontStyles Style;
    TColor Color = clBlack;

    QFont ToQFont() const;
    QColor ToQColor() const { return TColorToQColor(Color); }
    static TWFFont FromQFont(const QFont &font, TColor color);

    bool operator==(const TWFFont &) const = default;
};

class TWFConfig : public TWFDatabaseItems {
public:
    explicit TWFConfig(TWFDatabase *database);

    // Creates the table and its "Version" row; true only when both succeeded.
    bool CreateTable() override;
    // Resets, then reads every key, inserting each missing one with its default, in one transaction.
    // False (and nothing changed) without a connected database; a query that fails throws
    // EWFDatabaseError.
    bool Load() override;
    // Writes every key except "Version" in one transaction. True only when every statement and the
    // commit succeeded; on failure nothing of this save reaches the file. False without a database.
    bool Save() override;

    void SetHistoryType(THistoryType value);
    // Every setting back to the defaults of a new object. Load starts from them, and the data file resets
    // on close, so nothing of one project (a font, a name) carries over into the next.
    void Reset();

    bool KeyExists(const QString &key);
    void WriteString(const QString &key, const QString &value);
    void WriteBool(const QString &key, bool value);
    void WriteInteger(const QString &key, int64_t value);
    // The stored value; a missing key is inserted with def, and def returned. Empty without a database.
    QString ReadString(const QString &key, const QString &def);
    bool ReadBool(const QString &key, bool def); // true only for the stored text "1"
    // A whole number, optionally signed, reads as that number; other text as the number formed by its
    // leading digits (0 without any). A number that does not fit 32 bits reads as def.
    int32_t ReadInteger(const QString &key, int32_t def);
    void WriteFont(const QString &prefix, const TWFFont &font);
    void ReadFont(const QString &prefix, TWFFont &font); // the font's values are the defaults

    // The stretch of time the history covers: birth to death, a missing end about 85 years after the
    // birth (never after the current year), a missing start about 85 years before the death.
    TFlexDateRange GetLifeSpan() const;
    // Where GetLifeSpan takes "today" from; tests fix it. Defaults to the system date.
    void SetTodayFunction(std::function<QDate()> today);

    // Parses a stored integer the way ReadInteger does; exposed for callers reading the same encoding.
    static int64_t ParseStoredInteger(const QString &text, int64_t def, int64_t min, int64_t max);

    // Defaults: set by Reset (which the constructor runs).
    THistoryType HistoryType = htMyself;
    QString KnownAs, GivenName, Surname;
    uint8_t Sex = 2; // 0 male, 1 female, 2 unknown
    TFlexDate Birthdate, Deathdate;
    QString KnownAs2, GivenName2, Surname2;
    uint8_t Sex2 = 2;
    TFlexDate Birthdate2, Deathdate2;
    TWFFont DocumentTitleFont;
    TWFFont ChapterTitleFont;
    TWFFont TopicTitleFont;
    TWFFont TopicDateFont;
    TWFFont NormalTextFont;

private:
    bool connected() const;
    bool writeString(const QString &key, const QString &value); // false when a statement failed
    bool writeFont(const QString &prefix, const TWFFont &font);
    TFlexDate readDate(const QString &key);
    void readSubject(const QString &suffix, QString &knownAs, QString &givenName, QString &surname, uint8_t &sex,
                     TFlexDate &birth, TFlexDate &death);
    bool writeSubject(const QString &suffix, const QString &knownAs, const QString &givenName,
                      const QString &surname, uint8_t sex, const TFlexDate &birth, const TFlexDate &death);

    std::function<QDate()> FToday;
};
