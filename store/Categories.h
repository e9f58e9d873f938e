#pragma once
// The categories topics are filed under: a title, a 16 x 16 icon, the colour and font style of their
// topics' rows and a display position. Changes are written to the Categories table at once.

#include "store/Database.h"

#include <QColor>
#include <QFlags>
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>

class QPainter;
class TWFTopics;

// ---------------------------------------------------------------------------------------------------
// Windows colour values as stored in project files: 0x00BBGGRR, or 0x800000nn for system colour nn,
// which maps onto the application palette.
using TColor = int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWindowText = TColor(0x80000008);

QColor TColorToQColor(TColor color);
TColor QColorToTColor(const QColor &color); // alpha is dropped
TColor SystemWindowTextColor();             // the palette's window text as a plain 0x00BBGGRR value

// Font style of a category's topic rows, stored as a decimal digit code: thousands bold, hundreds
// italic, tens underline, units strikeout (bold and underline = 1010).
enum TFontStyle : uint8_t {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

int FontStyleToCode(TFontStyles style);
// A digit sets its style only when it is exactly 1; every other value sets nothing.
TFontStyles CodeToFontStyle(int64_t code);

// ---------------------------------------------------------------------------------------------------
// Makes the colour shared by most of an icon's corners transparent. Corners are read top left, top
// right, bottom left, bottom right; each counts how many of the other three share its colour; the
// highest count wins, the earlier corner on a tie. When no two corners agree the image is unchanged and
// nullopt is returned; otherwise the image becomes ARGB32 with every pixel of the winning colour fully
// transparent, and that colour is returned. A null image is left alone.
std::optional<QRgb> SetTransparentFromCorners(QImage &image);

// The icon every new category starts with: 16 x 16, 24 bits a pixel.
QImage DefaultCategoryIcon();

// ---------------------------------------------------------------------------------------------------
class TWFCategory : public TWFDatabaseItem {
public:
    explicit TWFCategory(TWFDatabase *database = nullptr);
    // Takes the category out of every view's filter, so no view is left pointing at it.
    ~TWFCategory() override;

    const QString &Title() const { return FTitle; }
    // The icon as drawn: the transparent colour is cut out through the alpha channel.
    const QImage &Icon() const { return FIcon; }
    // The icon's own pixels, as stored in the file.
    const QImage &IconBitmap() const { return FIconBitmap; }
    std::optional<QRgb> TransparentColor() const { return FTransparentColor; }
    TColor FontColor() const { return FFontColor; }
    TFontStyles FontStyle() const { return FFontStyle; }
    int32_t CatOrder() const { return FCatOrder; }

    // Draws the icon centred in the 16 x 16 cell whose top-left corner is x, y.
    void DrawIcon(QPainter *painter, int x, int y) const;

    // Setters change, when the value differs, the row (when attached to a database) and then memory. A
    // failed write raises EWFDatabaseError and memory keeps the old value.
    void SetTitle(const QString &value);
    void SetFontColor(TColor value);
    void SetFontStyle(TFontStyles value);
    void SetCatOrder(int32_t value);
    // Takes a copy of bitmap as the icon, applies the corner transparency and stores it as BMP.
    // Nothing happens when bitmap is the icon already held.
    void SetIcon(const QImage &bitmap);

private:
    friend class TWFCategories;
    void assignIcon(const QImage &bitmap);

    QString FTitle;
    QImage FIconBitmap;
    QImage FIcon;
    std::optional<QRgb> FTransparentColor;
    TColor FFontColor;
    TFontStyles FFontStyle;
    int32_t FCatOrder = 0;
};

// The categories of a project, loaded in ID order; callers sort them for display with SortByOrder.
class TWFCategories : public TWFDatabaseItems {
public:
    explicit TWFCategories(TWFDatabase *database, TWFTopics *topics = nullptr);

    // The topics whose in-memory categories Delete clears.
    TWFTopics *Topics() const { return FTopics; }
    void SetTopics(TWFTopics *topics) { FTopics = topics; }

    bool CreateTable() override;
    // Reads every category; false without a database. Throws EWFDatabaseError when the query fails.
    bool Load() override;

    TWFCategory *GetCategory(int index) const { return static_cast<TWFCategory *>(GetItem(index)); }
    TWFCategory *FindByID(qint64 id) { return static_cast<TWFCategory *>(TWFDatabaseItems::FindByID(id)); }

    // Display order: CatOrder ascending with 0 (no position) after every other value, then the titles
    // with the letters A-Z compared without case.
    static int CompareCategories(const TWFCategory *a, const TWFCategory *b);
    void SortByOrder();

    // Inserts a row with the default icon and returns the category, or null when no row was stored.
    TWFCategory *Add(const QString &title);
    // Deletes the row and unfiles its topics, in the table and in memory (those of topics, else of
    // the list given to SetTopics). The object is removed and freed in every case, and freeing it takes
    // it out of every view's filter (TWFCategoryRefs); false for null or when a statement failed.
    bool Delete(TWFCategory *category, TWFTopics *topics = nullptr);

private:
    TWFTopics *FTopics;
};
