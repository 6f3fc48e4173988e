#include "PreferencesText.h"

#include "QORVDNParseUtilities/MiniVDNParser.h"

namespace qor
{
namespace preferences
{

namespace
{
using Settings = std::map<std::string, std::string>;

// A setting of the command text: the name the action and the store use, the label in its block.
struct TextSetting
{
    const char* name;
    const char* label;
};

// The blocks of the command text in their order, each with its lines in order.
const std::vector<TextSetting> s_unitSettings = {
    {"Preferred Units System", "Preferred Units System"},
    {"Custom Units Setting", "Custom Units Setting"},
    {"Update Units to Preferred", "Update Units to Preferred"}};

const std::vector<TextSetting> s_viewportSettings = {
    {"Viewer Background Type", "Background Type"},
    {"Viewer Background Colour Type", "Background Colour Type"},
    {"Viewer Background Image Type", "Background Image Type"},
    {"Viewer Background Image", "Background Image"},
    {"Viewer Background Image File", "Background Image File"},
    {"Viewer Background Image Mapping", "Background Image Mapping"},
    {"Viewer Background Colour", "Background Colour"},
    {"Viewer Background Colour 2", "Background Colour 2"},
    {"Global Edge Colour", "Global Edge Colour"},
    {"Global Text Colour", "Global Text Colour"},
    {"Viewer Eye Separation", "Viewer Eye Separation"}};

const std::vector<TextSetting> s_viewSettings = {{"Viewer Axis Visibility", "Axis Visibility"},
                                                 {"Viewer Ruler Visibility", "Ruler Visibility"},
                                                 {"Viewer Highlight Type", "Highlight Type"}};

// The lines of one block for the given settings, in table order; each setting that makes a
// line is also added to the values to store.
std::string blockLines(const std::vector<TextSetting>& p_table, const Settings& p_settings,
                       StoreList& p_toStore)
{
    std::string lines;
    for (const TextSetting& setting : p_table) {
        const auto given = p_settings.find(setting.name);
        if (given == p_settings.end())
            continue;
        lines += "  " + MiniVDNParser::parameterLine(setting.label, given->second) + "\n";
        p_toStore.emplace_back(given->first, given->second);
    }
    return lines;
}

std::string block(const std::string& p_header, const std::string& p_lines)
{
    return p_lines.empty() ? std::string() : p_header + "\n" + p_lines + "END\n";
}

} // namespace

std::string settingsText(const Settings& p_settings, StoreList& p_toStore)
{
    std::string text = block("UNIT SYSTEM:", blockLines(s_unitSettings, p_settings, p_toStore));
    text += block("VIEWPORT MANAGER:", blockLines(s_viewportSettings, p_settings, p_toStore));
    const std::string viewLines = blockLines(s_viewSettings, p_settings, p_toStore);
    for (int view = 1; view <= 4; ++view)
        text += block("VIEW:View " + std::to_string(view), viewLines);
    return text;
}

} // namespace preferences
} // namespace qor
