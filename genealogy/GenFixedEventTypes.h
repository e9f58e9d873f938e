#pragma once
// The event types that the PAF 5 and Legacy readers add themselves, after the file's own types, in the order
// of the readers' fixed-type indices (birth, christening, death, burial, marriage, the four LDS ordinances).

struct TGenFixedEventType {
    const char *Name;
    const char *Template;
};

inline constexpr TGenFixedEventType GenFixedEventTypes[] = {
    {"Birth", "[Name] [WasWere] born"},
    {"Christening", "[Name] [WasWere] christened"},
    {"Death", "[Name] died"},
    {"Burial", "[Name] [WasWere] buried"},
    {"Marriage", "[Name] [WasWere] married"},
    {"LDS Baptism", "[Name] [WasWere] baptized in The Church of Jesus Christ of Latter-day Saints"},
    {"LDS Endowment", "[Name] [WasWere] endowed in The Church of Jesus Christ of Latter-day Saints"},
    {"LDS Sealing to Parents",
     "[Name] [WasWere] sealed to [HisHer] parents in The Church of Jesus Christ of Latter-day Saints"},
    {"LDS Sealing to Spouse",
     "[Name] [WasWere] sealed to each other in The Church of Jesus Christ of Latter-day Saints"},
};
inline constexpr int GenFixedEventTypeCount = int(sizeof GenFixedEventTypes / sizeof GenFixedEventTypes[0]);
