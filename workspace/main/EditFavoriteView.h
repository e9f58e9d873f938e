#pragma once
// Asks for the name of a favourite view: when the current view is added to the favourites, and when a
// favourite gets a new name. OK is offered only for a name that is not blank.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmEditFavoriteView : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditFavoriteView(QWidget *parent = nullptr);

    QLabel *lblInstructions = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *txtName = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // The rename form of the dialog, showing the current name.
    void SetRename(const QString &name);
    void txtNameChange();
};
