#pragma once
// Asked when a category that topics still use is removed: unfile those topics, move them to another
// category, or delete them.

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;
class TCategoryComboBox;

class TfrmRemoveCategory : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRemoveCategory(QWidget *parent = nullptr);

    // Its text holds "[X]" where the caller puts the number of topics, and "[C]" for the title of the
    // category.
    QLabel *lblPrompt;
    QRadioButton *radUnfiled;
    QRadioButton *radCategory;
    TCategoryComboBox *cbxCategory;
    QRadioButton *radDelete;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // Choosing a category means moving the topics there.
    void cbxCategoryClick();
};
