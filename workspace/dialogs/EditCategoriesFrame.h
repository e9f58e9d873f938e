#pragma once
// The project's categories in one frame: add, rename, re-order and remove them, and give each an icon
// (from the built-in palette or a picture file), a text colour and a font style. Used alone in the
// "Edit Categories" dialog and on the categories tab of the project options.
//
// Every change except the order is written to the project at once; the order is written by Finalize,
// which the hosting dialog runs however it closes. Removing a category that topics use asks what becomes
// of them and changes them through the main window's topic list (TTopicListOps), so no row or view is
// left pointing at a freed topic or category.

#include "store/Categories.h"
#include "workspace/app/Resample.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QColorDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QFrame;
class QWidgetAction;
class TCategoryListBox;
class TTopicListOps;
class TWFDataFile;

// The icon palette of the icon menu: 6 columns × 5 rows of the first 30 built-in icons.
class TIconSelector : public QWidget
{
    Q_OBJECT
public:
    explicit TIconSelector(const TImageList *images, QWidget *parent = nullptr);

    static constexpr int Columns = 6;
    static constexpr int Rows = 5;
    static constexpr int CellSize = 24;
    // The cell under pos as (column, row); (-1, -1) outside every cell.
    QPoint CellAt(const QPoint &pos) const;
    QRect CellRect(int column, int row) const;

    std::function<void(int column, int row)> OnCellClick;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    const TImageList *FImages;
    QPoint FHot{-1, -1};
};

// The colour palette of the colour menu: a grid of common colours.
class TColorPalette : public QWidget
{
    Q_OBJECT
public:
    explicit TColorPalette(QWidget *parent = nullptr);

    static constexpr int Columns = 8;
    static constexpr int CellSize = 18;
    static const QList<QColor> &Colors();
    // The index of the colour under pos, or -1.
    int ColorAt(const QPoint &pos) const;
    QRect CellRect(int index) const;

    std::function<void(const QColor &color)> OnChange;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    int FHot = -1;
};

// The 16 × 16 box that shows the selected category's icon.
class TIconPaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit TIconPaintBox(QWidget *parent = nullptr);
    std::function<void(QPainter &canvas)> OnPaint;

protected:
    void paintEvent(QPaintEvent *e) override;
};

class TframeEditCategories : public QWidget
{
    Q_OBJECT
public:
    explicit TframeEditCategories(QWidget *parent = nullptr);
    ~TframeEditCategories() override;

    // The project and the main window's topic list the frame works on; set before Initialize. Without a
    // list, removal looks at the project's topics directly.
    TWFDataFile *DataFile = nullptr;
    TTopicListOps *TopicList = nullptr;

    TCategoryListBox *lstCategories;
    QPushButton *btnAdd;
    QPushButton *btnRemove;
    QPushButton *btnMoveUp;
    QPushButton *btnMoveDown;
    QGroupBox *boxEdit;
    QLabel *lblTitle;
    QLineEdit *txtTitle;
    QLabel *lblIcon;
    QFrame *pnlIcon;
    TIconPaintBox *boxIcon;
    QPushButton *btnIcon;
    QLabel *lblStyle;
    QPushButton *btnStyle;
    QLabel *pnlSample;

    TImageList IconImages;
    QMenu *IconPopup;
    TIconSelector *IconSelector;
    QAction *itmBrowseFiles;
    QMenu *StylePopup;
    QMenu *itmStyleColor;
    QAction *itmStyleDefaultColor;
    QWidgetAction *itmColorPalette;
    TColorPalette *ColorPalette;
    QAction *itmMoreColors;
    QAction *itmStyleBold;
    QAction *itmStyleItalic;
    QAction *itmStyleUnderline;
    QAction *itmStyleStrikeout;
    QColorDialog *ColorDialog;
    // The filter of the "Change Icon" open dialog.
    QString dlgOpenIconFilter;

    // Pictures chosen as icons are read no larger than this on either side.
    static constexpr int IconReadLimit = 128;

    void Initialize();
    // Stores a title still being typed, then numbers the categories 1..n in list order (only changed
    // numbers are written), in one transaction. Runs once; later calls do nothing.
    void Finalize();
    void SetCategoryColor(TColor Color);

    void lstCategoriesClick();
    void btnAddClick();
    void btnRemoveClick();
    void txtTitleExit();
    void boxIconPaint(QPainter &canvas);
    void btnPopupClick(QPushButton *button);
    void IconSelectorCellClick(int column, int row);
    void itmBrowseFilesClick();
    void itmStyleClick();
    void itmStyleDefaultColorClick();
    void itmColorPaletteChange(const QColor &color);
    void itmMoreColorsClick();
    // Whether a drag from source may drop on the list: only the list's own items move.
    bool lstCategoriesDragOver(const QObject *source) const;
    // Moves the selected item to the item at pos (viewport coordinates); below the last item = the end.
    void lstCategoriesDragDrop(const QPoint &pos);
    void btnMoveUpClick();
    void btnMoveDownClick();

    // Reads a picture file as a 16 × 16 icon keeping its aspect; a null image when it cannot be read or
    // scaled. Large pictures are decoded at a reduced size, so a huge photo costs little memory.
    static QImage LoadIconPicture(const QString &fileName, QString *error = nullptr);
    // The open dialog's filter over every picture type the program reads.
    static QString PictureFilter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TWFCategory *SelectedCategory() const;
    void MoveSelected(int to);
    void RepaintList();
    bool FFinalized = false;
};
