/*
 * Runs the Import Text Data wizard, which adds topics from the rows of a tab-separated,
 * comma-separated or spreadsheet file, and defines the two drag controls of its field page. When
 * the file page's Next is pressed, the header row is read through a TTextDataReader into
 * HeaderFields, the column list is filled, and AutoMatchFields ties columns to fields.
 * FieldColumns holds, for each field row of the grid, the 1-based header column tied to it, or 0.
 * Drags between the list and the grid carry only an origin letter and an index; their drop
 * callbacks call AssignField and UnassignField. The process page gives the reader, FieldColumns
 * and the time and category choices to a TTextImportRun and reports its result.
 */
#include "workspace/imports/ImportTextData.h"

#include "store/Categories.h"
#include "store/Config.h"
#include "store/DataFile.h"
#include "store/Errors.h"
#include "store/FlexDatesText.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/HelpRouter.h"
#include "workspace/app/TopicListOps.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/app/WaitCursor.h"
#include "workspace/controls/FindFiles.h"
#include "workspace/controls/FlexEdit.h"
#include "workspace/controls/StatusCategoryBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The wizard's title, also used as the title of every message box it shows.
const QString Caption = QStringLiteral("Import Text Data");

// "Caption (*.x)|*.x|..." as the Qt dialogs take it: the captions, which name their patterns.
QString QtFilter(const QString &Filter)
{
    // Parts are read in caption and pattern pairs, and an unpaired last part is dropped. "Text
    // Files (*.txt)|*.txt" keeps its caption because it contains "(". "Text|*.txt" becomes "Text
    // (*.txt)". Several pairs are joined with ";;".
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList captions;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        captions << (parts[i].contains(QLatin1Char('(')) ? parts[i] : parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')'));
    return captions.join(QStringLiteral(";;"));
}

// A drag between the list and the grid carries where it came from: "L" and a list index, or "G" and a
// grid row.
QMimeData *dragData(QChar from, int index)
{
    auto *data = new QMimeData;
    // The payload is the origin letter followed by the decimal index, for example "L3" for the
    // list's fourth item or "G2" for grid row 2.
    data->setData(QString::fromLatin1(ImportDragTexts::MimeType), (QString(from) + QString::number(index)).toLatin1());
    return data;
}

bool readDrag(const QMimeData *data, QChar from, int &index)
{
    if (!data || !data->hasFormat(QString::fromLatin1(ImportDragTexts::MimeType)))
        return false;
    const QString text = QString::fromLatin1(data->data(QString::fromLatin1(ImportDragTexts::MimeType)));
    // The origin must match what the receiver expects: the list takes only "G" and the grid only
    // "L". A drag dropped back on its own control is refused.
    if (text.size() < 2 || text[0] != from)
        return false;
    bool ok = false;
    // The rest must parse as a whole number: "G12" gives 12, and "Gx" fails.
    index = text.mid(1).toInt(&ok);
    return ok;
}

// Cells of the field grid: the heading row and the field column on the button colour, every text 2
// pixels from the left and centred by the height of a line, a focus rectangle on the focused cell.
class TFieldGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The heading row and the field-name column are fixed cells: they are drawn on the button
        // colour and never as selected.
        const bool fixed = index.row() == 0 || index.column() == 0;
        const QPalette &pal = option.palette;
        const bool selected = !fixed && (option.state & QStyle::State_Selected);
        painter->fillRect(option.rect, fixed ? pal.button() : selected ? pal.highlight() : pal.base());
        painter->setPen(pal.color(QPalette::Mid));
        // With the table's grid turned off, each cell draws its own bottom and right edges in the
        // Mid colour.
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->setPen(fixed ? pal.color(QPalette::ButtonText) : selected ? pal.color(QPalette::HighlightedText)
                                                                           : pal.color(QPalette::Text));
        const QFontMetrics fm(option.font);
        // The text box is one line high and centred vertically: a 30-pixel cell with a 16-pixel
        // line starts 7 pixels down. It is 2 pixels in from each side.
        const QRect text(option.rect.left() + 2, option.rect.top() + (option.rect.height() - fm.height()) / 2,
                         option.rect.width() - 4, fm.height());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // The focus frame is drawn just inside the cell's edges, clear of the lines drawn
            // above.
            focus.rect = option.rect.adjusted(1, 1, -2, -2);
            focus.palette = pal;
            focus.state = QStyle::State_None;
            QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
        }
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Drags out of the list and the grid

void TImportDragPress::Press(const QMouseEvent *e, int Row)
{
    FAt = e->position().toPoint();
    // Only a left-button press arms a drag; any other button, or a press outside an item (Row -1),
    // disarms it.
    FRow = e->button() == Qt::LeftButton ? Row : -1;
}

int TImportDragPress::TakeDragRow(const QMouseEvent *e)
{
    // Gives -1 until the left button is held and the mouse has moved the start-drag distance from
    // the press. It then returns the row once and disarms, so one press starts at most one drag.
    if (FRow < 0 || !(e->buttons() & Qt::LeftButton)
        || (e->position().toPoint() - FAt).manhattanLength() < QApplication::startDragDistance())
        return -1;
    const int row = FRow;
    FRow = -1;
    return row;
}

// ---------------------------------------------------------------------------------------------------------
// The column list

TImportColumnList::TImportColumnList(QWidget *parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("lstFieldsImport"));
    setAcceptDrops(true);
    setDragEnabled(false); // the drag is our own, carrying the item's index
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TImportColumnList::mousePressEvent(QMouseEvent *e)
{
    // The base handler runs first so that the selection follows the press as usual; then the row
    // under the mouse is recorded.
    QListWidget::mousePressEvent(e);
    const QModelIndex index = indexAt(e->position().toPoint());
    FPress.Press(e, index.isValid() ? index.row() : -1);
}

void TImportColumnList::mouseMoveEvent(QMouseEvent *e)
{
    const int row = FPress.TakeDragRow(e);
    if (row >= 0) {
        auto *drag = new QDrag(this);
        drag->setMimeData(dragData(QLatin1Char('L'), row));
        // exec runs the drag until it ends. The base move handler is skipped for that move.
        drag->exec(Qt::MoveAction);
        return;
    }
    QListWidget::mouseMoveEvent(e);
}

void TImportColumnList::dragEnterEvent(QDragEnterEvent *e)
{
    // Entering runs the same test as moving, so a drag that did not come from the grid is refused
    // at once.
    dragMoveEvent(e);
}

void TImportColumnList::dragMoveEvent(QDragMoveEvent *e)
{
    int row = 0;
    if (readDrag(e->mimeData(), QLatin1Char('G'), row))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TImportColumnList::dropEvent(QDropEvent *e)
{
    int row = 0;
    if (!readDrag(e->mimeData(), QLatin1Char('G'), row)) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    // Dropped on an item: in its place; below the last item: at the end.
    const QModelIndex at = indexAt(e->position().toPoint());
    if (OnDropGridRow)
        guarded([&] { OnDropGridRow(row, at.isValid() ? at.row() : -1); });
}

// ---------------------------------------------------------------------------------------------------------
// The field grid

TFieldMatchGrid::TFieldMatchGrid(QWidget *parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("grdFieldsMatch"));
    setColumnCount(2);
    // Row 0 holds the headings, and rows 1 to ImportFieldCount hold one field each.
    setRowCount(ImportFieldCount + 1);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setShowGrid(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // No scroll bars: SetCellSizes divides the viewport among the cells instead.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(true);
    setDragEnabled(false);
    setItemDelegate(new TFieldGridDelegate(this));
}

void TFieldMatchGrid::SetCellSizes()
{
    const QSize client = viewport()->size();
    // Each column is half the viewport's width and each row a sixth of its height. A 300 by 180
    // viewport gives 150-pixel columns and 30-pixel rows.
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, client.width() / 2);
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, client.height() / 6);
}

QSize TFieldMatchGrid::minimumSizeHint() const
{
    int widest = 0;
    const QFontMetrics metrics(font());
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (const QTableWidgetItem *cell = item(r, c))
                widest = std::max(widest, metrics.horizontalAdvance(cell->text()));
    // The cell's own margins and a little air on each side of the text.
    const int column = widest + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12;
    return {2 * column + 2 * frameWidth(), QTableWidget::minimumSizeHint().height()};
}

void TFieldMatchGrid::resizeEvent(QResizeEvent *e)
{
    QTableWidget::resizeEvent(e);
    // Cell sizes are set after the base handler, so they use the viewport's new size.
    SetCellSizes();
}

void TFieldMatchGrid::mousePressEvent(QMouseEvent *e)
{
    QTableWidget::mousePressEvent(e);
    const QModelIndex index = indexAt(e->position().toPoint());
    // A drag starts only from a field's cell, never from the heading row or the field names.
    FPress.Press(e, index.isValid() && index.row() > 0 && index.column() > 0 ? index.row() : -1);
}

void TFieldMatchGrid::mouseMoveEvent(QMouseEvent *e)
{
    const int row = FPress.TakeDragRow(e);
    // Press has already kept only field cells (row above 0, column 1). An untied row starts no
    // drag, and its move still skips the base handler.
    if (row > 0) {
        // RowIsTied is the wizard's test that the row has a column; without that callback no drag
        // starts.
        if (RowIsTied && RowIsTied(row)) {
            auto *drag = new QDrag(this);
            drag->setMimeData(dragData(QLatin1Char('G'), row));
            drag->exec(Qt::MoveAction);
        }
        return;
    }
    QTableWidget::mouseMoveEvent(e);
}

void TFieldMatchGrid::dragEnterEvent(QDragEnterEvent *e)
{
    int index = 0;
    // Entering accepts any drag from the list wherever it is; dragMoveEvent then refuses it over
    // the heading row.
    if (readDrag(e->mimeData(), QLatin1Char('L'), index))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TFieldMatchGrid::dragMoveEvent(QDragMoveEvent *e)
{
    int index = 0;
    const QModelIndex at = indexAt(e->position().toPoint());
    if (readDrag(e->mimeData(), QLatin1Char('L'), index) && at.isValid() && at.row() > 0)
        e->acceptProposedAction();
    else
        e->ignore();
}

void TFieldMatchGrid::dropEvent(QDropEvent *e)
{
    int index = 0;
    const QModelIndex at = indexAt(e->position().toPoint());
    // The heading row is not checked here; AssignField ignores rows below 1.
    if (!readDrag(e->mimeData(), QLatin1Char('L'), index) || !at.isValid()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    if (OnDropListItem)
        guarded([&] { OnDropListItem(at.row(), index); });
}

// ---------------------------------------------------------------------------------------------------------
// The wizard

TfrmImportTextData::TfrmImportTextData(TWFDataFile *DataFile, TTopicListOps *List, QWidget *parent)
    : TfrmWizard(parent)
    , FDataFile(DataFile)
    , FList(List)
{
    setObjectName(QStringLiteral("frmImportTextData"));
    setWindowTitle(Caption);
    // BuildPages runs before Loaded and FormCreate, which use the pages and controls it creates.
    BuildPages();
    setProperty("helpContext", HelpContexts::ImportTextData);
    pnlWizard->Loaded();
    FormCreate();
}

TfrmImportTextData::~TfrmImportTextData() { FormDestroy(); }

void TfrmImportTextData::BuildPages()
{
    auto label = [](const QString &text, QWidget *parent) {
        auto *l = new QLabel(text, parent);
        l->setWordWrap(true);
        return l;
    };

    pageWelcome = new TlxWizardWelcomePage(pnlWizard);
    pageWelcome->setObjectName(QStringLiteral("pageWelcome"));
    pageWelcome->SetTitle(QStringLiteral("Import Text Data"));
    pageWelcome->SetVisibleButtons({bkBack, bkNext, bkCancel, bkHelp});
    {
        auto *layout = new QVBoxLayout(pageWelcome);
        layout->addWidget(label(QStringLiteral("This wizard adds topics from a table of dates and events.\n\n"
                                               "If you keep such a table in a spreadsheet, save it as a tab-delimited "
                                               "or comma-separated text file (or keep it as a Microsoft Excel 97 "
                                               "spreadsheet) with the names of the columns in its first row, "
                                               "and import it here.\n\nClick Next to continue."),
                                pageWelcome));
        layout->addStretch();
    }

    pageFileType = new TlxWizardInteriorPage(pnlWizard);
    pageFileType->setObjectName(QStringLiteral("pageFileType"));
    pageFileType->SetTitle(QStringLiteral("File Format"));
    pageFileType->SetSubtitle(QStringLiteral("What kind of file holds the data?"));
    pageFileType->SetVisibleButtons({bkBack, bkNext, bkCancel, bkHelp});
    {
        auto *layout = new QVBoxLayout(pageFileType);
        layout->addWidget(label(QStringLiteral("Select the format of the file to import:"), pageFileType));
        lstFileType = new QListWidget(pageFileType);
        lstFileType->setObjectName(QStringLiteral("lstFileType"));
        lstFileType->addItems({QStringLiteral("Tab-Delimited Text File"), QStringLiteral("Comma-Separated Text File"),
                               QStringLiteral("Microsoft Excel Spreadsheet File")});
        layout->addWidget(lstFileType);
        // Each change of selection re-enables Next for the chosen type and resets what was read
        // for the previous type.
        connect(lstFileType, &QListWidget::itemSelectionChanged, this, guard([this] { lstFileTypeClick(); }));
    }

    pageFileName = new TlxWizardInteriorPage(pnlWizard);
    pageFileName->setObjectName(QStringLiteral("pageFileName"));
    pageFileName->SetTitle(QStringLiteral("Filename"));
    pageFileName->SetSubtitle(QStringLiteral("Which file do you want to import?"));
    pageFileName->SetVisibleButtons({bkBack, bkNext, bkCancel, bkHelp});
    {
        auto *layout = new QVBoxLayout(pageFileName);
        layout->addWidget(label(QStringLiteral("Type the name of the file, browse for it, or search your computer:"),
                                pageFileName));
        txtFileName = new QLineEdit(pageFileName);
        txtFileName->setObjectName(QStringLiteral("txtFileName"));
        layout->addWidget(txtFileName);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        btnFileName = new QPushButton(QStringLiteral("B&rowse"), pageFileName);
        btnFileName->setObjectName(QStringLiteral("btnFileName"));
        btnFileNameSearch = new QPushButton(QStringLiteral("&Search for Files"), pageFileName);
        btnFileNameSearch->setObjectName(QStringLiteral("btnFileNameSearch"));
        buttons->addWidget(btnFileName);
        buttons->addWidget(btnFileNameSearch);
        layout->addLayout(buttons);
        layout->addStretch();
        connect(txtFileName, &QLineEdit::textChanged, this, guard([this] { txtFileNameChange(); }));
        connect(btnFileName, &QPushButton::clicked, this, guard([this] { btnFileNameClick(); }));
        connect(btnFileNameSearch, &QPushButton::clicked, this, guard([this] { btnFileNameSearchClick(); }));
        // Entering the page sets Next from the current text, whether or not it was typed on this
        // visit.
        pageFileName->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { txtFileNameChange(); };
        // A file that cannot be read keeps the user here with the reason, rather than showing an
        // empty field page.
        pageFileName->OnNextButtonClick = [this](QObject *, bool &stop) { stop = !pageFieldsEnterPage(); };
    }

    pageFields = new TlxWizardInteriorPage(pnlWizard);
    pageFields->setObjectName(QStringLiteral("pageFields"));
    pageFields->SetTitle(QStringLiteral("Text Data Fields"));
    pageFields->SetSubtitle(QStringLiteral("Which columns of the file hold which fields?"));
    pageFields->SetVisibleButtons({bkBack, bkNext, bkCancel, bkHelp});
    {
        auto *layout = new QGridLayout(pageFields);
        layout->addWidget(new QLabel(QStringLiteral("Imported Fields"), pageFields), 0, 0);
        layout->addWidget(new QLabel(QStringLiteral("Wrenfold Fields"), pageFields), 0, 2);
        lstFieldsImport = new TImportColumnList(pageFields);
        // The list and the grid span rows 1 to 4. Rows 1 and 4 stretch, which keeps the two
        // buttons in rows 2 and 3 in the middle.
        layout->addWidget(lstFieldsImport, 1, 0, 4, 1);
        btnFieldsAdd = new QPushButton(QStringLiteral("&<"), pageFields);
        btnFieldsAdd->setObjectName(QStringLiteral("btnFieldsAdd"));
        btnFieldsRemove = new QPushButton(QStringLiteral("&>"), pageFields);
        btnFieldsRemove->setObjectName(QStringLiteral("btnFieldsRemove"));
        for (QPushButton *b : {btnFieldsAdd, btnFieldsRemove})
            b->setFixedWidth(32);
        layout->addWidget(btnFieldsAdd, 2, 1);
        layout->addWidget(btnFieldsRemove, 3, 1);
        grdFieldsMatch = new TFieldMatchGrid(pageFields);
        layout->addWidget(grdFieldsMatch, 1, 2, 4, 1);
        layout->setRowStretch(1, 1);
        layout->setRowStretch(4, 1);
        layout->setColumnStretch(0, 2);
        layout->setColumnStretch(2, 3);
        grdFieldsMatch->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Field")));
        grdFieldsMatch->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Import From")));
        for (int row = 1; row <= ImportFieldCount; ++row) {
            // Grid row r shows ImportFieldNames[r - 1], the same index FieldColumns uses for that
            // row.
            grdFieldsMatch->setItem(row, 0, new QTableWidgetItem(ImportFieldNames[size_t(row - 1)]));
            grdFieldsMatch->setItem(row, 1, new QTableWidgetItem);
        }
        for (int row = 0; row <= ImportFieldCount; ++row)
            for (int column = 0; column < 2; ++column)
                if (row == 0 || column == 0)
                    grdFieldsMatch->item(row, column)->setFlags(Qt::ItemIsEnabled);
        // The first field's cell starts current, so Add works before the user clicks the grid.
        grdFieldsMatch->setCurrentCell(1, 1);
        grdFieldsMatch->OnDropListItem = [this](int row, int index) { AssignField(row, index); };
        grdFieldsMatch->RowIsTied = [this](int row) {
            // A field row counts as tied when FieldColumns holds a column number there, not 0.
            return row >= 1 && row <= ImportFieldCount && FieldColumns[size_t(row - 1)] != 0;
        };
        lstFieldsImport->OnDropGridRow = [this](int row, int position) { UnassignField(row, position); };
        connect(btnFieldsAdd, &QPushButton::clicked, this, guard([this] {
                    // Add ties the list's current column to the grid's current row. AssignField
                    // ignores a current row of 0 or -1, and a list with no current item.
                    AssignField(grdFieldsMatch->currentRow(), lstFieldsImport->currentRow());
                }));
        connect(btnFieldsRemove, &QPushButton::clicked, this,
                guard([this] { UnassignField(grdFieldsMatch->currentRow(), -1); }));
        pageFields->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { pageFieldsEnterPage(); };
    }

    pageTime = new TlxWizardInteriorPage(pnlWizard);
    pageTime->setObjectName(QStringLiteral("pageTime"));
    pageTime->SetTitle(QStringLiteral("Time Span"));
    pageTime->SetSubtitle(QStringLiteral("Which records do you want to import?"));
    pageTime->SetVisibleButtons({bkBack, bkNext, bkCancel, bkHelp});
    {
        auto *layout = new QVBoxLayout(pageTime);
        radTimeAll = new QRadioButton(QStringLiteral("&All events."), pageTime);
        radTimeAll->setObjectName(QStringLiteral("radTimeAll"));
        radTimeLifespan = new QRadioButton(QStringLiteral("&Events from the life-span of the main individual(s)."), pageTime);
        radTimeLifespan->setObjectName(QStringLiteral("radTimeLifespan"));
        lblTimeLifespan = new QLabel(pageTime);
        lblTimeLifespan->setObjectName(QStringLiteral("lblTimeLifespan"));
        radTimeCustom = new QRadioButton(QStringLiteral("Events from this &date range:"), pageTime);
        radTimeCustom->setObjectName(QStringLiteral("radTimeCustom"));
        txtTimeCustom = new TFlexEdit(pageTime);
        txtTimeCustom->setObjectName(QStringLiteral("txtTimeCustom"));
        txtTimeCustom->SetInputFormats({ffDate, ffDates});
        chkTimeUndated = new QCheckBox(QStringLiteral("&Import items which do not have dates."), pageTime);
        chkTimeUndated->setObjectName(QStringLiteral("chkTimeUndated"));
        layout->addWidget(radTimeAll);
        layout->addWidget(radTimeLifespan);
        auto *span = new QHBoxLayout;
        span->addSpacing(20);
        span->addWidget(lblTimeLifespan, 1);
        layout->addLayout(span);
        layout->addWidget(radTimeCustom);
        auto *custom = new QHBoxLayout;
        custom->addSpacing(20);
        custom->addWidget(txtTimeCustom, 1);
        layout->addLayout(custom);
        layout->addSpacing(8);
        layout->addWidget(chkTimeUndated);
        layout->addStretch();
        // The life-span option is the default; pageTimeEnterPage switches to All when there is no
        // life span.
        radTimeLifespan->setChecked(true);
        // Editing the date range selects its option, so the typed range is the one used.
        txtTimeCustom->OnChange = [this](QObject *) { radTimeCustom->setChecked(true); };
        connect(radTimeCustom, &QRadioButton::clicked, this, [this] { txtTimeCustom->setFocus(); });
        pageTime->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { pageTimeEnterPage(); };
    }

    pageCategory = new TlxWizardInteriorPage(pnlWizard);
    pageCategory->setObjectName(QStringLiteral("pageCategory"));
    pageCategory->SetTitle(QStringLiteral("Category"));
    pageCategory->SetSubtitle(QStringLiteral("Where do the imported topics go?"));
    pageCategory->SetVisibleButtons({bkBack, bkNext, bkCancel, bkHelp});
    {
        auto *layout = new QVBoxLayout(pageCategory);
        radCategoryNew = new QRadioButton(QStringLiteral("In a ne&w category:"), pageCategory);
        radCategoryNew->setObjectName(QStringLiteral("radCategoryNew"));
        txtCategoryNew = new QLineEdit(pageCategory);
        txtCategoryNew->setObjectName(QStringLiteral("txtCategoryNew"));
        radCategoryExisting = new QRadioButton(QStringLiteral("In an &existing category:"), pageCategory);
        radCategoryExisting->setObjectName(QStringLiteral("radCategoryExisting"));
        lstCategoryExisting = new TCategoryListBox(pageCategory);
        lstCategoryExisting->setObjectName(QStringLiteral("lstCategoryExisting"));
        lstCategoryExisting->SetShowUnfiled(true);
        layout->addWidget(radCategoryNew);
        auto *name = new QHBoxLayout;
        name->addSpacing(20);
        name->addWidget(txtCategoryNew, 1);
        layout->addLayout(name);
        layout->addWidget(radCategoryExisting);
        auto *list = new QHBoxLayout;
        list->addSpacing(20);
        list->addWidget(lstCategoryExisting, 1);
        layout->addLayout(list, 1);
        radCategoryNew->setChecked(true);
        connect(txtCategoryNew, &QLineEdit::textEdited, this, [this] { radCategoryNew->setChecked(true); });
        connect(lstCategoryExisting, &QListWidget::itemClicked, this, [this] { radCategoryExisting->setChecked(true); });
        connect(radCategoryNew, &QRadioButton::clicked, this, [this] { txtCategoryNew->setFocus(); });
        connect(radCategoryExisting, &QRadioButton::clicked, this, [this] { lstCategoryExisting->setFocus(); });
        pageCategory->OnEnterPage = [this](QObject *, TlxWizardCustomPage *) { pageCategoryEnterPage(); };
    }

    pageFinish = new TlxWizardInteriorPage(pnlWizard);
    pageFinish->setObjectName(QStringLiteral("pageFinish"));
    pageFinish->SetTitle(QStringLiteral("Ready to Import"));
    pageFinish->SetSubtitle(QStringLiteral("The wizard is ready to import the file."));
    pageFinish->SetNextButtonCaption(QStringLiteral("&Import"));
    pageFinish->SetVisibleButtons({bkBack, bkNext, bkCancel, bkHelp});
    {
        auto *layout = new QVBoxLayout(pageFinish);
        layout->addWidget(label(QStringLiteral("Click Import to add the records of the file as topics of your "
                                               "project, or Back to change your choices."),
                                pageFinish));
        layout->addStretch();
    }

    pageProcess = new TlxWizardProcessPage(pnlWizard);
    pageProcess->setObjectName(QStringLiteral("pageProcess"));
    pageProcess->SetTitle(QStringLiteral("Importing Text Data File"));
    pageProcess->SetSubtitle(QStringLiteral("Please wait while the records are imported."));
    pageProcess->SetVisibleButtons({});
    pageProcess->OnPage = [this](QObject *) { pageProcessPage(); };
}

void TfrmImportTextData::FormCreate()
{
    TfrmWizard::FormCreate();
    if (FDataFile) {
        lstCategoryExisting->SetDataFile(FDataFile);
        // The life span is read once, when the wizard is created.
        LifeSpan = FDataFile->Config()->GetLifeSpan();
    }
    HeaderFields.clear();
    // Until a type is chosen, the settings are the default ones: the search looks for both .txt
    // and .csv files.
    dlgSettings = DialogSettingsFor(-1);
    // Next stays off on the file-type page until a type is selected (lstFileTypeClick).
    pageFileType->EnableButton(bkNext, false);
}

void TfrmImportTextData::FormDestroy()
{
    HeaderFields.clear();
    Reader.reset();
}

TfrmImportTextData::TDialogSettings TfrmImportTextData::DialogSettingsFor(int FileType)
{
    // The cases follow the rows of lstFileType: 0 tab-separated, 1 comma-separated, 2 spreadsheet.
    switch (FileType) {
    case 0:
        return {QStringLiteral("Import Tab-Delimited Text File"), QStringLiteral("txt"),
                QStringLiteral("Tab-Delimited Text Files (*.txt)|*.txt"), QStringLiteral("Search for Text Files"),
                QStringLiteral("*.txt")};
    case 1:
        return {QStringLiteral("Import Comma-Separated Text File"), QStringLiteral("csv"),
                QStringLiteral("Comma-Separated Text Files (*.csv)|*.csv"),
                QStringLiteral("Search for Comma-Separated Text Files"), QStringLiteral("*.csv")};
    case 2:
        return {QStringLiteral("Import Microsoft Excel Spreadsheet File"), QStringLiteral("xls"),
                QStringLiteral("Microsoft Excel Spreadsheet Files (*.xls)|*.xls"),
                QStringLiteral("Search for Microsoft Excel Spreadsheet Files"), QStringLiteral("*.xls")};
    default:
        return {QString(), QString(), QString(), QStringLiteral("Search for Text Data Files"),
                QStringLiteral("*.txt|*.csv")};
    }
}

int TfrmImportTextData::FileType() const
{
    const QList<QListWidgetItem *> selected = lstFileType->selectedItems();
    // The row of the selected item, or -1 when nothing is selected.
    return selected.isEmpty() ? -1 : lstFileType->row(selected.first());
}

void TfrmImportTextData::lstFileTypeClick()
{
    pageFileType->EnableButton(bkNext, FileType() >= 0);
    // A new type drops the reader, so the field page reads the file again as the new type. It also
    // forgets the folder and name browsed for the old one.
    Reader.reset();
    dlgFileNameName.clear();
    dlgFileNameInitialDir.clear();
    dlgSettings = DialogSettingsFor(FileType());
}

void TfrmImportTextData::btnFileNameClick()
{
    // The dialog starts in the last folder browsed, with the last file name in it when there was
    // one.
    const QString start = dlgFileNameName.isEmpty() ? dlgFileNameInitialDir
                                                    : QDir(dlgFileNameInitialDir).filePath(dlgFileNameName);
    const QString name = UiPrompts::instance().openFileName(this, dlgSettings.OpenTitle, start,
                                                            QtFilter(dlgSettings.Filter));
    // An empty name means the dialog was cancelled, and the text box is left as it was.
    if (name.isEmpty())
        return;
    const QFileInfo info(name);
    dlgFileNameName = info.fileName();
    dlgFileNameInitialDir = info.absolutePath();
    txtFileName->setText(info.absoluteFilePath());
    // The caret goes to the end, so the file name at the end of a long path shows.
    txtFileName->setCursorPosition(int(txtFileName->text().size()));
}

void TfrmImportTextData::btnFileNameSearchClick()
{
    TlxFindFilesDialog dlgFileNameSearch;
    dlgFileNameSearch.Title = dlgSettings.SearchTitle;
    dlgFileNameSearch.SearchMasks = dlgSettings.SearchMasks;
    if (!dlgFileNameSearch.Execute(this))
        return;
    txtFileName->setText(dlgFileNameSearch.Filename());
    txtFileName->setCursorPosition(int(txtFileName->text().size()));
}

void TfrmImportTextData::txtFileNameChange()
{
    // Next is on only when the text names an existing regular file.
    pageFileName->EnableButton(bkNext, QFileInfo(txtFileName->text()).isFile());
}

bool TfrmImportTextData::pageFieldsEnterPage()
{
    // 1. Another file: the reader and its ties go. The same file: the ties made before stay.
    if (Reader && Reader->FileName() != txtFileName->text())
        Reader.reset();
    // A kept reader means the header, the list and the ties are still in place.
    if (Reader)
        return true;

    // 2. to 5., the grid shown again and the cursor restored whatever happens.
    grdFieldsMatch->hide();
    // Repainted at once, so the page shows the grid hidden while the file is read.
    pageFields->repaint();
    struct Restore {
        QWidget *Grid;
        // The destructor shows the grid again on every return, including the early false ones and
        // the one in the catch.
        ~Restore() { Grid->show(); }
    } restore{grdFieldsMatch};
    std::vector<TImportColumn> columns;
    {
        TWaitCursor wait;
        HeaderFields.clear();
        lstFieldsImport->clear();
        // All ties are cleared before the read, so a failed read leaves none behind.
        FieldColumns.fill(0);
        RedrawGrid();
        try {
            const int type = FileType();
            std::unique_ptr<TTextDataReader> reader =
                CreateTextDataReader(type == 2 ? TTextDataType::Xls : type == 1 ? TTextDataType::Comma : TTextDataType::Tab,
                                     txtFileName->text());
            // A picture or program picked by mistake reads as one column of garbage: the user is told and
            // may still go on (a text file can hold a stray NUL, or bytes of another code page).
            if (!reader->LooksLikeText() &&
                UiPrompts::instance().message(this, QMessageBox::Warning, Caption,
                                              QStringLiteral("\"%1\" does not look like a text file. Import it anyway?")
                                                  .arg(QFileInfo(reader->FileName()).fileName()),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
                return false;
            // The first record is taken as the column names. Reader is set only after it is read,
            // so a throw or a No leaves Reader empty and the next visit reads the file again.
            reader->ReadRecord(HeaderFields);
            Reader = std::move(reader);
        } catch (const EWFError &e) {
            HeaderFields.clear();
            UiPrompts::instance().message(this, QMessageBox::Critical, Caption, e.Message(), QMessageBox::Ok);
            return false;
        }

        // 3. The columns in file order, then 4. the automatic ties.
        grdFieldsMatch->setRowCount(ImportFieldCount + 1);
        grdFieldsMatch->SetCellSizes();
        columns.reserve(size_t(HeaderFields.size()));
        for (qsizetype i = 0; i < HeaderFields.size(); ++i)
            columns.push_back({HeaderFields[i], int(i + 1)});
        AutoMatchFields(columns, FieldColumns);
        for (const TImportColumn &column : columns) {
            auto *item = new QListWidgetItem(column.Name, lstFieldsImport);
            // The item keeps its 1-based column number, which AssignField reads back when the item
            // is tied.
            item->setData(Qt::UserRole, column.Column);
        }
        RedrawGrid();
        if (lstFieldsImport->count() > 0)
            lstFieldsImport->setCurrentRow(0);
    }
    return true;
}

void TfrmImportTextData::RedrawGrid()
{
    for (int row = 1; row <= ImportFieldCount; ++row) {
        const int column = FieldColumns[size_t(row - 1)];
        // The cell shows the header of the tied column, HeaderFields[column - 1], and is blank for
        // 0 or a column outside the header.
        const QString text = column >= 1 && column <= HeaderFields.size() ? HeaderFields[column - 1] : QString();
        if (QTableWidgetItem *item = grdFieldsMatch->item(row, 1))
            item->setText(text);
    }
    grdFieldsMatch->viewport()->update();
}

void TfrmImportTextData::AssignField(int Row, int ListIndex)
{
    if (Row < 1 || Row >= grdFieldsMatch->rowCount() || ListIndex < 0 || ListIndex >= lstFieldsImport->count())
        return;
    // The list item itself is taken before the row's old column goes back to the end of the list.
    QListWidgetItem *item = lstFieldsImport->takeItem(ListIndex);
    // Any column the row already had goes back to the end of the list. An untied row gives nothing
    // back.
    UnassignField(Row, -1);
    // takeItem hands the item over to this code, so it is deleted here once its column number has
    // been read.
    FieldColumns[size_t(Row - 1)] = item->data(Qt::UserRole).toInt();
    delete item;
    RedrawGrid();
}

void TfrmImportTextData::UnassignField(int Row, int InsertPosition)
{
    if (Row < 1 || Row >= grdFieldsMatch->rowCount())
        return;
    int &column = FieldColumns[size_t(Row - 1)];
    // An untied row has nothing to return to the list.
    if (column == 0)
        return;
    const QString name = column <= HeaderFields.size() ? HeaderFields[column - 1] : QString();
    auto *item = new QListWidgetItem(name);
    item->setData(Qt::UserRole, column);
    if (InsertPosition < 0 || InsertPosition > lstFieldsImport->count())
        InsertPosition = lstFieldsImport->count();
    lstFieldsImport->insertItem(InsertPosition, item);
    // column refers into FieldColumns, so this unties the row itself.
    column = 0;
    RedrawGrid();
}

void TfrmImportTextData::pageTimeEnterPage()
{
    const QString span = FlexDateRangeToText(LifeSpan, true, true);
    lblTimeLifespan->setText(span);
    // The custom range starts as the life span only when it is empty, so a range typed on an
    // earlier visit stays.
    if (txtTimeCustom->text().isEmpty())
        txtTimeCustom->setText(span);
    // With no life span the option cannot apply: All is chosen and the life-span option is
    // disabled. LifeSpan does not change afterwards, so it stays disabled.
    if (span.isEmpty()) {
        radTimeAll->setChecked(true);
        radTimeLifespan->setEnabled(false);
    }
}

void TfrmImportTextData::pageCategoryEnterPage()
{
    // The default category name is the file name without its last extension: "family.events.csv"
    // gives "family.events". A name already typed stays.
    if (txtCategoryNew->text().isEmpty())
        txtCategoryNew->setText(QFileInfo(txtFileName->text()).completeBaseName());
}

TImportTimeChoice TfrmImportTextData::TimeChoice() const
{
    TImportTimeChoice choice;
    choice.UndatedToo = chkTimeUndated->isChecked();
    // All events wins over any range; the undated flag above is set in every case.
    if (radTimeAll->isChecked()) {
        choice.AllEvents = true;
    } else if (radTimeCustom->isChecked()) {
        bool error = false;
        choice.TimeSpan = TextToFlexDateRange(txtTimeCustom->text(), error);
    } else {
        // Neither of the other options is checked, so the life-span option is used with the
        // LifeSpan read at creation.
        choice.TimeSpan = LifeSpan;
    }
    return choice;
}

TImportCategoryChoice TfrmImportTextData::CategoryChoice() const
{
    TImportCategoryChoice choice;
    choice.NewCategory = radCategoryNew->isChecked();
    choice.NewTitle = txtCategoryNew->text();
    if (!choice.NewCategory) {
        const TWFCategory *category = lstCategoryExisting->SelectedCategory();
        // ExistingID is 0 when no category is selected.
        choice.ExistingID = category ? qint64(category->ID) : 0;
    }
    return choice;
}

void TfrmImportTextData::pageProcessPage()
{
    Result = {};
    // With no reader or no data file nothing is imported: the wizard closes as finished, with an
    // empty Result.
    if (!Reader || !FDataFile) {
        Finished = true;
        close();
        return;
    }
    {
        // 1. Hourglass; the list stops painting and loses its selection until the run is over, also
        // when it ends in an error.
        TWaitCursor wait;
        // EndBatch runs on every exit from the block, including when Run throws, so BeginBatch and
        // EndBatch are always paired.
        struct Batch {
            TTopicListOps *List;
            Batch(TTopicListOps *list) : List(list)
            {
                if (List)
                    List->BeginBatch();
            }
            ~Batch()
            {
                if (List)
                    List->EndBatch();
            }
        } batch(FList);

        TTextImportRun run(*FDataFile, *Reader, FieldColumns);
        run.Time = TimeChoice();
        run.Category = CategoryChoice();
        run.BatchSize = BatchSize;
        run.Events.TopicAdded = [this](TWFTopic *topic) {
            if (FList)
                FList->AddTopicRow(topic, false);
        };
        // Reloaded has the list rebuild all its topic rows rather than add them one at a time.
        run.Events.Reloaded = [this] {
            if (FList)
                FList->ReloadTopicRows();
        };
        QElapsedTimer painted;
        run.Events.Progress = [this, &painted](qint64 position, qint64 size) {
            // The bar is painted at most every 50 ms: a large file has far more records than pixels.
            if (painted.isValid() && painted.elapsed() < 50)
                return;
            painted.start();
            constexpr int scale = 1000;
            pageProcess->SetMaxValue(scale);
            // The position is scaled to 0 to 1000 and clipped at the size. Byte 250 of 1000 gives
            // 250, a position past the end gives 1000, and a size of 0 gives 0.
            pageProcess->SetPosition(size > 0 ? int(std::min<qint64>(position, size) * scale / size) : 0);
        };
        pageProcess->SetStatus(QStringLiteral("Importing %1").arg(QFileInfo(Reader->FileName()).fileName()));
        // Result is set inside the block, so the wait cursor and the batch end before any message
        // box opens.
        Result = run.Run();
    }
    // Rows left out, or nothing added, are told with how many topics arrived; what went wrong too.
    if (const QString summary = TextImportSummary(Result); !summary.isEmpty())
        UiPrompts::instance().message(this, Result.Messages.isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
                                      Caption, summary, QMessageBox::Ok);
    // Finished is set before close, whether the summary was shown or empty.
    Finished = true;
    close();
}
