#pragma once
// A stand-in for the main window's topic list: it keeps the rows it is given and records what was done
// to it, so a feature that fills or reads the list can be tested without the main window.
#include "store/DataFile.h"
#include "store/Topics.h"
#include "store/Views.h"
#include "workspace/app/TopicListOps.h"

#include <QStringList>

#include <functional>
#include <vector>

class RecordingTopicList : public TTopicListOps
{
public:
    // With a data file, ReloadTopicRows makes one row per topic of the project, as the main window does.
    explicit RecordingTopicList(TWFDataFile *dataFile = nullptr) : FDataFile(dataFile) {}

    std::vector<TWFTopic *> Rows; // in display order; every row is visible
    std::vector<TWFTopic *> Selected;
    QStringList Calls; // "begin", "end", "reload", "sortfilter", "reshow"
    int BatchDepth = 0;
    int Reloads = 0;
    bool PaintedWhileBatched = false; // a row was added outside a batch
    TWFView View;
    // Runs before every visible row is handed out (to act as other code might during a run).
    std::function<void()> BeforeEachRow;

    void AddTopicRow(TWFTopic *topic, bool focus) override
    {
        if (focus)
            Selected.clear();
        Rows.push_back(topic);
        Selected.push_back(topic);
        PaintedWhileBatched |= BatchDepth == 0;
    }
    void BeginBatch() override
    {
        ++BatchDepth;
        Selected.clear();
        Calls << QStringLiteral("begin");
    }
    void EndBatch() override
    {
        --BatchDepth;
        Calls << QStringLiteral("end");
    }
    void VisitRows(const std::function<bool(TWFTopic *)> &visit) const override
    {
        for (TWFTopic *t : Rows)
            if (!visit(t))
                return;
    }
    void VisitVisibleRows(const std::function<bool(TWFTopic *)> &visit) const override
    {
        for (TWFTopic *t : Rows) {
            if (BeforeEachRow)
                BeforeEachRow();
            if (!visit(t))
                return;
        }
    }
    int VisibleRowCount() const override { return int(Rows.size()); }
    void DeleteTopicRows(const std::vector<TWFTopic *> &topics) override
    {
        for (const TWFTopic *topic : topics)
            std::erase(Rows, topic);
    }
    void ReloadTopicRows() override
    {
        ++Reloads;
        Calls << QStringLiteral("reload");
        Rows.clear();
        Selected.clear();
        if (FDataFile)
            for (int i = 0; i < FDataFile->Topics()->Count(); ++i)
                Rows.push_back(FDataFile->Topics()->GetTopic(i));
    }
    void ReshowView() override
    {
        Selected.clear();
        Calls << QStringLiteral("reshow");
    }
    void SortAndFilterSelected() override
    {
        Selected.clear();
        Calls << QStringLiteral("sortfilter");
    }
    TWFView &CurrentView() override { return View; }
    void RemoveCategoryFromViews(const TWFCategory *category) override { View.DropCategory(category); }

    QStringList RowTitles() const
    {
        QStringList titles;
        for (TWFTopic *t : Rows)
            titles << t->Title();
        return titles;
    }

private:
    TWFDataFile *FDataFile;
};
