#pragma once

// The command text of "setPreferences": the settings it gives to "UNIT SYSTEM", "VIEWPORT
// MANAGER" and the four views, with their labels and their order.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qor
{
namespace preferences
{

// (name, value) pairs for the preferences store.
using StoreList = std::vector<std::pair<std::string, std::string>>;

// The text for the given settings (name to value): "UNIT SYSTEM", "VIEWPORT MANAGER", then
// "VIEW:View 1" to "VIEW:View 4" with the same lines, each block only when it has a line, the
// lines in a fixed order. Appends each setting that makes a line to p_toStore. "" when no
// setting makes a line.
std::string settingsText(const std::map<std::string, std::string>& p_settings,
                         StoreList& p_toStore);

} // namespace preferences
} // namespace qor
