#include "workspace/main/Splash.h"

#include "workspace/app/ProgramInfo.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QTimer>

QString SplashVersionText(const QString &ProductVersion, const QString &BuildDateText)
{
    return QStringLiteral("Version ") + ProductVersion + QStringLiteral(" (") + BuildDateText + QLatin1Char(')');
}

TfrmSplash::TfrmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    const QPixmap picture = QIcon(QStringLiteral(":/images/splash.svg")).pixmap(QSize(420, 260));
    Image->setPixmap(picture);
    Image->resize(picture.size());
    setFixedSize(picture.size().isEmpty() ? QSize(420, 260) : picture.size());
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    const TProgramInfo &info = ProgramInfo();
    lblVersion->setText(SplashVersionText(info.ProductVersion, info.BuildDateText));
    lblVersion->setStyleSheet(QStringLiteral("color: #3a2a1a; background: transparent;"));
    lblVersion->adjustSize();
    lblVersion->move(width() - lblVersion->width() - 16, height() - lblVersion->height() - 12);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    Timer = new QTimer(this);
    Timer->setInterval(3000);
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, &TfrmSplash::TimerTimer);
    FFade = new QTimer(this);
    FFade->setInterval(10);
    connect(FFade, &QTimer::timeout, this, &TfrmSplash::FadeStepTimer);
    // Every window that is shown passes here while the splash lives (the filter goes with it).
    qApp->installEventFilter(this);
}

bool TfrmSplash::eventFilter(QObject *watched, QEvent *event)
{
    // A modal window (a message box, the welcome dialog) is one the user must see and answer now: the
    // splash stays on top of everything and would hide it, so it makes way at once, without fading.
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        const auto *window = static_cast<QWidget *>(watched);
        if (window->isWindow() && window->isModal() && isVisible()) {
            Timer->stop();
            FFade->stop();
            close();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmSplash::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Timer->start();
}

void TfrmSplash::TimerTimer()
{
    Timer->stop();
    FAlpha = 255;
    FFade->start();
}

void TfrmSplash::FadeStepTimer()
{
    // 250, 240 … 0 in steps of 10; where the window system cannot blend, the window simply closes.
    FAlpha = FAlpha == 255 ? 250 : FAlpha - 10;
    if (FAlpha < 0) {
        FFade->stop();
        close();
        return;
    }
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        setWindowOpacity(FAlpha / 255.0);
    repaint();
}
