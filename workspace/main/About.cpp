#include "workspace/main/About.h"

#include "workspace/app/ProgramInfo.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString ProductWebSite() { return QStringLiteral("https://www.wrenfold.org"); }

TfrmAbout::TfrmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Wrenfold"));

    pnlImages = new QWidget(this);
    pnlImages->setObjectName(QStringLiteral("pnlImages"));
    Image1 = new QLabel(pnlImages);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QIcon(QStringLiteral(":/images/wrenfold.svg")).pixmap(64, 64));
    Image2 = new QLabel(pnlImages);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(QIcon(QStringLiteral(":/images/title.svg")).pixmap(220, 64));
    // A stretch on each side centres the two images in the panel.
    auto *images = new QHBoxLayout(pnlImages);
    images->addStretch(1);
    images->addWidget(Image1);
    images->addWidget(Image2);
    images->addStretch(1);

    const TProgramInfo &info = ProgramInfo();
    lblVersion = new QLabel(QStringLiteral("Version ") + info.FileVersion + QStringLiteral(" (") + info.BuildDateText
                                + QStringLiteral(")"),
                            this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblCopyright = new QLabel(info.LegalCopyright, this);
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    lblWeb = new QLabel(this);
    lblWeb->setObjectName(QStringLiteral("lblWeb"));
    // The href gets the raw address and the visible text gets the HTML-escaped one, so an address
    // containing & or < still displays as written.
    lblWeb->setText(QStringLiteral("<a href=\"%1\" style=\"color:navy; font-weight:bold\">%2</a>")
                        .arg(ProductWebSite(), ProductWebSite().toHtmlEscaped()));
    // Mouse-only link interaction; external links are not opened automatically, so activating the
    // link only raises linkActivated.
    lblWeb->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    lblWeb->setCursor(Qt::PointingHandCursor);
    for (QLabel *l : {lblVersion, lblCopyright, lblWeb})
        l->setAlignment(Qt::AlignHCenter);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlImages);
    layout->addWidget(lblVersion);
    layout->addWidget(lblCopyright);
    layout->addWidget(lblWeb);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Close is both the default and the cancel button: Enter and Esc both close.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lblWeb, &QLabel::linkActivated, this, [this] { emit lblWebClick(); });
}
