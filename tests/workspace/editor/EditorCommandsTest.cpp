/*
 * Exercises the editor's formatting, break, picture and clipboard commands on a real QTextEdit
 * whose document a TWFRichPane adapter reads and writes, and checks results through the adapter's
 * item list rather than the raw text. Pane bundles a style sheet built from a default config, the
 * edit widget and the adapter. Tests add items, set a selection or caret, call one command, then
 * compare TextStyle bits, paragraph styles or pictures. Picture checks pass encoded images to
 * LoadPictureData or the insert commands, with ScriptedPrompts or a callback answering the size
 * question, and loadSavedFrom round-trips a document through the XML writer and reader.
 */
#include "common/ProjectGenerator.h"
#include "common/QtPrinters.h"
#include "common/ScriptedPrompts.h"
#include "store/Config.h"
#include "store/DocumentPanes.h"
#include "store/DocumentStyles.h"
#include "store/WFXml.h"
#include "workspace/editor/EditorCommands.h"
#include "workspace/editor/Organizer.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtEndian>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// Builds a sheet from a fresh config with no owner. A non-empty Font replaces only the normal text
// font's name, so the same bit sets can be compared under two fonts.
TWFStyleSheet Sheet(const QString &Font = QString())
{
    TWFConfig config(nullptr);
    if (!Font.isEmpty())
        config.NormalTextFont.Name = Font;
    TWFStyleSheet sheet;
    BuildStyles(sheet, config, false);
    return sheet;
}

// A TextStyle value serves both as an OR of these bits and as an index into the sheet's
// TextStyles, e.g. Italic | Strike is style 5. The conversion calls below take a bit number n that
// stands for 8 >> n: 0 Bold, 1 Italic, 2 Underline, 3 Strike.
constexpr int Bold = 8, Italic = 4, Underline = 2, Strike = 1;

// A pane as the editor has it: a QTextEdit over a document the rich-text adapter fills.
struct Pane {
    // Declared before edit and rich because members are built in declaration order and rich keeps
    // a pointer to styles. Reassigning styles later, as the font test does, reaches rich through
    // that same pointer.
    TWFStyleSheet styles = Sheet();
    QTextEdit edit;
    TWFRichPane rich{edit.document(), &styles};

    Pane()
    {
        // Shown at a fixed size so the layout and viewport sizes that picture fitting reads are
        // real.
        edit.resize(620, 420);
        edit.show();
    }
    // As these tests use it, NewParagraph starts a new paragraph with this item and SameLine
    // continues the previous one.
    void add(const QString &Text, int TextStyle, TWFLineMark Mark = TWFLineMark::SameLine, int ParaStyle = 0,
             bool PageBreak = false)
    {
        TWFPaneItem item;
        item.Text = Text;
        item.TextStyle = TextStyle;
        item.LineMark = Mark;
        item.ParaStyle = ParaStyle;
        item.PageBreakBefore = PageBreak;
        rich.appendItem(item);
    }
    // The anchor goes to From and the position to To. Positions count characters, and each
    // paragraph separator counts as one.
    void select(int From, int To)
    {
        QTextCursor c(edit.document());
        c.setPosition(From);
        c.setPosition(To, QTextCursor::KeepAnchor);
        edit.setTextCursor(c);
    }
    void caret(int At) { select(At, At); }
    QList<int> textStyles() const
    {
        // Only text items are kept, so rules and pictures don't shift the positions being
        // compared.
        QList<int> out;
        for (const TWFPaneItem &i : rich.items())
            if (i.Kind == TWFItemKind::Text)
                out << i.TextStyle;
        return out;
    }
    QList<TWFPaneItem> pictures() const
    {
        QList<TWFPaneItem> out;
        for (const TWFPaneItem &i : rich.items())
            if (i.Kind == TWFItemKind::Picture)
                out << i;
        return out;
    }
    // Reads what source's document saves as, as closing and opening the topic again does.
    void loadSavedFrom(Pane &source)
    {
        // The writer and its buffer live in their own block so they are finished and gone before
        // the same bytes are read back into this pane's adapter.
        QByteArray xml;
        {
            QBuffer b(&xml);
            b.open(QIODevice::WriteOnly);
            TWFXml w;
            w.Composer = &source.rich;
            w.SaveToStream(b);
        }
        QBuffer b(&xml);
        b.open(QIODevice::ReadOnly);
        TWFXml r;
        r.Composer = &rich;
        r.LoadFromStream(b);
    }
};

TEST(EditorStyles, ConversionChangesOnlyTheToggledBitOfEveryRun)
{
    Pane p;
    p.add("plain ", 0, TWFLineMark::NewParagraph);
    p.add("bold ", Bold);
    p.add("italic struck", Italic | Strike);
    p.add("second", Bold | Underline, TWFLineMark::NewParagraph);
    ASSERT_EQ(p.textStyles(), QList<int>({0, Bold, Italic | Strike, Bold | Underline}));

    // From inside the first run to inside the last: the runs are split where the selection ends (and runs
    // that come to look alike are one run).
    p.select(2, p.edit.document()->characterCount() - 3);
    // The document holds 31 characters plus the final separator, so characterCount is 32 and the
    // selection is 2..29. "pl" stays 0, "ain " gains Underline, and "seco" gets Underline added to
    // its Bold. That makes it look like "nd", so the last paragraph stays one run: five runs in
    // all.
    ConvertTextStyles(&p.edit, p.rich, 2, true);
    EXPECT_EQ(p.textStyles(), QList<int>({0, Underline, Bold | Underline, Italic | Strike | Underline, Bold | Underline}));
    // Clearing Bold merges "ain " and "bold " into one Underline run and splits the last paragraph
    // into "seco" (Underline) and "nd" (Bold | Underline), which keeps its Bold.
    ConvertTextStyles(&p.edit, p.rich, 0, false);
    EXPECT_EQ(p.textStyles(), QList<int>({0, Underline, Italic | Strike | Underline, Underline, Bold | Underline}));
    // Every run keeps the sheet's font; only the bits differ.
    for (const TWFPaneItem &i : p.rich.items())
        EXPECT_EQ(p.styles.TextStyles[i.TextStyle].Font.Name, p.styles.TextStyles[0].Font.Name);

    // Without a selection the typing format changes, and the checked state follows it.
    p.caret(3);
    // Caret 3 lies in "ain ", an Underline run, so Italic is off until set. Setting it changes
    // only the typing format, and text typed there gets Underline | Italic.
    EXPECT_FALSE(CurrentStyleHas(&p.edit, 1));
    ConvertTextStyles(&p.edit, p.rich, 1, true);
    EXPECT_TRUE(CurrentStyleHas(&p.edit, 1));
    p.edit.insertPlainText("xy");
    bool typed = false;
    for (const TWFPaneItem &i : p.rich.items())
        if (i.Text == "xy") {
            typed = true;
            EXPECT_EQ(i.TextStyle, Underline | Italic);
        }
    EXPECT_TRUE(typed);
}

// ComposeStyleConversion maps a style index plus a bit number and a set flag to another index in
// the same sheet, e.g. Bold | Italic with bit 0 cleared gives Italic. ComposeParaStyleConversion's
// second argument picks an alignment: 1 is centre and 3 is justify.
TEST(EditorStyles, StyleLookUpsAreRelativeToStyleZero)
{
    const TWFStyleSheet s = Sheet();
    EXPECT_EQ(ComposeStyleConversion(s, Bold | Italic, 0, false), Italic);
    EXPECT_EQ(ComposeStyleConversion(s, Italic, 3, true), Italic | Strike);
    EXPECT_EQ(ComposeStyleConversion(s, 0, 2, true), Underline);
    EXPECT_EQ(ComposeParaStyleConversion(s, 0, 1), s.FindParaStyle(Qt::AlignHCenter));
    EXPECT_EQ(ComposeParaStyleConversion(s, 2, 3), s.FindParaStyle(Qt::AlignJustify));
}

TEST(EditorStyles, AlignmentOfSelectedParagraphsKeepsPageBreaksAndTheirRuns)
{
    Pane p;
    p.add("one", Bold, TWFLineMark::NewParagraph);
    p.add("two", 0, TWFLineMark::NewParagraph, 0, true);
    p.add("three", 0, TWFLineMark::NewParagraph);
    // "one" is 0-2, its separator 3 and "two" 4-6. So 1..6 touches the first two paragraphs and
    // leaves the third at style 0.
    p.select(1, 6); // "one" and "two"
    ConvertParaStyles(&p.edit, p.rich, 1);
    const QList<TWFPaneItem> items = p.rich.items();
    ASSERT_EQ(items.size(), 3);
    const int center = p.styles.FindParaStyle(Qt::AlignHCenter);
    EXPECT_EQ(items[0].ParaStyle, center);
    EXPECT_EQ(items[1].ParaStyle, center);
    EXPECT_TRUE(items[1].PageBreakBefore);
    EXPECT_EQ(items[2].ParaStyle, 0);
    EXPECT_EQ(items[0].TextStyle, Bold);
    // Caret 5 is inside "two", now centred. CurrentAlignmentIs uses the same alignment numbering
    // as ConvertParaStyles.
    p.caret(5);
    EXPECT_TRUE(CurrentAlignmentIs(&p.edit, p.rich, 1));
    EXPECT_FALSE(CurrentAlignmentIs(&p.edit, p.rich, 0));
}

TEST(EditorStyles, FontStylesReformatEveryRunInTheNewFontKeepingItsBits)
{
    Pane p;
    p.add("one", Bold | Italic, TWFLineMark::NewParagraph);
    p.add(" two", Underline);
    p.add("three", 0, TWFLineMark::NewParagraph, 2);
    // Takes whichever of the two families differs from the default, so the family check can't pass
    // by the font staying the same.
    const QString newFont = p.styles.TextStyles[0].Font.Name == "Serif" ? "Sans" : "Serif";
    p.styles = Sheet(newFont);
    // Re-formats the document from the adapter's items under the rebuilt sheet. Indices, and with
    // them bits and paragraph styles, stay while every fragment takes the new family.
    ReapplyStyles(p.edit.document(), p.rich);
    EXPECT_EQ(p.textStyles(), QList<int>({Bold | Italic, Underline, 0}));
    EXPECT_EQ(p.rich.items()[2].ParaStyle, 2);
    for (QTextBlock b = p.edit.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            EXPECT_EQ(it.fragment().charFormat().font().family(), newFont);
}

TEST(EditorBreaks, PageBreakSplitsTheParagraphAndCanBeRemoved)
{
    Pane p;
    p.add("before after", 0, TWFLineMark::NewParagraph);
    p.caret(7);
    EXPECT_FALSE(HasPageBreakBefore(&p.edit));
    // Caret 7 falls after "before ", so the paragraph splits there and the break belongs to the
    // paragraph that starts with "after".
    InsertPageBreak(&p.edit);
    QList<TWFPaneItem> items = p.rich.items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].Text, "before ");
    EXPECT_EQ(items[1].Text, "after");
    EXPECT_TRUE(items[1].PageBreakBefore);
    EXPECT_TRUE(HasPageBreakBefore(&p.edit)); // the caret is in the new paragraph
    RemovePageBreak(&p.edit);
    EXPECT_FALSE(p.rich.items()[1].PageBreakBefore);
}

TEST(EditorBreaks, HorizontalLineStandsOnALineOfItsOwn)
{
    Pane p;
    p.add("left right", 0, TWFLineMark::NewParagraph);
    p.caret(5);
    InsertHorizontalLine(&p.edit, p.rich);
    // After the insert the caret sits at the start of the paragraph holding "right", so typed text
    // joins it and no fourth item appears.
    p.edit.insertPlainText("typed");
    QList<TWFPaneItem> items = p.rich.items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].Text, "left ");
    EXPECT_EQ(items[1].Kind, TWFItemKind::Rule);
    EXPECT_EQ(items[2].Text, "typedright");
    // The document keeps it through a save and a read.
    Pane q;
    q.loadSavedFrom(p);
    EXPECT_EQ(q.rich.items().size(), 3);
    EXPECT_EQ(q.rich.items()[1].Kind, TWFItemKind::Rule);
}

// --- Pictures ----------------------------------------------------------------------------------------

TEST(EditorPictures, DisplaySizeFitsThePaneLessTwentyPixels)
{
    // PictureDisplaySize returns 0x0 (own size) when the graphic fits the client less 20 on each
    // axis; otherwise it scales keeping proportions. For 3000x2000 in 600x400, width first gives
    // 580x386, still above 380, so height gives 380 and width 3000*380/2000 = 570. A client
    // narrower than 20 leaves a negative limit, which is clamped to 1x1.
    struct Case {
        QSize graphic, client, expected;
    } cases[] = {
        {{100, 50}, {600, 400}, {0, 0}},          // fits: its own size
        {{580, 380}, {600, 400}, {0, 0}},         // exactly the limit
        {{1160, 380}, {600, 400}, {580, 190}},    // too wide
        {{300, 760}, {600, 400}, {150, 380}},     // too high
        {{3000, 2000}, {600, 400}, {570, 380}},   // both: width first, then height
        {{3000, 2000}, {15, 400}, {1, 1}},        // narrower than the margin: at least a pixel
        {{3000, 2000}, {0, 0}, {1, 1}},
        {{0, 100}, {600, 400}, {0, 0}},           // no graphic
    };
    for (const Case &c : cases)
        EXPECT_EQ(PictureDisplaySize(c.graphic, c.client), c.expected) << c.graphic.width() << "x" << c.graphic.height();
}

QImage Photo(int W, int H, QImage::Format Format = QImage::Format_RGB32)
{
    // A diagonal gradient between two colours gives the encoders real content that varies across
    // the image.
    QImage img(W, H, Format);
    QPainter p(&img);
    QLinearGradient g(0, 0, W, H);
    g.setColorAt(0, QColor(40, 90, 160));
    g.setColorAt(1, QColor(230, 200, 120));
    p.fillRect(img.rect(), g);
    p.end();
    return img;
}

QByteArray Encode(const QImage &Image, const char *Format, int Quality = -1)
{
    // Quality -1 lets the image writer use its default.
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    Image.save(&b, Format, Quality);
    return bytes;
}

// A JPEG with an EXIF block that says the picture is to be turned a quarter clockwise (orientation 6).
QByteArray RotatedJpeg(int W, int H) { return ProjectGenerator::WithQuarterTurnExif(Encode(Photo(W, H), "JPEG", 85)); }

// A placeable metafile of 2 x 1 inches.
QByteArray Metafile()
{
    // A 22-byte placeable header, an 18-byte metafile header and 6 more bytes. Every field not
    // written stays zero.
    QByteArray b(22 + 18 + 6, '\0');
    // Writes a 16-bit field little-endian at a byte offset of b.
    auto put16 = [&](int at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); };
    qToLittleEndian<quint32>(0x9AC6CDD7u, b.data());
    put16(10, 2880); // right
    put16(12, 1440); // bottom
    put16(14, 1440); // units an inch
    put16(22, 1);    // a metafile in memory
    put16(24, 9);
    put16(26, 0x0300);
    return b;
}

TEST(EditorPictures, InsertingPicturesFollowsTheirKindAndSize)
{
    QTemporaryDir dir;
    auto file = [&](const QString &Name, const QByteArray &Bytes) {
        const QString path = dir.filePath(Name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(Bytes);
        return path;
    };
    const QImage indexed = Photo(300, 200).convertToFormat(QImage::Format_Indexed8);
    // A 3000x2000 and an 8000x6000 JPEG. The table below shows the first kept or shrunk when
    // asked, and the second shrunk or refused.
    const QByteArray bigJpeg = Encode(Photo(3000, 2000), "JPEG", 85);
    const QByteArray hugeJpeg = Encode(Photo(8000, 6000), "JPEG", 50);
    const QByteArray damaged = QByteArray("\xFF\xD8\xFF\xDB", 4) + QByteArray(300, '\x11');

    // Per case: the file, the answers for the size question, whether it must be asked, the stored
    // Picture.Type (none when refused), the last message on failure, and checks on the stored
    // picture. Large photos ask, and Yes shrinks them to at most 1600 a side. No keeps the file's
    // bytes, but the 8000x6000 photo is then refused with MsgPictureTooLarge. Indexed bitmaps stay
    // "bitmap", 24-bit bitmaps and small PNGs become "jpeg", metafiles keep their bytes, and
    // unreadable or missing files give MsgUnableToLoadPicture.
    struct Case {
        const char *name;
        QString path;
        QList<QMessageBox::StandardButton> answers;
        bool asked;
        const char *type; // nullptr: nothing inserted
        QString message;
        QSize maxGraphic; // the largest the stored picture may be (0: not checked)
        bool ownBytes;    // the file's own bytes are stored
        bool ownSize;     // display size 0
    } cases[] = {
        {"photo, made smaller", file("photo.jpg", bigJpeg), {QMessageBox::Yes}, true, "jpeg", {}, {1600, 1600}, false, false},
        {"photo, kept", file("photo2.jpg", bigJpeg), {QMessageBox::No}, true, "jpeg", {}, {}, true, false},
        {"256 colours", file("indexed.bmp", Encode(indexed, "BMP")), {}, false, "bitmap", {}, {300, 200}, false, true},
        {"24-bit bitmap", file("rgb.bmp", Encode(Photo(300, 200).convertToFormat(QImage::Format_RGB888), "BMP")), {}, false, "jpeg", {}, {300, 200}, false, true},
        {"small PNG", file("small.png", Encode(Photo(40, 30), "PNG")), {}, false, "jpeg", {}, {40, 30}, false, true},
        {"huge photo, made smaller", file("huge.jpg", hugeJpeg), {QMessageBox::Yes}, true, "jpeg", {}, {1600, 1600}, false, false},
        {"huge photo, kept", file("huge2.jpg", hugeJpeg), {QMessageBox::No}, true, nullptr, MsgPictureTooLarge, {}, false, false},
        {"metafile", file("chart.wmf", Metafile()), {}, false, "metafile", {}, {}, true, true},
        {"damaged", file("damaged.jpg", damaged), {}, false, nullptr, MsgUnableToLoadPicture, {}, false, false},
        {"not a picture", file("notes.png", "just some text"), {}, false, nullptr, MsgUnableToLoadPicture, {}, false, false},
        {"missing", dir.filePath("none.png"), {}, false, nullptr, MsgUnableToLoadPicture, {}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Pane p;
        ScriptedPrompts prompts;
        prompts.answers = c.answers;
        const bool inserted = InsertPictureFile(&p.edit, p.rich, c.path);
        // The size question must come exactly in the cases marked asked. On refusal the last
        // message shown must be the case's message.
        EXPECT_EQ(prompts.asked.contains(MsgPictureVeryLarge), c.asked);
        const QList<TWFPaneItem> pics = p.pictures();
        if (!c.type) {
            EXPECT_FALSE(inserted);
            EXPECT_TRUE(pics.isEmpty());
            EXPECT_EQ(prompts.asked.value(prompts.asked.size() - 1), c.message);
            continue;
        }
        ASSERT_TRUE(inserted);
        ASSERT_EQ(pics.size(), 1);
        const TWFPaneItem &pic = pics[0];
        EXPECT_EQ(pic.Picture.Type, c.type);
        QFile f(c.path);
        f.open(QIODevice::ReadOnly);
        if (c.ownBytes) {
            EXPECT_EQ(pic.Picture.Data, f.readAll());
        }
        if (c.maxGraphic.isValid()) {
            // Stored bytes are decoded when present; a picture with no bytes is checked through
            // its Image.
            const QImage stored = pic.Picture.Data.isEmpty() ? pic.Picture.Image : QImage::fromData(pic.Picture.Data);
            EXPECT_LE(stored.width(), c.maxGraphic.width());
            EXPECT_LE(stored.height(), c.maxGraphic.height());
            // One side must reach its limit, so 3000x2000 shrunk into 1600x1600 must be 1600 wide
            // and not smaller.
            EXPECT_TRUE(stored.width() == c.maxGraphic.width() || stored.height() == c.maxGraphic.height());
        }
        if (QByteArray(c.name) == "24-bit bitmap") {
            // Converted at quality 80: the very bytes the JPEG writer makes of the bitmap at 80.
            f.seek(0);
            EXPECT_EQ(pic.Picture.Data, Encode(QImage::fromData(f.readAll()), "JPEG", 80));
        }
        // Fitted pictures are bounded by the viewport, not the widget, less the 20-pixel margin.
        const QSize client = p.edit.viewport()->size();
        if (c.ownSize) {
            EXPECT_EQ(pic.Width, 0);
            EXPECT_EQ(pic.Height, 0);
        } else {
            EXPECT_GT(pic.Width, 0);
            EXPECT_LE(pic.Width, client.width() - 20);
            EXPECT_LE(pic.Height, client.height() - 20);
        }
        // Whatever was inserted can be saved and read back.
        EXPECT_TRUE(WfxmlPictureFits(pic.Picture));
    }
}

// A picture made to fit the pane fits it also when the vertical scroll bar it brings takes its place:
// no horizontal scroll bar appears, and the picture still fills the width less the margin.
TEST(EditorPictures, AFittedPictureLeavesNoHorizontalScrollBar)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        QSize pane, photo;
        int linesBefore; // lines of text above: a scroll bar is there before the picture comes
    } cases[] = {
        {"wide photo that brings the scroll bar", {549, 420}, {640, 480}, 0},
        {"wide photo under a scroll bar already there", {549, 700}, {640, 480}, 40},
        {"wide photo, no scroll bar", {549, 900}, {640, 480}, 0},
        {"high photo", {549, 300}, {480, 640}, 0},
        {"a photo that fits", {700, 700}, {640, 100}, 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Pane p;
        p.edit.resize(c.pane);
        for (int i = 0; i < c.linesBefore; ++i)
            p.add(QStringLiteral("line %1").arg(i), 0, TWFLineMark::NewParagraph);
        // Lets layout run so a scroll bar that the text lines bring is already there when the room
        // is measured.
        QCoreApplication::processEvents();
        p.edit.moveCursor(QTextCursor::End);
        // The width left for content before the picture, with any scroll bar the text brought
        // already taken.
        const int roomBefore = p.edit.viewport()->width();
        const QString path = dir.filePath(QStringLiteral("%1.png").arg(c.photo.width()));
        ASSERT_TRUE(Photo(c.photo.width(), c.photo.height()).save(path));
        ASSERT_TRUE(InsertPictureFile(&p.edit, p.rich, path));
        p.add(QStringLiteral("after"), 0, TWFLineMark::NewParagraph);
        QCoreApplication::processEvents();
        EXPECT_EQ(p.edit.horizontalScrollBar()->maximum(), 0);
        const TWFPaneItem pic = p.pictures().value(0);
        // Photos that fit inside the earlier room and the pane height, each with margin, expect
        // their own size; the rest expect a fitted one.
        if (c.photo.width() < roomBefore - 20 && c.photo.height() < c.pane.height() - 40) {
            EXPECT_EQ(pic.Width, 0); // its own size
        } else {
            EXPECT_GT(pic.Width, 0);
            // As wide as the pane with the scroll bar allows, or as high as it allows, less the margin.
            const int bar = p.edit.verticalScrollBar()->sizeHint().width();
            // The +1 allows for rounding. A fitted picture must reach the width left once the
            // vertical scroll bar is counted, or the viewport height, less the 20 margin.
            EXPECT_TRUE(pic.Width + 20 + bar + 1 >= roomBefore || pic.Height + 20 + 1 >= p.edit.viewport()->height())
                << pic.Width << "x" << pic.Height;
        }
    }
}

TEST(EditorPictures, TransparencyTurnsWhiteNotBlack)
{
    QImage img(200, 100, QImage::Format_ARGB32);
    // Left half transparent, right half blue. Stored as JPEG, the left must read nearly white
    // (lightness above 240) while the right stays blue.
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.fillRect(100, 0, 100, 100, Qt::blue);
    }
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "made smaller" : "own size");
        // Once at its own size and once at 2000x1000, which the callback's true answer lets
        // LoadPictureData shrink.
        const QImage src = large ? img.scaled(2000, 1000) : img;
        ScriptedPrompts prompts;
        prompts.answers = {QMessageBox::Yes};
        const TPictureLoadResult r =
            LoadPictureData(Encode(src, "PNG"), [] { return true; }, QSize(600, 400));
        ASSERT_EQ(r.Result, TPictureLoad::Ok);
        EXPECT_EQ(r.Item.Picture.Type, "jpeg");
        const QImage stored = QImage::fromData(r.Item.Picture.Data);
        const QColor left = stored.pixelColor(stored.width() / 8, stored.height() / 2);
        const QColor right = stored.pixelColor(stored.width() * 7 / 8, stored.height() / 2);
        EXPECT_GT(left.lightness(), 240);
        EXPECT_GT(right.blue(), 200);
        EXPECT_LT(right.red(), 60);
    }
}

TEST(EditorPictures, ExifOrientationShowsUprightAndKeepsTheBytes)
{
    // The callback's false answer keeps the file as it is. The bytes stay unchanged while the
    // display image and GraphicSize come out turned, 200x400.
    const QByteArray bytes = RotatedJpeg(400, 200); // stored landscape, shown portrait
    const TPictureLoadResult r = LoadPictureData(bytes, [] { return false; }, QSize(1000, 1000));
    ASSERT_EQ(r.Result, TPictureLoad::Ok);
    EXPECT_EQ(r.Item.Picture.Data, bytes);
    EXPECT_EQ(r.GraphicSize, QSize(200, 400));
    EXPECT_EQ(r.Item.Picture.Image.size(), QSize(200, 400));

    // Inserted, saved and read back, it still shows upright.
    Pane p;
    // Given a display size of 100x200 and inserted at the start of an empty pane, then saved and
    // read into a second pane.
    TPictureLoadResult copy = r;
    copy.Item.Width = 100;
    copy.Item.Height = 200;
    QTextCursor at(p.edit.document());
    p.rich.insertPicture(at, copy.Item);
    Pane q;
    q.loadSavedFrom(p);
    ASSERT_EQ(q.pictures().size(), 1);
    EXPECT_EQ(q.pictures()[0].Picture.Data, bytes);
    EXPECT_EQ(q.pictures()[0].Picture.Image.size(), QSize(200, 400));

    // A large one made smaller comes out upright too.
    const QByteArray large = RotatedJpeg(3200, 1600);
    // 3200x1600 turned is 1600x3200. Shrunk to 1600 on the longer side, the re-encoded JPEG is
    // 800x1600 and upright.
    const TPictureLoadResult s = LoadPictureData(large, [] { return true; }, QSize(1000, 1000));
    ASSERT_EQ(s.Result, TPictureLoad::Ok);
    EXPECT_EQ(QImage::fromData(s.Item.Picture.Data).size(), QSize(800, 1600));
}

TEST(EditorPictures, APictureBeyondTheReadersLimitIsMadeSmallerOrRefused)
{
    // 6000 x 6000 unpacks to 144 MB, past the image reader's 128 MB: PNG cannot be decoded at a reduced
    // size, so making it smaller decodes it in full for that one read.
    QImage flat(6000, 6000, QImage::Format_RGB32);
    flat.fill(QColor(90, 140, 60));
    const QByteArray png = Encode(flat, "PNG");
    // The reader's allocation limit must be the same after both loads, whether the one read was
    // decoded in full or refused.
    const int limit = QImageReader::allocationLimit();
    const TPictureLoadResult yes = LoadPictureData(png, [] { return true; }, QSize(600, 400));
    ASSERT_EQ(yes.Result, TPictureLoad::Ok);
    EXPECT_EQ(yes.Item.Picture.Type, "jpeg");
    EXPECT_EQ(QImage::fromData(yes.Item.Picture.Data).size(), QSize(1600, 1600));
    EXPECT_EQ(QImageReader::allocationLimit(), limit);
    // Kept at its own size it could never be read back from the topic: refused, not decoded.
    const TPictureLoadResult no = LoadPictureData(png, [] { return false; }, QSize(600, 400));
    EXPECT_EQ(no.Result, TPictureLoad::TooLarge);
    EXPECT_EQ(QImageReader::allocationLimit(), limit);
}

TEST(EditorPictures, APhotoKeptAsItIsShowsADisplaySizedCopy)
{
    const QByteArray bytes = Encode(Photo(3000, 2000), "JPEG", 85);
    // Kept at its own size, GraphicSize is the real 3000x2000, but the Image held for display is
    // at most 600 wide, 620 less the margin.
    const TPictureLoadResult r = LoadPictureData(bytes, [] { return false; }, QSize(620, 420));
    ASSERT_EQ(r.Result, TPictureLoad::Ok);
    EXPECT_EQ(r.GraphicSize, QSize(3000, 2000));
    EXPECT_LE(r.Item.Picture.Image.width(), 600);
}

TEST(EditorPictures, APastedPictureFollowsTheSameRules)
{
    Pane p;
    ScriptedPrompts prompts;
    prompts.answers = {QMessageBox::Yes};
    // A pasted 2400x1200 image gets the same size question, and Yes gives a 1600x800 JPEG.
    ASSERT_TRUE(InsertPictureImage(&p.edit, p.rich, Photo(2400, 1200)));
    EXPECT_TRUE(prompts.asked.contains(MsgPictureVeryLarge));
    const TWFPaneItem pic = p.pictures().value(0);
    EXPECT_EQ(pic.Picture.Type, "jpeg");
    EXPECT_EQ(QImage::fromData(pic.Picture.Data).size(), QSize(1600, 800));
}

// --- Clipboard ---------------------------------------------------------------------------------------

TEST(EditorClipboard, CommandsFollowTheFocusedControl)
{
    QWidget window;
    auto *title = new QLineEdit(&window);
    auto *pane = new QTextEdit(&window);
    auto *organizer = new TfrmOrganizer(&window);
    auto *other = new QPushButton("Other", &window);
    auto *layout = new QVBoxLayout(&window);
    for (QWidget *w : {static_cast<QWidget *>(title), static_cast<QWidget *>(pane), static_cast<QWidget *>(organizer),
                       static_cast<QWidget *>(other)})
        layout->addWidget(w);
    window.show();

    title->setText("A title");
    pane->setPlainText("Pane text");
    QStandardItem *first = organizer->outline().addNode(nullptr);
    TWFOutlineTree::setText(first, "Point one");
    QStandardItem *child = organizer->outline().addNode(first);
    TWFOutlineTree::setText(child, "Detail");

    // For title, pane and outline, the first two expected fields follow whether something is
    // selected and the last two are on. For another control or no focus, the expected state
    // differs from previous only in the last two fields.
    const TClipboardState previous{true, false, true, true};
    struct Case {
        const char *name;
        QWidget *focus;
        std::function<void()> setUp;
        TClipboardState expected;
    } cases[] = {
        {"title, nothing selected", title, [&] { title->deselect(); }, {false, false, true, true}},
        {"title, text selected", title, [&] { title->setSelection(2, 5); }, {true, true, true, true}},
        {"pane, caret only", pane, [&] { pane->moveCursor(QTextCursor::End); }, {false, false, true, true}},
        {"pane viewport, selection", pane->viewport(), [&] { pane->selectAll(); }, {true, true, true, true}},
        {"outline, nothing selected", organizer->Tree, [&] { organizer->selectItems({}); }, {false, false, true, true}},
        {"outline, an item", organizer->Tree, [&] { organizer->selectItems({first}); }, {true, true, true, true}},
        {"another control", other, [] {}, {true, false, false, false}},
        {"no focus", nullptr, [] {}, {true, false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The widgets are shared by all cases, so each sets its own selection just before the
        // query. The pane's viewport counts as the pane.
        c.setUp();
        const TClipboardState s = ClipboardStateFor(c.focus, pane, organizer, previous);
        EXPECT_EQ(s.Cut, c.expected.Cut);
        EXPECT_EQ(s.Copy, c.expected.Copy);
        EXPECT_EQ(s.Paste, c.expected.Paste);
        EXPECT_EQ(s.SelectAll, c.expected.SelectAll);
    }

    QClipboard *clip = QApplication::clipboard();
    // Ctrl+C in the title box copies its selected text.
    title->setSelection(2, 5);
    // setSelection(2, 5) takes five characters from index 2 of "A title", which is "title".
    ClipboardExecute(TClipboardCommand::Copy, title, pane, organizer);
    EXPECT_EQ(clip->text(), "title");
    // In the outline it copies the selected items with their sub-items.
    organizer->selectItems({first});
    ClipboardExecute(TClipboardCommand::Copy, organizer->Tree, pane, organizer);
    // OutlineCopyText of the top item includes its child, hence "Detail" in the text.
    EXPECT_EQ(clip->text(), OutlineCopyText({first}));
    EXPECT_TRUE(clip->text().contains("Detail"));
    // In the pane, its selection; Paste puts it back at the caret.
    QTextCursor c(pane->document());
    c.setPosition(0);
    c.setPosition(4, QTextCursor::KeepAnchor);
    pane->setTextCursor(c);
    // Positions 0..4 select "Pane". Pasting at the end after the cut gives " textPane".
    ClipboardExecute(TClipboardCommand::Cut, pane, pane, organizer);
    EXPECT_EQ(clip->text(), "Pane");
    EXPECT_EQ(pane->toPlainText(), " text");
    pane->moveCursor(QTextCursor::End);
    ClipboardExecute(TClipboardCommand::Paste, pane, pane, organizer);
    EXPECT_EQ(pane->toPlainText(), " textPane");
    ClipboardExecute(TClipboardCommand::SelectAll, pane, pane, organizer);
    EXPECT_EQ(pane->textCursor().selectedText(), " textPane");
    // Select All in the outline takes every item, sub-items too.
    ClipboardExecute(TClipboardCommand::SelectAll, organizer->Tree, pane, organizer);
    // Both the top item and its child are selected, so the count is 2.
    EXPECT_EQ(organizer->selectedItems().size(), 2);
    // Another control: nothing happens.
    clip->setText("kept");
    // With another control focused, Paste and Cut leave both the pane and the clipboard as they
    // were.
    ClipboardExecute(TClipboardCommand::Paste, other, pane, organizer);
    ClipboardExecute(TClipboardCommand::Cut, other, pane, organizer);
    EXPECT_EQ(pane->toPlainText(), " textPane");
    EXPECT_EQ(clip->text(), "kept");
}

} // namespace
