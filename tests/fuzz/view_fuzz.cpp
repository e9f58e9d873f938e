// A saved view read from its XML into a view whose categories come from the open project, then written
// again and matched against a topic, as loading a favourite and showing the list does.

#include "ProjectSeeds.h"

#include "store/XmlFile.h"

namespace {

// The open project whose categories the views name.
TWFDataFile &project()
{
    // Function-local static, so the project is built and opened at most once per process and every
    // caller shares it. If MakeFuzzProject fails, the file stays closed and the next call tries
    // again.
    static TWFDataFile file;
    if (!file.IsOpen()) {
        const QString path = FuzzScratchPath(QStringLiteral("views.wfst"));
        if (MakeFuzzProject(path))
            file.Open(path);
    }
    return file;
}

void addSeeds(TFuzzSeedList &out)
{
    TWFDataFile &file = project();
    TWFView plain;
    out.push_back({QStringLiteral("default.xml"), TWFViews::ViewToXml(plain)});
    TWFView view;
    view.SetColumnVisible(vcAge, false);
    view.SetColumnOrder(0, vcTitle);
    view.SetColumnOrder(1, vcStatus);
    view.SetSortOrder(0, vcTitle);
    view.SortDescending = true;
    view.TitleFilter = tfBeginsWith;
    view.TitleFilterText = QStringLiteral("Sch\u00f6ol & <work>");
    view.DateAgeFilter = daDateRange;
    bool error = false;
    view.SetDateFilter(TextToFlexDateRange(u"between 5 May 1950 and Jun 1960", error));
    if (file.IsOpen() && file.Categories()->Count() > 0)
        view.AddCategory(file.Categories()->GetCategory(0));
    // A null category goes into the seed too, so the writer's output for an entry with no category
    // is among the inputs.
    view.AddCategory(nullptr);
    view.SetStatusFilter(true);
    view.SetStatusShown(tsNone, false);
    view.ModifiedSince = 45000.5;
    view.CreatedSince = 36000;
    out.push_back({QStringLiteral("filtered.xml"), TWFViews::ViewToXml(view)});
    TWFView ages;
    ages.DateAgeFilter = daAgeRange;
    ages.SetAgeFilter(TextToFlexAgeRange(u"age 5 to 10 years", error));
    out.push_back({QStringLiteral("ages.xml"), TWFViews::ViewToXml(ages)});
}

TFuzzSeeds seeds(addSeeds);

} // namespace

// Opens the project before the first input, so its cost is not charged to that input's run.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInit();
    (void)project();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TWFDataFile &file = project();
    // Null when the project did not open; the reader then gets no categories to look names up in.
    TWFCategories *categories = file.IsOpen() ? file.Categories() : nullptr;
    TWFView view;
    try {
        // XML the reader refuses ends the input here.
        TWFViews::XmlToView(FuzzBytes(data, size), view, categories);
    } catch (const EWFError &) {
        return 0;
    }
    if (file.IsOpen()) {
        TWFTopics *topics = file.Topics();
        for (int i = 0; i < topics->Count(); ++i) {
            (void)view.MatchesTopic(topics->GetTopic(i));
            (void)view.MatchesTopicDate(topics->GetTopic(i));
        }
    }
    // 1940 is a leap year, so the birthdate is a 29 February that most later years lack.
    view.ResolveAgeFilter(MakeFlexDate(1940, 2, 29));
    TWFView back;
    // Not inside a try: an EWFError while reading the view's own output escapes and shows as a
    // crash.
    TWFViews::XmlToView(TWFViews::ViewToXml(view), back, categories);
    return 0;
}
