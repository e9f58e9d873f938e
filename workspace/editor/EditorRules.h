#pragma once
// The topic editor's decisions that need no widget: when the window counts as modified, when the status
// moves from "Not Started" to "In Progress" by itself, whether the header differs from the stored topic,
// and which box's value moves the other. The window feeds them what its widgets show.

#include "store/FlexDates.h"
#include "store/TopicStatus.h"

#include <QString>

// What the header shows, or what the topic holds. Categories are compared by ID (0: unfiled), never by
// pointer: the category dialog can free a category and a new one can take its address.
struct TEditorHeader {
    QString Title;
    TFlexDateRange Dates;
    qint64 CategoryID = 0;
    TTopicStatus Status = tsNone;
};

// The title compares exactly (case counts), the dates by their keys.
bool EditorHeaderDiffers(const TEditorHeader &Shown, const TEditorHeader &Stored);

struct TEditorModifiedInput {
    bool PaneModified = false;    // the rich text was changed
    bool OutlineModified = false; // the outline was changed
    bool NewTopic = false;        // nothing stored yet
    bool HeaderDiffers = false;   // EditorHeaderDiffers for an existing topic
    bool StatusTouched = false;   // the user picked a status
    bool StatusFocused = false;   // the status box has the focus
    TTopicStatus StatusShown = tsNone;
};

struct TEditorModifiedState {
    bool Modified = false;
    // The status box is to show "In Progress" now.
    bool StartProgress = false;
};

// The document was changed (pane or outline) and the user has not picked a status and is not in the
// status box, which shows "Not Started": the topic is under way. Header changes alone never count for
// that. A new topic is always modified; an existing one also when its header differs.
TEditorModifiedState EditorModifiedState(const TEditorModifiedInput &In);

// Which way a change of the date or the age box couples: only the box with the focus drives the other,
// and only while its text reads, so a value set from one box never comes back.
enum class TEditorCoupling { None, DatesToAge, AgesToDate };
TEditorCoupling EditorCouplingOnChange(bool FromDateBox, bool SenderFocused, bool SenderValid);
