/*
 * Edits the categories of a data file: a reorderable list, and an edit box for the selected
 * category's title, icon, colour and text style. TIconSelector and TColorPalette are painted grids
 * placed inside menus through QWidgetAction; they report a click through their callbacks, and
 * TIconPaintBox hands its painting to the frame. Title, icon, colour and style changes go to the
 * category object at once. The list order is written only in Finalize, inside one transaction, and
 * the in-memory collection is then re-sorted. Initialize must run after DataFile is set, and
 * Finalize acts only once.
 */
#include "workspace/dialogs/EditCategoriesFrame.h"

#include "store/DataFile.h"
#include "store/Topics.h"
#include "workspace/app/ErrorReport.h"
#include "workspace/app/FontStyles.h"
#include "workspace/app/TopicListOps.h"
#include "workspace/app/UiPrompts.h"
#include "workspace/app/WaitCursor.h"
#include "workspace/controls/StatusCategoryBoxes.h"
#include "workspace/dialogs/RemoveCategory.h"

#include <QAction>
#include <QColorDialog>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <set>
#include <tuple>

namespace {

// Runs work inside one transaction and commits what it did even when it throws: every setter that
// succeeded has changed memory too, so its row must stay written for file and memory to agree.
template <typename F>
void inOneTransaction(TWFDatabase *database, F &&work)
{
    // With no database there is no transaction to open, but the work still runs, so memory changes
    // as it would otherwise.
    if (!database) {
        work();
        return;
    }
    TWFTransaction transaction(*database);
    try {
        work();
    } catch (...) {
        // Commit runs on both paths; the exception is rethrown afterwards, so the caller still
        // sees the failure.
        transaction.Commit();
        throw;
    }
    transaction.Commit();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TIconSelector

TIconSelector::TIconSelector(const TImageList *images, QWidget *parent) : QWidget(parent), FImages(images)
{
    // Tracking delivers move events without a pressed button, so the hot cell follows the pointer.
    setMouseTracking(true);
    // A fixed size lets the QWidgetAction in the icon menu take exactly the grid's size.
    setFixedSize(sizeHint());
}

// The grid plus a 2-pixel margin on each side, which is the +4.
QSize TIconSelector::sizeHint() const { return {Columns * CellSize + 4, Rows * CellSize + 4}; }

QRect TIconSelector::CellRect(int column, int row) const
{
    // Cells sit inside the 2-pixel margin; column 1, row 0 starts at x = 2 + CellSize, y = 2.
    return {2 + column * CellSize, 2 + row * CellSize, CellSize, CellSize};
}

QPoint TIconSelector::CellAt(const QPoint &pos) const
{
    // A point in the margin or outside the grid gives (-1, -1), which IconSelectorCellClick
    // rejects.
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column)
            if (CellRect(column, row).contains(pos))
                return {column, row};
    return {-1, -1};
}

void TIconSelector::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    canvas.fillRect(rect(), palette().color(QPalette::Base));
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            const QRect cell = CellRect(column, row);
            // The cell under the pointer gets a lightened highlight fill and a highlight-coloured
            // outline.
            if (FHot == QPoint(column, row)) {
                canvas.fillRect(cell.adjusted(1, 1, -1, -1), palette().color(QPalette::Highlight).lighter(170));
                canvas.setPen(palette().color(QPalette::Highlight));
                canvas.drawRect(cell.adjusted(1, 1, -2, -2));
            }
            // Row-major order: row 1, column 0 is image Columns. Cells past the last image stay
            // empty.
            const int index = row * Columns + column;
            // Icons are centred on the assumption that each pixmap is 16x16.
            if (FImages && index < FImages->Images.size())
                canvas.drawPixmap(cell.left() + (CellSize - 16) / 2, cell.top() + (CellSize - 16) / 2,
                                  FImages->Images[index]);
        }
    }
}

void TIconSelector::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint hot = CellAt(e->position().toPoint());
    // Repainting only when the hot cell changes avoids a repaint on every pixel of movement.
    if (hot != FHot) {
        FHot = hot;
        update();
    }
}

void TIconSelector::leaveEvent(QEvent *)
{
    // Leaving the widget clears the highlight.
    FHot = {-1, -1};
    update();
}

void TIconSelector::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // A release in the margin still reaches the callback as (-1, -1); the receiver checks the
    // range.
    const QPoint cell = CellAt(e->position().toPoint());
    if (OnCellClick)
        guarded([&] { OnCellClick(cell.x(), cell.y()); });
}

// ---------------------------------------------------------------------------------------------------------
// TColorPalette

const QList<QColor> &TColorPalette::Colors()
{
    // The list is built on the first call and shared by every palette from then on.
    static const QList<QColor> colors = [] {
        QList<QColor> list;
        // 40 colours, laid out row by row across Columns cells.
        for (const char *name : {"#000000", "#993300", "#333300", "#003300", "#003366", "#000080", "#333399", "#333333",
                                 "#800000", "#FF6600", "#808000", "#008000", "#008080", "#0000FF", "#666699", "#808080",
                                 "#FF0000", "#FF9900", "#99CC00", "#339966", "#33CCCC", "#3366FF", "#800080", "#969696",
                                 "#FF00FF", "#FFCC00", "#FFFF00", "#00FF00", "#00FFFF", "#00CCFF", "#993366", "#C0C0C0",
                                 "#FF99CC", "#FFCC99", "#FFFF99", "#CCFFCC", "#CCFFFF", "#99CCFF", "#CC99FF", "#FFFFFF"})
            list.append(QColor(QString::fromLatin1(name)));
        return list;
    }();
    return colors;
}

TColorPalette::TColorPalette(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFixedSize(sizeHint());
}

QSize TColorPalette::sizeHint() const
{
    // The division rounds up, so a partial last row still gets its height.
    const int rows = int((Colors().size() + Columns - 1) / Columns);
    return {Columns * CellSize + 4, rows * CellSize + 4};
}

QRect TColorPalette::CellRect(int index) const
{
    // Maps a row-major index to its cell, with the same 2-pixel margin as the icon grid.
    return {2 + (index % Columns) * CellSize, 2 + (index / Columns) * CellSize, CellSize, CellSize};
}

int TColorPalette::ColorAt(const QPoint &pos) const
{
    for (int i = 0; i < Colors().size(); ++i)
        if (CellRect(i).contains(pos))
            return i;
    return -1;
}

void TColorPalette::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    canvas.fillRect(rect(), palette().color(QPalette::Window));
    for (int i = 0; i < Colors().size(); ++i) {
        const QRect cell = CellRect(i);
        // The hot outline covers the whole cell; the swatch is inset 3 pixels, so the outline
        // stays visible around it.
        if (i == FHot) {
            canvas.setPen(palette().color(QPalette::Highlight));
            canvas.drawRect(cell.adjusted(0, 0, -1, -1));
        }
        canvas.fillRect(cell.adjusted(3, 3, -3, -3), Colors()[i]);
        canvas.setPen(palette().color(QPalette::Mid));
        canvas.drawRect(cell.adjusted(3, 3, -4, -4));
    }
}

void TColorPalette::mouseMoveEvent(QMouseEvent *e)
{
    const int hot = ColorAt(e->position().toPoint());
    if (hot != FHot) {
        FHot = hot;
        update();
    }
}

void TColorPalette::leaveEvent(QEvent *)
{
    FHot = -1;
    update();
}

void TColorPalette::mouseReleaseEvent(QMouseEvent *e)
{
    const int index = ColorAt(e->position().toPoint());
    // A release outside every swatch gives -1 and is ignored; otherwise the colour is looked up by
    // index.
    if (e->button() == Qt::LeftButton && index >= 0 && OnChange)
        guarded([&] { OnChange(Colors()[index]); });
}

// ---------------------------------------------------------------------------------------------------------
// TIconPaintBox

TIconPaintBox::TIconPaintBox(QWidget *parent) : QWidget(parent) { setFixedSize(16, 16); }

void TIconPaintBox::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    // Without OnPaint nothing is drawn. The frame points OnPaint at boxIconPaint.
    if (OnPaint)
        guarded([&] { OnPaint(canvas); });
}

// ---------------------------------------------------------------------------------------------------------
// TframeEditCategories

TframeEditCategories::TframeEditCategories(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frameEditCategories"));
    auto named = [](auto *widget, const char *name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };

    lstCategories = named(new TCategoryListBox(this), "lstCategories");
    lstCategories->SetShowUnfiled(false);
    lstCategories->setDragEnabled(true);
    lstCategories->setAcceptDrops(true);
    // The view is set up for internal moves so it draws the drop indicator, but the move itself
    // happens in eventFilter.
    lstCategories->setDragDropMode(QAbstractItemView::InternalMove);
    lstCategories->setDefaultDropAction(Qt::MoveAction);
    lstCategories->setDropIndicatorShown(true);
    // Drag and drop events are delivered to the viewport, not the list widget, so the filter sits
    // there.
    lstCategories->viewport()->installEventFilter(this);

    btnAdd = named(new QPushButton(tr("&Add New Category"), this), "btnAdd");
    btnRemove = named(new QPushButton(tr("&Remove Category"), this), "btnRemove");
    btnMoveUp = named(new QPushButton(tr("Move &Up"), this), "btnMoveUp");
    btnMoveDown = named(new QPushButton(tr("Move &Down"), this), "btnMoveDown");
    // The move buttons start disabled; lstCategoriesClick in Initialize sets their real state.
    btnMoveUp->setEnabled(false);
    btnMoveDown->setEnabled(false);

    boxEdit = named(new QGroupBox(tr(" Edit Category "), this), "boxEdit");
    // Kept disabled until a category is selected; lstCategoriesClick turns it on and off.
    boxEdit->setEnabled(false);
    lblTitle = named(new QLabel(tr("Title : "), boxEdit), "lblTitle");
    txtTitle = named(new QLineEdit(boxEdit), "txtTitle");
    txtTitle->setMaxLength(255);
    lblTitle->setBuddy(txtTitle);
    // The filter catches FocusOut so the typed title is written back to the category.
    txtTitle->installEventFilter(this);
    lblIcon = named(new QLabel(tr("Icon : "), boxEdit), "lblIcon");
    pnlIcon = named(new QFrame(boxEdit), "pnlIcon");
    pnlIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlIcon->setLineWidth(1);
    pnlIcon->setFixedSize(18, 18);
    // A 16x16 box at (1,1) inside the 18x18 sunken panel, just inside its 1-pixel frame.
    boxIcon = named(new TIconPaintBox(pnlIcon), "boxIcon");
    boxIcon->move(1, 1);
    // Repaints of the box come back to the frame, which draws the selected category's icon.
    boxIcon->OnPaint = [this](QPainter &canvas) { boxIconPaint(canvas); };
    btnIcon = named(new QPushButton(tr("Change &Icon..."), boxEdit), "btnIcon");
    lblStyle = named(new QLabel(tr("Text Style :"), boxEdit), "lblStyle");
    // Alt+S is the Styles tab where the frame stands in the project options.
    btnStyle = named(new QPushButton(tr("Change S&tyle"), boxEdit), "btnStyle");
    pnlSample = named(new QLabel(tr("Sample Text"), boxEdit), "pnlSample");
    pnlSample->setAutoFillBackground(true);
    pnlSample->setBackgroundRole(QPalette::Base);
    // On a Base background a label draws its text in the Text role unless told otherwise; the sample's
    // colour is set in WindowText, so that is the role it must draw with.
    pnlSample->setForegroundRole(QPalette::WindowText);
    pnlSample->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlSample->setAlignment(Qt::AlignCenter);
    pnlSample->setMinimumWidth(120);

    // The icon menu.
    IconPopup = named(new QMenu(this), "IconPopup");
    // The selector keeps a pointer to IconImages and reads it at paint time, so the images
    // Initialize loads later still show.
    IconSelector = named(new TIconSelector(&IconImages), "IconSelector");
    auto *selectorAction = new QWidgetAction(IconPopup);
    selectorAction->setDefaultWidget(IconSelector);
    IconPopup->addAction(selectorAction);
    IconPopup->addSeparator();
    itmBrowseFiles = IconPopup->addAction(tr("Browse Files..."));
    itmBrowseFiles->setObjectName(QStringLiteral("itmBrowseFiles"));
    IconSelector->OnCellClick = [this](int column, int row) {
        // The menu is closed before the icon is applied; a click on a widget action does not close
        // it by itself.
        IconPopup->close();
        IconSelectorCellClick(column, row);
    };
    connect(itmBrowseFiles, &QAction::triggered, this, guard([this] { itmBrowseFilesClick(); }));

    // The style menu.
    StylePopup = named(new QMenu(this), "StylePopup");
    itmStyleColor = StylePopup->addMenu(tr("&Color"));
    itmStyleColor->setObjectName(QStringLiteral("itmStyleColor"));
    QPixmap swatch(16, 16);
    // The swatch shows the colour that Default Color applies.
    swatch.fill(TColorToQColor(clWindowText));
    itmStyleDefaultColor = itmStyleColor->addAction(QIcon(swatch), tr("&Default Color"));
    itmStyleDefaultColor->setObjectName(QStringLiteral("itmStyleDefaultColor"));
    itmStyleColor->addSeparator();
    ColorPalette = named(new TColorPalette, "ColorPalette");
    itmColorPalette = new QWidgetAction(itmStyleColor);
    itmColorPalette->setObjectName(QStringLiteral("itmColorPalette"));
    itmColorPalette->setDefaultWidget(ColorPalette);
    itmStyleColor->addAction(itmColorPalette);
    itmStyleColor->addSeparator();
    itmMoreColors = itmStyleColor->addAction(tr("&More Colors..."));
    itmMoreColors->setObjectName(QStringLiteral("itmMoreColors"));
    StylePopup->addSeparator();
    // The four style items are tagged 1 to 4 in order.
    int tag = 1;
    for (auto [item, caption, name] : {std::tuple{&itmStyleBold, "&Bold", "itmStyleBold"},
                                       std::tuple{&itmStyleItalic, "&Italic", "itmStyleItalic"},
                                       std::tuple{&itmStyleUnderline, "&Underline", "itmStyleUnderline"},
                                       std::tuple{&itmStyleStrikeout, "&Strikeout", "itmStyleStrikeout"}}) {
        *item = StylePopup->addAction(tr(caption));
        (*item)->setObjectName(QString::fromLatin1(name));
        (*item)->setCheckable(true);
        (*item)->setData(tag++);
        // Every style item goes to itmStyleClick, which rebuilds the whole style from all four
        // check states.
        connect(*item, &QAction::triggered, this, guard([this] { itmStyleClick(); }));
    }
    ColorPalette->OnChange = [this](const QColor &color) {
        // Closing the top menu also takes down the Color submenu that holds the palette.
        StylePopup->close();
        itmColorPaletteChange(color);
    };
    connect(itmStyleDefaultColor, &QAction::triggered, this, guard([this] { itmStyleDefaultColorClick(); }));
    connect(itmMoreColors, &QAction::triggered, this, guard([this] { itmMoreColorsClick(); }));

    ColorDialog = named(new QColorDialog(this), "ColorDialog");
    // The widget dialog is used instead of the platform one.
    ColorDialog->setOption(QColorDialog::DontUseNativeDialog);

    connect(btnAdd, &QPushButton::clicked, this, guard([this] { btnAddClick(); }));
    connect(btnRemove, &QPushButton::clicked, this, guard([this] { btnRemoveClick(); }));
    connect(btnMoveUp, &QPushButton::clicked, this, guard([this] { btnMoveUpClick(); }));
    connect(btnMoveDown, &QPushButton::clicked, this, guard([this] { btnMoveDownClick(); }));
    connect(btnIcon, &QPushButton::clicked, this, guard([this] { btnPopupClick(btnIcon); }));
    connect(btnStyle, &QPushButton::clicked, this, guard([this] { btnPopupClick(btnStyle); }));
    // Both signals lead to lstCategoriesClick, which rebuilds everything from the current
    // selection, so a second call for the same click changes nothing.
    connect(lstCategories, &QListWidget::currentRowChanged, this, guard([this] { lstCategoriesClick(); }));
    // A click on the empty part of the list clears the selection but leaves the current row.
    connect(lstCategories, &QListWidget::itemSelectionChanged, this, guard([this] { lstCategoriesClick(); }));

    // Layout: the list with its buttons at the right, the edit box below.
    auto *edit = new QGridLayout(boxEdit);
    edit->addWidget(lblTitle, 0, 0, Qt::AlignRight);
    edit->addWidget(txtTitle, 0, 1, 1, 3);
    edit->addWidget(lblIcon, 1, 0, Qt::AlignRight);
    edit->addWidget(pnlIcon, 1, 1);
    edit->addWidget(btnIcon, 1, 2, Qt::AlignLeft);
    edit->addWidget(lblStyle, 2, 0, Qt::AlignRight);
    edit->addWidget(btnStyle, 2, 1, 1, 2, Qt::AlignLeft);
    edit->addWidget(pnlSample, 2, 3);
    // Only the sample column stretches, so the sample takes the spare width of the edit box.
    edit->setColumnStretch(3, 1);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {btnAdd, btnRemove})
        buttons->addWidget(button);
    // A gap separates the add/remove pair from the move pair.
    buttons->addSpacing(12);
    for (QPushButton *button : {btnMoveUp, btnMoveDown})
        buttons->addWidget(button);
    buttons->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(lstCategories, 1);
    top->addLayout(buttons);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addWidget(boxEdit);
}

TframeEditCategories::~TframeEditCategories()
{
    // Children losing the focus while they are destroyed must not reach this frame any more.
    txtTitle->removeEventFilter(this);
    // The viewport is a separate object from the list, so its filter is removed on its own.
    lstCategories->viewport()->removeEventFilter(this);
}

void TframeEditCategories::Initialize()
{
    // The list is cleared first, so a second Initialize does not append the icons twice.
    IconImages.Images.clear();
    AddResourceBitmap(IconImages, QStringLiteral("CATEGORYICONS"));
    {
        // With signals blocked, filling the list does not run lstCategoriesClick for each row; one
        // call at the end brings the edit box in line.
        const QSignalBlocker blocker(lstCategories);
        lstCategories->SetDataFile(DataFile);
    }
    // The filter string is built once and reused by each Browse Files dialog.
    dlgOpenIconFilter = PictureFilter();
    lstCategoriesClick();
}

void TframeEditCategories::Finalize()
{
    // Both done and the destructor of the dialog reach here; only the first call does any work.
    if (FFinalized)
        return;
    FFinalized = true;
    // A title still in the edit box is stored first, since no focus-out may have come before the
    // dialog closed.
    txtTitleExit();
    if (!DataFile)
        return;
    // Each row's order number is its row plus one: rows 0, 1, 2 get 1, 2, 3. A row without a
    // category is skipped but still uses up its number.
    inOneTransaction(DataFile->Database(), [this] {
        for (int i = 0; i < lstCategories->count(); ++i)
            if (TWFCategory *category = lstCategories->ItemCategory(i))
                category->SetCatOrder(i + 1);
    });
    // The collection is re-sorted after the numbers are written, so its order in memory matches
    // the list.
    if (DataFile->Categories())
        DataFile->Categories()->SortByOrder();
}

TWFCategory *TframeEditCategories::SelectedCategory() const
{
    // The current item keeps its place when a click on the empty part of the list takes the highlight
    // away; the frame acts only on an item the user sees selected.
    const QListWidgetItem *item = lstCategories->currentItem();
    // Returns null when the current item exists but its highlight has been cleared.
    return item && item->isSelected() ? lstCategories->SelectedCategory() : nullptr;
}

void TframeEditCategories::RepaintList() { lstCategories->viewport()->update(); }

void TframeEditCategories::SetCategoryColor(TColor Color)
{
    // Does nothing without a selection; otherwise it sets both the category's colour and the
    // sample's WindowText, which pnlSample draws with.
    TWFCategory *category = SelectedCategory();
    if (!category)
        return;
    category->SetFontColor(Color);
    QPalette pal = pnlSample->palette();
    pal.setColor(QPalette::WindowText, TColorToQColor(Color));
    pnlSample->setPalette(pal);
    RepaintList();
}

void TframeEditCategories::lstCategoriesClick()
{
    // Copies the selected category into the edit box: title, icon, sample colour and font, and the
    // style check marks the style menu starts from.
    TWFCategory *category = SelectedCategory();
    if (category) {
        boxEdit->setEnabled(true);
        boxIcon->show();
        boxIcon->update();
        txtTitle->setText(category->Title());
        pnlSample->show();
        QPalette pal = pnlSample->palette();
        pal.setColor(QPalette::WindowText, TColorToQColor(category->FontColor()));
        pnlSample->setPalette(pal);
        const TFontStyles style = category->FontStyle();
        pnlSample->setFont(StyledFont(font(), style));
        itmStyleBold->setChecked(style.testFlag(fsBold));
        itmStyleItalic->setChecked(style.testFlag(fsItalic));
        itmStyleUnderline->setChecked(style.testFlag(fsUnderline));
        itmStyleStrikeout->setChecked(style.testFlag(fsStrikeOut));
    } else {
        // Nothing selected: nothing shown, so nothing of a category out of sight can be changed.
        boxEdit->setEnabled(false);
        txtTitle->clear();
        boxIcon->hide();
        pnlSample->hide();
        for (QAction *item : {itmStyleBold, itmStyleItalic, itmStyleUnderline, itmStyleStrikeout})
            item->setChecked(false);
    }
    btnRemove->setEnabled(category != nullptr);
    // An index of -1 disables both move buttons. With 3 rows and row 2 current, Up is enabled and
    // Down is not.
    const int index = category ? lstCategories->currentRow() : -1;
    btnMoveUp->setEnabled(index > 0);
    btnMoveDown->setEnabled(index >= 0 && index < lstCategories->count() - 1);
}

void TframeEditCategories::btnAddClick()
{
    // Without a data file or its category collection there is nothing to add to.
    if (!DataFile || !DataFile->Categories())
        return;
    TWFCategory *category = DataFile->Categories()->Add(tr("New Category"));
    // Add can return null; nothing is listed in that case.
    if (!category)
        return;
    {
        const QSignalBlocker blocker(lstCategories);
        lstCategories->AddCategoryItem(category);
    }
    // Items are added with signals blocked, so the edit box is refreshed once here.
    lstCategoriesClick();
    txtTitle->setFocus(Qt::OtherFocusReason);
    // The title text is selected, so typing replaces the default name at once.
    txtTitle->selectAll();
}

void TframeEditCategories::txtTitleExit()
{
    // Writes the box's text on every exit, changed or not, and only when a category is selected.
    if (TWFCategory *category = SelectedCategory()) {
        category->SetTitle(txtTitle->text());
        RepaintList();
    }
}

void TframeEditCategories::boxIconPaint(QPainter &canvas)
{
    // The background is filled first, so the box shows blank when no category is selected.
    canvas.fillRect(boxIcon->rect(), palette().color(QPalette::Button));
    if (TWFCategory *category = SelectedCategory())
        category->DrawIcon(&canvas, 0, 0);
}

void TframeEditCategories::btnPopupClick(QPushButton *button)
{
    // Any other button gets no menu. The menu opens at the button's bottom-left corner.
    QMenu *menu = button == btnIcon ? IconPopup : button == btnStyle ? StylePopup : nullptr;
    if (menu)
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TframeEditCategories::IconSelectorCellClick(int column, int row)
{
    // Rejects the (-1, -1) that a click in the grid margin produces, and anything outside the
    // grid.
    if (column < 0 || row < 0 || column >= TIconSelector::Columns || row >= TIconSelector::Rows)
        return;
    const int index = row * TIconSelector::Columns + column;
    // An empty cell past the last loaded image sets no icon.
    if (index >= IconImages.Images.size())
        return;
    QImage bitmap(16, 16, QImage::Format_RGB32);
    // The bitmap is filled with solid magenta before the icon is drawn, so transparent pixels of
    // the icon come out magenta.
    bitmap.fill(QColor(255, 0, 255));
    {
        QPainter canvas(&bitmap);
        canvas.drawPixmap(0, 0, IconImages.Images[index]);
    }
    // The icon is set only on a selected category, but the box and list repaint either way.
    if (TWFCategory *category = SelectedCategory())
        category->SetIcon(bitmap);
    boxIcon->update();
    RepaintList();
}

QString TframeEditCategories::PictureFilter()
{
    QStringList masks;
    QStringList kinds;
    std::set<QString> seen;
    // Each extension is lower-cased and listed once: "jpg" and "JPG" give one "*.jpg".
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        const QString ext = QString::fromLatin1(format).toLower();
        if (!seen.insert(ext).second)
            continue;
        masks << QStringLiteral("*.") + ext;
        kinds << QStringLiteral("%1 Files (*.%2)").arg(ext.toUpper(), ext);
    }
    // For png and jpg this gives "All Pictures (*.png *.jpg);;PNG Files (*.png);;JPG Files
    // (*.jpg);;All Files (*)".
    return QStringLiteral("All Pictures (%1);;%2;;All Files (*)").arg(masks.join(QLatin1Char(' ')), kinds.join(QStringLiteral(";;")));
}

QImage TframeEditCategories::LoadIconPicture(const QString &fileName, QString *error)
{
    // Returns a null image on failure and, when error is given, puts the reason there.
    QImageReader reader(fileName);
    // The picture's orientation metadata is applied before scaling.
    reader.setAutoTransform(true);
    // The size is invalid when the header cannot be read; the picture is then decoded at full
    // size.
    const QSize size = reader.size();
    // Decoding straight at a small size keeps a huge photo from being held whole in memory; the
    // thumbnail is then resampled from this with the program's own filter.
    if (size.isValid() && (size.width() > IconReadLimit || size.height() > IconReadLimit))
        reader.setScaledSize(ThumbnailSize(size, IconReadLimit, IconReadLimit));
    const QImage picture = reader.read();
    if (picture.isNull()) {
        if (error)
            *error = reader.errorString();
        return {};
    }
    // Drawn on an opaque bitmap of its own size, as a picture with transparency would show on a form.
    QImage bitmap(picture.size(), QImage::Format_RGB888);
    bitmap.fill(Qt::white);
    {
        QPainter canvas(&bitmap);
        canvas.drawImage(0, 0, picture);
    }
    const std::optional<QImage> thumbnail = MakeThumbnail(bitmap, 16, 16, false);
    // Both an empty result and a null image count as a failure to scale.
    if (!thumbnail || thumbnail->isNull()) {
        if (error)
            *error = QStringLiteral("The picture could not be scaled.");
        return {};
    }
    return *thumbnail;
}

void TframeEditCategories::itmBrowseFilesClick()
{
    const QString fileName = UiPrompts::instance().openFileName(window(), tr("Change Icon"), {}, dlgOpenIconFilter);
    // An empty name means the dialog was cancelled.
    if (fileName.isEmpty())
        return;
    QString error;
    const QImage icon = LoadIconPicture(fileName, &error);
    if (icon.isNull()) {
        // The message names only the file; the error text from LoadIconPicture is not shown.
        UiPrompts::instance().message(window(), QMessageBox::Warning, tr("Change Icon"),
                                      tr("%1 could not be read as a picture.").arg(QFileInfo(fileName).fileName()),
                                      QMessageBox::Ok);
        return;
    }
    // The selection is read again after the modal dialogs; with nothing selected, the loaded icon
    // is not applied.
    if (TWFCategory *category = SelectedCategory())
        category->SetIcon(icon);
    boxIcon->update();
    RepaintList();
}

void TframeEditCategories::itmStyleClick()
{
    // The triggered item has already toggled its check mark, so reading all four gives the new
    // style.
    TWFCategory *category = SelectedCategory();
    if (!category)
        return;
    TFontStyles style;
    style.setFlag(fsBold, itmStyleBold->isChecked());
    style.setFlag(fsItalic, itmStyleItalic->isChecked());
    style.setFlag(fsUnderline, itmStyleUnderline->isChecked());
    style.setFlag(fsStrikeOut, itmStyleStrikeout->isChecked());
    category->SetFontStyle(style);
    // The sample's own font is the base the new style is applied to.
    pnlSample->setFont(StyledFont(pnlSample->font(), style));
    RepaintList();
}

void TframeEditCategories::itmStyleDefaultColorClick() { SetCategoryColor(clWindowText); }

void TframeEditCategories::itmColorPaletteChange(const QColor &color) { SetCategoryColor(QColorToTColor(color)); }

void TframeEditCategories::itmMoreColorsClick()
{
    // The custom colours belong to the whole process in Qt; every showing starts them white.
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, Qt::white);
    if (TWFCategory *category = SelectedCategory())
        ColorDialog->setCurrentColor(TColorToQColor(category->FontColor()));
    // A cancelled dialog leaves the colour as it was.
    if (ColorDialog->exec() == QDialog::Accepted)
        SetCategoryColor(QColorToTColor(ColorDialog->selectedColor()));
}

// Only drags that start in the category list itself are accepted.
bool TframeEditCategories::lstCategoriesDragOver(const QObject *source) const { return source == lstCategories; }

void TframeEditCategories::MoveSelected(int to)
{
    const int from = lstCategories->currentRow();
    // Invalid positions do nothing. Dropping an item on itself still refreshes the buttons.
    if (from < 0 || to < 0 || to >= lstCategories->count())
        return;
    {
        const QSignalBlocker blocker(lstCategories);
        if (from != to) {
            // Taking row 3 out shifts the rows below it up, and inserting at 1 pushes the others
            // down, so the item ends at exactly row 1.
            QListWidgetItem *item = lstCategories->takeItem(from);
            lstCategories->insertItem(to, item);
        }
        // The moved item stays current, and lstCategoriesClick then enables the move buttons for
        // its new row.
        lstCategories->setCurrentRow(to);
    }
    lstCategoriesClick();
}

void TframeEditCategories::lstCategoriesDragDrop(const QPoint &pos)
{
    if (lstCategories->count() == 0)
        return;
    const QModelIndex target = lstCategories->indexAt(pos);
    // A drop below the last item moves the selection to the end.
    MoveSelected(target.isValid() ? target.row() : lstCategories->count() - 1);
}

void TframeEditCategories::btnMoveUpClick()
{
    const int index = lstCategories->currentRow();
    if (index > 0)
        MoveSelected(index - 1);
    // Focus goes back to the list, so the keyboard acts on the moved item.
    lstCategories->setFocus(Qt::OtherFocusReason);
}

void TframeEditCategories::btnMoveDownClick()
{
    const int index = lstCategories->currentRow();
    if (index >= 0 && index < lstCategories->count() - 1)
        MoveSelected(index + 1);
    lstCategories->setFocus(Qt::OtherFocusReason);
}

void TframeEditCategories::btnRemoveClick()
{
    TWFCategory *category = SelectedCategory();
    if (!category || !DataFile)
        return;

    // Every topic of the category, shown or hidden by the view, in list order.
    std::vector<TWFTopic *> topics;
    // The topic list is walked for the topics, so rows filtered out of the view are included.
    if (TopicList) {
        TopicList->VisitRows([&](TWFTopic *topic) {
            if (topic && topic->Category() == category)
                topics.push_back(topic);
            return true;
        });
    } else if (TWFTopics *all = DataFile->Topics()) {
        for (int i = 0; i < all->Count(); ++i)
            if (all->GetTopic(i)->Category() == category)
                topics.push_back(all->GetTopic(i));
    }

    // A category with no topics is removed without asking.
    if (!topics.empty()) {
        TfrmRemoveCategory dialog(window());
        dialog.cbxCategory->SetDataFile(DataFile);
        // The category being removed is taken out of the choices, so it cannot be picked as the
        // target.
        dialog.cbxCategory->RemoveCategoryItem(category);
        // The number first, so that a title holding "[X]" is shown as it stands.
        dialog.lblPrompt->setText(dialog.lblPrompt->text()
                                      .replace(QStringLiteral("[X]"), QString::number(topics.size()))
                                      .replace(QStringLiteral("[C]"), category->Title()));
        if (dialog.exec() != QDialog::Accepted)
            return;
        const bool remove = dialog.radDelete->isChecked();
        TWFCategory *target = dialog.radCategory->isChecked() ? dialog.cbxCategory->SelectedCategory() : nullptr;
        // A target equal to the category is treated as no target, and topics moved to it get a
        // null category.
        if (target == category)
            target = nullptr;

        TWaitCursor wait;
        int failed = 0;
        // BeginBatch is paired with EndBatch on both the normal and the exception path.
        if (TopicList)
            TopicList->BeginBatch();
        try {
            inOneTransaction(DataFile->Database(), [&] {
                // MarkDeleted adds to failed the topics it could not delete.
                if (remove)
                    DataFile->Topics()->MarkDeleted(topics, false, failed);
                else
                    for (TWFTopic *topic : topics)
                        topic->SetCategory(target);
            });
            // The rows are deleted and the topics freed only after the transaction has committed.
            if (remove) {
                // The rows go before the store frees their topics, whatever the outcome; both in one
                // pass however many there are.
                if (TopicList)
                    TopicList->DeleteTopicRows(topics);
                DataFile->Topics()->Free(topics);
            }
        } catch (...) {
            if (TopicList)
                TopicList->EndBatch();
            throw;
        }
        if (TopicList)
            TopicList->EndBatch();
        if (failed > 0)
            UiPrompts::instance().message(window(), QMessageBox::Warning, tr("Remove Category"),
                                          tr("%1 of the topics could not be deleted from the project.").arg(failed),
                                          QMessageBox::Ok);
    }

    // No view held in memory may keep the category once it is freed.
    if (TopicList)
        TopicList->RemoveCategoryFromViews(category);
    {
        const QSignalBlocker blocker(lstCategories);
        lstCategories->RemoveCategoryItem(category);
    }
    // The category is deleted after its list item has been removed, whether or not the store
    // succeeds.
    const bool deleted = DataFile->Categories()->Delete(category, DataFile->Topics());
    {
        const QSignalBlocker blocker(lstCategories);
        // The selection is cleared, so the edit box is disabled and no freed category can be
        // reached through it.
        lstCategories->setCurrentRow(-1);
        lstCategories->clearSelection();
    }
    lstCategoriesClick();
    // A failed deletion is reported only after the list and edit box have been updated.
    if (!deleted)
        UiPrompts::instance().message(window(), QMessageBox::Warning, tr("Remove Category"),
                                      tr("The category could not be removed from the project file."), QMessageBox::Ok);
}

bool TframeEditCategories::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtTitle && event->type() == QEvent::FocusOut) {
        // The event is not consumed; the line edit still handles its own focus loss.
        guarded([this] { txtTitleExit(); });
    } else if (watched == lstCategories->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Both drag-enter and drag-move events derive from QDropEvent, so the cast holds for
            // either case.
            auto *drag = static_cast<QDropEvent *>(event);
            if (lstCategoriesDragOver(drag->source())) {
                drag->acceptProposedAction();
                if (event->type() == QEvent::DragMove)
                    return false; // the view draws its drop indicator
            } else {
                drag->ignore();
            }
            // A drag-enter is consumed here whether it is accepted or refused; a refused drag is
            // ignored.
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (lstCategoriesDragOver(drop->source())) {
                const QPoint pos = drop->position().toPoint();
                guarded([this, pos] { lstCategoriesDragDrop(pos); });
                // The move is done here; the view must not move or delete anything itself.
                drop->setDropAction(Qt::IgnoreAction);
                drop->accept();
            } else {
                drop->ignore();
            }
            return true;
        }
        default:
            break;
        }
    }
    // Any other event, including events of other objects, goes on to the base filter.
    return QWidget::eventFilter(watched, event);
}
