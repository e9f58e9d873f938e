#pragma once
// The lists of the genealogy import wizard as item models, and the rules behind them that need no
// widget: the order and colour of persons, type-ahead matching, hints, the re-wording of the spouse
// page, the life span offered on the time page, the category name offered for a file and the open
// dialog's filter. A file can hold hundreds of thousands of people, so every model keeps one small
// record per row and builds its texts only when a view asks for them.

#include "genealogy/GenDB.h"
#include "genealogy/ImportGenealogyRelations.h"
#include "genealogy/ImportGenealogyTopics.h"
#include "store/FlexDates.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

// A person as the person lists show and sort it; the texts are taken once, when the row is made.
struct TGenPersonKey {
    TGenIndiv *Indiv = nullptr;
    QString Surname;
    QString GivenNames;
    TFlexDateRange Birth;
    TFlexDateRange Death;
};
TGenPersonKey MakePersonKey(TGenIndiv *indiv);
// Surname, then given names (ASCII case-insensitive), then birth and death dates.
int ComparePersons(const TGenPersonKey &a, const TGenPersonKey &b);
// "Surname, Given Names".
QString PersonListName(const TGenIndiv *indiv);
// The text colour of a person's row by sex; invalid (the normal colour) for unknown sex.
QColor PersonColor(const TGenIndiv *indiv);

// Whether a row matches what the user typed into the subject list: "Surname" or "Surname, Given".
// Each part agrees case-insensitively over the shorter of the two lengths; an empty surname (or,
// when a given-name part was typed, empty given names) never matches.
bool IndivSearchMatches(const QString &typed, const QString &surname, const QString &givenNames);

// The spouse page's texts for a subject of the given sex: "husband" and "wife" become "spouse", then
// "spouse" becomes "wife" for a man and "husband" for a woman (all ignoring case); the first character
// is upper-cased.
QString AdjustSpouseWording(const QString &text, uint8_t subjectSex);

// The life span of the main person(s) offered on the time page: the subject's birth and death, widened
// by the spouse's, with an end of about 80 years after the start when there is no end; normalised.
// rangeType is the range type the span had before.
TFlexDateRange WizardLifeSpan(const TGenIndiv *subject, const TGenIndiv *spouse, TFlexRangeType rangeType);

// The category name offered for a genealogy file: its name without folder and last extension.
QString CategoryNameFromFile(const QString &fileName);

// A registry entry's filter in the form of Qt's file dialogs ("GEDCOM Files (*.ged *.GED)"). Each
// mask is offered in lower and upper case as well, since names on Linux are case-sensitive and files
// copied from other systems often carry upper-case extensions.
QString QtFileFilter(const TGenReaderInfo &info);
// The same as a described file dialog's filter: "Description (masks)|masks".
QString FileDialogFilter(const TGenReaderInfo &info);

// Hints. A person's lines: "Caption: Surname, Given", the relation (unless showRelation is false or
// the person has none) and, with withSex, the sex.
void AddPersonHint(QStringList &lines, const QString &caption, const TGenIndiv *indiv, bool withSex,
                   bool showRelation);
QString PersonHint(const TGenIndiv *indiv, bool showRelation);
QString EventHint(const TGenEvent *event);

// The rows of the subject and spouse lists: surname, given names, year born, year died.
class TGenPersonListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TGenPersonListModel(QObject *parent = nullptr);

    // Replaces every row and sorts them. stop, when given, is asked between pieces of the work (a few
    // thousand rows each); when it says yes the rows stay as they were and the result is false.
    bool SetPersons(const std::vector<TGenIndiv *> &persons, const std::function<bool()> &stop = {});
    void Clear();
    TGenIndiv *Person(int row) const;
    int RowOf(const TGenIndiv *indiv) const;
    const TGenPersonKey &Key(int row) const { return FRows[size_t(row)]; }
    // The subject list shows no relation in its hints; the spouse list does.
    bool ShowRelation = true;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TGenPersonKey> FRows;
};

// Shared by the relatives and events trees: top rows with a three-state check that follows their
// child rows, child rows with a plain check. A top row without children keeps a check of its own.
class TGenCheckTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;

    // Every row, top and child, checked or unchecked (the select and unselect buttons).
    void SetAllChecked(bool checked);
    bool IsEmptyGroup(int top) const { return ChildCount(top) == 0; }
    Qt::CheckState TopState(int top) const;
    bool ChildChecked(int top, int child) const;
    // The check mark shown at index: a top row's (partly checked for a mixed group) or a child's.
    Qt::CheckState CheckState(const QModelIndex &index) const;
    void SetChildChecked(int top, int child, bool checked);
    void SetTopChecked(int top, bool checked);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    // The user changed a check mark (code setting them says nothing).
    void userChecked();

protected:
    virtual int TopCount() const = 0;
    virtual int ChildCount(int top) const = 0;
    virtual bool &ChildCheck(int top, int child) = 0;
    virtual bool ChildCheck(int top, int child) const = 0;
    // Recounts after a build.
    void ResetCounts(const std::vector<bool> &ownChecks);

    std::vector<int> FCheckedCount; // checked children per top row
    std::vector<bool> FOwnCheck;    // the check of a top row without children
};

// The relatives tree: 22 groups, one per relationship code in code order (so a group's row is its
// code), and under each the persons of that code, sorted like the person lists.
class TGenRelativesModel : public TGenCheckTreeModel
{
    Q_OBJECT
public:
    explicit TGenRelativesModel(QObject *parent = nullptr);

    struct Row {
        TGenPersonKey Key;
        bool Checked = true;
    };
    // Fills the groups from the codes the individuals hold now (ComputeRelationships first).
    void Build(TGenDatabase *database);
    void Clear();
    // Marks as selected the individual of every checked person row.
    void StoreSelection() const;
    const std::vector<Row> &Group(int code) const { return FGroups[size_t(code)]; }
    TGenIndiv *Person(const QModelIndex &index) const;

    QVariant data(const QModelIndex &index, int role) const override;

protected:
    int TopCount() const override { return RelationCount; }
    int ChildCount(int top) const override { return int(FGroups[size_t(top)].size()); }
    bool &ChildCheck(int top, int child) override { return FGroups[size_t(top)][size_t(child)].Checked; }
    bool ChildCheck(int top, int child) const override { return FGroups[size_t(top)][size_t(child)].Checked; }

private:
    std::array<std::vector<Row>, RelationCount> FGroups;
};

// The events tree: event types by name, each with the events of the selected persons in reader order.
class TGenEventsModel : public TGenCheckTreeModel
{
    Q_OBJECT
public:
    explicit TGenEventsModel(QObject *parent = nullptr);

    void Build(const TGenDatabase *database);
    void Clear();
    // The rows with their check marks, as the import reads them.
    const std::vector<TGenEventTypeRow> &Rows() const { return FRows; }
    TGenEvent *Event(const QModelIndex &index) const;
    TGenEventType *Type(const QModelIndex &index) const;

    QVariant data(const QModelIndex &index, int role) const override;

protected:
    int TopCount() const override { return int(FRows.size()); }
    int ChildCount(int top) const override { return int(FRows[size_t(top)].Events.size()); }
    bool &ChildCheck(int top, int child) override { return FRows[size_t(top)].Events[size_t(child)].Checked; }
    bool ChildCheck(int top, int child) const override { return FRows[size_t(top)].Events[size_t(child)].Checked; }

private:
    std::vector<TGenEventTypeRow> FRows;
};

// The text of an event row: the person, or the father " and " the mother.
QString EventRowText(const TGenEvent *event);
