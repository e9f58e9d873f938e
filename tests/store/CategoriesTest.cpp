/*
 * Tests for the category store. A fixture opens a fresh project file in a temporary folder and
 * creates the Categories and Topics tables. The tests then add, edit, reload, sort, draw and
 * delete categories, checking both the objects in memory and the rows read back with raw SQL.
 * Helpers with no database are tested on their own: the decimal font-style code, the 0x00BBGGRR
 * colour conversions, category ordering, and the corner rule that picks an icon's transparent
 * colour.
 */
#include "store/Categories.h"
#include "store/Topics.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CategoryProject : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(db.CreateNew(dir.filePath("Story.wfst")));
        ASSERT_TRUE(categories.CreateTable());
        ASSERT_TRUE(topics.CreateTable());
    }
    // Returns the first column of the query's current row as text. An SQL NULL comes back as the
    // word NULL, so a test can tell a missing value from stored text.
    QString text(const QString &sql, const TWFParams &params = {})
    {
        auto q = db.OpenQuery(sql, params);
        return q->IsNull(0) ? QStringLiteral("NULL") : q->AsString(0);
    }

    // Declared before db, so the folder is built first and removed only after the database inside
    // it is destroyed.
    QTemporaryDir dir;
    TWFDatabase db;
    // Each list holds a pointer to the other, which is what lets deleting a category unfile its
    // topics in the last test. Members are built in declaration order, so categories receives the
    // address of topics before topics is constructed.
    TWFCategories categories{&db, &topics};
    TWFTopics topics{&db, &categories};
};

TEST_F(CategoryProject, AddStoresTitleAndDefaultIcon)
{
    TWFCategory *c = categories.Add("Holidays");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(text("SELECT Title FROM Categories WHERE ID=?", {c->ID}), "Holidays");
    // A new row leaves these three columns NULL; the getters supply the defaults checked further
    // down.
    for (const char *column : {"FontColor", "FontStyle", "CatOrder"})
        EXPECT_EQ(text(QString("SELECT %1 FROM Categories WHERE ID=?").arg(column), {c->ID}), "NULL") << column;
    // The icon column holds a BMP file, so its blob must start with the "BM" signature.
    const QByteArray bmp = db.OpenQuery("SELECT Icon FROM Categories WHERE ID=?", {c->ID})->AsBlob(0);
    ASSERT_TRUE(bmp.startsWith("BM"));
    const QImage stored = QImage::fromData(bmp, "BMP");
    EXPECT_EQ(stored.size(), QSize(16, 16));
    // Byte 28 of a BMP file is the bits-per-pixel field of its info header.
    EXPECT_EQ(uint8_t(bmp[28]), 24) << "24 bits a pixel";
    EXPECT_EQ(c->Icon().size(), QSize(16, 16));
    // The default icon gets a transparent colour from its corners. Its corner pixel comes back
    // fully transparent and its centre opaque.
    ASSERT_TRUE(c->TransparentColor().has_value());
    EXPECT_EQ(qAlpha(c->Icon().pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(c->Icon().pixel(8, 8)), 255);
    // A NULL font colour reads as the system window-text colour, not as black.
    EXPECT_EQ(c->FontColor(), SystemWindowTextColor());
    EXPECT_EQ(c->FontStyle(), TFontStyles());

    // A list with no database refuses to add.
    TWFCategories detached(nullptr);
    EXPECT_EQ(detached.Add("x"), nullptr);
}

TEST_F(CategoryProject, SettersWriteThroughAndLoadReadsBack)
{
    TWFCategory *c = categories.Add("Work");
    c->SetTitle("Work: 'early' years");
    // Red in 0x00BBGGRR is 0x0000FF.
    c->SetFontColor(0x0000FF); // red as 0x00BBGGRR
    c->SetFontStyle(fsBold | fsUnderline);
    c->SetCatOrder(3);
    QImage icon(12, 10, QImage::Format_RGB888);
    icon.fill(Qt::green);
    icon.setPixel(5, 5, qRgb(0, 0, 255));
    c->SetIcon(icon);

    auto q = db.OpenQuery("SELECT Title, FontColor, FontStyle, CatOrder FROM Categories WHERE ID=?", {c->ID});
    EXPECT_EQ(q->AsString(0), "Work: 'early' years");
    EXPECT_EQ(q->AsInt64(1), 255);
    // The style is stored as decimal digits for bold, italic, underline and strike-out in that
    // order. Bold with underline is therefore 1, 0, 1, 0, giving 1010.
    EXPECT_EQ(q->AsInt64(2), 1010);
    EXPECT_EQ(q->AsInt64(3), 3);
    q.reset();

    // A second list with no topics link reads the same rows back from the file.
    TWFCategories loaded(&db);
    ASSERT_TRUE(loaded.Load());
    ASSERT_EQ(loaded.Count(), 1);
    const TWFCategory *l = loaded.GetCategory(0);
    EXPECT_EQ(l->Title(), "Work: 'early' years");
    EXPECT_EQ(TColorToQColor(l->FontColor()), QColor(255, 0, 0));
    EXPECT_EQ(l->FontStyle(), fsBold | fsUnderline);
    EXPECT_EQ(l->CatOrder(), 3);
    EXPECT_EQ(l->IconBitmap().size(), QSize(12, 10));
    EXPECT_EQ(l->IconBitmap().pixel(5, 5), qRgb(0, 0, 255));
    // All four corners of the icon are green, so green is the colour made transparent.
    EXPECT_EQ(l->TransparentColor(), std::optional<QRgb>(qRgb(0, 255, 0)));
    // IconBitmap keeps the raw pixels, while Icon applies the transparency.
    EXPECT_EQ(qAlpha(l->Icon().pixel(0, 0)), 0);

    // Unchanged values write nothing.
    ASSERT_TRUE(db.Execute("UPDATE Categories SET Title='marker', FontColor=7, FontStyle=7, CatOrder=7 WHERE ID=?", {c->ID}));
    // The row was changed behind the object's back. Setting each value to what the object already
    // holds must not write, so the concatenated columns still read "marker" followed by 7, 7 and
    // 7.
    c->SetTitle(c->Title());
    c->SetFontColor(c->FontColor());
    c->SetFontStyle(c->FontStyle());
    c->SetCatOrder(c->CatOrder());
    EXPECT_EQ(text("SELECT Title || FontColor || FontStyle || CatOrder FROM Categories WHERE ID=?", {c->ID}), "marker777");
    ASSERT_TRUE(db.Execute("UPDATE Categories SET Icon=NULL WHERE ID=?", {c->ID}));
    // The same rule holds for the icon: handing back its own bitmap leaves the column NULL.
    c->SetIcon(c->IconBitmap());
    EXPECT_EQ(text("SELECT Icon FROM Categories WHERE ID=?", {c->ID}), "NULL");
}

TEST(CategoryCodes, FontStyleDigits)
{
    struct Case {
        int64_t code;
        TFontStyles style;
    };
    // Only a digit of exactly 1 turns a style on. So 2000 has no bold, 21 is strike-out alone
    // because its tens digit is 2, and 91000 is bold because digits above the thousands place are
    // ignored. A negative code gives no style.
    const Case cases[] = {
        {1111, fsBold | fsItalic | fsUnderline | fsStrikeOut},
        {2000, {}},
        {1010, fsBold | fsUnderline},
        {110, fsItalic | fsUnderline},
        {21, fsStrikeOut},
        {0, {}},
        {-1111, {}},
        {91000, fsBold},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CodeToFontStyle(c.code), c.style) << c.code;
    // All 16 combinations of the four flags must survive a trip through the code and back.
    for (int bits = 0; bits < 16; ++bits) {
        const TFontStyles style = TFontStyles::fromInt(bits);
        EXPECT_EQ(CodeToFontStyle(FontStyleToCode(style)), style) << bits;
    }
}

TEST(CategoryCodes, ColourValues)
{
    // 0x00FF8000 splits as blue 0xFF, green 0x80 and red 0x00.
    EXPECT_EQ(TColorToQColor(0x00FF8000), QColor(0, 0x80, 0xFF));
    EXPECT_EQ(QColorToTColor(QColor(0x12, 0x34, 0x56)), 0x00563412);
    // Values with the top bit set name system colours and are read from the application palette.
    EXPECT_EQ(TColorToQColor(clWindowText), QGuiApplication::palette().color(QPalette::Text));
    EXPECT_EQ(TColorToQColor(TColor(0x80000005)), QGuiApplication::palette().color(QPalette::Base));
}

TEST(CategoryOrder, CompareCategories)
{
    TWFCategories list(nullptr);
    struct Entry {
        const char *title;
        int32_t order;
    };
    const Entry entries[] = {{"zebra", 0}, {"Three", 3}, {"apple", 0}, {"One", 1}, {"Banana", 0}, {"Two", 2},
                             {"a-two", 2}};
    for (const Entry &e : entries) {
        auto *c = new TWFCategory(nullptr);
        c->SetTitle(e.title);
        c->SetCatOrder(e.order);
        // The base class Add is called directly, so the category is only put in the list and no
        // database write is tried.
        list.TWFDatabaseItems::Add(c);
    }
    // Positive orders come first in ascending order, with ties broken by title. Order 0 goes last,
    // sorted by title: a-two before Two, and apple before Banana because case is ignored.
    list.SortByOrder();
    // Sorting by order does not mark the list as sorted.
    EXPECT_FALSE(list.Sorted());
    QStringList got;
    for (int i = 0; i < list.Count(); ++i)
        got << list.GetCategory(i)->Title();
    EXPECT_EQ(got, QStringList({"One", "a-two", "Two", "Three", "apple", "Banana", "zebra"}));

    // Case of A-Z alone is ignored; other characters compare by code.
    TWFCategory a(nullptr), b(nullptr);
    a.SetTitle("ABC");
    b.SetTitle("abc");
    EXPECT_EQ(TWFCategories::CompareCategories(&a, &b), 0);
    b.SetTitle("abd");
    EXPECT_LT(TWFCategories::CompareCategories(&a, &b), 0);
    b.SetCatOrder(-1);
    // Order is compared before title. With -1 against 0, b now comes first even though "abd"
    // follows "ABC".
    EXPECT_GT(TWFCategories::CompareCategories(&a, &b), 0);
}

TEST(CategoryIcons, TransparencyFromCorners)
{
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0), white = qRgb(255, 255, 255);
    struct Case {
        QRgb tl, tr, bl, br;
        std::optional<QRgb> expected;
    };
    // The colour found in most of the four corners wins, and a tie goes to the corner met first in
    // the order top-left, top-right, bottom-left, bottom-right. In the third case red holds two
    // corners against one each for blue and green. Four different corners give no colour.
    const Case cases[] = {
        {red, red, blue, green, red},
        {red, blue, red, blue, red}, // a tie goes to the earlier corner
        {blue, red, green, red, red},
        {red, blue, green, white, std::nullopt},
        {green, green, green, green, green},
    };
    for (const Case &c : cases) {
        QImage image(4, 3, QImage::Format_RGB888);
        image.fill(white);
        image.setPixel(0, 0, c.tl);
        image.setPixel(3, 0, c.tr);
        image.setPixel(0, 2, c.bl);
        image.setPixel(3, 2, c.br);
        // A matching pixel away from the corners must turn transparent too, which shows that every
        // pixel of the colour is changed, not just the corners.
        image.setPixel(1, 1, c.tl); // an inner pixel of the top-left colour
        const QImage before = image;
        const auto got = SetTransparentFromCorners(image);
        EXPECT_EQ(got, c.expected);
        if (!c.expected) {
            EXPECT_EQ(image, before) << "left unchanged";
            continue;
        }
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb was = before.pixel(x, y);
                EXPECT_EQ(qAlpha(image.pixel(x, y)), was == *c.expected ? 0 : 255) << x << "," << y;
                // Only the alpha changes; the red, green and blue values stay as they were.
                EXPECT_EQ(image.pixel(x, y) & RGB_MASK, was & RGB_MASK) << "colour kept known";
            }
    }
    QImage null;
    // A null image yields no colour.
    EXPECT_EQ(SetTransparentFromCorners(null), std::nullopt);
}

TEST(CategoryIcons, DrawIconCentresInCell)
{
    TWFCategory c(nullptr);
    QImage icon(10, 20, QImage::Format_RGB888); // narrower and taller than the cell
    icon.fill(Qt::white);                       // white corners: the frame becomes transparent
    for (int y = 1; y < 19; ++y)
        for (int x = 1; x < 9; ++x)
            icon.setPixel(x, y, qRgb(0, 0, 255));
    c.SetIcon(icon);
    EXPECT_EQ(c.TransparentColor(), std::optional<QRgb>(qRgb(255, 255, 255)));
    QImage canvas(40, 40, QImage::Format_ARGB32);
    canvas.fill(qRgb(0, 0, 0));
    QPainter p(&canvas);
    c.DrawIcon(&p, 10, 10);
    p.end();
    // Left at 10 + (16 - 10) / 2 = 13; top at 10 + (16 - 20) / 2 = 8, above the cell.
    EXPECT_EQ(canvas.pixel(14, 9), qRgb(0, 0, 255));
    // Icon pixels 1 to 8 across and 1 to 18 down land at canvas 14 to 21 across and 9 to 26 down.
    // Canvas (21, 26) is the last blue pixel.
    EXPECT_EQ(canvas.pixel(21, 26), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(22, 26), qRgb(0, 0, 0)) << "transparent frame";
    EXPECT_EQ(canvas.pixel(13, 8), qRgb(0, 0, 0)) << "transparent frame";
    // Canvas row 27 is icon row 19, part of the white frame, so black shows through.
    EXPECT_EQ(canvas.pixel(14, 27), qRgb(0, 0, 0));
}

TEST_F(CategoryProject, DeleteUnfilesTopicsInMemoryAndTable)
{
    TWFCategory *gone = categories.Add("Gone");
    TWFCategory *kept = categories.Add("Kept");
    const int32_t goneID = gone->ID;
    TWFTopic *a = topics.Add("a", gone, {}, tsNone);
    TWFTopic *b = topics.Add("b", kept, {}, tsNone);
    TWFTopic *c = topics.Add("c", gone, {}, tsNone);

    EXPECT_TRUE(categories.Delete(gone));
    EXPECT_EQ(categories.Count(), 1);
    EXPECT_EQ(categories.FindByID(goneID), nullptr);
    EXPECT_EQ(a->Category(), nullptr);
    EXPECT_EQ(c->Category(), nullptr);
    EXPECT_EQ(b->Category(), kept);
    // Deleting a category removes its row and sets Category to 0 in its topics' rows, while b
    // keeps its category.
    EXPECT_EQ(text("SELECT count(*) FROM Categories WHERE ID=?", {goneID}), "0");
    EXPECT_EQ(text("SELECT group_concat(Category) FROM Topics ORDER BY ID"), QString("0,%1,0").arg(kept->ID));

    // An explicitly given list is used even when none is linked, and failure still unfiles.
    TWFCategories unlinked(&db);
    ASSERT_TRUE(unlinked.Load());
    TWFCategory *k = unlinked.FindByID(kept->ID);
    // b now points at a category object owned by the second list.
    b->SetCategory(k);
    // Without the Topics table the unfiling write fails. Delete then reports failure, but b is
    // still unfiled in memory.
    ASSERT_TRUE(db.Execute("DROP TABLE Topics"));
    EXPECT_FALSE(unlinked.Delete(k, &topics));
    EXPECT_EQ(b->Category(), nullptr);
    // Deleting a null category fails.
    EXPECT_FALSE(unlinked.Delete(nullptr));
}

} // namespace
