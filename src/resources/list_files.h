// The plain files of one folder whose names match a wildcard pattern ("data/images/*.*",
// "data/shaders/*.vsh"), sorted by name so that load order is the same on every machine.
// It does NOT list sub-folders or descend into them, and a missing folder is just empty.
#pragma once

#include <string>
#include <vector>

// Names without the folder. The pattern's last "/" separates folder and wildcard part.
std::vector<std::string> ListFiles(const std::string& pattern);
// As ListFiles, with every other entry that matches too (folders, FIFOs, devices, broken links;
// never "." and ".."): for a reader that names what it cannot read instead of passing over it.
std::vector<std::string> ListEntries(const std::string& pattern);

// '*' matches any run of characters, '?' exactly one, anything else itself (case-sensitive).
// A trailing ".*" also matches a name without a dot, so "*.*" matches every name.
bool WildcardMatch(const char* pattern, const char* name);
