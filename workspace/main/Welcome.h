#pragma once
// The welcome dialog offered whenever no project is open: a choice only. The caller fills the
// recent list and acts on the checked choice, however the dialog was closed.

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

class TfrmWelcome : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmWelcome(QWidget *parent = nullptr);

    QLabel *lblWelcome = nullptr;
    QLabel *lblWelcome2 = nullptr;
    QRadioButton *radNew = nullptr;
    QRadioButton *radOpen = nullptr;
    QRadioButton *radSearch = nullptr;
    QRadioButton *radRecent = nullptr;
    QListWidget *lstRecent = nullptr;
    QRadioButton *radExit = nullptr;
    QPushButton *btnOK = nullptr;
    QLabel *imgNew = nullptr;
    QLabel *imgOpen = nullptr;
    QLabel *imgSearch = nullptr;

    // Whether the dialog may close now: only while one of the choices is checked.
    bool FormCloseQuery() const;

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void lstRecentClick();
};
