#pragma once
// The shared pictures of the program's windows: menu and tool-bar images and the mark of an active
// filter. One per run, made at start-up and owned by the application. (Unexpected errors are turned
// into the error dialog by guarded() and the application's notify(), see ErrorReport.h.)

#include "workspace/app/Resample.h"

#include <QObject>

class TmodImages : public QObject
{
    Q_OBJECT
public:
    explicit TmodImages(QObject *parent = nullptr);

    TImageList MenuImages;    // 16 × 16
    TImageList ToolbarImages; // 24 × 24
    TImageList FilterImage;   // 12 × 12; image 0 marks an active filter
};

extern TmodImages *modImages;
