#pragma once
// The splash window shown while the program starts: it stands on top for three seconds after the
// event loop starts, then fades out and frees itself. It goes at once when a message or dialog comes up
// (an error box at start, the welcome dialog), which it would otherwise cover.

#include <QWidget>

class QLabel;
class QTimer;

class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget *parent = nullptr);

    QLabel *Image = nullptr;
    QLabel *lblVersion = nullptr;
    QTimer *Timer = nullptr;
    int FadeStep() const { return FAlpha; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TimerTimer();
    void FadeStepTimer();
    QTimer *FFade = nullptr;
    int FAlpha = 255;
};

// "Version 1.3 (21 Aug 2009)".
QString SplashVersionText(const QString &ProductVersion, const QString &BuildDateText);
