#pragma once
// What the live spelling check shows: the words it marks in a document, in order.

#include "workspace/editor/EditorSpelling.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

inline QStringList MisspeltMarks(const QTextDocument *Doc)
{
    QStringList out;
    for (QTextBlock b = Doc->begin(); b.isValid(); b = b.next())
        for (const QTextLayout::FormatRange &r : b.layout()->formats())
            if (r.format.hasProperty(TComposeHighlighter::MisspeltProperty))
                out << b.text().mid(r.start, r.length);
    return out;
}
