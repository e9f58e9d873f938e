#pragma once
// The genealogy readers the program offers. The model keeps the registry (GenReaders) but knows none of
// the readers; this list puts them in it, so a new reader is added here and nowhere else.

// Registers every built-in reader once; later calls do nothing. Call it before listing GenReaders().
void RegisterBuiltInGenReaders();
