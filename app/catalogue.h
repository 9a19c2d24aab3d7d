// Help catalogue files: TAVLIN.DAT and its sub-catalogues.
#pragma once

#include <string>

void LoadCatalogue(const std::string& name);
