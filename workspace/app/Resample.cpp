/*
 * Resizes pictures as 24-bit RGB with a chosen filter kernel in two separable passes.
 * BuildContributors turns the kernel into a list, for each target pixel, of source indices and
 * integer weights in 1/256 steps. Stretch flattens those lists and resamples every source row into
 * an intermediate picture of target width and source height. It then combines the intermediate's
 * rows into the target, dividing by each pixel's weight sum and using 64-bit sums only when 32
 * bits could overflow. Resample checks the filter number and fills in the radius before calling
 * Stretch; the thumbnail, colour-mask and image-list helpers build on these.
 */
#include "workspace/app/Resample.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

// The interval is half-open, so a sample at exactly ±0.5 is counted once, not on both neighbours.
float BoxFilter(float x) { return (x > -0.5f && x <= 0.5f) ? 1.0f : 0.0f; }

float TriangleFilter(float x)
{
    const float t = std::fabs(x);
    return t < 1.0f ? 1.0f - t : 0.0f;
}

float HermiteFilter(float x)
{
    const float t = std::fabs(x);
    return t < 1.0f ? (2.0f * t - 3.0f) * t * t + 1.0f : 0.0f;
}

float BellFilter(float x)
{
    const float t = std::fabs(x);
    if (t < 0.5f)
        return 0.75f - t * t;
    if (t < 1.5f) {
        const float d = t - 1.5f;
        return 0.5f * d * d;
    }
    return 0.0f;
}

float SplineFilter(float x)
{
    const float t = std::fabs(x);
    if (t < 1.0f)
        return t * t * t / 2.0f - t * t + 2.0f / 3.0f;
    if (t < 2.0f) {
        const float d = 2.0f - t;
        return d * d * d / 6.0f;
    }
    return 0.0f;
}

namespace {
float Sinc(float x)
{
    if (x == 0.0f)
        return 1.0f;
    const float px = std::numbers::pi_v<float> * x;
    return std::sin(px) / px;
}
} // namespace

float Lanczos3Filter(float x)
{
    const float t = std::fabs(x);
    return t < 3.0f ? Sinc(x) * Sinc(x / 3.0f) : 0.0f;
}

// The cubic with B = C = 1/3 (Mitchell–Netravali).
float MitchellFilter(float x)
{
    const float t = std::fabs(x);
    const float t2 = t * t;
    if (t < 1.0f)
        return (7.0f * t * t2 - 12.0f * t2 + 16.0f / 3.0f) / 6.0f;
    if (t < 2.0f)
        return (-7.0f / 3.0f * t * t2 + 12.0f * t2 - 20.0f * t + 32.0f / 3.0f) / 6.0f;
    return 0.0f;
}

// A filter's position here is the FilterNumber that Resample takes. Radius is the distance beyond
// which the kernel is zero, used when Resample gets 0.
const TResampleFilter ResampleFilters[ResampleFilterCount] = {
    {"Box", BoxFilter, 0.5f},           {"Triangle", TriangleFilter, 1.0f}, {"Hermite", HermiteFilter, 1.0f},
    {"Bell", BellFilter, 1.5f},         {"B-Spline", SplineFilter, 2.0f},   {"Lanczos3", Lanczos3Filter, 3.0f},
    {"Mitchell", MitchellFilter, 2.0f},
};

namespace {

float AxisScale(int sourceSize, int targetSize)
{
    // End pixels map onto end pixels: 10 → 4 gives 3/9, so target pixel 3 sits at source 9, the
    // last. A side of one pixel takes the plain ratio, which avoids a division by zero.
    if (sourceSize == 1 || targetSize == 1)
        return float(targetSize) / float(sourceSize);
    return float(targetSize - 1) / float(sourceSize - 1);
}

// Mirrors an index that falls outside the source at its edges; a mirror that is still outside
// (a source narrower than the kernel) is held at the edge.
int Reflect(int j, int size)
{
    // In a source of 5, −1 gives 1, 5 gives 4 and 6 gives 3; in a source of 1, −1 gives 1, which
    // is held at 0.
    if (j < 0)
        j = -j;
    else if (j >= size)
        j = 2 * size - j - 1;
    return std::clamp(j, 0, size - 1);
}

} // namespace

QList<TContributorList> BuildContributors(TFilterProc Filter, int SourceSize, int TargetSize, float Radius)
{
    QList<TContributorList> result(TargetSize);
    const float scale = AxisScale(SourceSize, TargetSize);
    std::vector<float> raw;
    for (int i = 0; i < TargetSize; ++i) {
        TContributorList &list = result[i];
        const float center = float(i) / scale;
        // Reducing widens the kernel by 1/scale and shrinks its argument to match, so each target
        // pixel averages every source pixel it covers; enlarging samples the kernel unscaled.
        if (scale < 1.0f) {
            const float width = Radius / scale;
            const int left = int(std::floor(center - width));
            const int right = int(std::ceil(center + width));
            raw.clear();
            float largest = 0.0f;
            for (int j = left; j <= right; ++j) {
                // Example: Triangle, 10 → 4 (scale 1/3), target 1: center 3, j 0..6, raw weights
                // 0, 28.4, 56.9, 85.3, 56.9, 28.4, 0.
                const float w = Filter((center - float(j)) * scale) * scale * 256.0f;
                raw.push_back(w);
                largest = std::max(largest, std::fabs(w));
            }
            // On a strong reduction every weight times the scale rounds to 0 or to a few steps, which
            // blackens or blurs the picture; the scale only normalises, and the division by the sum
            // of the weights does that too, so it is then left out for precision.
            const float boost = largest < 64.0f ? 1.0f / scale : 1.0f;
            // Here the largest weight, 85.3, is at least 64, so there is no boost, and rounding
            // gives 28, 57, 85, 57, 28. At scale 1/10 the largest would be 25.6, and every weight
            // would be multiplied by 10.
            for (int j = left; j <= right; ++j) {
                const int w = int(std::lround(raw[size_t(j - left)] * boost));
                if (w != 0)
                    list.append({Reflect(j, SourceSize), w});
            }
        } else {
            const int left = int(std::floor(center - Radius));
            const int right = int(std::ceil(center + Radius));
            for (int j = left; j <= right; ++j) {
                // Triangle enlarging, center 2.5: j = 2 and j = 3 weigh 128 each, while j = 1 and
                // j = 4 get nothing and are dropped.
                const int w = int(std::lround(Filter(center - float(j)) * 256.0f));
                if (w != 0)
                    list.append({Reflect(j, SourceSize), w});
            }
        }
    }
    return result;
}

namespace {

// The contributor lists of one axis laid out flat for the inner loops.
struct TFlatContributors {
    std::vector<int> First; // index of each target pixel's first pair; one extra at the end
    std::vector<int> Pixel;
    std::vector<int> Weight;
    // The weight sum of each target pixel, which the passes divide by. With negative lobes
    // (Lanczos3, Mitchell) the absolute sum is larger, and LargestAbsSum bounds every
    // accumulation.
    std::vector<int64_t> WeightSum;
    int64_t LargestAbsSum = 0;

    explicit TFlatContributors(const QList<TContributorList> &lists)
    {
        First.reserve(size_t(lists.size()) + 1);
        for (const TContributorList &list : lists) {
            First.push_back(int(Pixel.size()));
            int64_t sum = 0, absSum = 0;
            for (const TContributor &c : list) {
                Pixel.push_back(c.Pixel);
                Weight.push_back(c.Weight);
                sum += c.Weight;
                absSum += c.Weight < 0 ? -int64_t(c.Weight) : int64_t(c.Weight);
            }
            WeightSum.push_back(sum);
            LargestAbsSum = std::max(LargestAbsSum, absSum);
        }
        First.push_back(int(Pixel.size()));
    }
    // Whether every sum of weight × channel fits 32 bits.
    bool Fits32() const { return LargestAbsSum * 255 < int64_t(INT32_MAX); }
};

template <typename Acc>
inline uchar ToByte(Acc sum, int64_t weights)
{
    int64_t v;
    // Dividing by the actual sum makes the weights add up to exactly one even after rounding: 28,
    // 57, 85, 57, 28 sum to 255, so five channels of 100 give 25500 / 255 = 100. Only a zero sum
    // falls back to the fixed 256 scale. Negative lobes can carry the result outside 0..255, hence
    // the clamp.
    if (weights != 0)
        v = int64_t(sum) / weights;
    else
        v = int64_t(uint64_t(int64_t(sum)) >> 8);
    return uchar(std::clamp<int64_t>(v, 0, 255));
}

template <typename Acc>
void HorizontalPass(const QImage &src, QImage &work, const TFlatContributors &c)
{
    const int tw = work.width();
    for (int y = 0; y < src.height(); ++y) {
        const uchar *in = src.constScanLine(y);
        uchar *out = work.scanLine(y);
        for (int x = 0; x < tw; ++x) {
            Acc r = 0, g = 0, b = 0;
            for (int k = c.First[size_t(x)]; k < c.First[size_t(x) + 1]; ++k) {
                const uchar *p = in + 3 * c.Pixel[size_t(k)];
                const Acc w = c.Weight[size_t(k)];
                r += w * p[0];
                g += w * p[1];
                b += w * p[2];
            }
            const int64_t weights = c.WeightSum[size_t(x)];
            out[3 * x] = ToByte(r, weights);
            out[3 * x + 1] = ToByte(g, weights);
            out[3 * x + 2] = ToByte(b, weights);
        }
    }
}

// Sums whole rows at a time, which keeps memory access linear.
template <typename Acc>
void VerticalPass(const QImage &work, QImage &target, const TFlatContributors &c)
{
    // One accumulator per byte of a work row; Pixel indices here are work rows.
    const size_t n = size_t(work.width()) * 3;
    std::vector<Acc> acc(n);
    for (int y = 0; y < target.height(); ++y) {
        std::fill(acc.begin(), acc.end(), Acc(0));
        for (int k = c.First[size_t(y)]; k < c.First[size_t(y) + 1]; ++k) {
            const uchar *in = work.constScanLine(c.Pixel[size_t(k)]);
            const Acc w = c.Weight[size_t(k)];
            for (size_t i = 0; i < n; ++i)
                acc[i] += w * in[i];
        }
        const int64_t weights = c.WeightSum[size_t(y)];
        uchar *out = target.scanLine(y);
        for (size_t i = 0; i < n; ++i)
            out[i] = ToByte(acc[i], weights);
    }
}

} // namespace

void Stretch(TFilterProc Filter, const QImage &Source, QImage &Target, float Radius)
{
    const int sw = Source.width(), sh = Source.height();
    const int tw = Target.width(), th = Target.height();
    if (sw == 0 || sh == 0 || tw == 0 || th == 0)
        return;
    // The source is converted in a local copy, but Target itself is converted, replacing the
    // caller's image.
    const QImage src = Source.format() == QImage::Format_RGB888 ? Source : Source.convertToFormat(QImage::Format_RGB888);
    if (Target.format() != QImage::Format_RGB888)
        Target = Target.convertToFormat(QImage::Format_RGB888);
    QImage work(tw, sh, QImage::Format_RGB888);
    if (src.isNull() || Target.isNull() || work.isNull())
        throw std::bad_alloc();

    // Horizontal first, so the intermediate is tw × sh; each axis picks its own accumulator width.
    const TFlatContributors horizontal(BuildContributors(Filter, sw, tw, Radius));
    if (horizontal.Fits32())
        HorizontalPass<int32_t>(src, work, horizontal);
    else
        HorizontalPass<int64_t>(src, work, horizontal);

    const TFlatContributors vertical(BuildContributors(Filter, sh, th, Radius));
    if (vertical.Fits32())
        VerticalPass<int32_t>(work, Target, vertical);
    else
        VerticalPass<int64_t>(work, Target, vertical);
}

void Resample(int NewWidth, int NewHeight, int FilterNumber, QImage &Target, QImage &Source, float Radius)
{
    if (FilterNumber < 0 || FilterNumber >= ResampleFilterCount)
        throw std::out_of_range("unknown resampling filter");
    // Zero selects the filter's own radius from the table.
    if (Radius == 0.0f)
        Radius = ResampleFilters[FilterNumber].Radius;
    Target = QImage(std::max(0, NewWidth), std::max(0, NewHeight), QImage::Format_RGB888);
    if (NewWidth > 0 && NewHeight > 0 && Target.isNull())
        throw std::bad_alloc();
    // Source is converted in place, changing the caller's picture, which is why MakeThumbnail
    // passes a copy.
    if (!Source.isNull() && Source.format() != QImage::Format_RGB888)
        Source = Source.convertToFormat(QImage::Format_RGB888);
    Stretch(ResampleFilters[FilterNumber].Filter, Source, Target, Radius);
}

QSize ThumbnailSize(QSize SourceSize, int MaxWidth, int MaxHeight)
{
    const int w = SourceSize.width(), h = SourceSize.height();
    if (w <= 0 || h <= 0)
        return QSize(0, 0);
    // Rounded to the nearest, halves to even; never below one pixel, so a long strip still shows.
    if (w < h)
        return QSize(std::max(1, int(std::nearbyint(double(MaxHeight) / h * w))), std::max(1, MaxHeight));
    return QSize(std::max(1, MaxWidth), std::max(1, int(std::nearbyint(double(MaxWidth) / w * h))));
}

std::optional<QImage> MakeThumbnail(const QImage &Source, int MaxWidth, int MaxHeight, bool Framed)
{
    try {
        // An empty source gives a null picture, not nullopt; any exception below, such as running
        // out of memory, gives nullopt.
        if (Source.width() == 0 || Source.height() == 0)
            return QImage();
        const QSize size = ThumbnailSize(Source.size(), MaxWidth, MaxHeight);
        QImage source = Source; // shared copy: the caller's picture keeps its format
        QImage result;
        Resample(size.width(), size.height(), rfLanczos3, result, source, 3.0f);
        if (Framed) {
            QPainter painter(&result);
            painter.setPen(Qt::black);
            painter.drawRect(0, 0, result.width() - 1, result.height() - 1);
        }
        return result;
    } catch (...) {
        return std::nullopt;
    }
}

QImage MaskedByColor(const QImage &Picture, QRgb Mask)
{
    QImage image = Picture.convertToFormat(QImage::Format_ARGB32);
    // Only RGB is compared, with alpha ignored on both sides; matching pixels become fully
    // transparent black.
    const QRgb key = Mask & 0x00FFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == key)
                line[x] = 0;
    }
    return image;
}

void AddResourceBitmap(TImageList &List, const QString &ResourceName)
{
    QImage strip;
    for (const char *ext : {".bmp", ".png"}) {
        const QString path = QStringLiteral(":/bitmaps/") + ResourceName + QLatin1String(ext);
        if (QFile::exists(path) && strip.load(path))
            break;
    }
    if (strip.isNull())
        throw std::runtime_error("Bitmap resource not found: " + ResourceName.toStdString());
    strip = MaskedByColor(strip, qRgb(255, 0, 255));
    // Images are square at the strip's height unless the list sets a width: an 80×16 strip gives
    // five 16×16 icons. A remainder narrower than one icon at the right end is dropped.
    const int w = List.ImageSize.width() > 0 ? List.ImageSize.width() : strip.height();
    for (int x = 0; x + w <= strip.width(); x += w)
        List.Images.append(QPixmap::fromImage(strip.copy(x, 0, w, strip.height())));
}
