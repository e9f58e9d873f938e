#pragma once
// The reader of the older generation of Tindlewick files: a set of six DBF tables with FPT memo files
// (places, fact types, individuals, families, children, events) named after the chosen ".twg" file.

#include "genealogy/FoxProDB.h"
#include "genealogy/GenDB.h"

#include <QString>

#include <array>
#include <memory>
#include <string_view>
#include <utility>

// The temple codes the event table refers to by number (place type "T"); the k-th code (from 1) is
// temple number k.
extern const std::array<std::string_view, 132> Tindlewick3TempleCodes;

// The file's sentence markup and the model's placeholders, replaced in this order.
extern const std::array<std::pair<std::u16string_view, std::u16string_view>, 16> Tindlewick3Markup;

// A coordinate written as a hemisphere letter and degrees with a point ("N40.5", "W111.8"); S and W
// are negative. 0 for an empty text or one whose degrees are not a number.
double ParseCoordinate(QStringView text);

class TTindlewick3Reader : public TGenReader
{
public:
    using TGenReader::TGenReader;

    bool Read(const QString &fileName) override;
    void NextStep();

    // The older coded date: "T" and a text for the date parser, or "D" and fixed-position numbers.
    // A text date ("T" and its text) that cannot be read whole leaves the range empty and gives its text
    // in unread (when asked), for the event's note.
    static void DecodeDate(QStringView text, TFlexDateRange &date, QString *unread = nullptr);
    static QString ConvertTemplate(const QString &markup);
    // Adds the temple places with the IDs after firstID.
    void AddTemplePlaces(int64_t firstID);

protected:
    // The table of the set with the given suffix ("_P.dbf" …); an inactive table when it is missing.
    virtual std::unique_ptr<TFoxProDatabase> OpenTable(const QString &suffix);

private:
    void readSet();

    QString FBaseName;
    QString FFileName;
    int FStep = 0;
};
