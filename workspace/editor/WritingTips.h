#pragma once
// The Writing Tips window: a small tool window with a fixed tree of advice on writing a life story, which
// the topic editor shows and hides. The tree is compiled into the program (":/WritingTips.txt"); it is
// never read from a file or a project.

#include "workspace/app/Resample.h"

#include <QDialog>
#include <QList>
#include <QString>

class QPushButton;
class QStandardItemModel;
class TIndentTreeView;

// One entry of the tree: its picture, its text and its place (0 for a top-level entry).
struct TWritingTip {
    int Image = 0;
    QString Text;
    int Level = 0;
};

// The entries of a tips text in order: one a line, a tab per level, "[n] " and the text. Lines that are
// empty or start with "#" are skipped; a line that does not follow the form, or that skips a level, is an
// error in the program's own resource and throws std::runtime_error.
QList<TWritingTip> ParseWritingTips(const QString &Text);

class TfrmWritingTips : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmWritingTips(QWidget *owner = nullptr);
    ~TfrmWritingTips() override;

    TIndentTreeView *TreeList = nullptr;
    QStandardItemModel *TreeColumn = nullptr; // the one text column of TreeList
    TImageList Images;                        // five
    QPushButton *btnClose = nullptr;

    void TreeListCustomDrawIndentCell(QPainter *Painter, const QRect &Rect, const QModelIndex &Index) const;

protected:
    void showEvent(QShowEvent *event) override;
};
