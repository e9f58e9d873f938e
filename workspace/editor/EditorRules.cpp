/*
 * Widget-free decisions for the topic editor, computed only from the values passed in: header
 * comparison, modified state, and which of the date and age boxes drives the other.
 */
#include "workspace/editor/EditorRules.h"

bool EditorHeaderDiffers(const TEditorHeader &Shown, const TEditorHeader &Stored)
{
    return Shown.Title != Stored.Title || CompareFlexDateRanges(Shown.Dates, Stored.Dates) != 0 ||
           Shown.CategoryID != Stored.CategoryID || Shown.Status != Stored.Status;
}

TEditorModifiedState EditorModifiedState(const TEditorModifiedInput &In)
{
    TEditorModifiedState Out;
    Out.Modified = In.PaneModified || In.OutlineModified;
    Out.StartProgress = Out.Modified && !In.StatusTouched && !In.StatusFocused && In.StatusShown == tsNone;
    // StartProgress is decided before these cases, so a new topic or a header change alone never
    // starts progress.
    if (In.NewTopic)
        Out.Modified = true;
    else if (!Out.Modified)
        Out.Modified = In.HeaderDiffers;
    return Out;
}

TEditorCoupling EditorCouplingOnChange(bool FromDateBox, bool SenderFocused, bool SenderValid)
{
    if (!SenderFocused || !SenderValid)
        return TEditorCoupling::None;
    return FromDateBox ? TEditorCoupling::DatesToAge : TEditorCoupling::AgesToDate;
}
