/*
 * Checks the image resampling code at each level: kernel values at fixed points and the filter
 * table, the contributor lists that give each target pixel its weighted source pixels, whole-image
 * Resample on flat, step and striped pictures, thumbnail sizing and framing, and loading a
 * resource strip into an image list. Each test builds its own images. Resample converts its source
 * argument to RGB888 in place, so a test that reuses a source must rebuild it for each call.
 */
#include "common/QtPrinters.h"
#include "workspace/app/Resample.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

TEST(ResampleKernels, ValuesAtKnownPoints)
{
    // Each case pairs a kernel with an argument and the value expected there; the loop allows a
    // difference of 1e-5.
    struct Case {
        TFilterProc filter;
        float x;
        float value;
    };
    // The box cases show a half-open support: 1 at 0.5, but 0 at -0.5 and at 0.51. Lanczos3 is 0
    // at the integer 1, at its radius 3 and beyond it.
    const Case cases[] = {
        {BoxFilter, 0.0f, 1.0f},        {BoxFilter, 0.5f, 1.0f},         {BoxFilter, -0.5f, 0.0f},
        {BoxFilter, 0.51f, 0.0f},       {TriangleFilter, 0.25f, 0.75f},  {TriangleFilter, -1.0f, 0.0f},
        {HermiteFilter, 0.5f, 0.5f},    {HermiteFilter, 0.0f, 1.0f},     {BellFilter, 0.0f, 0.75f},
        {BellFilter, 1.0f, 0.125f},     {BellFilter, -1.5f, 0.0f},       {SplineFilter, 0.0f, 2.0f / 3.0f},
        {SplineFilter, 1.0f, 1.0f / 6}, {SplineFilter, 2.0f, 0.0f},      {Lanczos3Filter, 0.0f, 1.0f},
        {Lanczos3Filter, 3.0f, 0.0f},   {Lanczos3Filter, -3.5f, 0.0f},   {Lanczos3Filter, 1.0f, 0.0f},
        {Lanczos3Filter, 0.5f, 0.6079271f}, {MitchellFilter, 0.0f, 8.0f / 9.0f}, {MitchellFilter, 1.0f, 1.0f / 18.0f},
        {MitchellFilter, -2.0f, 0.0f},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(c.filter(c.x), c.value, 1e-5f) << c.x;
    // Name and Radius come from the ResampleFilters table, which is indexed by the rf constants.
    EXPECT_EQ(std::string(ResampleFilters[rfLanczos3].Name), "Lanczos3");
    EXPECT_EQ(ResampleFilters[rfLanczos3].Radius, 3.0f);
    EXPECT_EQ(ResampleFilters[rfBox].Radius, 0.5f);
}

TEST(ResampleContributors, EnlargementWeightsAndEdgeReflection)
{
    // 2 → 3 pixels: scale 2; the middle pixel takes half of each source pixel.
    const auto list = BuildContributors(TriangleFilter, 2, 3, 1.0f);
    // There is one contributor list per target pixel, so three lists for three targets.
    ASSERT_EQ(list.size(), 3);
    ASSERT_EQ(list[1].size(), 2);
    EXPECT_EQ(list[1][0].Pixel, 0);
    // Weights are on a scale of 256 to the unit, so half a source pixel is 128.
    EXPECT_EQ(list[1][0].Weight, 128);
    EXPECT_EQ(list[1][1].Pixel, 1);
    EXPECT_EQ(list[1][1].Weight, 128);
    // Reduction 5 → 3 with Triangle: scale 0.5, weights kernel × scale × 256; the centre of target 0
    // is source 0 and index -1 reflects to 1.
    const auto reduced = BuildContributors(TriangleFilter, 5, 3, 1.0f);
    ASSERT_EQ(reduced[0].size(), 3);
    EXPECT_EQ(reduced[0][0].Pixel, 1);
    // Traced: at distance 1 the triangle kernel of the scaled argument 0.5 is 0.5, times scale 0.5
    // is 0.25, times 256 is 64. At the centre it is 1 × 0.5 × 256 = 128, so the three weights add
    // up to 256.
    EXPECT_EQ(reduced[0][0].Weight, 64);
    EXPECT_EQ(reduced[0][1].Pixel, 0);
    EXPECT_EQ(reduced[0][1].Weight, 128);
    EXPECT_EQ(reduced[0][2].Pixel, 1);
    EXPECT_EQ(reduced[0][2].Weight, 64);
    // Target 2 sits on source 4; index 5 beyond the edge reflects to 2 × 5 − 5 − 1 = 4.
    const auto &last = reduced[2];
    ASSERT_EQ(last.size(), 3);
    // Only the reflected third entry of the last list is checked.
    EXPECT_EQ(last[2].Pixel, 4);
}

// Gives a one-colour RGB32 picture, used as a source throughout.
QImage Filled(int w, int h, QColor c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

TEST(Resample, StepIsInterpolatedWithKnownValues)
{
    QImage source(2, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(0, 0, 0));
    source.setPixel(1, 0, qRgb(255, 255, 255));
    QImage target;
    Resample(3, 1, rfTriangle, target, source, 0);
    EXPECT_EQ(target.format(), QImage::Format_RGB888);
    EXPECT_EQ(source.format(), QImage::Format_RGB888); // the caller's picture is converted in place
    EXPECT_EQ(target.pixel(0, 0), qRgb(0, 0, 0));
    // Traced: 128 × 0 + 128 × 255 = 32640, and 32640 / 256 = 127.5, which comes out as 127.
    EXPECT_EQ(target.pixel(1, 0), qRgb(127, 127, 127));
    EXPECT_EQ(target.pixel(2, 0), qRgb(255, 255, 255));
}

// Every kernel is tried on enlargements, reductions, a single pixel and a single column. A flat
// colour must come out unchanged, so any rounding loss in a target pixel's weights would show as a
// changed colour.
TEST(Resample, EveryKernelKeepsAFlatColourAtAnyScale)
{
    const QColor colour(200, 100, 50);
    const QSize sizes[] = {{10, 7}, {80, 50}, {1, 1}, {1, 40}, {37, 23}};
    for (int f = 0; f < ResampleFilterCount; ++f) {
        for (const QSize &size : sizes) {
            // The source is rebuilt for each size because the previous Resample converted it in
            // place.
            QImage source = Filled(37, 23, colour);
            QImage target;
            Resample(size.width(), size.height(), f, target, source, 0);
            ASSERT_EQ(target.size(), size);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    ASSERT_EQ(target.pixel(x, y), colour.rgb())
                        << ResampleFilters[f].Name << " " << size.width() << "x" << size.height() << " at " << x << "," << y;
        }
    }
}

TEST(Resample, HugeReductionIsNeitherBlackNorEmpty)
{
    // A 12,000-pixel strip into a 16-pixel box: every weight times the scale would round to 0.
    QImage source = Filled(12000, 9, QColor(128, 128, 128));
    // 9 × 16 / 12000 is far below one pixel, so the height is held at the one-pixel minimum.
    const std::optional<QImage> thumb = MakeThumbnail(source, 16, 16, false);
    ASSERT_TRUE(thumb.has_value());
    EXPECT_EQ(thumb->size(), QSize(16, 1));
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(thumb->pixel(x, 0), qRgb(128, 128, 128)) << x;
    // A striped picture averages to grey rather than to black or white.
    QImage stripes(12000, 4, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < 4; ++y)
            stripes.setPixel(x, y, (x % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    QImage target;
    // Lanczos3 has negative lobes, so the tolerance of 3 allows for small over- and undershoot.
    // The two edge pixels are not checked.
    Resample(16, 1, rfLanczos3, target, stripes, 0);
    for (int x = 1; x < 15; ++x)
        EXPECT_NEAR(qRed(target.pixel(x, 0)), 127, 3) << x;
}

TEST(Resample, UnknownFilterThrowsAndEmptySizesDoNothing)
{
    QImage source = Filled(4, 4, Qt::red);
    QImage target;
    // Filter indexes outside the table throw std::out_of_range, on both the high and the negative
    // side.
    EXPECT_THROW(Resample(2, 2, 7, target, source, 0), std::out_of_range);
    EXPECT_THROW(Resample(2, 2, -1, target, source, 0), std::out_of_range);
    QImage empty;
    // A null source does not throw and still leaves a target of the requested size.
    EXPECT_NO_THROW(Resample(2, 2, rfBox, target, empty, 0));
    EXPECT_EQ(target.size(), QSize(2, 2));
}

TEST(Thumbnail, SizesInTheBox)
{
    struct Case {
        QSize source;
        int box;
        QSize expected;
    };
    // Traced: 1000 × 1600 / 3000 = 533.3 gives 533. Halves go to the even neighbour, so 1.5 gives
    // 2 and 2.5 also gives 2. A 10 × 10 source is enlarged to fill the 16 box.
    const Case cases[] = {
        {{3200, 2400}, 1600, {1600, 1200}}, {{1000, 3000}, 1600, {533, 1600}}, {{32, 32}, 16, {16, 16}},
        {{3, 10}, 5, {2, 5}},               {{5, 10}, 5, {2, 5}},              {{10, 3}, 5, {5, 2}},
        {{16000, 10}, 16, {16, 1}},         {{1, 5000}, 16, {1, 16}},          {{10, 10}, 16, {16, 16}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ThumbnailSize(c.source, c.box, c.box), c.expected) << c.source.width() << "x" << c.source.height();
}

TEST(Thumbnail, EmptySourceFramesAndTallNarrowTargets)
{
    // A null source gives a value that holds a null image, not an empty optional.
    const std::optional<QImage> empty = MakeThumbnail(QImage(), 16, 16, false);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isNull());

    // With framing on, 64 × 32 fits the box as 16 × 8. The corners are black and the centre keeps
    // the source colour, so the frame is drawn inside the thumbnail's own size.
    const std::optional<QImage> framed = MakeThumbnail(Filled(64, 32, Qt::white), 16, 16, true);
    ASSERT_TRUE(framed.has_value());
    EXPECT_EQ(framed->size(), QSize(16, 8));
    EXPECT_EQ(framed->pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(framed->pixel(15, 7), qRgb(0, 0, 0));
    EXPECT_EQ(framed->pixel(8, 4), qRgb(255, 255, 255));

    QImage tall = Filled(3, 400, Qt::blue);
    const std::optional<QImage> narrow = MakeThumbnail(tall, 16, 16, false);
    ASSERT_TRUE(narrow.has_value());
    // 3 × 16 / 400 = 0.12.
    EXPECT_EQ(narrow->size(), QSize(1, 16)); // 0.12 rounds to 0; one pixel is the least
    EXPECT_EQ(narrow->pixel(0, 8), qRgb(0, 0, 255));
    EXPECT_EQ(tall.format(), QImage::Format_RGB32); // the caller's picture is left alone
}

TEST(ImageLists, ResourceBitmapWithMagentaMask)
{
    // With ImageSize set to 16 × 16, the STATUSICONS resource yields four 16 × 16 images.
    TImageList list;
    list.ImageSize = QSize(16, 16);
    AddResourceBitmap(list, "STATUSICONS");
    ASSERT_EQ(list.Images.size(), 4);
    const QImage first = list.Images[0].toImage();
    EXPECT_EQ(first.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0);       // magenta corner
    EXPECT_EQ(qAlpha(first.pixel(7, 7)), 255);     // the icon itself
    // An unknown resource name throws and leaves the images already added in place.
    EXPECT_THROW(AddResourceBitmap(list, "NOSUCHICONS"), std::runtime_error);
    EXPECT_EQ(list.Images.size(), 4);
}

} // namespace
