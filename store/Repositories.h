#pragma once
// The Repositories table: created with every project and purged on compaction; no rows in memory.

#include "store/Database.h"

class TWFRepositories : public TWFDatabaseItems {
public:
    using TWFDatabaseItems::TWFDatabaseItems;

    bool CreateTable() override;
    void Purge() override;
};
