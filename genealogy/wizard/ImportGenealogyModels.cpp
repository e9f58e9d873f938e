/*
 * Supplies the rules and Qt models behind the genealogy import wizard's lists. Free functions fix
 * the order of persons (surname, given names, birth, death), type-ahead matching, spouse wording,
 * a default life span, file-dialog filters and tooltip texts. TGenPersonListModel keeps a flat
 * table of person keys that is sorted in stoppable pieces. TGenCheckTreeModel keeps the check
 * marks of a two-level tree and a count of checked children per group. TGenRelativesModel groups
 * persons by relationship code, and TGenEventsModel groups events by type, both on that base. In
 * the trees a top row carries internal id 0 and a child row carries its group's row plus one.
 */
#include "genealogy/wizard/ImportGenealogyModels.h"

#include "genealogy/ImportGenealogyRelations.h"
#include "store/Categories.h"
#include "store/FlexDatesText.h"
#include "store/TextCompare.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

// ---------------------------------------------------------------------------------------------------
// Rules

TGenPersonKey MakePersonKey(TGenIndiv *indiv)
{
    // Names and dates are read once into the key, so sorting and display read the key rather than
    // calling the person again.
    return {indiv, indiv->GetSurname(), indiv->GetGivenNames(), indiv->GetBirthDate(), indiv->GetDeathDate()};
}

// Each later field only breaks ties of the earlier ones: two "Smith, John" rows born in 1850 and
// 1862 are ordered by birth.
int ComparePersons(const TGenPersonKey &a, const TGenPersonKey &b)
{
    int result = CompareText(a.Surname, b.Surname);
    if (result == 0)
        result = CompareText(a.GivenNames, b.GivenNames);
    if (result == 0) {
        const int64_t c = CompareFlexDateRanges(a.Birth, b.Birth);
        // The 64-bit result is reduced to its sign, because a plain cast to int could lose the
        // sign of a large difference.
        result = c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (result == 0) {
        const int64_t c = CompareFlexDateRanges(a.Death, b.Death);
        result = c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return result;
}

QString PersonListName(const TGenIndiv *indiv)
{
    // A null person gives an empty text rather than a lone ", ".
    return indiv ? indiv->GetSurname() + QStringLiteral(", ") + indiv->GetGivenNames() : QString();
}

QColor PersonColor(const TGenIndiv *indiv)
{
    // Windows colour values 0x00BBGGRR: a dark blue for men, a dark red for women.
    if (indiv && indiv->Sex == 1)
        return TColorToQColor(10040064);
    if (indiv && indiv->Sex == 2)
        return TColorToQColor(153);
    // Any other sex code gives an invalid colour, which the models turn into no foreground value,
    // so the view's default colour applies.
    return QColor();
}

namespace {

// Equal over the shorter of the two lengths; an empty text never agrees.
bool agreeOverShorter(const QString &typed, const QString &value)
{
    // Only the shorter length is compared, so typing "Smi" agrees with "Smith", and so does typing
    // "Smithson".
    if (value.isEmpty())
        return false;
    return StrLIComp(typed, value, std::min(typed.size(), value.size())) == 0;
}

QString yearText(const TFlexDateRange &range)
{
    // A year of zero or below leaves the Born or Died cell blank.
    return range.StartDate.Year > 0 ? QString::number(range.StartDate.Year) : QString();
}

} // namespace

// The text is split at its first comma: "smith, jo" checks "smith" against the surname and "jo"
// against the given names. Without a comma, or with nothing after it as in "Smith,", only the
// surname is checked.
bool IndivSearchMatches(const QString &typed, const QString &surname, const QString &givenNames)
{
    const QString text = typed.trimmed();
    QString surnamePart = text;
    QString givenPart;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        surnamePart = text.left(comma).trimmed();
        givenPart = text.mid(comma + 1).trimmed();
    }
    if (!agreeOverShorter(surnamePart, surname))
        return false;
    return givenPart.isEmpty() || agreeOverShorter(givenPart, givenNames);
}

// Both gendered words are first made "spouse", then turned by the subject's sex: with code 1,
// "Select the husband" becomes "Select the spouse" and then "Select the wife". Other codes keep
// "spouse".
QString AdjustSpouseWording(const QString &text, uint8_t subjectSex)
{
    QString result = text;
    result.replace(QStringLiteral("husband"), QStringLiteral("spouse"), Qt::CaseInsensitive);
    result.replace(QStringLiteral("wife"), QStringLiteral("spouse"), Qt::CaseInsensitive);
    if (subjectSex == 1)
        result.replace(QStringLiteral("spouse"), QStringLiteral("wife"), Qt::CaseInsensitive);
    else if (subjectSex == 2)
        result.replace(QStringLiteral("spouse"), QStringLiteral("husband"), Qt::CaseInsensitive);
    // The replacements insert lower-case words, so a text that began "Husband..." would start with
    // "spouse..." without this.
    if (!result.isEmpty())
        result[0] = result[0].toUpper();
    return result;
}

// The span runs from the earlier birth to the later death of the two persons, using only the
// StartDate of each range. With a start year but no end year, the end becomes about 80 years
// later: a subject born 1820 with no death date and no spouse gets an end of about 1900.
TFlexDateRange WizardLifeSpan(const TGenIndiv *subject, const TGenIndiv *spouse, TFlexRangeType rangeType)
{
    TFlexDateRange span;
    span.RangeType = rangeType;
    if (subject) {
        span.StartDate = subject->GetBirthDate().StartDate;
        span.EndDate = subject->GetDeathDate().StartDate;
    }
    if (spouse) {
        // An empty date compares below every other, so a subject without a birth date keeps an empty
        // start, and a spouse without a death date never shortens the span.
        const TFlexDate spouseBirth = spouse->GetBirthDate().StartDate;
        const TFlexDate spouseDeath = spouse->GetDeathDate().StartDate;
        if (CompareFlexDates(span.StartDate, spouseBirth) > 0)
            span.StartDate = spouseBirth;
        if (CompareFlexDates(span.EndDate, spouseDeath) < 0)
            span.EndDate = spouseDeath;
    }
    if (span.EndDate.Year == 0 && span.StartDate.Year > 0) {
        span.EndDate.Year = int16_t(span.StartDate.Year + 80);
        span.EndDate.Modifier = fmAbout;
    }
    NormalizeFlexDateRange(span);
    return span;
}

QString CategoryNameFromFile(const QString &fileName)
{
    // Only the last extension is dropped: "family.tree.ged" gives "family.tree".
    return QFileInfo(fileName).completeBaseName();
}

namespace {
// Each ';'-separated mask is added as written, in lower case and in upper case, without
// duplicates, so that extensions match whatever their case where file names are case-sensitive.
// "*.ged" gives "*.ged" and "*.GED".
QStringList FilterMasksAnyCase(const TGenReaderInfo &info)
{
    QStringList masks;
    for (const QString &mask : info.FilterMask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = mask.trimmed();
        for (const QString &m : {trimmed, trimmed.toLower(), trimmed.toUpper()})
            if (!m.isEmpty() && !masks.contains(m))
                masks << m;
    }
    return masks;
}
} // namespace

QString QtFileFilter(const TGenReaderInfo &info)
{
    return info.Description + QStringLiteral(" (") + FilterMasksAnyCase(info).join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

// Appends a "|" and the same masks joined by ';', e.g. "Desc (*.ged *.GED)|*.ged;*.GED".
QString FileDialogFilter(const TGenReaderInfo &info)
{
    return QtFileFilter(info) + QLatin1Char('|') + FilterMasksAnyCase(info).join(QLatin1Char(';'));
}

void AddPersonHint(QStringList &lines, const QString &caption, const TGenIndiv *indiv, bool withSex,
                   bool showRelation)
{
    if (!indiv)
        return;
    lines << caption + QStringLiteral(": ") + PersonListName(indiv);
    // The relation line is added only when asked for and when the person has a relationship other
    // than RelationNone.
    if (showRelation && GetRelationship(indiv) != RelationNone)
        lines << QStringLiteral("Relation: ") + RelationName(indiv);
    if (withSex)
        lines << QStringLiteral("Sex: ") + GenSexNames[indiv->Sex < 3 ? indiv->Sex : 0];
}

QString PersonHint(const TGenIndiv *indiv, bool showRelation)
{
    QStringList lines;
    AddPersonHint(lines, QStringLiteral("Name"), indiv, true, showRelation);
    if (indiv) {
        // Born and Died lines are left out when the date gives no text.
        const QString born = FlexDateRangeToText(indiv->GetBirthDate(), false, true);
        if (!born.isEmpty())
            lines << QStringLiteral("Born: ") + born;
        const QString died = FlexDateRangeToText(indiv->GetDeathDate(), false, true);
        if (!died.isEmpty())
            lines << QStringLiteral("Died: ") + died;
    }
    return lines.join(QLatin1Char('\n'));
}

QString EventHint(const TGenEvent *event)
{
    QStringList lines;
    if (!event)
        return QString();
    // A person's event names that person with sex. A family's event names the father as Husband
    // and the mother as Wife, without sex. Events of any other owner show only date, place and
    // description.
    if (const auto *indiv = dynamic_cast<const TGenIndiv *>(event->Owner)) {
        AddPersonHint(lines, QStringLiteral("Name"), indiv, true, true);
    } else if (const auto *family = dynamic_cast<const TGenFamily *>(event->Owner)) {
        AddPersonHint(lines, QStringLiteral("Husband"), family->Father, false, true);
        AddPersonHint(lines, QStringLiteral("Wife"), family->Mother, false, true);
    }
    const QString date = FlexDateRangeToText(event->Date, false, false);
    if (!date.isEmpty())
        lines << QStringLiteral("Date: ") + date;
    const QString place = event->GetPlaceName();
    if (!place.isEmpty())
        lines << QStringLiteral("Place: ") + place;
    if (!event->Description.isEmpty())
        lines << QStringLiteral("Description: ") + event->Description;
    return lines.join(QLatin1Char('\n'));
}

QString EventRowText(const TGenEvent *event)
{
    if (!event)
        return QString();
    if (const auto *indiv = dynamic_cast<const TGenIndiv *>(event->Owner))
        return PersonListName(indiv);
    // A family with both parents reads "Smith, John and Jones, Mary". Without a father it reads
    // only "Jones, Mary", because PersonListName gives an empty text for null.
    if (const auto *family = dynamic_cast<const TGenFamily *>(event->Owner)) {
        QString text = PersonListName(family->Father);
        if (family->Mother) {
            if (!text.isEmpty())
                text += QStringLiteral(" and ");
            text += PersonListName(family->Mother);
        }
        return text;
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------------
// Person lists

TGenPersonListModel::TGenPersonListModel(QObject *parent) : QAbstractTableModel(parent) {}

bool TGenPersonListModel::SetPersons(const std::vector<TGenIndiv *> &persons, const std::function<bool()> &stop)
{
    // The rows are made and sorted apart from the list, in pieces: runs of a few thousand sorted on
    // their own, then merged pairwise (a merge sort, so equal persons keep their order). Between two
    // pieces the caller may stop it; the list is then left as it was.
    constexpr size_t Piece = 4096;
    // The stop callback is optional: with none given, the build always runs to its end.
    const auto stopped = [&stop] { return stop && stop(); };
    const auto less = [](const TGenPersonKey &a, const TGenPersonKey &b) { return ComparePersons(a, b) < 0; };
    std::vector<TGenPersonKey> rows;
    rows.reserve(persons.size());
    const size_t n = persons.size();
    for (size_t i = 0; i < n; ++i) {
        rows.push_back(MakePersonKey(persons[i]));
        // The stop is asked after every 4096th key (i = 4095, 8191, ...), not after each one.
        if (i % Piece == Piece - 1 && stopped())
            return false;
    }
    // With n = 10000 the runs are [0,4096), [4096,8192) and [8192,10000).
    for (size_t from = 0; from < n; from += Piece) {
        std::stable_sort(rows.begin() + qsizetype(from), rows.begin() + qsizetype(std::min(from + Piece, n)), less);
        if (stopped())
            return false;
    }
    // The widths double from 4096. For n = 10000, width 4096 merges the first two runs, and width
    // 8192 merges [0,8192) with [8192,10000). The passes end at 16384.
    for (size_t width = Piece; width < n; width *= 2) {
        // The condition from + width < n skips a tail with no right half; it stays as it is until
        // a wider pass takes it in.
        for (size_t from = 0; from + width < n; from += 2 * width) {
            std::inplace_merge(rows.begin() + qsizetype(from), rows.begin() + qsizetype(from + width),
                               rows.begin() + qsizetype(std::min(from + 2 * width, n)), less);
            if (stopped())
                return false;
        }
    }
    // The views are reset only once everything has succeeded, so they never see a half-sorted
    // list.
    beginResetModel();
    FRows = std::move(rows);
    endResetModel();
    return true;
}

void TGenPersonListModel::Clear()
{
    beginResetModel();
    FRows.clear();
    // clear alone keeps the allocated storage; shrink_to_fit asks for it to be freed as well.
    FRows.shrink_to_fit();
    endResetModel();
}

TGenIndiv *TGenPersonListModel::Person(int row) const
{
    // Gives null for a row out of range, e.g. -1 when nothing is current.
    return row >= 0 && row < int(FRows.size()) ? FRows[size_t(row)].Indiv : nullptr;
}

// The scan is linear and gives -1 when the person is not listed.
int TGenPersonListModel::RowOf(const TGenIndiv *indiv) const
{
    for (size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].Indiv == indiv)
            return int(i);
    return -1;
}

int TGenPersonListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FRows.size());
}

int TGenPersonListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 4; }

QVariant TGenPersonListModel::data(const QModelIndex &index, int role) const
{
    // Guards against an index left over from before a reset.
    if (!index.isValid() || index.row() >= int(FRows.size()))
        return QVariant();
    const TGenPersonKey &key = FRows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return key.Surname;
        case 1: return key.GivenNames;
        case 2: return yearText(key.Birth);
        case 3: return yearText(key.Death);
        default: return QVariant();
        }
    case Qt::ForegroundRole: {
        const QColor colour = PersonColor(key.Indiv);
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case Qt::ToolTipRole:
        // ShowRelation decides whether the hint carries a Relation line.
        return PersonHint(key.Indiv, ShowRelation);
    default:
        return QVariant();
    }
}

QVariant TGenPersonListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    static const char *const titles[] = {"Surname", "Given Names", "Born", "Died"};
    // The four titles match the four columns that columnCount reports.
    return section >= 0 && section < 4 ? QString::fromLatin1(titles[section]) : QVariant();
}

// ---------------------------------------------------------------------------------------------------
// Check trees

namespace {
// Children carry their group's row plus one (child rows of group 2 carry 3), so an id of 0 always
// means a top row.
constexpr quintptr TopRowId = 0;
}

// A group without children shows its own mark. Otherwise its state comes from the count: 0 of 5 is
// unchecked, 5 of 5 is checked, and 2 of 5 is partial.
Qt::CheckState TGenCheckTreeModel::TopState(int top) const
{
    const int count = ChildCount(top);
    if (count == 0)
        return FOwnCheck[size_t(top)] ? Qt::Checked : Qt::Unchecked;
    const int checked = FCheckedCount[size_t(top)];
    return checked == 0 ? Qt::Unchecked : checked == count ? Qt::Checked : Qt::PartiallyChecked;
}

bool TGenCheckTreeModel::ChildChecked(int top, int child) const { return ChildCheck(top, child); }

Qt::CheckState TGenCheckTreeModel::CheckState(const QModelIndex &index) const
{
    if (index.internalId() == 0)
        return TopState(index.row());
    return ChildChecked(int(index.internalId() - 1), index.row()) ? Qt::Checked : Qt::Unchecked;
}

// Only a real change adjusts the count, which keeps FCheckedCount equal to the number of checked
// children. The group row is signalled too, because its derived state may have changed.
void TGenCheckTreeModel::SetChildChecked(int top, int child, bool checked)
{
    bool &mark = ChildCheck(top, child);
    if (mark == checked)
        return;
    mark = checked;
    FCheckedCount[size_t(top)] += checked ? 1 : -1;
    const QModelIndex topIndex = index(top, 0);
    const QModelIndex childIndex = index(child, 0, topIndex);
    emit dataChanged(childIndex, childIndex, {Qt::CheckStateRole});
    emit dataChanged(topIndex, topIndex, {Qt::CheckStateRole});
}

// The own mark, every child and the count are set together, so TopState agrees afterwards. All
// children are reported in one dataChanged.
void TGenCheckTreeModel::SetTopChecked(int top, bool checked)
{
    FOwnCheck[size_t(top)] = checked;
    const int count = ChildCount(top);
    for (int c = 0; c < count; ++c)
        ChildCheck(top, c) = checked;
    FCheckedCount[size_t(top)] = checked ? count : 0;
    const QModelIndex topIndex = index(top, 0);
    if (count > 0)
        emit dataChanged(index(0, 0, topIndex), index(count - 1, 0, topIndex), {Qt::CheckStateRole});
    emit dataChanged(topIndex, topIndex, {Qt::CheckStateRole});
}

void TGenCheckTreeModel::SetAllChecked(bool checked)
{
    for (int t = 0; t < TopCount(); ++t)
        SetTopChecked(t, checked);
}

// The counts are worked out again from the children's current marks, so this must run after the
// rows are rebuilt and before the reset ends. ownChecks needs one entry per top row.
void TGenCheckTreeModel::ResetCounts(const std::vector<bool> &ownChecks)
{
    FOwnCheck = ownChecks;
    FCheckedCount.assign(size_t(TopCount()), 0);
    for (int t = 0; t < TopCount(); ++t)
        for (int c = 0; c < ChildCount(t); ++c)
            if (ChildCheck(t, c))
                ++FCheckedCount[size_t(t)];
}

QModelIndex TGenCheckTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 exists in either level.
    if (column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid())
        return row < TopCount() ? createIndex(row, 0, TopRowId) : QModelIndex();
    // A child row never has children, which keeps the tree at two levels.
    if (parent.internalId() != TopRowId || row >= ChildCount(parent.row()))
        return QModelIndex();
    return createIndex(row, 0, quintptr(parent.row()) + 1);
}

QModelIndex TGenCheckTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == TopRowId)
        return QModelIndex();
    return createIndex(int(child.internalId() - 1), 0, TopRowId);
}

int TGenCheckTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return TopCount();
    // Only column 0 of a top row has children.
    if (parent.internalId() != TopRowId || parent.column() != 0)
        return 0;
    return ChildCount(parent.row());
}

int TGenCheckTreeModel::columnCount(const QModelIndex &) const { return 1; }

Qt::ItemFlags TGenCheckTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every row is checkable, group rows included, so a click on a group reaches SetTopChecked.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

bool TGenCheckTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    // A mixed group clicked becomes checked, like any unchecked row.
    const bool checked = Qt::CheckState(value.toInt()) != Qt::Unchecked;
    if (index.internalId() == TopRowId)
        SetTopChecked(index.row(), checked);
    else
        SetChildChecked(int(index.internalId() - 1), index.row(), checked);
    // Only user edits arriving through setData raise userChecked; SetAllChecked and the other
    // setters do not.
    emit userChecked();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Relatives

TGenRelativesModel::TGenRelativesModel(QObject *parent) : TGenCheckTreeModel(parent)
{
    // The counts and own marks must be sized for RelationCount groups before a view first asks for
    // rows.
    Clear();
}

void TGenRelativesModel::Clear()
{
    beginResetModel();
    // Swapping with an empty vector frees each group's storage, which clear would keep.
    for (auto &group : FGroups)
        std::vector<Row>().swap(group);
    std::vector<bool> own(RelationCount, true);
    // The Other and None groups start unchecked, like their rows after Build.
    own[RelationOther] = own[RelationNone] = false;
    ResetCounts(own);
    endResetModel();
}

void TGenRelativesModel::Build(TGenDatabase *database)
{
    beginResetModel();
    for (auto &group : FGroups)
        group.clear();
    if (database) {
        for (int i = 0; i < database->Individuals.Count(); ++i) {
            TGenIndiv *indiv = database->Individuals.Items(i);
            const uint8_t code = GetRelationship(indiv);
            // The relationship code is the group index. Each row starts checked unless its code is
            // RelationOther or RelationNone.
            FGroups[code].push_back({MakePersonKey(indiv), code != RelationOther && code != RelationNone});
        }
    }
    // The stable sort keeps the file's order for persons that compare equal.
    for (auto &group : FGroups)
        std::stable_sort(group.begin(), group.end(),
                         [](const Row &a, const Row &b) { return ComparePersons(a.Key, b.Key) < 0; });
    // Distant relatives and strangers start unchecked: a whole file is rarely wanted.
    std::vector<bool> own(RelationCount, true);
    own[RelationOther] = own[RelationNone] = false;
    ResetCounts(own);
    endResetModel();
}

// Checked persons are marked as selected, but unchecked ones are not unmarked here, so marks from
// an earlier call stay.
void TGenRelativesModel::StoreSelection() const
{
    for (const auto &group : FGroups)
        for (const Row &row : group)
            if (row.Checked)
                SetSelected(row.Key.Indiv, true);
}

TGenIndiv *TGenRelativesModel::Person(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == 0)
        return nullptr;
    // The group comes from the internal id minus one, the person from the child row.
    return FGroups[size_t(index.internalId() - 1)][size_t(index.row())].Key.Indiv;
}

QVariant TGenRelativesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const bool isGroup = index.internalId() == 0;
    if (role == Qt::CheckStateRole)
        return CheckState(index);
    if (isGroup)
        return role == Qt::DisplayRole ? QVariant(RelationGroupNames[index.row()]) : QVariant();
    const Row &row = FGroups[size_t(index.internalId() - 1)][size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.Key.Surname + QStringLiteral(", ") + row.Key.GivenNames;
    case Qt::ForegroundRole: {
        const QColor colour = PersonColor(row.Key.Indiv);
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case Qt::ToolTipRole:
        return PersonHint(row.Key.Indiv, true);
    default:
        return QVariant();
    }
}

// ---------------------------------------------------------------------------------------------------
// Events

TGenEventsModel::TGenEventsModel(QObject *parent) : TGenCheckTreeModel(parent) {}

void TGenEventsModel::Clear()
{
    beginResetModel();
    std::vector<TGenEventTypeRow>().swap(FRows);
    // The own-check list is empty because no event types remain.
    ResetCounts({});
    endResetModel();
}

void TGenEventsModel::Build(const TGenDatabase *database)
{
    beginResetModel();
    FRows = ListEventsToImport(database);
    // Each event type's own mark starts checked.
    ResetCounts(std::vector<bool>(FRows.size(), true));
    endResetModel();
}

TGenEvent *TGenEventsModel::Event(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == 0)
        return nullptr;
    return FRows[size_t(index.internalId() - 1)].Events[size_t(index.row())].Event;
}

TGenEventType *TGenEventsModel::Type(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    // Works for both levels: a type row uses its own row, and an event row uses its group's.
    const size_t top = index.internalId() == 0 ? size_t(index.row()) : size_t(index.internalId() - 1);
    return FRows[top].Type;
}

QVariant TGenEventsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const bool isType = index.internalId() == 0;
    if (role == Qt::CheckStateRole)
        return CheckState(index);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    // A type row gives its name for both the display text and the tooltip.
    if (isType)
        return FRows[size_t(index.row())].Type->Name;
    const TGenEvent *event = Event(index);
    // An event row gives its owner names as text and the full event details as its tooltip.
    return role == Qt::DisplayRole ? EventRowText(event) : EventHint(event);
}
