// File and directory helpers on the local disk: existence, size, delete,
// and the directory check that ends the door with exit code 6.
#pragma once

#include <cstdint>
#include <string>

bool FileExists(const std::string& name);
uint32_t FileSizeOf(const std::string& name);
void DeleteIfExists(const std::string& name);
std::string NormalizeDir(const std::string& directory);
[[noreturn]] void DirChangeError(const std::string& directory);
