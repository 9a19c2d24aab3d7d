// Help catalogue files.
#include "app/catalogue.h"

void LoadCatalogue(const std::string& name) {}
