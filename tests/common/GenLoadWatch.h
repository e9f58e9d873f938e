#pragma once
// Watching the genealogy import wizard load a file, for the tests and the benchmarks that press Cancel at
// a chosen moment of a load.

#include "genealogy/wizard/ImportGenealogy.h"

#include <QString>
#include <QStringList>

#include <functional>

// Watches a load through the model's callbacks, each passed on to the wizard's own, and acts once at a
// chosen moment: when the load page first shows a step, or when the person list is complete (the last
// look the wizard takes before it shows the person page). It counts what the load still reports after.
class TLoadWatch
{
public:
    static inline const QString ListComplete = QStringLiteral("the person list is complete");

    TLoadWatch(TfrmImportGenealogy *form, const QString &moment, std::function<void()> action)
        : FForm(form), FDb(form->Database.get()), FMoment(moment), FAction(std::move(action)),
          FStatus(FDb->OnStatus), FProgress(FDb->OnProgressChange), FQuery(FDb->OnCancelQuery)
    {
        FDb->OnStatus = [this](TGenDatabase *db, const QString &status) {
            if (Fired)
                StatusesAfter << status;
            FStatus(db, status);
            look();
        };
        FDb->OnProgressChange = [this](TGenDatabase *db, int position) {
            if (Fired)
                ++ProgressAfter;
            FProgress(db, position);
            look();
        };
        FDb->OnCancelQuery = [this](TGenDatabase *db) {
            const bool stop = FQuery(db);
            look();
            return stop;
        };
    }
    ~TLoadWatch()
    {
        FDb->OnStatus = FStatus;
        FDb->OnProgressChange = FProgress;
        FDb->OnCancelQuery = FQuery;
    }
    TLoadWatch(const TLoadWatch &) = delete;
    TLoadWatch &operator=(const TLoadWatch &) = delete;

    bool Fired = false;
    QString StepAtFire;     // the load page's step when it acted
    QStringList StatusesAfter;
    int ProgressAfter = 0;

private:
    void look()
    {
        if (Fired)
            return;
        const bool reached = FMoment == ListComplete ? FForm->IndivModel->rowCount() > 0
                                                     : FForm->pageLoadFile->Status() == FMoment;
        if (!reached)
            return;
        Fired = true;
        StepAtFire = FForm->pageLoadFile->Status();
        FAction();
    }

    TfrmImportGenealogy *FForm;
    TGenDatabase *FDb;
    QString FMoment;
    std::function<void()> FAction;
    std::function<void(TGenDatabase *, const QString &)> FStatus;
    std::function<void(TGenDatabase *, int)> FProgress;
    std::function<bool(TGenDatabase *)> FQuery;
};

// The moments of a GEDCOM file's load, in order: each step the load page shows, then the complete
// person list.
inline QStringList GedcomLoadMoments()
{
    return {QStringLiteral("Reading GEDCOM File"),   QStringLiteral("Loading Individuals"),
            QStringLiteral("Loading Families"),      QStringLiteral("Indexing Records"),
            QStringLiteral("Cleaning Up"),           QStringLiteral("Preparing List of Individuals"),
            TLoadWatch::ListComplete};
}
