#pragma once
// A stand-in for the main window's topic list: it keeps the rows it is given and records the calls,
// so a feature that fills or changes the list can be tested without the main window.
#include "store/Views.h"
#include "workspace/app/TopicListOps.h"

#include <QStringList>

#include <vector>

class RecordingTopicList : public TTopicListOps
{
public:
    std::vector<TWFTopic *> rows;
    std::vector<TWFTopic *> selected;
    QStringList calls;
    int batchDepth = 0;
    TWFView view;

    void AddTopicRow(TWFTopic *topic, bool focus) override
    {
        if (focus)
            selected.clear();
        rows.push_back(topic);
        selected.push_back(topic);
        calls << QStringLiteral("add");
    }
    void BeginBatch() override
    {
        ++batchDepth;
        selected.clear();
        calls << QStringLiteral("begin");
    }
    void EndBatch() override
    {
        --batchDepth;
        calls << QStringLiteral("end");
    }
    void VisitRows(const std::function<bool(TWFTopic *)> &visit) const override
    {
        for (TWFTopic *t : rows)
            if (!visit(t))
                return;
    }
    void VisitVisibleRows(const std::function<bool(TWFTopic *)> &visit) const override { VisitRows(visit); }
    int VisibleRowCount() const override { return int(rows.size()); }
    void DeleteTopicRow(const TWFTopic *topic) override { std::erase(rows, topic); }
    void ReloadTopicRows() override
    {
        rows.clear();
        selected.clear();
        calls << QStringLiteral("reload");
    }
    void ReshowView() override
    {
        selected.clear();
        calls << QStringLiteral("reshow");
    }
    void SortAndFilterSelected() override
    {
        selected.clear();
        calls << QStringLiteral("sortfilter");
    }
    TWFView &CurrentView() override { return view; }
    void RemoveCategoryFromViews(const TWFCategory *) override {}
};
