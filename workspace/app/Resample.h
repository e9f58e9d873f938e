#pragma once
// High-quality two-pass picture resampling with selectable filter kernels, used to scale pictures
// inserted into topics and icons chosen for categories; and loading icon strips into image lists.
// Weights are fixed-point (kernel value × 256, rounded) and every target pixel is divided by the
// sum of its own weights, so a picture keeps its brightness at any scale.

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>

using TFilterProc = float (*)(float x);

float BoxFilter(float x);
float TriangleFilter(float x);
float HermiteFilter(float x);
float BellFilter(float x);
float SplineFilter(float x);
float Lanczos3Filter(float x);
float MitchellFilter(float x);

enum TResampleFilterNumber { rfBox = 0, rfTriangle, rfHermite, rfBell, rfBSpline, rfLanczos3, rfMitchell };

struct TResampleFilter {
    const char *Name;
    TFilterProc Filter;
    float Radius; // default support radius
};
inline constexpr int ResampleFilterCount = 7;
extern const TResampleFilter ResampleFilters[ResampleFilterCount];

// One target pixel's sources along one axis: (source index, integer weight) pairs, zero weights left out.
struct TContributor {
    int Pixel;
    int Weight;
};
using TContributorList = QList<TContributor>;

// The contributors of every target pixel along an axis of SourceSize pixels scaled to TargetSize.
QList<TContributorList> BuildContributors(TFilterProc Filter, int SourceSize, int TargetSize, float Radius);

// Resamples the whole Source onto Target at Target's current size (Target becomes 24 bits per
// pixel). Nothing happens when a size is 0. Throws std::bad_alloc when the work picture cannot be had.
void Stretch(TFilterProc Filter, const QImage &Source, QImage &Target, float Radius);

// Target := NewWidth × NewHeight, 24 bits per pixel, resampled from Source with the numbered filter;
// Radius 0 takes the filter's default. Source is converted to 24 bits per pixel in place.
// Throws std::out_of_range for an unknown filter number.
void Resample(int NewWidth, int NewHeight, int FilterNumber, QImage &Target, QImage &Source, float Radius);

// The size a picture of SourceSize gets inside a MaxWidth × MaxHeight box (at least 1 × 1).
QSize ThumbnailSize(QSize SourceSize, int MaxWidth, int MaxHeight);

// A copy of Source scaled into the box with Lanczos3, optionally with a black one-pixel frame.
// An empty source gives an empty picture; std::nullopt when the picture cannot be made.
std::optional<QImage> MakeThumbnail(const QImage &Source, int MaxWidth, int MaxHeight, bool Framed);

// A list of equal-sized images (status icons, the category icon palette, menu pictures).
struct TImageList {
    QSize ImageSize{16, 16};
    QList<QPixmap> Images;
};

// Adds the images of the bitmap strip ResourceName (":/bitmaps/<ResourceName>.bmp" or ".png") to
// List, magenta (#FF00FF) being transparent. Throws std::runtime_error when the bitmap is missing.
void AddResourceBitmap(TImageList &List, const QString &ResourceName);

// The picture with every pixel of colour Mask made transparent.
QImage MaskedByColor(const QImage &Picture, QRgb Mask);
