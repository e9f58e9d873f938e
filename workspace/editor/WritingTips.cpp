/*
 * Parses the tips text compiled into the program and builds the Writing Tips tool window's tree
 * from it. ParseWritingTips reads one entry a line: its tab count is the level, and the digit in
 * brackets is the picture. It throws on a line out of form or on a jump of more than one level.
 * The constructor turns that flat list into a QStandardItemModel tree by keeping the last item
 * seen at each level. The view draws its branch area through the form's
 * TreeListCustomDrawIndentCell.
 */
#include "workspace/editor/WritingTips.h"

#include "workspace/app/HelpRouter.h"
#include "workspace/editor/Organizer.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <stdexcept>

QList<TWritingTip> ParseWritingTips(const QString &Text)
{
    // Captures the leading tabs, one digit and the rest of the line: "\t[3] Ask questions" gives
    // level 1, picture 3 and text "Ask questions". Pictures are therefore 0 to 9.
    static const QRegularExpression line(QStringLiteral("^(\\t*)\\[(\\d)\\] (.+)$"));
    QList<TWritingTip> tips;
    for (const QString &raw : Text.split(QLatin1Char('\n'))) {
        QString l = raw;
        // Lines ending in CR LF are read like lines ending in LF.
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        if (l.isEmpty() || l.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch())
            throw std::runtime_error("Writing tips: a line out of form: " + l.toStdString());
        // Aggregate order is Image, Text, Level; the level is the number of tabs.
        TWritingTip tip{m.captured(2).toInt(), m.captured(3), int(m.captured(1).size())};
        // An entry may go at most one level deeper than the one before it, and the first must be
        // level 0. After a level-0 entry a level-2 entry throws.
        if (tip.Level > (tips.isEmpty() ? 0 : tips.last().Level + 1))
            throw std::runtime_error("Writing tips: an entry nested below nothing: " + l.toStdString());
        tips.append(tip);
    }
    return tips;
}

namespace {

QString TipsText()
{
    QFile f(QStringLiteral(":/WritingTips.txt"));
    // The tips are part of the program's resources, so a failed open is a build error and is
    // thrown rather than shown as an empty tree.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("The writing tips are missing from the program's resources.");
    return QString::fromUtf8(f.readAll());
}

class TTipsTreeView : public TIndentTreeView
{
public:
    TTipsTreeView(TfrmWritingTips *Form) : TIndentTreeView(Form), FForm(Form) {}

protected:
    // Every branch cell is drawn by the form, which paints the indent through TreeList.
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override
    {
        FForm->TreeListCustomDrawIndentCell(painter, rect, index);
    }

private:
    TfrmWritingTips *FForm;
};

} // namespace

TfrmWritingTips::TfrmWritingTips(QWidget *owner) : QDialog(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("frmWritingTips"));
    setWindowTitle(QStringLiteral("Writing Tips"));
    setProperty("helpContext", HelpContexts::WritingTips);
    setSizeGripEnabled(true);
    AddResourceBitmap(Images, QStringLiteral("WRITINGTIPSIMAGES"));

    TreeColumn = new QStandardItemModel(this);
    TreeColumn->setObjectName(QStringLiteral("TreeColumn"));
    TreeColumn->setColumnCount(1);
    QList<QStandardItem *> parents; // the last entry of each level so far
    for (const TWritingTip &tip : ParseWritingTips(TipsText())) {
        auto *item = new QStandardItem(tip.Text);
        item->setEditable(false);
        item->setDragEnabled(false);
        item->setDropEnabled(false);
        item->setData(tip.Image, TIndentTreeView::ImageRole);
        // parents is cut to the entry's level, so last() is the latest entry one level up. This
        // works because the parser has made sure there are at least Level entries. Levels 0, 1, 1,
        // 0 give two children under the first root and then a second root.
        parents.resize(tip.Level);
        (tip.Level == 0 ? TreeColumn->invisibleRootItem() : parents.last())->appendRow(item);
        parents.append(item);
    }

    TreeList = new TTipsTreeView(this);
    TreeList->setObjectName(QStringLiteral("TreeList"));
    TreeList->setModel(TreeColumn);
    TreeList->setImages(&Images);
    TreeList->setFrameShape(QFrame::StyledPanel);
    TreeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeList->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The tree opens fully expanded; it is built once and never reloaded.
    TreeList->expandAll();

    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    btnClose->setAutoDefault(true);
    // Close only hides the tool window, so the same tree and position are there when it is shown
    // again.
    connect(btnClose, &QPushButton::clicked, this, &QWidget::hide);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(TreeList, 1);
    layout->addLayout(buttons);
    resize(380, 460);
}

TfrmWritingTips::~TfrmWritingTips()
{
    // The tree draws with Images, which would go before the tree does.
    delete TreeList;
    TreeList = nullptr;
}

void TfrmWritingTips::TreeListCustomDrawIndentCell(QPainter *Painter, const QRect &Rect,
                                                   const QModelIndex &Index) const
{
    TreeList->paintIndentCells(Painter, Rect, Index);
}

void TfrmWritingTips::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the owner the first time only: shown again, the window stays where the user left it.
    setAttribute(Qt::WA_Moved, true);
}
