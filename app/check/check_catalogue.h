// The library checker's look at the lines of one catalogue, read with the
// door's own catalogue reader.
#pragma once

#include <string>

#include "app/check/check_report.h"
#include "app/library/catalogue.h"

// Reports the lines the menu would cut or misread (a tab, columns 13-14 not
// blank, text past column 79, an empty line or one without a name), more
// than 99 entries, names listed twice, and text that looks like UTF-8.
void CheckCatalogueLines(const std::string& path, const CatalogueFile& file, CheckReport* report);
