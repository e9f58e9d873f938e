#pragma once
// "Organize Favorite Views": lists the favourite views of the open project, shows the settings of the
// one selected, renames and removes them. Renames and removals are stored at once; the home and last
// views (IDs 1 and 2) are never changed here.

#include <QDialog>

class QGroupBox;
class QListWidget;
class QPushButton;
class QTableWidget;
class TWFDataFile;

class TfrmOrganizeFavorites : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOrganizeFavorites(QWidget *parent = nullptr);

    // The open project; set by the caller before the dialog shows. Without it nothing is listed or stored.
    TWFDataFile *DataFile = nullptr;

    QListWidget *lstViews = nullptr; // each item's text a favourite's title, its data the view's ID
    QPushButton *btnRename = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnClose = nullptr;
    QGroupBox *boxDetails = nullptr;
    QTableWidget *grdDetails = nullptr;

    void FormShow();
    void lstViewsClick();
    void btnRemoveClick();
    void btnRenameClick();
    void AddDetail(const QString &Label, const QString &Value);

    // The view's ID of a list item.
    static qint64 ItemID(const class QListWidgetItem *item);
    // The favourite the user selected, or null: the list's current row alone is not a choice (the list
    // gets one as soon as it takes the focus).
    class QListWidgetItem *SelectedItem() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    int FRowCount = 0;
    bool FShown = false;
};
