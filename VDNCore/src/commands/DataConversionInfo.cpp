/*
 * Holds the working state of a conversion of objects into a report: output sizes and image types,
 * directories, numbering, table of contents, styles and a saved viewport layout.
 * ConvertibleObject::convert passes this state to the registered converter, which reads and fills
 * it. Most settings come from report objects looked up by key, so these must be registered before
 * the getters that need them are called. Paths are worked out on first use and then kept. Contents
 * entries must be added before insertTOC builds the table, and the viewport state must be saved
 * before it can be restored.
 */
#include "QORVDNCore/DataConversionInfo.h"

#include "QORVDNCore/ConvertibleObject.h"
#include "QORVDNCore/StateConverterIF.h"
#include "QORVDNCore/VDNCoreAPI.h"
#include "QORVDNCore/VDNObject.h"

#include "ReportFiles.h"

#include "QORApplicationSupport/Preferences.h"
#include "QORError/Messages.h"
#include "QORException/Error.h"
#include "QORException/Errors.h"
#include "QORSystem/Directory.h"
#include "QORSystem/DirectoryUtils.h"
#include "QORSystem/QORFile.h"
#include "QORUtilities/StringUtilities.h"
#include "QORVDNParseUtilities/MiniVDNParser.h"

namespace qor
{

namespace
{
const char* const s_className = "DataConversionInfo";
const char* const s_temporaryDirectory = "Temporary Directory";
const char* const s_sameAsFigure = "Same As Figure";
const std::string s_viewportManager = "VIEWPORT MANAGER";
// The parameters that restoreVPM() writes back, in the order in which it writes them; other saved
// parameters are ignored.
const std::vector<std::string> s_viewportParams = {"Viewport 1 View", "Maximized Viewport",
                                                   "Viewport Layout"};
// Size of m_itemCounters and the bound for both counter methods: the valid indexes are 0 to 3.
const std::size_t s_counterCount = 4;

// One fixed size setting: the exact text of the setting and the width and height it stands for.
struct NamedSize
{
    const char* name;
    int width;
    int height;
};
const NamedSize s_namedSizes[] = {
    {"512 x 384", 512, 384}, {"1024 x 768", 1024, 768}, {"2048 x 1536", 2048, 1536}};

// A size setting by name; "Custom" is read from its own two parameters by the caller.
bool namedSize(const std::string& p_setting, std::pair<int, int>& p_size)
{
    for (const NamedSize& size : s_namedSizes) {
        if (p_setting == size.name) {
            p_size = {size.width, size.height};
            return true;
        }
    }
    // p_size is left untouched when nothing matches, so the caller's initial value survives.
    return false;
}

// Works character by character, so an ampersand it has just written is never escaped again. With
// p_attribute false, a<"b" becomes a&lt;"b"; with true the quotes become &quot; as well, because
// they could end the attribute value.
std::string escapeHtml(const std::string& p_text, bool p_attribute)
{
    std::string escaped;
    escaped.reserve(p_text.size());
    for (char c : p_text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += p_attribute ? "&quot;" : "\"";
            break;
        case '\'':
            escaped += p_attribute ? "&#39;" : "'";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// A count of zero or less gives an empty text.
std::string repeat(const std::string& p_text, int p_count)
{
    std::string repeated;
    for (int i = 0; i < p_count; ++i)
        repeated += p_text;
    return repeated;
}

[[noreturn]] void throwDirectoryError(const char* p_method, const UserMsg& p_message)
{
    throw file::error(s_className, p_method, p_message, errtype::error);
}

// True for a drive without a directory, such as "C:".
bool isBareDrive(const std::string& p_path)
{
    return p_path.size() == 2 && p_path[1] == ':';
}
} // namespace

StateConverterIF::~StateConverterIF() = default;

ConvertibleObject::ConvertibleObject() = default;

ConvertibleObject::~ConvertibleObject() = default;

// The new converter replaces the one held before; after a null, convert() gives empty results
// again.
void ConvertibleObject::registerConverter(StateConverterIF* p_converter)
{
    m_converter.reset(p_converter);
}

void ConvertibleObject::convert(DataConversionInfo& p_info)
{
    // Without a converter the results are cleared, so that those of an object converted earlier
    // with the same p_info are not taken for this one's.
    if (!m_converter) {
        p_info.setResults("");
        return;
    }
    // ConvertibleObject is not itself a VDNObject, so the cast goes across to the other base of
    // the complete object. It gives null when the object is no VDNObject, and a converter must
    // reckon with that.
    p_info.setReferenceObject(dynamic_cast<VDNObject*>(this));
    m_converter->convert(p_info);
}

DataConversionInfo::DataConversionInfo() : m_itemCounters(s_counterCount, 0) {}

DataConversionInfo::DataConversionInfo(ConversionFormat p_format, bool p_forReport)
    : m_format(p_format), m_forReport(p_forReport), m_itemCounters(s_counterCount, 0)
{
}

DataConversionInfo::DataConversionInfo(const DataConversionInfo& p_other) = default;

DataConversionInfo& DataConversionInfo::operator=(const DataConversionInfo& p_other) = default;

DataConversionInfo::~DataConversionInfo() = default;

// The keys are function-local statics: they are built on first use, so they can be asked for
// during static initialisation too, and the returned references stay valid.
const std::string& DataConversionInfo::publishKey()
{
    static const std::string key = std::string("/REPORT") + "/PUBLISH";
    return key;
}

const std::string& DataConversionInfo::titlePageKey()
{
    static const std::string key = "/TITLE PAGE";
    return key;
}

// Unlike the other two keys this one has no leading slash. Keys are compared as plain text, so an
// object must be registered under exactly this form to be found.
const std::string& DataConversionInfo::outputSettingsKey()
{
    static const std::string key = "OUTPUT SETTINGS";
    return key;
}

const std::string& DataConversionInfo::getTOCPlaceholder()
{
    static const std::string placeholder = "TOC PLACEHOLDER TOC";
    return placeholder;
}

// ---- report objects, inclusion and counters --------------------------------------------------

void DataConversionInfo::setReportObject(VDNObject* p_object, const std::string& p_key)
{
    // emplace keeps the first entry: a second registration under the same key changes nothing. The
    // pointer is stored as given, so the object must outlive its use here.
    m_reportObjects.emplace(p_key, p_object);
}

VDNObject* DataConversionInfo::getReportObject(const std::string& p_key) const
{
    const auto found = m_reportObjects.find(p_key);
    // A key registered with null counts as missing, so a returned pointer is never null and the
    // getters below use it without a test.
    if (found == m_reportObjects.end() || found->second == nullptr)
        throw internal::error(
            s_className, "getReportObject",
            SystemMsg("Report object with path '%1' has not been registered!").addArg(p_key),
            errtype::error);
    return found->second;
}

bool DataConversionInfo::isObjectIncluded(const std::string& p_name) const
{
    return m_includedObjects.count(p_name) != 0;
}

int DataConversionInfo::itemCounter(CounterItem p_item) const
{
    const auto index = static_cast<std::size_t>(p_item);
    // An item outside 0 to 3 reads as -1, which no valid counter shows at its start, since
    // counters begin at 0.
    return p_item < 0 || index >= s_counterCount ? -1 : m_itemCounters[index];
}

int DataConversionInfo::incrementItemCounter(CounterItem p_item)
{
    const auto index = static_cast<std::size_t>(p_item);
    // Returns the value after counting, so the first call for an item gives 1; an invalid item
    // gives -1 and changes nothing.
    return p_item < 0 || index >= s_counterCount ? -1 : ++m_itemCounters[index];
}

// ---- output settings -------------------------------------------------------------------------

// The custom values are read only for "Custom": the other settings do not use them, and an
// unset custom width must not fail a named size.
std::pair<int, int> DataConversionInfo::imageSize(const std::string& p_sizeName,
                                                  const std::string& p_widthName,
                                                  const std::string& p_heightName,
                                                  bool p_chart) const
{
    const VDNObject* settings = getReportObject(outputSettingsKey());
    const std::string setting = settings->getValue(p_sizeName);
    // Zero by zero is the answer for a setting that none of the cases below recognises.
    std::pair<int, int> size(0, 0);
    if (setting == "Custom")
        return {settings->getIntValue(p_widthName), settings->getIntValue(p_heightName)};
    if (namedSize(setting, size))
        return size;
    if (setting != s_sameAsFigure)
        return size;
    if (!p_chart)
        return {10, 10}; // the figure's own "Same As Figure" has no figure setting to follow
    // A chart that follows the figure takes the figure's setting: with "Figure Size" at "1024 x
    // 768" the result is 1024 by 768. Passing false ends the recursion after one step, so if the
    // figure says "Same As Figure" too, the result is 10 by 10.
    return imageSize("Figure Size", "Custom Figure Size Width", "Custom Figure Size Height", false);
}

std::pair<int, int> DataConversionInfo::figureSize() const
{
    return imageSize("Figure Size", "Custom Figure Size Width", "Custom Figure Size Height", false);
}

std::pair<int, int> DataConversionInfo::chartSize() const
{
    // The last argument is what lets "Same As Figure" fall back on the figure's setting.
    return imageSize("Chart Size", "Custom Chart Size Width", "Custom Chart Size Height", true);
}

bool DataConversionInfo::fitView() const
{
    return getReportObject(outputSettingsKey())->getBoolValue("Fit Views");
}

std::string DataConversionInfo::imageFileType(const std::string& p_paramName) const
{
    // The temporary format has a fixed image type and returns before the lookup, so it needs no
    // output settings object for this.
    if (m_format == FORMAT_TEMPORARY)
        return "png";
    return getReportObject(outputSettingsKey())->getValue(p_paramName);
}

std::string DataConversionInfo::figureFileType() const
{
    return imageFileType("Figure Image Type");
}

std::string DataConversionInfo::chartFileType() const
{
    return imageFileType("Chart Image Type");
}

bool DataConversionInfo::exportHZV() const
{
    // Tested first, so the temporary format does not need a registered publish object here.
    if (m_format == FORMAT_TEMPORARY)
        return false;
    return getReportObject(publishKey())->getBoolValue("Generate HZV");
}

// ---- paths -----------------------------------------------------------------------------------

std::string DataConversionInfo::reportPath()
{
    // The first result is kept: a later change of "Report Path" or of the working directory does
    // not move a report already under way.
    if (!m_reportPath.empty())
        return m_reportPath;
    std::string path = getReportObject(publishKey())->getValue("Report Path");
    // A relative path is taken from the working directory at the time of the first call, so the
    // kept path no longer depends on it.
    if (sys::DirectoryUtils::isRelativePath(path))
        path = sys::DirectoryUtils::getCurrentWorkingDirectory() + "/" + path;
    m_reportPath = sys::DirectoryUtils::cleanDirPath(path);
    return m_reportPath;
}

std::string DataConversionInfo::reportDirectory()
{
    if (m_format == FORMAT_TEMPORARY) {
        // Empty means not read yet, so an unset preference is asked for again at the next call and
        // an empty text is returned. This branch does not test that the directory exists;
        // copyToResources() tests for the empty case itself.
        if (m_temporaryDirectory.empty())
            m_temporaryDirectory =
                Preferences::instance()->getPrefValue(s_temporaryDirectory, false);
        return m_temporaryDirectory;
    }
    if (!m_reportDirectory.empty())
        return m_reportDirectory;
    m_reportDirectory = sys::QORFile(reportPath()).getPath();
    // On Windows "C:" alone names the current directory of that drive, not its root. The slash is
    // added only for the test; the kept directory stays "C:".
    const std::string tested =
        isBareDrive(m_reportDirectory) ? m_reportDirectory + "/" : m_reportDirectory;
    if (!sys::QORFile::exists(tested))
        throwDirectoryError("reportDirectory",
                            UserMsg("Specified '%1' directory does not exist: %2")
                                .addArg("Report")
                                .addArg(m_reportDirectory));
    return m_reportDirectory;
}

std::string DataConversionInfo::fullResourcePath()
{
    // The temporary format has no folder of its own for resources: they go straight into the
    // temporary directory.
    if (m_format == FORMAT_TEMPORARY)
        return reportDirectory();
    if (!m_resourceDirectory.empty())
        return m_resourceDirectory;
    if (getReportObject(publishKey())->getBoolValue("Save Images In Separate Folder")) {
        const std::string directory = reportDirectory();
        // The separate folder lies in the report's directory and is named after the report file's
        // basename, so reports with different basenames in one directory keep their images apart.
        m_resourceDirectory = sys::DirectoryUtils::cleanDirPath(
            directory + "/" + sys::QORFile(reportPath()).getBasename());
        if (!sys::QORFile::exists(m_resourceDirectory))
            report::createDirectory(m_resourceDirectory);
        // Tested again after the creation, so a folder that still does not exist is reported here
        // and not at the first file copied into it.
        if (!sys::QORFile::exists(m_resourceDirectory))
            throwDirectoryError("fullResourcePath",
                                UserMsg("'%1' directory does not exist and cannot be created!")
                                    .addArg("Report Resources"));
        return m_resourceDirectory;
    }
    // Without a separate folder the resources share the directory of the report file.
    std::string directory = reportDirectory();
    if (sys::DirectoryUtils::isRelativePath(directory))
        directory = sys::DirectoryUtils::getCurrentWorkingDirectory() + "/" + directory;
    m_resourceDirectory = sys::DirectoryUtils::cleanDirPath(directory);
    if (!sys::QORFile::exists(m_resourceDirectory))
        throwDirectoryError(
            "fullResourcePath",
            UserMsg("Specified '%1' directory does not exist!").addArg("Report Resources"));
    return m_resourceDirectory;
}

std::string DataConversionInfo::relativeResourcePath()
{
    // Asking for the resource directory comes first and may create the separate folder, so this
    // getter can change the disk.
    const std::string resources = fullResourcePath();
    return sys::DirectoryUtils::determineRelativePath(resources, reportDirectory());
}

std::string DataConversionInfo::copyToResources(const std::string& p_file)
{
    const std::string source = sys::DirectoryUtils::cleanDirPath(p_file);
    std::string name = sys::QORFile(source).getFilename();
    const std::string directory = fullResourcePath();
    // Format 1 takes the temporary directory as it is; unset, the target would land in "/".
    if (directory.empty())
        throwDirectoryError(
            "copyToResources",
            UserMsg("Specified '%1' directory does not exist!").addArg("Report Resources"));
    const std::string target = directory + "/" + name;
    // A file that already lies in the resource directory is not copied onto itself. The name
    // returned carries no directory in either case.
    if (!sys::QORFile::sameFile(source, target))
        report::copyFile(source, target);
    return name;
}

// ---- table of contents and headings ----------------------------------------------------------

void DataConversionInfo::setTOCItem(int p_level, const std::string& p_heading,
                                    const std::string& p_anchor, const std::string& p_caption)
{
    // The false marks heading and caption as plain text, which the HTML table has to escape.
    m_toc.push_back(TOCItem{p_level, p_heading, p_anchor, p_caption, false});
}

void DataConversionInfo::setTOCItemHtml(int p_level, const std::string& p_heading,
                                        const std::string& p_anchor, const std::string& p_caption)
{
    // The true marks heading and caption as finished HTML: the table takes them over unescaped, so
    // the caller must have escaped any plain text in them.
    m_toc.push_back(TOCItem{p_level, p_heading, p_anchor, p_caption, true});
}

// How one format writes the table of contents.
struct DataConversionInfo::TOCStyle
{
    const char* indent;      // once per indent
    const char* extraIndent; // for an item below level 1
    const char* captionGap;
    const char* lineEnd;
    // Turns on both the links to anchors and the escaping of plain headings and captions.
    bool html;
};

namespace
{
// A text for the HTML table: escaped unless a converter made it as HTML.
std::string tocHtmlText(const std::string& p_text, bool p_isHtml)
{
    return p_isHtml ? p_text : escapeHtml(p_text, false);
}
} // namespace

std::string DataConversionInfo::insertTOC(const std::string& p_text) const
{
    const std::string& placeholder = getTOCPlaceholder();
    // Returning early avoids building the table, which needs the title page object; a text without
    // the placeholder can be passed when none is registered.
    if (p_text.find(placeholder) == std::string::npos)
        return p_text;
    static const TOCStyle html = {"&nbsp;&nbsp;", "&nbsp;&nbsp;&nbsp;&nbsp;", "&nbsp;&nbsp;",
                                  "<br>\n", true};
    static const TOCStyle text = {"  ", "    ", "  ", "\n", false};
    // Stays empty for a format that has no style here, so the placeholder is then replaced by
    // nothing.
    std::string table;
    if (m_format == FORMAT_TEMPORARY || m_format == FORMAT_HTML)
        table = tocTable(html);
    else if (m_format == FORMAT_TEXT)
        table = tocTable(text);
    return StringUtilities::replaceSubstring(p_text, placeholder, table);
}

// The indent of each item: a level of 1 or more sets it to the level minus one; a lower level
// keeps the indent before it and is indented once more. Only HTML links the anchors.
std::string DataConversionInfo::tocTable(const TOCStyle& p_style) const
{
    const bool captions = getReportObject(titlePageKey())->getBoolValue("Show Captions in TOC");
    std::string table;
    int indent = 0;
    for (const TOCItem& item : m_toc) {
        // In the text style, items of levels 1, 3, 0 and 0 are indented by 0, 4, 8 and 8 spaces:
        // level 3 sets two indents of two, and each item of level 0 adds four to that without
        // changing it for the next.
        const bool extra = item.level < 1;
        if (!extra)
            indent = item.level - 1;
        table += repeat(p_style.indent, indent);
        if (extra)
            table += p_style.extraIndent;
        // An item without an anchor is written as plain text even in HTML, since there is nothing
        // to link to.
        const bool link = p_style.html && !item.anchor.empty();
        if (link)
            table += "<a href=\"#" + escapeHtml(item.anchor, true) + "\">";
        table += p_style.html ? tocHtmlText(item.heading, item.isHtml) : item.heading;
        if (link)
            table += "</a>";
        if (captions && !item.caption.empty())
            table += p_style.captionGap +
                     (p_style.html ? tocHtmlText(item.caption, item.isHtml) : item.caption);
        table += p_style.lineEnd;
    }
    return table;
}

// Counts one heading at p_level and returns its number. The levels held are always 1 to some
// deepest level without gaps. Calls with 1, 2, 2, 1 and 3 give "1.", "1.1.", "1.2.", "2." and
// "2.1.1.". A level below 1 counts nothing and returns the current number, which is empty before
// the first heading.
std::string DataConversionInfo::getNextHeadingString(int p_level)
{
    if (p_level >= 1) {
        auto found = m_headingCounters.find(p_level);
        if (found != m_headingCounters.end()) {
            ++found->second;
            // Deeper levels are dropped so that they start at 1 again under the new heading.
            m_headingCounters.erase(std::next(found), m_headingCounters.end());
        } else {
            // A level not held is deeper than all those held, as there are no gaps. Skipped levels
            // are filled with 1 to keep it so: going from level 1 straight to 3 also creates level
            // 2.
            const int from = m_headingCounters.empty() ? 1 : m_headingCounters.rbegin()->first + 1;
            for (int level = from; level <= p_level; ++level)
                m_headingCounters[level] = 1;
        }
    }
    std::string number;
    for (const auto& counter : m_headingCounters)
        number += std::to_string(counter.second) + ".";
    return number;
}

// ---- styles ----------------------------------------------------------------------------------

void DataConversionInfo::addStyle(const std::string& p_key, const std::string& p_className,
                                  const std::string& p_styleText)
{
    // The first style of a key stays. Presence is judged by the class name, so a key stored with
    // an empty class name counts as absent and is written again.
    if (!getStyleClass(p_key).empty())
        return;
    m_styles[p_key] = {p_className, p_styleText};
    // The text is also filed under its class name, because getStyles() writes from this second
    // collection and not from the keys.
    m_stylesByClass.emplace(p_className, p_styleText);
}

std::string DataConversionInfo::getStyleClass(const std::string& p_key) const
{
    const auto found = m_styles.find(p_key);
    // An empty text means that the key has no style; addStyle() relies on this.
    return found == m_styles.end() ? std::string() : found->second.first;
}

std::string DataConversionInfo::getStyles() const
{
    std::string styles;
    for (const auto& style : m_stylesByClass)
        styles += style.second + "\n";
    return styles;
}

// ---- viewport layout -------------------------------------------------------------------------

void DataConversionInfo::saveVPMState()
{
    // Replaces any earlier snapshot, so saves do not nest: a restore goes back to the latest one.
    m_savedViewportState = VDNCoreAPI::instance()->getObjectParams(s_viewportManager, 2, false);
}

void DataConversionInfo::restoreVPM()
{
    std::string lines;
    for (const std::string& name : s_viewportParams) {
        // A parameter missing from the snapshot is left out of the text, so the restore does not
        // touch its present value.
        const auto saved = m_savedViewportState.find(name);
        if (saved != m_savedViewportState.end())
            lines += "  " + MiniVDNParser::parameterLine(name, saved->second) + "\n";
    }
    // With nothing to put back, as when no state was saved, no command is sent at all.
    if (lines.empty())
        return;
    // Sends one object block, with the name line, the indented parameter lines and END. Mode 1
    // keeps the update mode of the enclosing text. The snapshot is not cleared, so it can be
    // restored again.
    VDNCoreAPI::instance()->processVDN(s_viewportManager + ":\n" + lines + "END\n", 1);
}

} // namespace qor
