/*
 * Turns genealogy events into project topics. EventTitle fills a type's template with persons,
 * relations and the description. ListEventsToImport groups the selected persons' events by type.
 * Run writes the checked events that fall in the chosen time span through one TWFImportWriter
 * transaction, optionally stores the main persons in the settings, and commits.
 * ComputeRelationships clears every selected mark, so it has to run before persons are selected.
 * Titles read the codes it leaves behind.
 */
#include "genealogy/ImportGenealogyTopics.h"

#include "genealogy/ImportGenealogyRelations.h"
#include "store/DataFile.h"
#include "store/FlexDatesSegments.h"
#include "store/ImportWriter.h"
#include "store/TextCompare.h"
#include "store/WFXml.h"

#include <algorithm>

namespace {

// Appends a person's name and, for anyone but a main person or a stranger, the relation in
// brackets; for such a relative of known sex also "his" or "her".
void appendPerson(QString &name, QString &hisHer, const TGenIndiv *indiv)
{
    // Trimming the joined name means a missing given name or surname leaves no stray blank.
    name += GenTrim(QString(indiv->GetGivenNames() + QLatin1Char(' ') + indiv->GetSurname()));
    const uint8_t code = GetRelationship(indiv);
    // A main person or a stranger gets no bracket and leaves hisHer unchanged.
    if (code == RelationSelf || code == RelationNone)
        return;
    // For example "John Smith (Father)", which also sets hisHer to "his". With two persons, the
    // later one with a relation and a known sex decides hisHer.
    name += QStringLiteral(" (") + RelationName(indiv) + QLatin1Char(')');
    if (indiv->Sex == 1)
        hisHer = QStringLiteral("his");
    else if (indiv->Sex == 2)
        hisHer = QStringLiteral("her");
}

bool startsWithAt(const QString &text, qsizetype pos, QLatin1StringView word)
{
    // Past the end of the text the view is empty, and the test is simply false.
    return QStringView(text).mid(pos).startsWith(word);
}

} // namespace

QString EventTitle(const TGenEvent *event)
{
    const TGenEventType *type = event->EventType;
    QString templ = type ? GenTrim(type->Template) : QString();
    if (templ.isEmpty())
        templ = DefaultEventTemplate;

    const TGenIndiv *first = nullptr;
    const TGenIndiv *second = nullptr;
    // An individual owner fills only the first person. A family owner gives father then mother,
    // and either of them may be null.
    if (const auto *indiv = dynamic_cast<const TGenIndiv *>(event->Owner)) {
        first = indiv;
    } else if (const auto *family = dynamic_cast<const TGenFamily *>(event->Owner)) {
        first = family->Father;
        second = family->Mother;
    }
    QString name;
    QString wasWere = QStringLiteral("was");
    QString hisHer = QStringLiteral("his/her");
    if (first)
        appendPerson(name, hisHer, first);
    if (second) {
        if (first) {
            name += QStringLiteral(" and ");
            wasWere = QStringLiteral("were");
        }
        appendPerson(name, hisHer, second);
    }

    const QString desc = GenTrim(event->Description);
    static const QLatin1StringView wEvent("[Event]"), wName("[Name]"), wWasWere("[WasWere]"), wHisHer("[HisHer]"),
        wDesc("[Desc]"), wADesc("[ADesc]");
    // Only one of the two description words is expanded, the other stays as written.
    const bool useDesc = templ.contains(wDesc);
    // [Desc] wins when both words appear; [ADesc] is then copied as plain text.
    const bool useADesc = !useDesc && templ.contains(wADesc);
    QString aDesc;
    if (useADesc && !desc.isEmpty()) {
        // The article depends only on the first letter: "oak tree" becomes "an oak tree", "farm"
        // becomes "a farm".
        const char16_t c = AsciiUpper(desc[0].toUpper().unicode());
        const bool vowel = c == u'A' || c == u'E' || c == u'I' || c == u'O' || c == u'U';
        aDesc = (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + desc;
    }

    // One pass over the template: text put in is never looked at again.
    QString title;
    title.reserve(templ.size() + name.size() + desc.size() + 16);
    const QString typeName = type ? type->Name : QString();
    // For example, "[Name] [WasWere] born" with the name "Ann Lee (Mother)" gives "Ann Lee
    // (Mother) was born".
    for (qsizetype i = 0; i < templ.size();) {
        if (templ[i] == u'[') {
            struct Word {
                QLatin1StringView Text;
                const QString *Value;
                bool On;
            };
            const Word words[] = {{wEvent, &typeName, true}, {wName, &name, true},   {wWasWere, &wasWere, true},
                                  {wHisHer, &hisHer, true},  {wDesc, &desc, useDesc}, {wADesc, &aDesc, useADesc}};
            bool matched = false;
            for (const Word &w : words) {
                if (w.On && startsWithAt(templ, i, w.Text)) {
                    title += *w.Value;
                    i += w.Text.size();
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        // A '[' that starts no known word is copied like any other character.
        title += templ[i];
        ++i;
    }
    // When the template has no description word, the description still appears, after a semicolon.
    if (!useDesc && !useADesc && !desc.isEmpty())
        title += QStringLiteral("; ") + desc;
    // An empty part ("[Name] died [Desc]" without a description) leaves no blank at either end.
    return GenTrim(title);
}

bool EventInTimeSpan(const TGenEvent *event, const TGenTimeChoice &choice)
{
    // An undated event depends only on UndatedToo, even when AllDates is set.
    if (IsFlexDateRangeEmpty(event->Date))
        return choice.UndatedToo;
    if (choice.AllDates)
        return true;
    return FlexDateRangesOverlap(event->Date, choice.TimeSpan);
}

std::vector<TGenEventTypeRow> ListEventsToImport(const TGenDatabase *database)
{
    std::vector<TGenEventTypeRow> rows;
    if (!database)
        return rows;
    rows.reserve(size_t(database->EventTypes.Count()));
    for (int t = 0; t < database->EventTypes.Count(); ++t) {
        TGenEventTypeRow row;
        row.Type = database->EventTypes.Items(t);
        for (int e = 0; e < row.Type->Events.Count(); ++e) {
            TGenEvent *event = row.Type->Events.Items(e);
            bool selected = false;
            // A family's event counts when either parent is selected.
            if (const auto *indiv = dynamic_cast<const TGenIndiv *>(event->Owner)) {
                selected = IsSelected(indiv);
            } else if (const auto *family = dynamic_cast<const TGenFamily *>(event->Owner)) {
                selected = (family->Father && IsSelected(family->Father)) || (family->Mother && IsSelected(family->Mother));
            }
            if (selected)
                row.Events.push_back({event, true});
        }
        // A type is kept even with no events, so every type gets a row.
        rows.push_back(std::move(row));
    }
    // A stable sort keeps model order among types whose names compare equal.
    std::stable_sort(rows.begin(), rows.end(), [](const TGenEventTypeRow &a, const TGenEventTypeRow &b) {
        return CompareText(a.Type->Name, b.Type->Name) < 0;
    });
    return rows;
}

void ChooseMainPersons(THistoryType historyType, TGenIndiv *subject, TGenIndiv *spouse, TGenIndiv *&person1,
                       TGenIndiv *&person2)
{
    if (historyType != htFamily) {
        person1 = subject;
        person2 = spouse;
    } else {
        // Trace: a male subject with no spouse gives person1 = subject and person2 = subject, and
        // the test below then sets person2 to null. Two women give spouse in both places, so
        // person2 becomes the subject.
        person1 = subject && subject->Sex == 1 ? subject : spouse;
        person2 = spouse && spouse->Sex == 2 ? spouse : subject;
    }
    // A man without a wife, or a couple of one sex, would otherwise put one person in both places
    // and lose the other.
    if (person1 && person1 == person2)
        person2 = person1 == subject ? spouse : subject;
}

namespace {

uint8_t configSex(const TGenIndiv *indiv)
{
    // Model sex 1, 2 and anything else are stored as 0, 1 and 2.
    return indiv->Sex == 1 ? 0 : indiv->Sex == 2 ? 1 : 2;
}

} // namespace

void WriteMainPersons(TWFConfig &config, const TGenIndiv *person1, const TGenIndiv *person2)
{
    if (person1) {
        config.KnownAs = config.GivenName = person1->GetGivenNames();
        config.Surname = person1->GetSurname();
        config.Sex = configSex(person1);
        config.Birthdate = person1->GetBirthDate().StartDate;
        // Only the start of each birth or death date range is kept.
        config.Deathdate = person1->GetDeathDate().StartDate;
    }
    if (person2) {
        config.KnownAs2 = config.GivenName2 = person2->GetGivenNames();
        config.Surname2 = person2->GetSurname();
        config.Sex2 = configSex(person2);
        config.Birthdate2 = person2->GetBirthDate().StartDate;
        config.Deathdate2 = person2->GetDeathDate().StartDate;
    }
}

// ---------------------------------------------------------------------------------------------------

TGenEventImport::TGenEventImport(TWFDataFile *dataFile, QObject *parent)
    : QObject(parent)
    , FDataFile(dataFile)
{
}

bool TGenEventImport::ImportEvent(TWFImportWriter &writer, const TGenEvent *event, TWFCategory *category)
{
    const QString placeName = event->GetPlaceName();
    const QString outline = placeName.isEmpty() ? QString() : QStringLiteral("Place: ") + placeName;
    const QString body = event->GetNote();
    // With neither a place nor a note, the topic gets no document at all.
    const QByteArray document = outline.isEmpty() && body.isEmpty() ? QByteArray() : BuildWfxmlFromText(outline, body);
    // A topic with a note is marked in progress. Run ignores this return value and checks
    // writer.Aborted() instead.
    return writer.AddTopic(EventTitle(event), category, event->Date, body.isEmpty() ? tsNone : tsInProgress, document);
}

TGenImportResult TGenEventImport::Run(const std::vector<TGenEventTypeRow> &rows, const TGenImportChoices &choices)
{
    TGenImportResult result;
    // Without an open project, no signal is emitted at all.
    if (!FDataFile || !FDataFile->IsOpen()) {
        result.Messages << QStringLiteral("No project is open.");
        return result;
    }
    emit importStarted();
    TWFImportWriter writer(*FDataFile);
    bool ok = writer.Begin();
    TWFCategory *category = choices.Category;
    // The new category belongs to the same transaction and vanishes with it if the run aborts.
    if (ok && choices.NewCategory) {
        category = writer.AddCategory(choices.NewCategoryTitle);
        ok = !writer.Aborted();
    }
    emit progressMaxChanged(int(rows.size()));
    // Progress moves once per event type, not per event.
    for (size_t t = 0; ok && t < rows.size(); ++t) {
        emit progressChanged(int(t));
        for (const TGenEventRow &row : rows[t].Events) {
            if (!row.Checked || !EventInTimeSpan(row.Event, choices.Time))
                continue;
            ImportEvent(writer, row.Event, category);
            // An abort ends both loops; a single topic that fails to store does not.
            if (writer.Aborted()) {
                ok = false;
                break;
            }
        }
    }
    bool configAsked = false;
    // The settings are written only after every event has gone through without an abort.
    if (ok && choices.FromNewProject) {
        configAsked = true;
        TWFConfig &config = *FDataFile->Config();
        TGenIndiv *person1 = nullptr;
        TGenIndiv *person2 = nullptr;
        ChooseMainPersons(config.HistoryType, choices.Subject, choices.Spouse, person1, person2);
        WriteMainPersons(config, person1, person2);
        result.ConfigSaved = writer.RunStep([&config] { return config.Save(); },
                                            QStringLiteral("The main persons could not be stored in the project"));
        ok = !writer.Aborted();
    }
    if (ok)
        writer.Commit();
    // Each type's position is set as it begins, so the last one leaves the bar a step short of its end.
    if (ok && !writer.Aborted())
        emit progressChanged(int(rows.size()));
    // A failed save leaves the settings changed by WriteMainPersons in memory only, so they are
    // read back from the file. A load error is swallowed, and the values in memory stay as they
    // are.
    if (configAsked && !result.ConfigSaved && !writer.Aborted()) {
        // What memory holds must be what the file holds.
        try {
            FDataFile->Config()->Load();
        } catch (const EWFError &) {
        }
    }
    result.Aborted = writer.Aborted();
    // After an abort nothing is kept, settings included.
    if (result.Aborted)
        result.ConfigSaved = false;
    result.Added = writer.Added();
    result.Failed = writer.Failed();
    result.Messages = writer.Messages();
    if (result.Aborted) {
        // The topic pointers and IDs are not announced after an abort, since the lists are read
        // again instead.
        emit projectReloaded();
    } else {
        for (const qint64 id : writer.AddedIDs())
            emit topicImported(id);
    }
    emit importFinished();
    return result;
}
