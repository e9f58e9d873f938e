#pragma once
// The "Filter Items" dialog: edits the filter of a copy of a view on six tabs (title, date or age,
// categories, statuses, modified since, created since). The caller loads it from a view, shows it
// and, when it closes with OK, writes the result into its view.
//
// Values put into the controls by code never count as the user's choices: the handlers that select a
// tab's radio run for the user's clicks, choices and edits only.

#include "store/Views.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TFlexEdit;
class TWFCategories;

// The start of the period list's entry index, counted back from today (months and years keep the
// day, clamped to the target month); any other index gives today.
QDate FilterPeriodStart(const QDate &today, int index);
// A since-date typed in a date box: a missing day or month becomes 1, a missing year the current one,
// a day beyond the month its last day. 0 (no filter) for an empty date.
double FilterSinceFromDate(const TFlexDate &date, const QDate &today);

class TfrmFilter : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFilter(TWFCategories *categories, QWidget *parent = nullptr);
    ~TfrmFilter() override;

    // The copy the dialog edits.
    std::unique_ptr<TWFView> View;
    // Where "today" comes from; tests fix it.
    std::function<QDate()> Today;
    const QStringList FilterPageCaptions{QStringLiteral("&Title"),    QStringLiteral("&Date / Age"),
                                         QStringLiteral("&Category"), QStringLiteral("&Status"),
                                         QStringLiteral("&Modified"), QStringLiteral("Cr&eated")};

    QTabWidget *Pages = nullptr;
    QWidget *pageTitle = nullptr, *pageDate = nullptr, *pageCategory = nullptr, *pageStatus = nullptr,
            *pageModified = nullptr, *pageCreated = nullptr;
    QRadioButton *radTitleNoFilter = nullptr, *radTitleCustom = nullptr;
    QComboBox *cbxTitle = nullptr;
    QLineEdit *txtTitle = nullptr;
    QRadioButton *radDateNoFilter = nullptr, *radDateNoDate = nullptr, *radDateCustomDate = nullptr,
                 *radDateCustomAge = nullptr;
    TFlexEdit *txtDate = nullptr, *txtAge = nullptr;
    QRadioButton *radCategoryNoFilter = nullptr, *radCategoryCustom = nullptr;
    QListWidget *lstCategories = nullptr;
    QPushButton *btnCategorySelectAll = nullptr, *btnCategoriesUnselectAll = nullptr;
    QRadioButton *radStatusNoFilter = nullptr, *radStatusCustom = nullptr;
    QListWidget *lstStatus = nullptr;
    QPushButton *btnStatusSelectAll = nullptr, *btnStatusUnselectAll = nullptr;
    QRadioButton *radModifiedNoFilter = nullptr, *radModifiedList = nullptr, *radModifiedCustom = nullptr;
    QComboBox *cbxModified = nullptr;
    TFlexEdit *txtModified = nullptr;
    QRadioButton *radCreatedNoFilter = nullptr, *radCreatedList = nullptr, *radCreatedCustom = nullptr;
    QComboBox *cbxCreated = nullptr;
    TFlexEdit *txtCreated = nullptr;
    QPushButton *btnApply = nullptr, *btnRemove = nullptr, *btnCancel = nullptr;

    void LoadFromView(const TWFView &V);
    void SaveToView(TWFView &V);
    void UpdatePageCaptions();
    double PeriodStart(int Index) const;
    // The date boxes (and the age box while its radio is chosen) read; false at the first that does
    // not, which turns red with a beep and gets the focus on its tab.
    bool DatesValid();
    bool FormCloseQuery();
    void done(int result) override;

    // Handlers of the user's changes.
    void cbxTitleChange();
    void txtDateChange();
    void txtAgeChange();
    void lstCategoriesChecked();
    void lstStatusChecked();
    void cbxModifiedChange();
    void cbxCreatedChange();
    void txtModifiedChange();
    void txtCreatedChange();
    void radDateClick();
    void radCategoryClick();
    void radStatusClick();
    void radModifiedClick();
    void radCreatedClick();
    void btnSelectClick(int Tag);
    void btnRemoveClick();

    // The texts and images of the two lists' rows.
    QString lstCategoriesGetText(int row) const;
    int lstCategoriesGetImageIndex(int row) const;
    QString lstStatusGetText(int row) const;
    int lstStatusGetImageIndex(int row) const;

private:
    // Widens the fixed size to the width all six tabs take when each carries its filter mark.
    void FitTabs();
    void FormCreate();
    void FillCategories();
    void FillStatus();
    QRadioButton *NoFilterRadio(int page) const;
    QDate today() const;

    TWFCategories *FCategories;
    // Check states set by code fire no "checked" handler.
    bool FSettingChecks = false;
};
