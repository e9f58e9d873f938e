/*
 * Translates the stored colour and font-style codes to and from Qt, cuts a transparent colour out
 * of category icons by their corners, and keeps category objects in step with the Categories
 * table. Each setter writes its column before changing memory, so a failed write leaves the object
 * matching its row. TWFCategories loads rows in ID order, sorts them for display, adds a row with
 * the default icon and deletes a row together with its topics' references, in the table and in
 * memory.
 */
#include "store/Categories.h"

#include "store/TextCompare.h"
#include "store/Topics.h"
#include "store/Views.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <array>
#include <climits>

namespace {

// The palette role that stands in for a Windows system colour index.
QPalette::ColorRole systemColorRole(int index)
{
    // Only the listed indexes have a role of their own; any other index, such as the 8 in
    // clWindowText, falls to the default and reads as Text.
    switch (index) {
    case 1:  // desktop
    case 4:  // menu
        return QPalette::Window;
    case 5:  // window background
        return QPalette::Base;
    case 13:
        return QPalette::Highlight;
    case 14:
        return QPalette::HighlightedText;
    case 15:
        return QPalette::Button;
    case 16:
        return QPalette::Dark;
    case 17:
        return QPalette::PlaceholderText;
    case 18:
        return QPalette::ButtonText;
    case 20:
        return QPalette::Light;
    case 21:
        return QPalette::Shadow;
    case 22:
        return QPalette::Midlight;
    case 23:
        return QPalette::ToolTipText;
    case 24:
        return QPalette::ToolTipBase;
    case 26:
        return QPalette::Link;
    default: // window text, menu text and everything else
        return QPalette::Text;
    }
}

// Encodes an icon as BMP bytes in memory for the Icon column; a null image or a failed encode
// gives an empty array.
QByteArray iconToBmp(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Icons without an alpha channel are written with 24 bits a pixel, as icons always were.
    const QImage out = image.hasAlphaChannel() ? image : image.convertToFormat(QImage::Format_RGB888);
    if (!out.save(&buffer, "BMP"))
        return {};
    return bytes;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

QColor TColorToQColor(TColor color)
{
    // The high byte marks the kind: exactly 0x80 means a system colour index in the low byte. For
    // any other value the high byte is ignored and the low three bytes are red, green and blue, so
    // 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
    const uint32_t value = uint32_t(color);
    if ((value & 0xFF000000u) == 0x80000000u) {
        const QPalette::ColorRole role = systemColorRole(int(value & 0xFFu));
        // Without a QGuiApplication there is no palette: the background roles read white and every
        // other role black, so clWindowText reads black.
        if (qGuiApp)
            return QGuiApplication::palette().color(role);
        return role == QPalette::Base || role == QPalette::Window ? QColor(Qt::white) : QColor(Qt::black);
    }
    return QColor(int(value & 0xFFu), int((value >> 8) & 0xFFu), int((value >> 16) & 0xFFu));
}

TColor QColorToTColor(const QColor &color)
{
    // toRgb lets colours given in other specs be packed too; the result is 0x00BBGGRR, so
    // QColor(255, 128, 0) gives 0x000080FF.
    const QColor rgb = color.toRgb();
    return TColor(uint32_t(rgb.red()) | (uint32_t(rgb.green()) << 8) | (uint32_t(rgb.blue()) << 16));
}

TColor SystemWindowTextColor()
{
    // Passes clWindowText through the palette and back, turning the system index into the colour
    // it shows now; each new category takes this as its font colour.
    return QColorToTColor(TColorToQColor(clWindowText));
}

int FontStyleToCode(TFontStyles style)
{
    return (style.testFlag(fsBold) ? 1000 : 0) + (style.testFlag(fsItalic) ? 100 : 0)
        + (style.testFlag(fsUnderline) ? 10 : 0) + (style.testFlag(fsStrikeOut) ? 1 : 0);
}

TFontStyles CodeToFontStyle(int64_t code)
{
    TFontStyles style;
    // Each digit is tested on its own and only a 1 counts: 1100 gives bold and italic, 2000 gives
    // nothing, and a negative code gives nothing because its digits come out negative.
    if ((code / 1000) % 10 == 1)
        style |= fsBold;
    if ((code / 100) % 10 == 1)
        style |= fsItalic;
    if ((code / 10) % 10 == 1)
        style |= fsUnderline;
    if (code % 10 == 1)
        style |= fsStrikeOut;
    return style;
}

std::optional<QRgb> SetTransparentFromCorners(QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    // A 1 x 1 image reads the same pixel four times, so its corners always agree and that pixel
    // becomes transparent.
    const std::array<QRgb, 4> corners = {image.pixel(0, 0), image.pixel(right, 0), image.pixel(0, bottom),
                                         image.pixel(right, bottom)};
    // Trace: corners A, A, B, A count 2, 2, 0, 2, so the top-left A wins with 2; corners A, B, A,
    // B count 1 each and the top-left A wins the tie; four different corners leave best at 0.
    int winner = 0;
    int best = 0;
    for (int i = 0; i < 4; ++i) {
        int count = 0;
        for (int j = 0; j < 4; ++j)
            if (j != i && corners[size_t(j)] == corners[size_t(i)])
                ++count;
        if (count > best) { // strictly greater: the earlier corner keeps a tie
            best = count;
            winner = i;
        }
    }
    if (best == 0)
        return std::nullopt;
    const QRgb colour = corners[size_t(winner)];
    // Conversion gives the image an alpha channel to clear; the match below compares whole ARGB
    // values, so a pixel with the same RGB but a different alpha is left as it is.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == colour)
                line[x] = colour & RGB_MASK; // same colour, alpha 0
    }
    return colour;
}

QImage DefaultCategoryIcon()
{
    // A plain folder on a magenta ground; the ground fills all four corners and so becomes transparent.
    static const QImage icon = [] {
        // Built once on first use; every call returns the same shared image with the same
        // cacheKey, so SetIcon ignores it when a category already holds it.
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(QColor(255, 0, 255));
        QPainter p(&image);
        const QColor edge(128, 96, 0);
        p.fillRect(1, 2, 6, 3, edge);
        p.fillRect(2, 3, 4, 2, QColor(240, 200, 80));
        p.fillRect(1, 4, 14, 10, edge);
        p.fillRect(2, 5, 12, 8, QColor(248, 216, 96));
        p.end();
        // RGB888 has no alpha channel, so iconToBmp stores the default icon at 24 bits a pixel.
        return image.convertToFormat(QImage::Format_RGB888);
    }();
    return icon;
}

// ---------------------------------------------------------------------------------------------------

TWFCategory::TWFCategory(TWFDatabase *database)
    : TWFDatabaseItem(database)
    , FFontColor(SystemWindowTextColor())
{
}

TWFCategory::~TWFCategory()
{
    TWFCategoryRefs::DropEverywhere(this);
}

void TWFCategory::DrawIcon(QPainter *painter, int x, int y) const
{
    // A null painter or a null icon draws nothing; a 12 x 12 icon lands (16 - 12) / 2 = 2 pixels
    // in from x and y.
    if (!painter || FIcon.isNull())
        return;
    // Integer division truncates toward zero, so an icon wider than the cell starts left of x.
    painter->drawImage(QPoint(x + (16 - FIcon.width()) / 2, y + (16 - FIcon.height()) / 2), FIcon);
}

void TWFCategory::SetTitle(const QString &value)
{
    // An equal value issues no statement; the same holds for each setter below.
    if (value == FTitle)
        return;
    // Written first: when the row cannot be written, memory keeps the value the row still has.
    WriteRow(QStringLiteral("UPDATE Categories SET Title=? WHERE ID=?"), {TWFDatabase::TextValue(value, 255), ID});
    FTitle = value;
}

void TWFCategory::SetFontColor(TColor value)
{
    if (value == FFontColor)
        return;
    // Written first: when the row cannot be written, memory keeps the value the row still has.
    WriteRow(QStringLiteral("UPDATE Categories SET FontColor=? WHERE ID=?"), {value, ID});
    FFontColor = value;
}

void TWFCategory::SetFontStyle(TFontStyles value)
{
    if (value == FFontStyle)
        return;
    // Written first: when the row cannot be written, memory keeps the value the row still has.
    WriteRow(QStringLiteral("UPDATE Categories SET FontStyle=? WHERE ID=?"), {FontStyleToCode(value), ID});
    FFontStyle = value;
}

void TWFCategory::SetCatOrder(int32_t value)
{
    if (value == FCatOrder)
        return;
    // Written first: when the row cannot be written, memory keeps the value the row still has.
    WriteRow(QStringLiteral("UPDATE Categories SET CatOrder=? WHERE ID=?"), {value, ID});
    FCatOrder = value;
}

void TWFCategory::assignIcon(const QImage &bitmap)
{
    FIconBitmap = bitmap;
    FIcon = bitmap;
    FTransparentColor = SetTransparentFromCorners(FIcon);
}

void TWFCategory::SetIcon(const QImage &bitmap)
{
    // Cache keys, not pixels, are compared: passing back the held bitmap, the drawn icon or the
    // same shared image is a no-op, while an equal picture in another QImage is written again.
    if (bitmap.cacheKey() == FIconBitmap.cacheKey() || bitmap.cacheKey() == FIcon.cacheKey())
        return;
    if (Database) // the picture is encoded only for a row that is stored
        WriteRow(QStringLiteral("UPDATE Categories SET Icon=? WHERE ID=?"), {iconToBmp(bitmap), ID});
    // The raw bitmap is kept for storing and a copy gets the corner transparency; when no corners
    // agree the two still share one image.
    assignIcon(bitmap);
}

// ---------------------------------------------------------------------------------------------------

TWFCategories::TWFCategories(TWFDatabase *database, TWFTopics *topics)
    : TWFDatabaseItems(database)
    , FTopics(topics)
{
}

bool TWFCategories::CreateTable()
{
    return FDatabase
        && FDatabase->Execute(QStringLiteral("CREATE TABLE Categories (ID INTEGER PRIMARY KEY AUTOINCREMENT, Title TEXT, "
                                             "FontColor INTEGER, FontStyle INTEGER, CatOrder INTEGER, Icon BLOB )"));
}

bool TWFCategories::Load()
{
    TWFDatabaseItems::Load();
    if (!FDatabase)
        return false;
    auto query = FDatabase->OpenQuery(
        QStringLiteral("SELECT ID, Title, FontColor, FontStyle, CatOrder, Icon FROM Categories ORDER BY ID"));
    // Each row is built by filling the fields directly, so no setter runs and nothing is written
    // while loading.
    for (; !query->Eof(); query->Next()) {
        auto category = std::make_unique<TWFCategory>(FDatabase);
        category->ID = query->AsInt64(0);
        category->FTitle = query->AsString(1);
        category->FFontColor = TColor(uint32_t(query->AsInt64(2))); // NULL reads 0: black
        category->FFontStyle = CodeToFontStyle(query->AsInt64(3));
        // Stored values beyond 32 bits are clamped, so 5000000000 reads as INT32_MAX.
        category->FCatOrder = int32_t(std::clamp<int64_t>(query->AsInt64(4), INT32_MIN, INT32_MAX));
        QImage icon;
        const QByteArray bmp = query->AsBlob(5);
        if (!bmp.isEmpty() && !icon.loadFromData(bmp, "BMP"))
            icon = QImage(); // a damaged icon shows as none rather than failing the project
        // An empty or damaged Icon column leaves a null icon with no transparent colour.
        category->assignIcon(icon);
        TWFDatabaseItems::Add(category.release());
    }
    return true;
}

int TWFCategories::CompareCategories(const TWFCategory *a, const TWFCategory *b)
{
    // 0 sorts after every set value; a CatOrder of INT32_MAX ties with it and both fall back to
    // the title. Orders 0, 3 and -1 sort as -1, 3, 0.
    const auto position = [](int32_t order) { return order == 0 ? INT32_MAX : order; };
    const int32_t pa = position(a->CatOrder());
    const int32_t pb = position(b->CatOrder());
    if (pa != pb)
        return pa < pb ? -1 : 1;
    return CompareText(a->Title(), b->Title());
}

void TWFCategories::SortByOrder()
{
    // The comparator takes the base type; every item in this list is a TWFCategory, which the
    // casts rely on.
    Sort([](const TWFDatabaseItem *a, const TWFDatabaseItem *b) {
        return CompareCategories(static_cast<const TWFCategory *>(a), static_cast<const TWFCategory *>(b));
    });
}

TWFCategory *TWFCategories::Add(const QString &title)
{
    if (!FDatabase)
        return nullptr;
    // Only Title is inserted; the other columns stay NULL until a setter writes them.
    if (!FDatabase->Execute(QStringLiteral("INSERT INTO Categories (Title) VALUES (?)"),
                            {TWFDatabase::TextValue(title, 255)}))
        return nullptr;
    const int64_t id = FDatabase->LastInsertID();
    // A non-positive ID leaves no row to address, so no object is made.
    if (id <= 0)
        return nullptr;
    auto category = std::make_unique<TWFCategory>(FDatabase);
    category->ID = id;
    category->FTitle = title;
    TWFCategory *result = category.get();
    // The category is listed before SetIcon runs, so when writing the icon raises, the category
    // stays in the list without an icon.
    TWFDatabaseItems::Add(category.release());
    result->SetIcon(DefaultCategoryIcon());
    return result;
}

bool TWFCategories::Delete(TWFCategory *category, TWFTopics *topics)
{
    if (!category)
        return false;
    bool ok = false;
    if (FDatabase) {
        // The UPDATE runs only when the DELETE succeeded, so a failed DELETE leaves the topics'
        // Category column untouched.
        ok = FDatabase->Execute(QStringLiteral("DELETE FROM Categories WHERE ID=?"), {category->ID})
            && FDatabase->Execute(QStringLiteral("UPDATE Topics SET Category=0 WHERE Category=?"), {category->ID});
    }
    // Whatever the statements did, the object is freed below: no topic may keep pointing at it.
    if (TWFTopics *owners = topics ? topics : FTopics)
        owners->ClearCategory(category);
    Remove(category);
    return ok;
}
