/*
 * Builds the shared image lists: each list's size is set before its icons are added, because
 * AddIcons renders every SVG resource at its list's ImageSize.
 */
#include "workspace/app/ModImages.h"

#include <QIcon>

TmodImages *modImages = nullptr;

namespace {
// Appends in the order given, so an icon's index is its place in names: "new" is image 0, "search"
// image 2.
void AddIcons(TImageList &list, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        list.Images.append(QIcon(QStringLiteral(":/images/") + QLatin1String(name) + QStringLiteral(".svg"))
                               .pixmap(list.ImageSize));
}
} // namespace

TmodImages::TmodImages(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("modImages"));
    MenuImages.ImageSize = QSize(16, 16);
    ToolbarImages.ImageSize = QSize(24, 24);
    FilterImage.ImageSize = QSize(12, 12);
    AddIcons(MenuImages, {"new", "open", "search"});
    AddIcons(ToolbarImages, {"new", "open", "search"});
    AddIcons(FilterImage, {"filter"});
}
