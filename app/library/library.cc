// The help library's records for the whole run.
#include "app/library/library.h"

Configuration Config;
CatalogueTable Catalogue;
