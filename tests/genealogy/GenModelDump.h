#pragma once
// The genealogy model as text, for readers' tests: places, event types, individuals and families
// with their events, in list order.

#include "genealogy/GenDB.h"
#include "store/FlexDatesText.h"

#include <QStringList>

namespace GenModelDump {

inline QString date(const TFlexDateRange &range) { return FlexDateRangeToText(range, false, false); }

inline QString person(const TGenIndiv *p)
{
    return p ? p->GetGivenNames() + QLatin1Char('/') + p->GetSurname() : QStringLiteral("-");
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
    return QStringLiteral("  %1|%2|%3|%4|%5%6")
        .arg(e->EventType ? e->EventType->Name : QStringLiteral("?"), date(e->Date), e->GetPlaceName(), e->Description,
             note, flags);
}

inline QStringList places(const TGenDatabase &db)
{
    QStringList out;
    for (int i = 0; i < db.Places.Count(); ++i) {
        const TGenPlace *p = db.Places.Items(i);
        out << QStringLiteral("P%1 %2 %3,%4").arg(p->ID).arg(p->GetName()).arg(p->Latitude).arg(p->Longitude);
    }
    return out;
}

inline QStringList eventTypes(const TGenDatabase &db)
{
    QStringList out;
    for (int i = 0; i < db.EventTypes.Count(); ++i) {
        const TGenEventType *t = db.EventTypes.Items(i);
        out << QStringLiteral("T%1 %2: %3").arg(t->ID).arg(t->Name, t->Template);
    }
    return out;
}

inline QString people(const TGenDatabase &db)
{
    QStringList out;
    for (int i = 0; i < db.Individuals.Count(); ++i) {
        const TGenIndiv *p = db.Individuals.Items(i);
        out << QStringLiteral("I%1 %2 %3").arg(p->ID).arg(person(p), GenSexNames[p->Sex]);
        for (int j = 0; j < p->Events.Count(); ++j)
            out << event(p->Events.Items(j));
    }
    for (int i = 0; i < db.Families.Count(); ++i) {
        const TGenFamily *f = db.Families.Items(i);
        QStringList children;
        for (int j = 0; j < f->Children.Count(); ++j)
            children << person(f->Children.Items(j));
        out << QStringLiteral("F%1 %2 + %3 : %4").arg(f->ID).arg(person(f->Father), person(f->Mother),
                                                              children.join(QStringLiteral(", ")));
        for (int j = 0; j < f->Events.Count(); ++j)
            out << event(f->Events.Items(j));
    }
    return out.join(u'\n');
}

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
