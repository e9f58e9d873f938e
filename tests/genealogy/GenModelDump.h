#pragma once
// The genealogy model as text, for readers' tests: places, event types, individuals and families
// with their events, in list order.

#include "genealogy/GenDB.h"
#include "store/FlexDatesText.h"

#include <QStringList>

#include <functional>

namespace GenModelDump {

inline QString date(const TFlexDateRange &range) { return FlexDateRangeToText(range, false, false); }

inline QString person(const TGenIndiv *p)
{
    return p ? p->GetGivenNames() + QLatin1Char('/') + p->GetSurname() : QStringLiteral("-");
}

// The fields every reader's test compares: "  type|date|place|description". Tests append what else
// their reader fills (the note, the vital-event flags).
inline QString eventFields(const TGenEvent *e)
{
    return QStringLiteral("  %1|%2|%3|%4")
        .arg(e->EventType ? e->EventType->Name : QStringLiteral("?"), date(e->Date), e->GetPlaceName(), e->Description);
}

inline QString event(const TGenEvent *e)
{
    QString flags;
    if (const auto *p = dynamic_cast<const TGenIndiv *>(e->Owner)) {
        if (p->Birth == e)
            flags += QStringLiteral(" [birth]");
        if (p->Death == e)
            flags += QStringLiteral(" [death]");
    }
    if (const auto *f = dynamic_cast<const TGenFamily *>(e->Owner); f && f->Marriage == e)
        flags += QStringLiteral(" [marriage]");
    QString note = e->GetNote();
    note.replace(u'\r', u'~');
    return eventFields(e) + u'|' + note + flags;
}

using EventLine = std::function<QString(const TGenEvent *)>;

// Places as "P<ID> <name> <latitude><between><longitude>".
inline QStringList places(const TGenDatabase &db, QChar between = u',')
{
    QStringList out;
    for (int i = 0; i < db.Places.Count(); ++i) {
        const TGenPlace *p = db.Places.Items(i);
        out << (QStringLiteral("P%1 %2 %3") + between + QStringLiteral("%4"))
                   .arg(p->ID)
                   .arg(p->GetName())
                   .arg(p->Latitude)
                   .arg(p->Longitude);
    }
    return out;
}

// Event types as "T<ID> <name>: <template>", those that keep accepts (all without it).
inline QStringList eventTypes(const TGenDatabase &db, const std::function<bool(const TGenEventType *)> &keep = {})
{
    QStringList out;
    for (int i = 0; i < db.EventTypes.Count(); ++i) {
        const TGenEventType *t = db.EventTypes.Items(i);
        if (!keep || keep(t))
            out << QStringLiteral("T%1 %2: %3").arg(t->ID).arg(t->Name, t->Template);
    }
    return out;
}

// Every individual, then every family, each followed by its events as eventLine writes them.
// indivExtra adds to an individual's own line.
inline QStringList peopleLines(const TGenDatabase &db, const EventLine &eventLine,
                               const std::function<QString(const TGenIndiv *)> &indivExtra = {})
{
    QStringList out;
    for (int i = 0; i < db.Individuals.Count(); ++i) {
        const TGenIndiv *p = db.Individuals.Items(i);
        QString line = QStringLiteral("I%1 %2 %3").arg(p->ID).arg(person(p), GenSexNames[p->Sex]);
        if (indivExtra)
            line += indivExtra(p);
        out << line;
        for (int j = 0; j < p->Events.Count(); ++j)
            out << eventLine(p->Events.Items(j));
    }
    for (int i = 0; i < db.Families.Count(); ++i) {
        const TGenFamily *f = db.Families.Items(i);
        QStringList children;
        for (int j = 0; j < f->Children.Count(); ++j)
            children << person(f->Children.Items(j));
        out << QStringLiteral("F%1 %2 + %3 : %4").arg(f->ID).arg(person(f->Father), person(f->Mother),
                                                              children.join(QStringLiteral(", ")));
        for (int j = 0; j < f->Events.Count(); ++j)
            out << eventLine(f->Events.Items(j));
    }
    return out;
}

// Events that lost their owner: none should, whatever the file held.
inline QStringList ownerlessEvents(const TGenDatabase &db, const EventLine &eventLine)
{
    QStringList out;
    for (int i = 0; i < db.Events.Count(); ++i)
        if (!db.Events.Items(i)->Owner)
            out << QStringLiteral("no owner:") + eventLine(db.Events.Items(i));
    return out;
}

inline QString people(const TGenDatabase &db) { return peopleLines(db, event).join(u'\n'); }

// What a read reported: statuses, the last progress, the maximum, and errors.
struct Reports {
    QStringList Statuses, Errors;
    int ProgressMax = -1, LastProgress = -1;

    void attach(TGenDatabase &db)
    {
        db.OnStatus = [this](TGenDatabase *, const QString &s) { Statuses << s; };
        db.OnError = [this](TGenDatabase *, const QString &s) { Errors << s; };
        db.OnProgressMax = [this](TGenDatabase *, int n) { ProgressMax = n; };
        db.OnProgressChange = [this](TGenDatabase *, int n) { LastProgress = n; };
    }
};

} // namespace GenModelDump
