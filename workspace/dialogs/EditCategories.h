#pragma once
// The "Edit Categories" dialog: the category frame alone, with a Close button. The frame's order is
// stored however the dialog closes.

#include <QDialog>

class QPushButton;
class TframeEditCategories;
class TTopicListOps;
class TWFDataFile;

class TfrmEditCategories : public QDialog
{
    Q_OBJECT
public:
    // topicList is the main window's list (null where there is none).
    TfrmEditCategories(TWFDataFile *dataFile, TTopicListOps *topicList, QWidget *parent = nullptr);
    ~TfrmEditCategories() override;

    TframeEditCategories *frameEditCategories;
    QPushButton *btnClose;

    static constexpr int HelpContext = 1270;

    void FormCreate();
    void FormDestroy();

    void done(int result) override;
};
