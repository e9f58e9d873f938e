#pragma once
// The About box: version, build date, copyright and the product's web site.

#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;

class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    QWidget *pnlImages = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblCopyright = nullptr;
    QLabel *lblWeb = nullptr;
    QPushButton *btnClose = nullptr;

signals:
    // The web-site label was clicked; the main window opens the site.
    void lblWebClick();
};

// The product's web site, shown in the About box and opened from the Help menu.
QString ProductWebSite();
