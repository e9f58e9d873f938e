#pragma once
// Makes test projects: a subject born in 1950, a few categories with their own order numbers,
// colours and font styles, and as many topics as asked for, with titles, dates (exact, partial,
// ranges, undated), categories (some unfiled), statuses and created/modified times spread over the
// years. The same seed gives the same project. Used by tests, benchmarks and screenshots.

#include "store/Categories.h"
#include "store/Config.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/Topics.h"
#include "store/WFXml.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSize>
#include <QPolygon>
#include <QString>
#include <QStringList>

#include <cstdint>

struct TProjectOptions {
    int Topics = 40;
    uint32_t Seed = 1;
    THistoryType HistoryType = htAnotherIndividual;
    TFlexDate Birthdate = MakeFlexDate(1950, 5, 5);
    TFlexDate Deathdate = MakeFlexDate(2010, 3, 1);
    TFlexDate Birthdate2 = MakeFlexDate(1952, 8, 1);
    // Categories beyond the four fixed ones ("Category 5", ...), ordered after them.
    int ExtraCategories = 0;
    // Words of prose in each topic's document, in three paragraphs; 0 leaves the topics without one.
    int DocumentWords = 0;
    // With documents: every PictureEvery-th topic's document ends with a JPEG photograph of PictureSize.
    int PictureEvery = 0;
    QSize PictureSize{1600, 1200};
    // Each category gets an icon of its own (a shape in its colour) instead of the default icon.
    bool CategoryIcons = false;
    // Titles a person writing a life story would give, taken in turn, instead of numbered word mixes:
    // for pictures of the windows.
    bool StoryTitles = false;
};

namespace ProjectGenerator {
inline uint32_t next(uint32_t &state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Creates (replacing) the project file and leaves it open in dataFile, reloaded from the file so every
// value in memory is the stored one. False when any step failed.
// A photograph-like JPEG: a gradient with a few shapes and some grain, so it packs like a photo.
inline QByteArray PhotoJpeg(QSize size, uint32_t seed)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromHsv(int(seed * 37 % 360), 120, 170));
    g.setColorAt(1, QColor(230, 200, 120));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 250, 160));
    p.drawEllipse(QRect(size.width() / 5, size.height() / 5, size.width() / 3, size.height() / 3));
    p.setBrush(QColor(40, 60, 40, 140));
    p.drawRect(QRect(size.width() / 2, size.height() / 2, size.width() / 3, size.height() / 4));
    p.end();
    uint32_t state = seed;
    for (int y = 0; y < img.height(); y += 2) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); x += 2) {
            const int n = int(next(state) % 24) - 12;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPEG", 85);
    return bytes;
}

// Jpeg with an EXIF block put in front that says the picture is to be turned a quarter clockwise
// (orientation 6): it shows its stored size transposed.
inline QByteArray WithQuarterTurnExif(const QByteArray &jpeg)
{
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2A\0\0\0\x08", 8);
    exif += QByteArray("\0\x01", 2);                   // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // orientation, SHORT, one value
    exif += QByteArray("\0\x06\0\0", 4);
    exif += QByteArray("\0\0\0\0", 4); // no next directory
    QByteArray app1("\xFF\xE1", 2);
    const auto length = quint16(exif.size() + 2);
    app1 += char(length >> 8);
    app1 += char(length & 0xFF);
    app1 += exif;
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// A photograph-like JPEG of Size as stored that is to be shown turned a quarter clockwise.
inline QByteArray TurnedPhotoJpeg(QSize size, uint32_t seed) { return WithQuarterTurnExif(PhotoJpeg(size, seed)); }

// How a generated document begins: with empty paragraphs (as a user leaves them above the text), and with
// its picture before the prose rather than after it.
struct TProseStart {
    int EmptyParagraphs = 0;
    bool PictureFirst = false;
};

// A topic document of about Words words of prose in three paragraphs, with Picture (JPEG bytes) after
// them when given (before them when Start says so).
inline QByteArray ProseDocument(const TWFConfig &config, int words, uint32_t seed, const QByteArray &picture = {},
                                const TProseStart &start = {})
{
    static const char *const vocabulary[] = {
        "the",    "summer", "we",      "spent",  "at",     "lake",   "long",   "evenings", "on",    "porch",
        "boat",   "that",   "leaked",  "and",    "our",    "neighbours", "always", "came",  "by",    "with",
        "something", "from", "garden", "it",     "was",    "year",   "everything", "changed", "nobody", "noticed",
        "mother", "father", "letters", "school", "winter", "road",   "town",   "house",    "music", "church"};
    TWFStyleSheet sheet;
    BuildStyles(sheet, config, false);
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    TWFRichPane pane(&document, &sheet);
    const auto addPicture = [&] {
        TWFPaneItem item;
        item.Kind = TWFItemKind::Picture;
        item.Picture.Type = QStringLiteral("jpeg");
        item.Picture.Data = picture;
        item.Picture.Image = QImage::fromData(picture, "JPEG");
        pane.appendItem(item);
    };
    for (int i = 0; i < start.EmptyParagraphs; ++i)
        pane.appendItem(TWFPaneItem{});
    if (!picture.isEmpty() && start.PictureFirst)
        addPicture();
    uint32_t state = seed;
    for (int paragraph = 0; paragraph < 3; ++paragraph) {
        const int count = words / 3 + (paragraph < words % 3 ? 1 : 0);
        QStringList text;
        for (int w = 0; w < count; ++w)
            text << QString::fromLatin1(vocabulary[next(state) % std::size(vocabulary)]);
        if (!text.isEmpty())
            text[0][0] = text[0][0].toUpper();
        TWFPaneItem item;
        item.Text = text.join(QLatin1Char(' ')) + QLatin1Char('.');
        pane.appendItem(item);
    }
    if (!picture.isEmpty() && !start.PictureFirst)
        addPicture();
    TWFXml xml;
    xml.Composer = &pane;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    xml.SaveToStream(buffer);
    return bytes;
}

// A topic document that holds nothing but one picture (JPEG bytes).
inline QByteArray PictureDocument(const TWFConfig &config, const QByteArray &picture)
{
    TWFStyleSheet sheet;
    BuildStyles(sheet, config, false);
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    TWFRichPane pane(&document, &sheet);
    TWFPaneItem item;
    item.Kind = TWFItemKind::Picture;
    item.Picture.Type = QStringLiteral("jpeg");
    item.Picture.Data = picture;
    item.Picture.Image = QImage::fromData(picture, "JPEG");
    pane.appendItem(item);
    TWFXml xml;
    xml.Composer = &pane;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    xml.SaveToStream(buffer);
    return bytes;
}

inline bool Generate(TWFDataFile &dataFile, const QString &fileName, const TProjectOptions &options = {})
{
    if (!dataFile.CreateNew(fileName))
        return false;
    dataFile.Open(fileName);
    TWFConfig *config = dataFile.Config();
    config->SetHistoryType(options.HistoryType);
    config->KnownAs = QStringLiteral("Ada");
    config->Birthdate = options.Birthdate;
    config->Deathdate = options.Deathdate;
    if (options.HistoryType == htFamily) {
        config->KnownAs2 = QStringLiteral("Ben");
        config->Birthdate2 = options.Birthdate2;
    }
    if (!config->Save())
        return false;

    struct CategoryShape {
        const char *Title;
        int Order;
        TColor Colour;
        TFontStyles Style;
    };
    const CategoryShape categoryShapes[] = {
        {"Childhood", 1, 0x00800000, fsBold}, // navy
        {"School", 2, 0x00008000, {}},        // green
        {"Work", 3, 0x00000080, fsItalic},    // maroon
        {"Travel", 0, 0x00808000, {}},        // teal; order 0 compares lowest in the list
    };
    QList<TWFCategory *> categories;
    for (const CategoryShape &c : categoryShapes) {
        TWFCategory *category = dataFile.Categories()->Add(QString::fromLatin1(c.Title));
        if (!category)
            return false;
        category->SetCatOrder(c.Order);
        category->SetFontColor(c.Colour);
        category->SetFontStyle(c.Style);
        if (options.CategoryIcons) {
            // On a fuchsia ground, which the corner rule makes transparent.
            QImage icon(16, 16, QImage::Format_RGB32);
            icon.fill(QColor(255, 0, 255));
            QPainter painter(&icon);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::black);
            painter.setBrush(TColorToQColor(c.Colour));
            switch (categories.size()) {
            case 0: painter.drawEllipse(2, 2, 11, 11); break;
            case 1: painter.drawRect(2, 3, 11, 10); break;
            case 2: painter.drawPolygon(QPolygon({QPoint(8, 1), QPoint(14, 14), QPoint(1, 14)})); break;
            default: painter.drawPolygon(QPolygon({QPoint(8, 1), QPoint(14, 8), QPoint(8, 14), QPoint(1, 8)})); break;
            }
            painter.end();
            category->SetIcon(icon);
        }
        categories.append(category);
    }
    for (int i = 0; i < options.ExtraCategories; ++i) {
        TWFCategory *category = dataFile.Categories()->Add(QStringLiteral("Category %1").arg(5 + i));
        if (!category)
            return false;
        category->SetCatOrder(4 + i);
        categories.append(category);
    }
    // Pictures are made once and shared: encoding a large photograph per topic would dominate.
    QList<QByteArray> pictures;
    if (options.DocumentWords > 0 && options.PictureEvery > 0)
        for (uint32_t v = 0; v < 3; ++v)
            pictures << PhotoJpeg(options.PictureSize, options.Seed + v);

    static const char *const words[] = {"Summer", "holidays", "First", "day", "at", "school", "Moving",
                                        "house",  "Wedding",  "Trip",  "to", "the",   "sea",    "Garden",
                                        "Letters", "from",    "Grandmother", "New", "job", "Winter"};
    // In the order of a life, with the year each happened.
    static const struct {
        const char *Title;
        int Year;
    } storyTitles[] = {
        {"The house on Mill Lane", 1952},    {"Grandmother's kitchen", 1955},   {"Starting school", 1956},
        {"My first bicycle", 1958},          {"Learning to swim", 1960},        {"Summers at the seaside", 1962},
        {"The winter of the big snow", 1963}, {"Our first television", 1964},  {"Leaving school", 1966},
        {"My first job at the bakery", 1967}, {"Meeting Ben", 1970},           {"Our wedding day", 1972},
        {"Moving to the city", 1974},        {"The children are born", 1976},  {"Holidays in the mountains", 1985},
        {"Letters from abroad", 1990},
    };
    uint32_t state = options.Seed;
    {
        TWFTransaction transaction(*dataFile.Database());
        for (int i = 0; i < options.Topics; ++i) {
            QStringList title;
            const int wordCount = 2 + int(next(state) % 3);
            for (int w = 0; w < wordCount; ++w)
                title << QString::fromLatin1(words[next(state) % std::size(words)]);
            QString titleText = title.join(QLatin1Char(' ')) + QStringLiteral(" %1").arg(i + 1);
            if (options.StoryTitles)
                titleText = QString::fromLatin1(storyTitles[i % std::size(storyTitles)].Title);
            int year = 1950 + int(next(state) % 60);
            if (options.StoryTitles)
                year = storyTitles[i % std::size(storyTitles)].Year;
            TFlexDateRange range;
            switch (next(state) % 8) {
            case 0:
                if (options.StoryTitles)
                    range = MakeFlexDateRange(MakeFlexDate(year));
                break; // undated
            case 1:
                range = MakeFlexDateRange(MakeFlexDate(year, 0, 0, fmAbout));
                break;
            case 2:
                range = MakeFlexDateRange(MakeFlexDate(year), MakeFlexDate(year + 1 + int(next(state) % 4)), rtFromTo);
                break;
            case 3:
                range = MakeFlexDateRange(MakeFlexDate(year, 1 + int(next(state) % 12)));
                break;
            default:
                range = MakeFlexDateRange(MakeFlexDate(year, 1 + int(next(state) % 12), 1 + int(next(state) % 28)));
                break;
            }
            NormalizeFlexDateRange(range);
            const uint32_t pick = next(state) % (uint32_t(categories.size()) + 1);
            TWFCategory *category = pick < uint32_t(categories.size()) ? categories[int(pick)] : nullptr;
            const TTopicStatus status = TTopicStatus(next(state) % 4);
            TWFTopic *topic = dataFile.Topics()->Add(titleText, category, range, status);
            if (!topic)
                return false;
            if (options.DocumentWords > 0) {
                const bool withPicture = options.PictureEvery > 0 && (i + 1) % options.PictureEvery == 0;
                topic->SetDocument(ProseDocument(*config, options.DocumentWords, options.Seed + uint32_t(i),
                                                 withPicture ? pictures[i % pictures.size()] : QByteArray()));
            }
        }
        // Created and modified times spread over two years before a fixed day, at varied times of day.
        const double base = DateTimeToDays(QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
        if (!dataFile.Database()->Execute(
                QStringLiteral("UPDATE Topics SET Created = ? - (ID * 7919 % 700) - (ID % 24) / 24.0, "
                               "Modified = ? - (ID * 104729 % 300) - (ID % 13) / 26.0"),
                {base, base}))
            return false;
        if (!transaction.Commit())
            return false;
    }
    dataFile.Close();
    dataFile.Open(fileName);
    return dataFile.IsOpen();
}
} // namespace ProjectGenerator
