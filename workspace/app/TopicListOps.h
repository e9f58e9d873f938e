#pragma once
// What other windows (the editor, category editing, the imports, the publisher) may do with the main
// window's topic list. The main window implements it and hands it to them, so no feature includes the
// main window.

#include <QtGlobal>

#include <functional>
#include <vector>

class TWFCategory;
class TWFTopic;
class TWFView;

class TTopicListOps
{
public:
    virtual ~TTopicListOps() = default;

    // Adds a row for the topic, not yet filtered, and selects it; with focus the selection is cleared
    // first and the row becomes the focused row (the editor's new topic). The caller sorts and filters
    // afterwards (ApplySort, RefilterTopics).
    virtual void AddTopicRow(TWFTopic *topic, bool focus) = 0;
    // Many changes at once: repainting stops and the selection is cleared until EndBatch.
    virtual void BeginBatch() = 0;
    virtual void EndBatch() = 0;
    // Every row in list order; return false from visit to stop.
    virtual void VisitRows(const std::function<bool(TWFTopic *topic)> &visit) const = 0;
    // The visible rows in display order, and how many there are.
    virtual void VisitVisibleRows(const std::function<bool(TWFTopic *topic)> &visit) const = 0;
    virtual int VisibleRowCount() const = 0;
    // The project's topics were read again from its file (an import whose transaction SQLite threw
    // away): every row goes, one row per topic is made afresh and the view is applied to them all.
    // Every topic pointer the list held is gone by then; nothing may paint the list before this runs.
    virtual void ReloadTopicRows() = 0;
    // Removes the rows of the topics, in one pass over the list however many there are (the topics
    // themselves are the caller's).
    virtual void DeleteTopicRows(const std::vector<TWFTopic *> &topics) = 0;
    // Shows the current view again without growing the history, and clears the selection.
    virtual void ReshowView() = 0;
    // Sorts the list and filters the selected rows again, then clears the selection.
    virtual void SortAndFilterSelected() = 0;
    // The view shown.
    virtual TWFView &CurrentView() = 0;
    // Takes every occurrence of the category out of every view the window holds (the current view,
    // the history, the applied copy and the quick filter's). Call before the category is freed.
    virtual void RemoveCategoryFromViews(const TWFCategory *category) = 0;
};
