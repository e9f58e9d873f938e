#pragma once
// The ToDo table: created with every project and purged on compaction. No rows are held in memory;
// deleting a topic marks its to-do rows deleted.

#include "store/Database.h"

class TWFToDos : public TWFDatabaseItems {
public:
    using TWFDatabaseItems::TWFDatabaseItems;

    bool CreateTable() override;
    void Purge() override;
};
